/*
 * Checks the version dialog TVers: its fixed texts and size, the colour of its two link labels
 * under the mouse, what a click on them opens, and the ways to close it. ScriptedModalUi records
 * each address the dialog asks to open, so the tests read the requests back by count and last
 * text. Only the closing test runs the dialog modally, through a queued lambda; the others use it
 * directly.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ScriptedModalUi.h"
#include "ui/TVers.h"

namespace
{
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Delivers the event at once, without moving the real pointer. It is a plain QEvent, so only its
// type may be used: a handler that cast it to QEnterEvent to read a position would fail.
void sendEvent(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}
} // namespace

class TestTVers : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void showsNameVersionIconAndLinks();
    void linksTurnBlueUnderTheMouse();
    void clickingLinksOpensThemAndKeepsTheDialog();
    void closes_data();
    void closes();
};

void TestTVers::cleanup()
{
    // The test's own dialogs are gone by now, so a visible window is one that outlived its test.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestTVers::showsNameVersionIconAndLinks()
{
    ScriptedModalUi ui;
    TVers dialog(nullptr, ui);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(dialog.size(), QSize(281, 85));
    QCOMPARE(dialog.Label1->text(), QStringLiteral("Pelmora"));
    QCOMPARE(dialog.Label2->text(), QStringLiteral("Version 1.00"));
    QVERIFY(dialog.Image1->pixmap().size() == QSize(32, 32));
    QVERIFY(dialog.Mai->text().contains(u'@'));
    QVERIFY(!dialog.Url->text().isEmpty());
    QCOMPARE(dialog.Mai->toolTip(), QStringLiteral("ﾒｰﾙを送る"));
    QVERIFY(dialog.Url->toolTip().endsWith(QStringLiteral("のﾎｰﾑﾍﾟｰｼﾞを開く")));
    // endsWith would also accept the bare suffix, so the length makes sure that something stands
    // before it.
    QVERIFY(dialog.Url->toolTip().size() > QStringLiteral("のﾎｰﾑﾍﾟｰｼﾞを開く").size());
    QCOMPARE(dialog.Mai->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(dialog.Url->cursor().shape(), Qt::PointingHandCursor);
    // Only the close box in the caption.
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestTVers::linksTurnBlueUnderTheMouse()
{
    ScriptedModalUi ui;
    TVers dialog(nullptr, ui);
    dialog.show();
    for (QLabel* link : {dialog.Mai, dialog.Url}) {
        // The link that is not under the mouse, which must keep its colour.
        QLabel* other = link == dialog.Mai ? dialog.Url : dialog.Mai;
        sendEvent(link, QEvent::Enter);
        QCOMPARE(textColour(link), QColor(Qt::blue));
        QVERIFY(textColour(other) != QColor(Qt::blue));
        sendEvent(link, QEvent::Leave);
        QCOMPARE(textColour(link), QColor(Qt::black));
    }
    dialog.reject();
}

void TestTVers::clickingLinksOpensThemAndKeepsTheDialog()
{
    ScriptedModalUi ui;
    TVers dialog(nullptr, ui);
    dialog.show();
    QTest::mouseClick(dialog.Mai, Qt::LeftButton);
    // The count grows over the whole test: 1 after the mail link, 2 after the other, and still 2
    // after the right click. The mail label shows the bare address and gets "mailto:" in front,
    // while the text of Url is passed on unchanged.
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 1);
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Url)->text,
             QStringLiteral("mailto:") + dialog.Mai->text());
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(dialog.Url, Qt::LeftButton);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 2);
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Url)->text, dialog.Url->text());
    QVERIFY(dialog.isVisible());

    // The right button opens nothing.
    QTest::mouseClick(dialog.Url, Qt::RightButton);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 2);
    dialog.reject();
}

void TestTVers::closes_data()
{
    // 0 presses Esc, 1 presses Enter and 2 clicks the button. Unlike in the text dialog, Enter
    // accepts here.
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << 0 << int(QDialog::Rejected);
    QTest::newRow("Enter") << 1 << int(QDialog::Accepted);
    QTest::newRow("OK") << 2 << int(QDialog::Accepted);
}

void TestTVers::closes()
{
    QFETCH(int, how);
    QFETCH(int, result);
    ScriptedModalUi ui;
    TVers dialog(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        if (how == 0)
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (how == 1)
            QTest::keyClick(&d, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        // Rejected is 0, which is also the result of a dialog nobody has closed. The -1 matches no
        // expected result, so an Esc that did nothing fails the test.
        return d.isVisible() ? -1 : d.result();
    });
    QCOMPARE(ui.runDialog(dialog), result);
}

QTEST_MAIN(TestTVers)
#include "tst_tvers.moc"
