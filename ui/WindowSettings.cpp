#include "ui/WindowSettings.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "ui/PageZoom.h"

namespace
{

int readInt(QSettings& s, const char* key, int fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid()) return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok, 10);
    return ok ? n : fallback;
}

} // namespace

WindowSettings LoadWindowSettings(const QString& path, QSize screen)
{
    WindowSettings w;
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Main"));
    w.FormLeft = readInt(s, "FormLeft", (screen.width() - kDesignWidth) / 2);
    w.FormTop = readInt(s, "FormTop", (screen.height() - kDesignHeight) / 2);
    w.FormWidth = std::clamp(readInt(s, "FormWidth", kDesignWidth), kMinWidth, kMaxWindowExtent);
    w.FormHeight =
        std::clamp(readInt(s, "FormHeight", kDesignHeight), kMinHeight, kMaxWindowExtent);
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
    return w;
}

void SaveWindowSettings(const QString& path, const WindowSettings& w)
{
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
