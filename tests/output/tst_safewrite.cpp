#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "TestFiles.h"
#include "model/document/DocumentFile.h"
#include "model/files/SafeFile.h"
#include "output/ImageExport.h"

// Files written whole or not at all: pictures and documents go through "<name>.tmp~" and
// replace the old file only when every byte reached the disk. Disks that fill up are made
// with a device that takes only so many bytes and with a file size limit.

namespace
{

QImage noisyPage(int w = 400, int h = 300)
{
    QImage page(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            page.setPixel(x, y, rng.generate() | 0xFF000000u);
    return page;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray formatOf(const QString& name)
{
    return name.endsWith(u".png") ? "png" : name.endsWith(u".bmp") ? "bmp" : "jpeg";
}

// `page` written to `path` as the exporter writes a picture of that name.
bool writePicture(const QImage& page, const QString& path)
{
    return WritePicture(page, path, ExportFormatOf(path, FormatChoice::Picture));
}

qint64 encodedSize(const QImage& page, ExportFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return EncodePicture(page, buffer, format) ? bytes.size() : -1;
}

// A disk that fills up: the first `room` bytes pass to the file, then writes are cut short
// and finally refused.
class FillingDisk : public QIODevice
{
public:
    FillingDisk(QIODevice& below, qint64 room) : below(below), room(room)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 n = std::min(length, room);
        if (n <= 0) return -1;
        room -= n;
        return below.write(data, n);
    }

private:
    QIODevice& below;
    qint64 room;
};

// Runs `write` under a file size limit of `limit` bytes, as a disk with that much room.
bool withFileSizeLimit(rlim_t limit, const std::function<bool()>& write)
{
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    return written;
}

// Runs `write` in `folder` closed for new files while `file` stays writable. Permissions
// do not stop root, so root acts as the nobody user meanwhile.
bool withClosedFolder(const QString& folder, const QString& file,
                      const std::function<bool()>& write)
{
    const bool root = geteuid() == 0;
    // The stand-in keeps root's group: group and others get the same rights.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Root's temporary folders are closed to others; open the way down to `folder`.
    const QString parent = QFileInfo(folder).path();
    if (root) ::chmod(QFile::encodeName(parent).constData(), 0711);
    if (root && seteuid(65534) != 0) return false;
    const bool written = write();
    if (root) seteuid(0);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return written;
}

struct stat lstatOf(const QString& path)
{
    struct stat info {
    };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A socket file at `path`; the descriptor stays open until the test ends.
bool makeSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd < 0 || size_t(native.size()) >= sizeof address.sun_path) return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

class TestSafeWrite : public QObject
{
    Q_OBJECT

    const QImage page = noisyPage();
    const QByteArray old = QByteArray("the old file, which must survive");

private slots:
    void fillingDiskKeepsOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("missing"); // bytes the disk has no room for; -1: no room at all
        for (const char* name : {"p.jpg", "p.bmp", "p.png"}) {
            QTest::addRow("%s, full from the start", name) << QString::fromLatin1(name) << -1;
            QTest::addRow("%s, half written", name) << QString::fromLatin1(name) << -2;
            QTest::addRow("%s, last 16 KB", name) << QString::fromLatin1(name) << 16384;
            QTest::addRow("%s, last byte", name) << QString::fromLatin1(name) << 1;
        }
    }

    void fillingDiskKeepsOldFile()
    {
        QFETCH(QString, name);
        QFETCH(int, missing);
        const ExportFormat format = ExportFormatOf(name);
        const qint64 size = encodedSize(page, format);
        QVERIFY(size > 40000);
        const qint64 room = missing == -1 ? 0 : missing == -2 ? size / 2 : size - missing;

        // Through the writer seam: the encoder sees short and refused writes.
        {
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            WriteTestFile(path, old);
            const WriteStage disk = [room](QIODevice& file) {
                return std::make_unique<FillingDisk>(file, room);
            };
            QVERIFY(!WritePicture(page, path, format, disk));
            QCOMPARE(readAll(path), old);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        }
        // Through the file system: the kernel stops the file at `room` bytes, which buffered
        // writes only find out when they are flushed.
        {
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            WriteTestFile(path, old);
            QVERIFY(
                !withFileSizeLimit(rlim_t(room), [&] { return WritePicture(page, path, format); }));
            QCOMPARE(readAll(path), old);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        }
    }

    void completeWriteReplacesTheFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("new file") << "new";
        QTest::newRow("over a file, keeping its permissions") << "over";
        QTest::newRow("over a temporary file left by a killed write") << "stale";
        QTest::newRow("through a symbolic link") << "link";
    }

    void completeWriteReplacesTheFile()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        QString target = path;
        if (how != u"new") WriteTestFile(path, old);
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        if (how == u"over") QVERIFY(QFile::setPermissions(path, permissions));
        if (how == u"stale") {
            WriteTestFile(SafeFile::temporaryName(path), "half a picture");
            QVERIFY(QFile::setPermissions(SafeFile::temporaryName(path), QFile::ReadOwner));
        }
        if (how == u"link") {
            target = dir.filePath(QStringLiteral("real.bmp"));
            QVERIFY(QFile::rename(path, target));
            QVERIFY(QFile::link(target, path));
        }

        QVERIFY(writePicture(page, path));
        QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), page);
        // Owner, group and others; the "user" bits repeat the owner's for the owner.
        const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
        if (how == u"over") QCOMPARE(QFileInfo(path).permissions() & ownerGroupOther, permissions);
        if (how == u"link") QVERIFY(QFileInfo(path).isSymLink());
        QVERIFY(!QFile::exists(SafeFile::temporaryName(path)));
        QVERIFY(!QFile::exists(SafeFile::temporaryName(target)));
    }

    void closedFolderRewritesInPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("document") << "a.pmr";
        QTest::newRow("JPEG picture") << "a.jpg";
        QTest::newRow("BMP picture") << "a.BMP";
    }

    void closedFolderRewritesInPlace()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath(name);
        WriteTestFile(path, old);
        const QByteArray document(kDocumentSize, 'd');
        const bool isDocument = name.endsWith(u".pmr");
        const auto write = [&] {
            return isDocument ? WriteDocumentFile(path, document) : writePicture(page, path);
        };
        QVERIFY(withClosedFolder(folder, path, write));
        if (isDocument)
            QCOMPARE(readAll(path), document);
        else
            QCOMPARE(QImage(path, formatOf(name.toLower())).isNull(), false);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});

        // Without a file to rewrite, the closed folder takes nothing.
        const QString absent = QDir(folder).filePath(QStringLiteral("new.jpg"));
        WriteTestFile(absent, old);
        QVERIFY(QFile::remove(absent));
        QVERIFY(!withClosedFolder(folder, absent, [&] { return writePicture(page, absent); }));
        QVERIFY(!QFile::exists(absent));
    }

    // Whatever stands at the target that is not a regular file is never replaced: a
    // character device or FIFO the user named is written into, anything else refused.
    void specialTargetsAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("userNamed"); // false: a name the program made up
        QTest::addColumn<bool>("written");
        QTest::newRow("character device") << "device" << true << true;
        QTest::newRow("symlink to /dev/null") << "link to device" << true << true;
        QTest::newRow("FIFO with a reader") << "read FIFO" << true << true;
        QTest::newRow("FIFO without a reader") << "FIFO" << true << false;
        QTest::newRow("symlink to a FIFO without a reader") << "link to FIFO" << true << false;
        QTest::newRow("socket") << "socket" << true << false;
        QTest::newRow("folder") << "folder" << true << false;
        QTest::newRow("dangling symlink") << "dangling" << true << false;
        QTest::newRow("device, program's name") << "link to device" << false << false;
        QTest::newRow("FIFO, program's name") << "read FIFO" << false << false;
    }

    void specialTargetsAreNeverReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(bool, userNamed);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pmr"));
        const QByteArray native = QFile::encodeName(path);
        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        if (kind == u"device") {
            if (::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no right to make device nodes here");
        } else if (kind == u"link to device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        } else if (kind.endsWith(u"FIFO")) {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            if (kind == u"link to FIFO")
                QVERIFY(QFile::link(fifo, path));
            else
                QVERIFY(QFile::rename(fifo, path));
        } else if (kind == u"socket") {
            QVERIFY(makeSocket(path));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), path));
        }
        const struct stat before = lstatOf(path);

        // A reader drains the FIFO (a document is more than a pipe's buffer holds) until
        // the write is over; before a writer comes, a read finds nothing and tries again.
        QByteArray received;
        std::atomic<bool> over = false;
        std::thread reader;
        if (kind == u"read FIFO") {
            const int readerFd = ::open(native.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(readerFd >= 0);
            reader = std::thread([&received, &over, readerFd] {
                char buffer[4096];
                for (;;) {
                    const bool last = over;
                    const ssize_t got = ::read(readerFd, buffer, sizeof buffer);
                    if (got > 0) {
                        received.append(buffer, got);
                    } else if (last) {
                        break;
                    } else {
                        ::usleep(1000);
                    }
                }
                ::close(readerFd);
            });
        }
        const QByteArray document(kDocumentSize, 'd');
        const bool ok = WriteFileSafely(
            path, document, {}, userNamed ? SpecialTarget::WriteInto : SpecialTarget::Refuse);
        over = true;
        if (reader.joinable()) reader.join();

        QCOMPARE(ok, written);
        const struct stat after = lstatOf(path);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        if (kind == u"read FIFO" && written) QCOMPARE(received, document);
        QVERIFY(!QFile::exists(SafeFile::temporaryName(path)));
        // The picture writer takes the same way, for names the user gave.
        if (kind != u"read FIFO") {
            QCOMPARE(writePicture(page, path), kind.endsWith(u"device"));
            QCOMPARE(lstatOf(path).st_mode, before.st_mode);
        }
    }

    // A save keeps what the old file had: its owner and group where the process may give
    // them, its permissions, and every hard link to it.
    void replacementKeepsOwnerModeAndLinks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another user's 0600 file, saved by root") << "owner";
        QTest::newRow("a file with a second hard link") << "hard link";
        QTest::newRow("a symlink to a hard-linked file") << "symlink";
    }

    void replacementKeepsOwnerModeAndLinks()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.pmr"));
        const QString other = dir.filePath(QStringLiteral("other name.pmr"));
        WriteTestFile(path, old);
        const QByteArray native = QFile::encodeName(path);
        if (how == u"owner") {
            if (geteuid() != 0) QSKIP("only root can give a file to another user");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(native.constData(), 0600), 0);
        } else {
            QCOMPARE(::link(native.constData(), QFile::encodeName(other).constData()), 0);
        }
        QString written = path;
        if (how == u"symlink") {
            written = dir.filePath(QStringLiteral("link.pmr"));
            QVERIFY(QFile::link(path, written));
        }
        const struct stat before = lstatOf(path);

        const QByteArray document(kDocumentSize, 'n');
        QVERIFY(WriteFileSafely(written, document));
        QCOMPARE(readAll(path), document);
        const struct stat after = lstatOf(path);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        if (how != u"owner") {
            QCOMPARE(readAll(other), document);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_nlink, nlink_t(2));
        }
        if (how == u"symlink") QVERIFY(QFileInfo(written).isSymLink());
        // No temporary file is left: the names made here, and no more.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), how == u"owner"       ? 1
                                                                 : how == u"hard link" ? 2
                                                                                       : 3);
    }

    // Names up to the file system's 255 bytes can be saved: the temporary name is cut to fit,
    // stays in the same folder and keeps the name's start.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        const QString tail = QStringLiteral(".pmr");
        for (int bytes : {250, 251, 254, 255})
            QTest::addRow("%d ASCII bytes", bytes) << QString(bytes - tail.size(), u'a') + tail;
        // 83 three-byte characters and ".pmr": 253 bytes, never cut inside a character.
        QTest::newRow("253 bytes of Japanese") << QString(83, QChar(0x3042)) + tail;
    }

    void longNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteTestFile(path, old);
        const QString temporary = SafeFile::temporaryName(path);
        QCOMPARE(QFileInfo(temporary).path(), dir.path());
        const QString temporaryName = QFileInfo(temporary).fileName();
        QVERIFY(QFile::encodeName(temporaryName).size() <= 255);
        QVERIFY(temporaryName.endsWith(QStringLiteral(".tmp~")));
        QVERIFY(temporaryName.startsWith(name.left(40)));
        QVERIFY(QString::fromUtf8(QFile::encodeName(temporaryName)) == temporaryName);
        // Two long names that differ only at the end get different temporary names.
        QString sibling = path;
        sibling[sibling.size() - 5] = u'b';
        QVERIFY(SafeFile::temporaryName(sibling) != temporary);

        const QByteArray document(kDocumentSize, 'l');
        QVERIFY(WriteFileSafely(path, document));
        QCOMPARE(readAll(path), document);
        QVERIFY(writePicture(page, path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
    }

    void overwrittenInputs_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("overwrites");
        QTest::newRow("the same name") << "d.pmr" << true;
        QTest::newRow("a longer spelling") << "sub/../d.pmr" << true;
        QTest::newRow("a hard link") << "hard.pmr" << true;
        QTest::newRow("a symbolic link") << "soft.pmr" << true;
        QTest::newRow("a missing picture's name") << "gone.jpg" << true;
        QTest::newRow("a copy") << "copy.pmr" << false;
        QTest::newRow("a new name") << "p.jpg" << false;
    }

    void overwrittenInputs()
    {
        QFETCH(QString, output);
        QFETCH(bool, overwrites);
        QTemporaryDir dir;
        const QString document = dir.filePath(QStringLiteral("d.pmr"));
        WriteTestFile(document, old);
        WriteTestFile(dir.filePath(QStringLiteral("copy.pmr")), old);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
        QCOMPARE(::link(QFile::encodeName(document).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("hard.pmr"))).constData()),
                 0);
        QVERIFY(QFile::link(document, dir.filePath(QStringLiteral("soft.pmr"))));
        const QStringList inputs{document, dir.filePath(QStringLiteral("photo.jpg")),
                                 dir.filePath(QStringLiteral("gone.jpg"))};
        const QString found = OverwrittenInput(dir.filePath(output), inputs);
        QCOMPARE(!found.isEmpty(), overwrites);
    }
};

QTEST_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
