/*
 * Drives the page copy dialog through its real widgets and checks what the caller gets back. Each
 * test queues one handler in a ScriptedModalUi; ShowPageCopyDialog runs it with the dialog, and
 * the handler shows the dialog, works its lists and buttons and returns d.result(). The call's
 * answer and the two page indexes it fills are compared afterwards. The handler must be queued
 * before the call.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ScriptedModalUi.h"
#include "ui/PageCopyDialog.h"

class TestPageCopyDialog : public QObject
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

void TestPageCopyDialog::cleanup()
{
    // Runs after each test row, so a top-level widget left visible fails that row, with its class
    // name as the message.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestPageCopyDialog::defaultTargetIsTheNextPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::newRow("first") << 0 << "01"
                           << "02";
    QTest::newRow("fifth") << 4 << "05"
                           << "06";
    // Indexes count from 0 and labels from 1: index 11 shows as 12, and (11 + 1) % 12 = 0 shows as
    // 01.
    QTest::newRow("twelfth wraps") << 11 << "12"
                                   << "01";
}

void TestPageCopyDialog::defaultTargetIsTheNextPage()
{
    QFETCH(int, page);
    QFETCH(QString, source);
    QFETCH(QString, target);
    ScriptedModalUi ui;
    PageCopyDialog dialog(nullptr, page);
    // Filled in the handler but compared after it: a failing QCOMPARE returns without a value,
    // which a lambda returning int can't do.
    QString shownSource, shownTarget;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        shownSource = dialog.sourceList()->currentText();
        shownTarget = dialog.targetList()->currentText();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    // -1 is no page index, so the values compared below must come from the call.
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QCOMPARE(shownSource, source);
    QCOMPARE(shownTarget, target);
    QCOMPARE(from, page);
    QCOMPARE(to, (page + 1) % 12);
    QCOMPARE(dialog.sourceList()->count(), 12);
}

void TestPageCopyDialog::samePagesKeepTheDialogOpen()
{
    ScriptedModalUi ui;
    PageCopyDialog dialog(nullptr, 2);
    bool openAfterSame = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // Source and target are now both index 2, so the first OK must not accept; with target 7
        // the second one does.
        dialog.targetList()->setCurrentIndex(2);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        openAfterSame = d.isVisible() && d.result() != QDialog::Accepted;
        dialog.targetList()->setCurrentIndex(7);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QVERIFY(openAfterSame);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Warning), 0);
    QCOMPARE(from, 2);
    QCOMPARE(to, 7);
}

void TestPageCopyDialog::userMayChangeTheSource()
{
    ScriptedModalUi ui;
    PageCopyDialog dialog(nullptr, 0);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        dialog.sourceList()->setCurrentIndex(9);
        dialog.targetList()->setCurrentIndex(0);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(ShowPageCopyDialog(dialog, ui, from, to));
    QCOMPARE(from, 9);
    QCOMPARE(to, 0);
}

void TestPageCopyDialog::cancelAnswersFalse_data()
{
    QTest::addColumn<bool>("useEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("中止") << false;
}

void TestPageCopyDialog::cancelAnswersFalse()
{
    QFETCH(bool, useEsc);
    ScriptedModalUi ui;
    PageCopyDialog dialog(nullptr, 5);
    bool enterIgnored = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        dialog.targetList()->setFocus();
        QTest::keyClick(dialog.targetList(), Qt::Key_Return); // no default button
        enterIgnored = d.isVisible();
        // Esc is sent to a list, which passes the unused key up to the dialog.
        if (useEsc)
            QTest::keyClick(dialog.sourceList(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        return d.result();
    });
    int from = -1, to = -1;
    QVERIFY(!ShowPageCopyDialog(dialog, ui, from, to));
    QVERIFY(enterIgnored);
    QVERIFY(!dialog.isVisible());
    // A cancelled dialog leaves both outputs as they were.
    QCOMPARE(from, -1);
    QCOMPARE(to, -1);
}

QTEST_MAIN(TestPageCopyDialog)
#include "tst_pagecopydialog.moc"
