/*
 * Checks the about dialog's fixed texts and sizes, its two links and the ways to close it. Each
 * test builds its own dialog on its own ScriptedModalUi, so recorded calls start from zero. Link
 * clicks are judged by the URL requests that arrive in that log, and no browser or mail program is
 * started. Closing is judged by the dialog's result code after a key or a click.
 */
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ScriptedModalUi.h"
#include "ui/AboutDialog.h"

namespace
{
QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

// Delivers the event at once, before returning, so the colour can be read on the next line and the
// real mouse pointer plays no part.
void sendEvent(QWidget* widget, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(widget, &event);
}
} // namespace

// Qt Test runs the private slots in the order declared here, with cleanup after each test and each
// data row. The _data suffix ties closes_data to closes.
class TestAboutDialog : public QObject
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

void TestAboutDialog::cleanup()
{
    // The dialogs are locals of the tests and gone by now, so this catches a window that outlived
    // its test.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestAboutDialog::showsNameVersionIconAndLinks()
{
    ScriptedModalUi ui;
    AboutDialog dialog(nullptr, ui);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QCOMPARE(dialog.size(), QSize(281, 85));
    QCOMPARE(dialog.nameLabel()->text(), QStringLiteral("Pelmora"));
    QCOMPARE(dialog.versionLabel()->text(), QStringLiteral("Version 1.00"));
    QVERIFY(dialog.icon()->pixmap().size() == QSize(32, 32));
    QVERIFY(dialog.mailLink()->text().contains(u'@'));
    QVERIFY(!dialog.webLink()->text().isEmpty());
    QCOMPARE(dialog.mailLink()->toolTip(), QStringLiteral("ﾒｰﾙを送る"));
    QVERIFY(dialog.webLink()->toolTip().endsWith(QStringLiteral("のﾎｰﾑﾍﾟｰｼﾞを開く")));
    // The tip must be longer than its ending, so a name has to stand before it.
    QVERIFY(dialog.webLink()->toolTip().size() > QStringLiteral("のﾎｰﾑﾍﾟｰｼﾞを開く").size());
    QCOMPARE(dialog.mailLink()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(dialog.webLink()->cursor().shape(), Qt::PointingHandCursor);
    // Only the close box in the caption.
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestAboutDialog::linksTurnBlueUnderTheMouse()
{
    ScriptedModalUi ui;
    AboutDialog dialog(nullptr, ui);
    dialog.show();
    for (QLabel* link : {dialog.mailLink(), dialog.webLink()}) {
        QLabel* other = link == dialog.mailLink() ? dialog.webLink() : dialog.mailLink();
        sendEvent(link, QEvent::Enter);
        QCOMPARE(textColour(link), QColor(Qt::blue));
        // The other link is checked too, so a colour change that reached both labels would fail.
        QVERIFY(textColour(other) != QColor(Qt::blue));
        sendEvent(link, QEvent::Leave);
        QCOMPARE(textColour(link), QColor(Qt::black));
    }
    dialog.reject();
}

void TestAboutDialog::clickingLinksOpensThemAndKeepsTheDialog()
{
    ScriptedModalUi ui;
    AboutDialog dialog(nullptr, ui);
    dialog.show();
    QTest::mouseClick(dialog.mailLink(), Qt::LeftButton);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 1);
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Url)->text,
             QStringLiteral("mailto:") + dialog.mailLink()->text());
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(dialog.webLink(), Qt::LeftButton);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 2);
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Url)->text, dialog.webLink()->text());
    QVERIFY(dialog.isVisible());

    // The right button opens nothing.
    QTest::mouseClick(dialog.webLink(), Qt::RightButton);
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Url), 2);
    dialog.reject();
}

void TestAboutDialog::closes_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << 0 << int(QDialog::Rejected);
    QTest::newRow("Enter") << 1 << int(QDialog::Accepted);
    QTest::newRow("OK") << 2 << int(QDialog::Accepted);
}

void TestAboutDialog::closes()
{
    QFETCH(int, how);
    QFETCH(int, result);
    ScriptedModalUi ui;
    AboutDialog dialog(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        if (how == 0)
            QTest::keyClick(&d, Qt::Key_Escape);
        else if (how == 1)
            QTest::keyClick(&d, Qt::Key_Return);
        else
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        // -1 equals neither Rejected (0) nor Accepted (1), so a dialog that stayed open fails
        // every row, whatever result it holds.
        return d.isVisible() ? -1 : d.result();
    });
    // The test calls the double directly: the script shows the dialog without a modal loop, and
    // the key or click is handled before it returns.
    QCOMPARE(ui.runDialog(dialog), result);
}

// The class has Q_OBJECT in a .cpp, so the moc output is included below it for its slots to be
// found.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
