#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// The window settings kept between runs: position, size, tool bar and tab appearance,
// in section "Main" of an INI file named after the executable, and the pages' zoom in
// section "View". Reading never fails:
// missing or non-integer keys take their defaults, and values the menus could never
// produce fall back to the default of the offending value.
struct WindowSettings {
    int FormLeft = 0;
    int FormTop = 0;
    int FormWidth = 339;
    int FormHeight = 421;
    bool ToolBar = true;
    int TabStyle = 0;    // 0 tabs, 1 buttons, 2 flat buttons
    int TabPosition = 0; // 0 top, 1 bottom, 2 left, 3 right
    int Zoom = 100;      // the pages' zoom in percent, section "View"
    // The month of the last calendar made or edited, section "Calendar"; 0: none yet.
    int CalendarYear = 0;
    int CalendarMonth = 0;

    bool operator==(const WindowSettings&) const = default;
};

inline constexpr int kDesignWidth = 339;
inline constexpr int kDesignHeight = 421;
inline constexpr int kMinWidth = 339;
inline constexpr int kMinHeight = 210;
// Far beyond any screen; a larger stored size would only exhaust memory.
inline constexpr int kMaxWindowExtent = 16384;

// Whether QSettings may read and write `path`: a regular file, or nothing there yet. A FIFO
// or a device would block or never end.
bool SettingsFileUsable(const QString& path);

// The window at `topLeft` with `size` shrunk to fit one of the available `screens` (the one
// showing most of it) and moved as little as needed to keep its title bar on that screen; a
// window on no screen is put wholly on the first.
QRect FitToScreens(QPoint topLeft, QSize size, const QList<QRect>& screens);

// The window of a first start: 80 % of the screen's available area each way, never below
// the design size, centred on that area (truncating divisions).
QRect FirstStartGeometry(const QRect& available);

// A file without any of the window's place and size (none yet, or not a regular file)
// gives FirstStartGeometry of `available`; otherwise a missing key's default centres the
// design size on `available`'s size (truncating divisions).
WindowSettings LoadWindowSettings(const QString& path, const QRect& available);
inline WindowSettings LoadWindowSettings(const QString& path, QSize screen)
{
    return LoadWindowSettings(path, QRect(QPoint(0, 0), screen));
}
void SaveWindowSettings(const QString& path, const WindowSettings& settings);

// The file in `programFolder`, or in the user's configuration folder when that folder is
// empty (an installed program, whose folders are not the user's) or cannot be written.
QString WindowSettingsPath(const QString& programFolder, const QString& executableName);
