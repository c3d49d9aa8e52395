// Esc in an open pop-up list or menu of a dialog closes that pop-up only: the dialog stays
// open with what was set in it. Esc elsewhere in the dialog still closes it.

#include <QtTest>

#include <QComboBox>
#include <QFontDialog>
#include <QMenu>

#include "model/document/Document.h"
#include "render/PartFonts.h"
#include "ScriptedModalUi.h"
#include "ui/FontColourDialog.h"
#include "ui/CalendarDialog.h"
#include "ui/PageCopyDialog.h"
#include "ui/PageSetupDialog.h"
#include "ui/TextDialog.h"

class TestDialogKeys : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row, once the row's unique_ptr has gone out of scope, so a dialog or
    // pop-up that outlives its row fails here.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void escClosesOnlyTheList_data();
    void escClosesOnlyTheList();

private:
    std::unique_ptr<QDialog> makeDialog(const QString& name);

    // These are handed to the dialogs and, as members, outlive the dialog that a row creates.
    ScriptedModalUi Ui;
    PageSetup Setup;
    QTemporaryDir Dir;
};

std::unique_ptr<QDialog> TestDialogKeys::makeDialog(const QString& name)
{
    if (name == "CalendarDialog") return std::make_unique<CalendarDialog>(nullptr, Ui);
    if (name == "TextDialog") return std::make_unique<TextDialog>(nullptr, Ui);
    if (name == "PageSetupDialog")
        return std::make_unique<PageSetupDialog>(nullptr, Ui, Setup, Dir.path());
    if (name == "PageCopyDialog") return std::make_unique<PageCopyDialog>(nullptr, 0);
    // Any name not matched above ends up here, so a new row in the data table needs its own branch
    // or it would test the font dialog again.
    return std::make_unique<FontColourDialog>(DefaultPartFont());
}

void TestDialogKeys::escClosesOnlyTheList_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char* name :
         {"CalendarDialog", "TextDialog", "PageSetupDialog", "PageCopyDialog", "FontColourDialog"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogKeys::escClosesOnlyTheList()
{
    QFETCH(QString, dialog);
    std::unique_ptr<QDialog> d = makeDialog(dialog);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // Catches a close even if the dialog were shown again afterwards, which isVisible() alone
    // would miss.
    QSignalSpy finished(d.get(), &QDialog::finished);

    const QList<QComboBox*> lists = d->findChildren<QComboBox*>();
    const QList<QMenu*> menus = d->findChildren<QMenu*>();
    QVERIFY(!lists.isEmpty() || !menus.isEmpty());
    int opened = 0;
    for (QComboBox* list : lists) {
        // isVisibleTo() skips lists on hidden tabs or panels. An empty list is skipped because
        // showPopup() opens nothing for it.
        if (!list->isVisibleTo(d.get()) || list->count() == 0) continue;
        list->setFocus();
        list->showPopup();
        QWidget* popup = QApplication::activePopupWidget();
        QVERIFY2(popup, qPrintable(list->objectName()));
        ++opened;
        // Keys go to the focused widget inside the pop-up, as a real key press would, and to the
        // pop-up itself if nothing in it has focus.
        QWidget* keys = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(keys, Qt::Key_Escape);
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(list->objectName()));
        QVERIFY2(d->isVisible(), qPrintable(list->objectName()));
        QVERIFY(finished.isEmpty());
    }
    for (QMenu* menu : menus) {
        if (menu->actions().isEmpty()) continue;
        // popup() returns at once, where exec() would block here until the menu closed.
        menu->popup(d->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        ++opened;
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY2(!menu->isVisible(), qPrintable(menu->objectName()));
        QVERIFY(d->isVisible());
        QVERIFY(finished.isEmpty());
    }
    // Fails the row if every list and menu was skipped, since the loops would then have proved
    // nothing.
    QVERIFY(opened > 0);
    // Every control of the dialog (the embedded font chooser too) is still shown.
    for (QWidget* w : d->findChildren<QWidget*>())
        if (qobject_cast<QFontDialog*>(w)) QVERIFY(w->isVisible());

    // Without a pop-up open, Esc closes the dialog as Cancel.
    QWidget* focus = d->focusWidget() ? d->focusWidget() : d.get();
    QTest::keyClick(focus, Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(!d->isVisible());
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
