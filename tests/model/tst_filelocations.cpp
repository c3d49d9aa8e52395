/*
 * Looks up tables and photos in a throwaway folder tree and checks which path comes back. One
 * temporary root holds the config, program, doc and old folders, and XDG_CONFIG_HOME points at the
 * first of them before any test runs. The tests share this tree and nothing clears it between
 * them, so tableLookup removes its own files before it sets up each case.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/FileNames.h"
#include "model/files/UserTables.h"

// Where tables and photos are found: the user's configuration folder before the program
// folder, and a photo's file beside its document when the stored path is gone.

namespace
{

void touch(const QString& path)
{
    // Opening a file for writing creates no folders, so the path to it is made first. A failed
    // QVERIFY leaves only this helper: the calling test runs on, already marked as failed.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestFileLocations : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    QString config() const { return root.filePath(QStringLiteral("config")); }
    QString program() const { return root.filePath(QStringLiteral("program")); }

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config().toUtf8()); }

    void userFolderFollowsXdgConfigHome()
    {
        QCOMPARE(UserTableFolder(), QDir(config()).filePath(QStringLiteral("Pelmora")));
        // The folder has to be worked out on each call, since the variable disappears between two
        // of them. It is put back because the later tests keep their user tables under config().
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(UserTableFolder(), QDir::homePath() + QStringLiteral("/.config/Pelmora"));
        qputenv("XDG_CONFIG_HOME", saved);
    }

    void tableLookup_data()
    {
        QTest::addColumn<bool>("inUserFolder");
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user copy wins") << true << true << "user";
        QTest::newRow("only the user's") << true << false << "user";
        QTest::newRow("only the program's") << false << true << "program";
        // Nothing anywhere: the program's path, whose reader then uses built-in rows.
        QTest::newRow("none") << false << false << "program";
    }

    void tableLookup()
    {
        QFETCH(bool, inUserFolder);
        QFETCH(bool, besideProgram);
        QFETCH(QString, expected);
        const QString name = QStringLiteral("祭日設定.tbl");
        const QString user = QDir(config()).filePath(QStringLiteral("Pelmora/") + name);
        const QString own = QDir(program()).filePath(name);
        // The rows share both paths, so leftovers go first: the user's copy from "only the user's"
        // would otherwise win in "only the program's". Removing a file that isn't there just
        // returns false.
        QFile::remove(user);
        QFile::remove(own);
        if (inUserFolder) touch(user);
        if (besideProgram) touch(own);
        QCOMPARE(FindTableFile(name, program()), expected == u"user" ? user : own);
        // The other table is looked up on its own.
        QCOMPARE(FindTableFile(QStringLiteral("用紙設定.tbl"), program()),
                 QDir(program()).filePath(QStringLiteral("用紙設定.tbl")));
    }

    void folderNamedLikeTableIsIgnored()
    {
        const QString name = QStringLiteral("用紙設定.tbl");
        // This makes a folder with the table's own name, so a lookup that asks only whether the
        // path exists would return it. The program's path is expected although no file is there.
        QVERIFY(QDir().mkpath(QDir(config()).filePath(QStringLiteral("Pelmora/") + name)));
        QCOMPARE(FindTableFile(name, program()), QDir(program()).filePath(name));
    }

    void photoLookup_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // DOC is the document's folder, OLD a folder that still holds the photo.
        QTest::newRow("stored path exists") << "OLD/a.jpg"
                                            << "OLD/a.jpg";
        QTest::newRow("moved with the document") << "/gone/folder/b.jpg"
                                                 << "DOC/b.jpg";
        // A backslash is an ordinary character in a Linux file name, so the lookup has to split
        // the Windows path itself to get 暦 1.JPG.
        QTest::newRow("Windows path") << "C:\\写真\\暦 1.JPG"
                                      << "DOC/暦 1.JPG";
        QTest::newRow("drive and name only") << "D:b.jpg"
                                             << "DOC/b.jpg";
        QTest::newRow("found nowhere") << "/gone/c.jpg"
                                       << "/gone/c.jpg";
        // No file name follows the last slash. Joined to DOC it would give the folder itself, so
        // the stored text stays.
        QTest::newRow("names a folder") << "/gone/"
                                        << "/gone/";
        QTest::newRow("empty") << ""
                               << "";
    }

    void photoLookup()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const QString doc = root.filePath(QStringLiteral("doc"));
        const QString old = root.filePath(QStringLiteral("old"));
        touch(QDir(doc).filePath(QStringLiteral("b.jpg")));
        touch(QDir(doc).filePath(QStringLiteral("暦 1.JPG")));
        touch(QDir(old).filePath(QStringLiteral("a.jpg")));
        touch(QDir(doc).filePath(QStringLiteral("a.jpg"))); // an existing stored path wins
        // Both columns get the real folders; a row without a placeholder, such as /gone/c.jpg,
        // passes unchanged.
        for (QString* s : {&stored, &expected}) {
            s->replace(QStringLiteral("DOC"), doc);
            s->replace(QStringLiteral("OLD"), old);
        }
        QCOMPARE(LocatePhoto(stored, doc), expected);
        // Without a document folder (an unsaved document) the stored path stays.
        QCOMPARE(LocatePhoto(stored, QString()), stored);
    }
};

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
