/*
 * Each row describes a small folder tree, which folder() builds in a fresh temporary root before
 * asking ProgramDataFolder which folder serves an executable placed there. Rows hold relative
 * names only and are joined to the root later, so what is installed on the machine has no effect.
 * Together the rows fix the order of choice: a file beside the executable wins, then the shared
 * folder if it exists, even empty, and last the executable's own folder.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/ProgramData.h"

// Where the shipped tables and help page are found from the executable's folder: beside it
// in a portable folder, in ../share/pelmora for an installed package.

class TestProgramData : public QObject
{
    Q_OBJECT

private slots:
    void folder_data()
    {
        QTest::addColumn<QStringList>("files"); // made under the temporary root
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("expected");
        const QStringList shared{"usr/bin/", "usr/share/pelmora/祭日設定.tbl",
                                 "usr/share/pelmora/ヘルプ.htm"};
        QTest::newRow("installed package") << shared << "usr/bin"
                                           << "usr/share/pelmora";
        QTest::newRow("installed, data folder empty")
            << QStringList{"usr/bin/", "usr/share/pelmora/"} << "usr/bin"
            << "usr/share/pelmora";
        QTest::newRow("portable folder") << QStringList{"app/用紙設定.tbl", "app/pelmora"} << "app"
                                         << "app";
        QTest::newRow("portable beside a shared folder")
            << QStringList{"usr/bin/ヘルプ.htm", "usr/share/pelmora/祭日設定.tbl"} << "usr/bin"
            << "usr/bin";
        QTest::newRow("nothing anywhere") << QStringList{"usr/bin/"} << "usr/bin"
                                          << "usr/bin";
        // With no trailing slash this name becomes a plain file, so existing is not enough: the
        // shared path must be a folder to be chosen.
        QTest::newRow("a file where the folder would be")
            << QStringList{"usr/bin/", "usr/share/pelmora"} << "usr/bin"
            << "usr/bin";
        // The trailing slash makes a folder with a table's name. It must not count as a table
        // beside the executable, so the choice moves on to the shared folder.
        QTest::newRow("a folder named as a table")
            << QStringList{"usr/bin/祭日設定.tbl/", "usr/share/pelmora/"} << "usr/bin"
            << "usr/share/pelmora";
    }

    void folder()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, executableFolder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString& name : files) {
            const QString path = root.filePath(name);
            if (name.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            // Opening a file for writing does not create missing parent folders, so they are made
            // first.
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ProgramDataFolder(root.filePath(executableFolder)),
                 QDir::cleanPath(root.filePath(expected)));
    }
};

QTEST_GUILESS_MAIN(TestProgramData)
#include "tst_programdata.moc"
