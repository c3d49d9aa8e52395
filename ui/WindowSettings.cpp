#include "ui/WindowSettings.h"

#include <algorithm>

#include <QDir>
#include <QList>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "model/files/RegularFile.h"
#include "ui/PageZoom.h"

namespace
{

// How much of a restored window stays on a screen, in pixels.
constexpr int kReachablePart = 100;

int readInt(QSettings& s, const char* key, int fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid()) return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

} // namespace

bool SettingsFileUsable(const QString& path)
{
    return IsRegularFile(path) || !QFileInfo::exists(path);
}

QRect FitToScreens(QPoint topLeft, QSize size, const QList<QRect>& screens)
{
    if (screens.isEmpty()) return QRect(topLeft, size);
    // The screen that shows most of the window takes it (in 64 bits: a stored place and
    // size may add up beyond an int).
    const qint64 x = topLeft.x(), y = topLeft.y();
    const qint64 w = std::max(0, size.width()), h = std::max(0, size.height());
    QRect screen = screens.first();
    qint64 shown = 0;
    for (const QRect& s : screens) {
        const qint64 cw =
            std::min<qint64>(x + w, s.left() + qint64(s.width())) - std::max<qint64>(x, s.left());
        const qint64 ch =
            std::min<qint64>(y + h, s.top() + qint64(s.height())) - std::max<qint64>(y, s.top());
        if (cw > 0 && ch > 0 && cw * ch > shown) {
            shown = cw * ch;
            screen = s;
        }
    }
    const QSize fitted(int(std::min<qint64>(w, screen.width())),
                       int(std::min<qint64>(h, screen.height())));
    // A window on a screen keeps its place as long as its title bar can be reached: its
    // top on the screen and a part of its width there too. One on no screen at all is
    // brought wholly onto the first.
    const int reachX = shown > 0 ? std::min(kReachablePart, fitted.width()) : fitted.width();
    const int reachY = shown > 0 ? std::min(kReachablePart, fitted.height()) : fitted.height();
    const int left = int(std::clamp<qint64>(x, screen.left() - qint64(fitted.width() - reachX),
                                            screen.left() + qint64(screen.width()) - reachX));
    const int top =
        int(std::clamp<qint64>(y, screen.top(), screen.top() + qint64(screen.height()) - reachY));
    return QRect(QPoint(left, top), fitted);
}

QRect FirstStartGeometry(const QRect& available)
{
    const QSize size(std::max(kDesignWidth, int(qint64(available.width()) * 8 / 10)),
                     std::max(kDesignHeight, int(qint64(available.height()) * 8 / 10)));
    return QRect(QPoint(available.x() + (available.width() - size.width()) / 2,
                        available.y() + (available.height() - size.height()) / 2),
                 size);
}

WindowSettings LoadWindowSettings(const QString& path, const QRect& available)
{
    WindowSettings w;
    // QSettings reads the whole file at once: a FIFO would block the start and a device
    // never ends, so anything but a regular file gives the defaults.
    QSettings s(SettingsFileUsable(path) ? path : QString(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Main"));
    const QSize screen = available.size();
    const bool firstStart =
        !s.contains(QStringLiteral("FormLeft")) && !s.contains(QStringLiteral("FormTop")) &&
        !s.contains(QStringLiteral("FormWidth")) && !s.contains(QStringLiteral("FormHeight"));
    const QRect first = FirstStartGeometry(available);
    w.FormLeft =
        readInt(s, "FormLeft", firstStart ? first.x() : (screen.width() - kDesignWidth) / 2);
    w.FormTop =
        readInt(s, "FormTop", firstStart ? first.y() : (screen.height() - kDesignHeight) / 2);
    w.FormWidth = std::clamp(readInt(s, "FormWidth", firstStart ? first.width() : kDesignWidth),
                             kMinWidth, kMaxWindowExtent);
    w.FormHeight = std::clamp(readInt(s, "FormHeight", firstStart ? first.height() : kDesignHeight),
                              kMinHeight, kMaxWindowExtent);
    w.ToolBar = readInt(s, "ToolBar", 1) != 0;
    w.TabStyle = readInt(s, "TabStyle", 0);
    if (w.TabStyle < 0 || w.TabStyle > 2) w.TabStyle = 0;
    w.TabPosition = readInt(s, "TabPosition", 0);
    if (w.TabPosition < 0 || w.TabPosition > 3) w.TabPosition = 0;
    // Buttons only stand on top: the style is applied first, so the position gives way.
    if (w.TabStyle != 0 && w.TabPosition != 0) w.TabPosition = 0;
    s.endGroup();
    s.beginGroup(QStringLiteral("View"));
    w.Zoom = ValidZoom(readInt(s, "Zoom", 100));
    s.endGroup();
    s.beginGroup(QStringLiteral("Calendar"));
    const int year = readInt(s, "Year", 0);
    const int month = readInt(s, "Month", 0);
    // A month the calendar dialog could never have made is no last calendar.
    if (year >= 1 && year <= 9999 && month >= 1 && month <= 12) {
        w.CalendarYear = year;
        w.CalendarMonth = month;
    }
    return w;
}

void SaveWindowSettings(const QString& path, const WindowSettings& w)
{
    if (!SettingsFileUsable(path)) return;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Main"));
    s.setValue(QStringLiteral("FormLeft"), w.FormLeft);
    s.setValue(QStringLiteral("FormTop"), w.FormTop);
    s.setValue(QStringLiteral("FormWidth"), w.FormWidth);
    s.setValue(QStringLiteral("FormHeight"), w.FormHeight);
    s.setValue(QStringLiteral("ToolBar"), w.ToolBar ? 1 : 0);
    s.setValue(QStringLiteral("TabStyle"), w.TabStyle);
    s.setValue(QStringLiteral("TabPosition"), w.TabPosition);
    s.endGroup();
    s.beginGroup(QStringLiteral("View"));
    s.setValue(QStringLiteral("Zoom"), w.Zoom);
    s.endGroup();
    if (w.CalendarMonth != 0) {
        s.beginGroup(QStringLiteral("Calendar"));
        s.setValue(QStringLiteral("Year"), w.CalendarYear);
        s.setValue(QStringLiteral("Month"), w.CalendarMonth);
        s.endGroup();
    }
    s.sync();
}

QString WindowSettingsPath(const QString& programFolder, const QString& executableName)
{
    const QString name = QFileInfo(executableName).completeBaseName() + QStringLiteral(".ini");
    if (!programFolder.isEmpty()) {
        QTemporaryFile probe(programFolder + QStringLiteral("/.pelmora-write-XXXXXX"));
        if (probe.open()) return programFolder + u'/' + name;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + u'/' + name;
}
