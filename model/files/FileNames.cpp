/*
 * Splits path text into folder, name and extension, and looks on disk for photos and for names
 * that text cannot hold. The splitting functions rest on FolderEnd and work on the text alone.
 * LocatePhoto and UndecodableFileNames do ask the disk, the latter with the raw bytes of the
 * folder's entries.
 */
#include "model/files/FileNames.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

qsizetype FolderEnd(const QString& path)
{
    // Scanning from the end, "C:\a\b.jpg" stops at index 4 and gives 5; "a:b.jpg" gives 2.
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
    // Without its separator "C:\" would mean the drive's current folder, and "/" would be empty.
    const bool root = folder == u"/" || (folder.size() == 3 && folder[1] == u':');
    if (!root && (folder.endsWith(u'/') || folder.endsWith(u'\\'))) folder.chop(1);
    return folder;
}

QString ExtensionOf(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot inside a folder name does not count: "a.b/c" has its dot at 1 but its name starts at
    // 4. A name such as ".bmp" is all extension, so its BareName is empty.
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
    // A path ending in a separator has no name to look for.
    if (name.isEmpty()) return storedPath;
    const QString beside = QDir(documentFolder).filePath(name);
    return QFileInfo(beside).isFile() ? beside : storedPath;
}

namespace
{

// `name` as text: its valid UTF-8 as it is, every other byte as \xNN.
QString shownName(const QByteArray& name)
{
    QString shown;
    qsizetype i = 0;
    while (i < name.size()) {
        const auto lead = uchar(name[i]);
        const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // C0, C1 and bytes above F4 start no valid UTF-8, and a sequence cut short by the end of
        // the name is not decoded.
        if (lead >= 0xC2 && lead <= 0xF4 && i + length <= name.size()) {
            QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decode(name.mid(i, length));
            if (!decode.hasError()) {
                shown += text;
                i += length;
                continue;
            }
        }
        if (lead < 0x80)
            shown += QChar(lead);
        else
            shown += QStringLiteral("\\x%1").arg(lead, 2, 16, QChar(u'0'));
        // Only one byte is passed, so the bytes after a bad lead are tried anew: 41 E3 81 42
        // becomes "A\xe3\x81B".
        ++i;
    }
    return shown;
}

} // namespace

QStringList UndecodableFileNames(const QString& folder, const QStringList& extensions)
{
    QStringList names;
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decode(name);
        if (!decode.hasError()) continue; // listed by Qt as any other name
        // Decoding replaces the bad bytes but leaves an ASCII extension intact, so the ending can
        // be compared as text.
        const bool wanted =
            std::any_of(extensions.begin(), extensions.end(),
                        [&](const QString& e) { return text.endsWith(e, Qt::CaseInsensitive); });
        if (!wanted) continue;
        struct stat info {
        };
        // Built from the raw bytes, as the decoded text no longer leads back to this file.
        const QByteArray path = native + '/' + name;
        if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.append(shownName(name));
    }
    ::closedir(dir);
    names.sort();
    return names;
}
