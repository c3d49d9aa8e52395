/*
 * The version text is checked at three points: what ProgramVersion returns, the caption
 * VersionCaption makes from a given text, and what each program prints when run. The first and
 * last are compared with PELMORA_PROJECT_VERSION, which the build has to define together with
 * PELMORA_PROGRAM_DIR, the folder the programs are started from. The caption rows depend on
 * neither, as they pass their own version texts.
 */
#include <QtTest>

#include "ProgramRun.h"

#include "model/files/ProgramVersion.h"

// The version the build gives: the about dialog's form of it, and "--version" of both
// programs, which must answer without a display.

class TestProgramVersion : public QObject
{
    Q_OBJECT

private slots:
    void isTheProjectVersion()
    {
        QCOMPARE(ProgramVersion(), QStringLiteral(PELMORA_PROJECT_VERSION));
    }

    void caption_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1.0") << "1.0"
                             << "Version 1.00";
        QTest::newRow("1.0.0") << "1.0.0"
                               << "Version 1.00";
        // The second number is padded to two digits, which keeps 1.2 (1.02) apart from 1.12. Two
        // digits is a minimum, so 10.100 stays whole.
        QTest::newRow("1.2") << "1.2"
                             << "Version 1.02";
        QTest::newRow("1.12") << "1.12"
                              << "Version 1.12";
        QTest::newRow("2.5.3") << "2.5.3"
                               << "Version 2.05.3";
        // A third number of zero is dropped only at the end: 1.0.0 gives 1.00, but here a fourth
        // number follows and the zero stays, giving 1.00.0.7.
        QTest::newRow("1.0.0.7") << "1.0.0.7"
                                 << "Version 1.00.0.7";
        QTest::newRow("10.100") << "10.100"
                                << "Version 10.100";
        QTest::newRow("major only") << "3"
                                    << "Version 3";
        QTest::newRow("words") << "1.0-rc1"
                               << "Version 1.0-rc1";
        // A lenient number parser such as QString::toInt reads "+2" as 2, which would give 1.02. A
        // part that is not plain digits leaves the whole text unpadded.
        QTest::newRow("sign") << "1.+2"
                              << "Version 1.+2";
        QTest::newRow("empty part") << "1..2"
                                    << "Version 1..2";
    }

    void caption()
    {
        QFETCH(QString, version);
        QFETCH(QString, caption);
        QCOMPARE(VersionCaption(version), caption);
    }

    void versionWithoutDisplay_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("pelmora") << "pelmora";
        QTest::newRow("pelmora-export") << "pelmora-export";
    }

    void versionWithoutDisplay()
    {
        QFETCH(QString, program);
        // No display of any kind: a program that made its application object first would
        // fail to start here.
        const ProgramRun run = RunProgram(
            QStringLiteral(PELMORA_PROGRAM_DIR "/") + program, {QStringLiteral("--version")},
            {.environment = EnvironmentWithoutDisplay(QStringLiteral("xcb")), .timeoutMs = 30000});
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        // The whole output is compared, so an extra line or a missing final newline fails as well.
        QCOMPARE(QString::fromUtf8(run.out),
                 program + u' ' + QStringLiteral(PELMORA_PROJECT_VERSION) + u'\n');
    }
};

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
