/*
 * Drives the page copy dialog through ShowPageCopyDialog without a user. Each test queues a lambda
 * in ScriptedModalUi::dialogs that shows the dialog, sets the two combo boxes, clicks a button and
 * hands back d.result(). The test then checks the returned answer and the from and to page
 * numbers, which are zero-based although the boxes show "01" to "12".
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ScriptedModalUi.h"
#include "ui/TCopy.h"

class TestTCopy : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void defaultTargetIsTheNextPage_data();
    void defaultTargetIsTheNextPage();
    void samePagesKeepTheDialogOpen();
    void userMayChangeTheSource();
    void cancelAnswersFalse_data();
    void cancelAnswersFalse();
};

void TestTCopy::cleanup()
{
    // Runs after each test and each data row; a window still on screen fails that row and is named
    // by its class.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestTCopy::defaultTargetIsTheNextPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("first") << 0 << "01"
                           << "02";
    QTest::newRow("fifth") << 4 << "05"
                           << "06";
    // Index 11 is the last page: (11 + 1) % 12 = 0, which is shown as "01".
    QTest::newRow("twelfth wraps") << 11 << "12"
                                   << "01";
}

void TestTCopy::defaultTargetIsTheNextPage()
{
    QFETCH(int, page);
    QFETCH(QString, source);
    QFETCH(QString, target);
    ScriptedModalUi ui;
    TCopy dialog(nullptr, page);
    QString shownSource, shownTarget;
    // The texts are read before the click, so they are the defaults and not a choice made by the
    // script.
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        shownSource = dialog.C1->currentText();
        shownTarget = dialog.C2->currentText();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    // -1 is no page index, so a call that leaves the outputs unwritten can't pass for page 0.
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QCOMPARE(shownSource, source);
    QCOMPARE(shownTarget, target);
    QCOMPARE(from, page);
    QCOMPARE(to, (page + 1) % 12);
    QCOMPARE(dialog.C1->count(), 12);
}

void TestTCopy::samePagesKeepTheDialogOpen()
{
    ScriptedModalUi ui;
    TCopy dialog(nullptr, 2);
    bool openAfterSame = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // The dialog was opened for page 2, so both boxes now name the same page and OK must
        // neither close it nor warn. The second click, with target 7, proves it is still usable.
        dialog.C2->setCurrentIndex(2);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        openAfterSame = d.isVisible() && d.result() != QDialog::Accepted;
        dialog.C2->setCurrentIndex(7);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QVERIFY(openAfterSame);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Warning), 0);
    QCOMPARE(from, 2);
    QCOMPARE(to, 7);
}

void TestTCopy::userMayChangeTheSource()
{
    ScriptedModalUi ui;
    TCopy dialog(nullptr, 0);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // Both choices differ from the defaults for page 0, which are 0 and 1.
        dialog.C1->setCurrentIndex(9);
        dialog.C2->setCurrentIndex(0);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QCOMPARE(from, 9);
    QCOMPARE(to, 0);
}

void TestTCopy::cancelAnswersFalse_data()
{
    QTest::addColumn<bool>("useEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("中止") << false;
}

void TestTCopy::cancelAnswersFalse()
{
    QFETCH(bool, useEsc);
    ScriptedModalUi ui;
    TCopy dialog(nullptr, 5);
    bool enterIgnored = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        dialog.C2->setFocus();
        QTest::keyClick(dialog.C2, Qt::Key_Return); // no default button
        enterIgnored = d.isVisible();
        // The key goes to a combo box, which leaves Esc unhandled, so it travels up to the dialog
        // and rejects it.
        if (useEsc)
            QTest::keyClick(dialog.C1, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(!ShowPageCopyDialog(dialog, ui, from, to));
    QVERIFY(enterIgnored);
    QVERIFY(!dialog.isVisible());
    // Cancelling must leave the caller's variables as they were.
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
}

QTEST_MAIN(TestTCopy)
#include "tst_tcopy.moc"
