#include "model/files/UserTables.h"

#include "model/files/RegularFile.h"

#include <QDir>
#include <QStandardPaths>

QString UserTableFolder()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME and falls back to ~/.config; the
    // application's own name is not used, so the exporter finds the same folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("Pelmora"));
}

QString FindTableFile(const QString& fileName, const QString& programFolder)
{
    const QString user = QDir(UserTableFolder()).filePath(fileName);
    if (IsRegularFile(user)) return user;
    return QDir(programFolder).filePath(fileName);
}
