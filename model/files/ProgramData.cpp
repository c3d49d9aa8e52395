/*
 * Chooses the folder of the shipped tables and help page by looking at the disk on each call;
 * nothing is cached.
 */
#include "model/files/ProgramData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{
bool holdsShippedFile(const QDir& folder)
{
    for (const char* name : {"祭日設定.tbl", "用紙設定.tbl", "ヘルプ.htm"})
        if (QFileInfo(folder.filePath(QString::fromUtf8(name))).isFile()) return true;
    return false;
}
} // namespace

QString ProgramDataFolder(const QString& executableFolder)
{
    const QDir beside(executableFolder);
    if (holdsShippedFile(beside)) return executableFolder;
    // cleanPath resolves the ".." as text, so /opt/x/bin gives /opt/x/share/pelmora.
    const QString shared = QDir::cleanPath(beside.filePath(QStringLiteral("../share/pelmora")));
    if (QFileInfo(shared).isDir()) return shared;
    return executableFolder;
}

QString ProgramDataFolder()
{
    return ProgramDataFolder(QCoreApplication::applicationDirPath());
}

bool ProgramDataBesideExecutable()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // Also true when neither place has anything, since executableFolder is then the fallback.
    return ProgramDataFolder(executableFolder) == executableFolder;
}
