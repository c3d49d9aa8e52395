/*
 * Splits paths at the last slash, backslash or colon, whatever the platform, and looks for a photo
 * beside the document when its stored path leads to no file. FolderEnd sets the split point the
 * other path helpers build on; only LocatePhoto looks at the disk.
 */
#include "model/FileNames.h"

#include <QDir>
#include <QFileInfo>

qsizetype FolderEnd(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == u'/' || c == u'\\' || c == u':') return i + 1;
    }
    return 0;
}

QString FileNameOf(const QString& path)
{
    return path.mid(FolderEnd(path));
}

QString FolderOf(const QString& path)
{
    const qsizetype end = FolderEnd(path);
    if (end == 0) return QString();
    QString folder = path.left(end);
    // A root keeps its separator, since "C:" alone would mean the drive's current folder:
    // "C:\b.bmp" gives "C:\", but "C:\a\b.bmp" gives "C:\a".
    const bool root = folder == u"/" || (folder.size() == 3 && folder[1] == u':');
    if (!root && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
    return folder;
}

QString ExtensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: in "C:\a.b\c" the dot is at 4 but the name starts at
    // 7, so the result is empty.
    return dot >= FolderEnd(path) && dot >= 0 ? path.mid(dot) : QString();
}

QString WithoutExtension(const QString& path)
{
    return path.left(path.size() - ExtensionOf(path).size());
}

QString BareName(const QString& path)
{
    return FileNameOf(WithoutExtension(path));
}

bool HasBmpExtension(const QString& path)
{
    return ExtensionOf(path).compare(u".bmp", Qt::CaseInsensitive) == 0;
}

bool HasPngExtension(const QString& path)
{
    return ExtensionOf(path).compare(u".png", Qt::CaseInsensitive) == 0;
}

QString LocatePhoto(const QString& storedPath, const QString& documentFolder)
{
    if (storedPath.isEmpty() || QFileInfo(storedPath).isFile() || documentFolder.isEmpty())
        return storedPath;
    const QString name = FileNameOf(storedPath);
    if (name.isEmpty()) return storedPath;
    const QString beside = QDir(documentFolder).filePath(name);
    return QFileInfo(beside).isFile() ? beside : storedPath;
}
