/*
 * ReadRegularFile and IsRegularFile are run against real entries of the file system: plain files,
 * a folder, a device, a pipe and symbolic links. The tests share one temporary folder that lives
 * as long as the test object, so each uses file names of its own. The outcomes are kept apart:
 * Missing for nothing there, NotRegular for the wrong type, TooLarge for the limit and Failed for
 * a file that cannot be read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/RegularFile.h"

// Files named by users or documents are read only when they are regular files, without
// blocking on pipes and never past a limit.

using Status = RegularFileRead::Status;

class TestRegularFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Gives an empty path if the file cannot be opened, which makes the calling test fail at its
    // next check. The file closes on return, so its bytes are flushed before a test reads them.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(bytes);
        return path;
    }

private slots:
    void readsWholeFileUnderTheLimit()
    {
        // The limit is exclusive: 1001 is the smallest one that accepts 1000 bytes.
        const QString path = write(QStringLiteral("a.bin"), QByteArray(1000, 'x'));
        const RegularFileRead r = ReadRegularFile(path, 1001);
        QCOMPARE(r.status, Status::Read);
        QCOMPARE(r.bytes, QByteArray(1000, 'x'));
        QVERIFY(IsRegularFile(path));
    }

    void fileOfExactlyTheLimitIsTooLarge()
    {
        const QString path = write(QStringLiteral("b.bin"), QByteArray(1000, 'y'));
        QCOMPARE(ReadRegularFile(path, 1000).status, Status::TooLarge);
        // With the third argument true, a file longer than the limit yields its first bytes, here
        // 10 of 1000, instead of TooLarge.
        const RegularFileRead prefix = ReadRegularFile(path, 10, true);
        QCOMPARE(prefix.status, Status::Read);
        QCOMPARE(prefix.bytes, QByteArray(10, 'y'));
    }

    void specialFilesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // This device delivers zeros without end, so the type has to decide the result; reading up
        // to the limit first would give TooLarge or a megabyte of zeros.
        QTest::newRow("device") << QStringLiteral("/dev/zero") << int(Status::NotRegular);
        QTest::newRow("folder") << dir.path() << int(Status::NotRegular);
        QTest::newRow("missing") << dir.filePath(QStringLiteral("none.jpg"))
                                 << int(Status::Missing);
        QTest::newRow("empty name") << QString() << int(Status::Missing);
    }
    void specialFilesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QCOMPARE(int(ReadRegularFile(path, 1 << 20).status), status);
        QVERIFY(!IsRegularFile(path));
    }

    void symlinksAndPipesNeverBlockOrFlood()
    {
        const QString toDevice = dir.filePath(QStringLiteral("photo.jpg"));
        // A link is judged by what it points to, so a harmless name such as photo.jpg does not
        // hide the device behind it.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), toDevice));
        QCOMPARE(ReadRegularFile(toDevice, 1 << 20).status, Status::NotRegular);

        const QString dangling = dir.filePath(QStringLiteral("gone.jpg"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nothing")), dangling));
        QCOMPARE(ReadRegularFile(dangling, 1 << 20).status, Status::Missing);

        // A FIFO with no writer: a blocking open would never return.
        const QString fifo = dir.filePath(QStringLiteral("pipe.tbl"));
        // mkfifo takes the name as bytes in the file system's encoding, hence encodeName. Mode
        // 0600 lets the owner open the pipe, so the refusal below comes from its type and not from
        // its permissions.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(ReadRegularFile(fifo, 1 << 20).status, Status::NotRegular);
        QVERIFY(!IsRegularFile(fifo));

        const QString toFile = dir.filePath(QStringLiteral("link.bin"));
        QVERIFY(QFile::link(write(QStringLiteral("target.bin"), "abc"), toFile));
        QCOMPARE(ReadRegularFile(toFile, 10).bytes, QByteArray("abc"));
    }

    void unreadableFileFails()
    {
        // Root bypasses permission bits, so the read below would succeed and the comparison would
        // fail.
        if (::geteuid() == 0) QSKIP("root reads every file");
        const QString path = write(QStringLiteral("secret.bin"), "s");
        // Only the write bit is left. The file still exists and is regular, which is why the
        // result is Failed and not Missing or NotRegular.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QCOMPARE(ReadRegularFile(path, 10).status, Status::Failed);
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"
