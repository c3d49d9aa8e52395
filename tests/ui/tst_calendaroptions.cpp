/*
 * Drives the calendar dialog through its actions and compares the preview image, the options read
 * back from a saved record and the options the next dialog shows. Some tests load a record into a
 * dialog directly. Others queue a script that stands in for the user while the dialog is open, and
 * the script has to be queued before the call that opens the dialog. The options confirmed last
 * outlive the dialog that confirmed them, so they are state shared between tests and are reset
 * after each one. The tests with a main window follow the same options into the document and
 * through undo and redo.
 */
#include <QAbstractButton>
#include <QAction>
#include <QCborMap>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "model/yearpages/CalendarOptions.h"
#include "model/document/PartFields.h"
#include "render/PartFonts.h"
#include "PartRecords.h"
#include "ScriptedModalUi.h"
#include "ui/ActionPanel.h"
#include "ui/CalendarDialog.h"
#include "ui/CalendarOptionActions.h"
#include "ui/PartControl.h"
#include "TestSupport.h"

// The calendar dialog's cell options: the pop-up menu's items, the live preview, the record
// they reach, and the options a new calendar is offered.
namespace
{

// A January 2027 calendar at the page's origin with the default fonts. No cell options are set on
// it, so a dialog loaded from it starts with its option items unticked.
PartRecord calendarRecord(int width, int height)
{
    return CalendarPartRecord(2027, 1,
                              {.place = {0, 0, width, height},
                               .dayFont = DefaultPartFont(),
                               .weekdayFont = DefaultPartFont()});
}

} // namespace

class TestCalendarOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row, also when the test has
    // failed.
    void cleanup()
    {
        // Confirming the default options clears what the test confirmed. Without it, a test that
        // ticks 六曜 and presses OK would change what the next test's new calendar is offered.
        CalendarOptionActions::confirm(CalendarOptions{});
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }

    // The first column is the action's object name, the second the text the menu shows. They are
    // separate because neither follows from the row's name: the 節気 row expects the longer caption
    // 二十四節気・雑節. The ownDays option has no row here.
    void eachItemRedrawsAndReachesTheRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("祝日名") << "holidayNamesAction"
                                << "祝日名";
        QTest::newRow("六曜") << "rokuyoAction"
                              << "六曜";
        QTest::newRow("旧暦") << "lunarDateAction"
                              << "旧暦";
        QTest::newRow("節気") << "solarTermsAction"
                              << "二十四節気・雑節";
        QTest::newRow("月相") << "moonPhasesAction"
                              << "月相";
        QTest::newRow("月曜始まり") << "mondayFirstAction"
                                    << "月曜始まり";
        QTest::newRow("前後の月") << "neighbourDaysAction"
                                  << "前後の月";
    }
    // Triggers the item twice. The first time must change the picture and set one option in the
    // saved record, the second must bring both back to where they started.
    void eachItemRedrawsAndReachesTheRecord()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        PartRecord record = calendarRecord(420, 360);
        dialog.loadFromRecord(record);
        dialog.show();

        // A checkable item of the preview's menu, after the grid item.
        auto* action = dialog.previewMenu()->findChild<QAction*>(name);
        // An action listed in a menu need not be the menu's child, since QMenu::addAction does not
        // take ownership of an existing action. The second search therefore goes through the whole
        // dialog.
        if (!action) action = dialog.findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        const QList<QAction*> items = dialog.previewMenu()->actions();
        // indexOf gives -1 for an action that is not in the list, and -1 is never greater than the
        // other index. The line therefore also checks that the item is in the preview's menu,
        // wherever it was found above.
        QVERIFY(items.indexOf(action) > items.indexOf(dialog.gridAction()));

        // Kept by value: QImage shares its data until one side is written to, so this copy still
        // holds the old picture after the preview is redrawn.
        const QImage before = dialog.preview()->picture().image;
        action->trigger();
        QVERIFY(dialog.preview()->picture().image != before);
        PartRecord out;
        dialog.saveToRecord(out);
        const CalendarOptions options = CalendarOptionsOf(out);
        // Starts with the options off and turns on the one the row names, so the comparison also
        // fails if the item sets a second option along with its own.
        CalendarOptions expected;
        if (name == u"holidayNamesAction") expected.holidayNames = true;
        if (name == u"rokuyoAction") expected.rokuyo = true;
        if (name == u"lunarDateAction") expected.lunarDate = true;
        if (name == u"solarTermsAction") expected.solarTerms = true;
        if (name == u"moonPhasesAction") expected.moonPhases = true;
        if (name == u"mondayFirstAction") expected.mondayFirst = true;
        if (name == u"neighbourDaysAction") expected.neighbourDays = true;
        QCOMPARE(options, expected);

        action->trigger(); // off again: the classic calendar, no extras
        QCOMPARE(dialog.preview()->picture().image, before);
        dialog.saveToRecord(out);
        // The record still holds the entry of the first save when it is saved into again. Empty
        // extras mean that options which are all off leave no entry behind, not an entry full of
        // false values.
        QVERIFY(out.Extras.isEmpty());
        dialog.reject();
    }

    // Every row of the model's table of cell options is an item of the preview's pop-up menu
    // and of the 暦の表示… button's menu, found by the row's caption; it sets the row's option
    // alone, under the row's key in the part's extras, and once confirmed a new calendar is
    // offered it (予定 as much as the others).
    void everyTableRowIsADialogItem_data()
    {
        QTest::addColumn<int>("row");
        const auto rows = CalendarOptionRows();
        // The rows come from the model's table, so an option added there is tested without a
        // change here. Only the index is passed, and the test looks the row up again.
        for (size_t i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << int(i);
    }
    void everyTableRowIsADialogItem()
    {
        QFETCH(int, row);
        const CalendarOptionRow& option = CalendarOptionRows()[size_t(row)];
        const QString caption = QString::fromUtf8(option.caption);
        CalendarOptions expected;
        // The table row holds a pointer to a member of CalendarOptions. Writing through it sets
        // that row's field without naming it, and the same pointer later finds the dialog's item
        // in cellOption().
        expected.*option.member = true;

        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        dialog.loadFromRecord(calendarRecord(420, 360));
        dialog.show();
        QList<QAction*> items;
        for (QAction* action : dialog.previewMenu()->actions())
            if (action->text() == caption) items.append(action);
        // None would mean that the row is missing from the menu, two that its caption does not
        // tell the items apart.
        QCOMPARE(items.size(), 1);
        QAction* item = items.first();
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QCOMPARE(dialog.cellOption(option.member), item);
        auto* cellMenu = dialog.findChild<QMenu*>(QStringLiteral("cellOptionsMenu"));
        QVERIFY(cellMenu);
        QVERIFY(cellMenu->actions().contains(item));

        item->trigger();
        QCOMPARE(dialog.shownCellOptions(), expected);
        PartRecord out;
        dialog.saveToRecord(out);
        QCOMPARE(CalendarOptionsOf(out), expected);
        const QCborMap entry = out.Extras.value(QLatin1String(kCalendarOptionsKey)).toMap();
        // One entry means that the options left off are not written at all. A missing key reads as
        // undefined, for which isTrue() is false, so the next line proves that the row's own key
        // is there.
        QCOMPARE(entry.size(), 1);
        QVERIFY(entry.value(QLatin1String(option.key)).isTrue());
        dialog.reject();

        CalendarOptionActions::confirm(expected);
        CalendarDialog next(nullptr, ui);
        // Stays empty if the script never runs, which the check after the dialog tells apart from
        // a dialog that offered the default options.
        std::optional<CalendarOptions> offered;
        // The options are read while the dialog is open, because ShowCalendarDialog has filled it
        // by then. The script refers to local variables, so it has to run before they go out of
        // scope, as it does within the call below.
        ui.dialogs.push_back([&](QDialog& d) {
            d.show();
            offered = next.shownCellOptions();
            d.hide();
            return int(QDialog::Rejected);
        });
        PartRecord fresh;
        QVERIFY(!ShowCalendarDialog(next, fresh));
        QVERIFY(offered);
        QCOMPARE(*offered, expected);
    }

    // Editing keeps the part's options and any extras this version does not know.
    void editingKeepsOptionsAndOtherExtras()
    {
        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        PartRecord record = calendarRecord(420, 360);
        CalendarOptions options;
        options.lunarDate = options.neighbourDays = true;
        SetCalendarOptions(record, options);
        // A key that CalendarOptions does not own, placed beside its entry. It has to come through
        // the dialog's save with its value.
        record.Extras.insert(QStringLiteral("later"), 7);
        bool shown = false;
        ui.dialogs.push_back([&](QDialog& d) {
            d.show();
            // Read before the script changes anything, so it shows what the dialog took from the
            // record.
            shown = dialog.cellOption(&CalendarOptions::lunarDate)->isChecked() &&
                    dialog.cellOption(&CalendarOptions::neighbourDays)->isChecked();
            dialog.cellOption(&CalendarOptions::rokuyo)->trigger();
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
        QVERIFY(ShowCalendarDialog(dialog, record));
        QVERIFY(shown);
        // The local options already hold lunarDate and neighbourDays, so three are now expected:
        // the two loaded and the one ticked.
        options.rokuyo = true;
        QCOMPARE(CalendarOptionsOf(record), options);
        QCOMPARE(record.Extras.value(QStringLiteral("later")).toInteger(), 7);
    }

    // A new calendar is offered the options confirmed last; a cancelled dialog leaves them.
    void newCalendarStartsFromTheLastOptions()
    {
        // Three dialogs in turn: the first confirms two options, the second ticks a third and is
        // cancelled, the last is accepted untouched.
        ScriptedModalUi ui;
        {
            CalendarDialog dialog(nullptr, ui);
            ui.dialogs.push_back([&](QDialog& d) {
                d.show();
                dialog.cellOption(&CalendarOptions::holidayNames)->trigger();
                dialog.cellOption(&CalendarOptions::mondayFirst)->trigger();
                QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
                return d.result();
            });
            PartRecord record;
            QVERIFY(ShowCalendarDialog(dialog, record));
        }
        {
            CalendarDialog dialog(nullptr, ui);
            bool offered = false;
            ui.dialogs.push_back([&](QDialog& d) {
                d.show();
                offered = dialog.cellOption(&CalendarOptions::holidayNames)->isChecked() &&
                          dialog.cellOption(&CalendarOptions::mondayFirst)->isChecked() &&
                          !dialog.cellOption(&CalendarOptions::rokuyo)->isChecked();
                // Ticked only to be thrown away by the cancel. If it were remembered, the last
                // dialog would write it to its record.
                dialog.cellOption(&CalendarOptions::rokuyo)->trigger();
                QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
                return d.result();
            });
            PartRecord record;
            QVERIFY(!ShowCalendarDialog(dialog, record));
            QVERIFY(offered);
        }
        CalendarDialog dialog(nullptr, ui);
        PartRecord record;
        // Nothing is ticked here, so the options in the record are exactly those the dialog
        // offered.
        ui.dialogs.push_back([&](QDialog& d) {
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
            return d.result();
        });
        QVERIFY(ShowCalendarDialog(dialog, record));
        const CalendarOptions options = CalendarOptionsOf(record);
        QVERIFY(options.holidayNames && options.mondayFirst && !options.rokuyo);
    }

    // In the window: the options a user ticks reach the part, and undo and redo carry them.
    void optionsOnAPageThroughUndo()
    {
        MainFixture f;
        f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog& d) {
            d.cellOption(&CalendarOptions::lunarDate)->trigger();
            d.cellOption(&CalendarOptions::moonPhases)->trigger();
        }));
        // Slot -1 asks for a new calendar. The page counts 1 before it and 2 after it, so the new
        // part is in slot 1, which the later calls use.
        f.main->parts().editCalendar(0, -1);
        QCOMPARE(f.main->document().count(0), 2);
        CalendarOptions expected;
        expected.lunarDate = expected.moonPhases = true;
        QCOMPARE(CalendarOptionsOf(f.main->document().part(0, 1)), expected);
        // Kept to show that undo redraws the control as well as restoring the record.
        const QImage drawn = f.main->control(0, 1)->picture().image;

        // Editing it again starts from its options; turning one off is one more step.
        f.ui.dialogs.push_back(dialogScript<CalendarDialog>(
            [](CalendarDialog& d) { d.cellOption(&CalendarOptions::moonPhases)->trigger(); }));
        f.main->parts().editCalendar(0, 1);
        expected.moonPhases = false;
        QCOMPARE(CalendarOptionsOf(f.main->document().part(0, 1)), expected);
        f.main->actions().action(Act::Undo)->trigger();
        expected.moonPhases = true;
        QCOMPARE(CalendarOptionsOf(f.main->document().part(0, 1)), expected);
        QCOMPARE(f.main->control(0, 1)->picture().image, drawn);
        // The two edits are two steps. The first undo brought the moon phases back, this one takes
        // the calendar itself away, and the single redo returns it with both options.
        f.main->actions().action(Act::Undo)->trigger();
        QCOMPARE(f.main->document().count(0), 1);
        f.main->actions().action(Act::Redo)->trigger();
        QCOMPARE(CalendarOptionsOf(f.main->document().part(0, 1)), expected);
    }

    // すべてのｶﾚﾝﾀﾞｰに適用 in the dialog of one calendar puts the options shown (予定 with
    // them) on every calendar of the document at once, kept when the dialog is then
    // cancelled, and one undo takes them all back. A dialog the window did not open for a
    // document offers no such button.
    void applyToEveryCalendar()
    {
        MainFixture f;
        MainWindow& w = *f.main;
        // Puts one calendar in slot 1 of three pages that are not all neighbours, each with its
        // own month: page index 5 gets month 6.
        for (int page : {0, 1, 5})
            placeRecord(w, page,
                        CalendarPartRecord(2027, page + 1,
                                           {.place = {10, 10, 300, 240},
                                            .dayFont = DefaultPartFont(),
                                            .weekdayFont = DefaultPartFont()}));
        // Copied after the calendars are placed, so that one undo of the button's step has to
        // arrive exactly here.
        const Document before = w.document();
        bool enabled = false;
        f.ui.dialogs.push_back(dialogScript<CalendarDialog>(
            [&](CalendarDialog& d) {
                enabled = d.applyToAllAction()->isEnabled();
                d.cellOption(&CalendarOptions::rokuyo)->trigger();
                d.cellOption(&CalendarOptions::holidayNames)->trigger();
                d.cellOption(&CalendarOptions::ownDays)->trigger();
                auto* button = d.settingsPanel()->findChild<QAbstractButton*>(
                    QStringLiteral("applyToAllActionButton"));
                // A failing QVERIFY returns from the lambda alone. It still marks the test as
                // failed and keeps a null button from being clicked, but the code after
                // editCalendar goes on.
                QVERIFY(button && button->isVisible());
                button->click();
            },
            QDialog::Rejected));
        // Opens the calendar of page index 1 only, and the script ends as rejected. The options
        // can therefore reach the three parts only through the button, page 1 included.
        w.parts().editCalendar(1, 1);
        QVERIFY(enabled);
        CalendarOptions expected;
        expected.rokuyo = expected.holidayNames = expected.ownDays = true;
        for (int page : {0, 1, 5})
            QCOMPARE(CalendarOptionsOf(w.document().part(page, 1)), expected);
        QCOMPARE(w.controller().history().undoName(), QStringLiteral("すべてのｶﾚﾝﾀﾞｰに適用"));
        w.actions().action(Act::Undo)->trigger();
        QVERIFY(w.document() == before);

        ScriptedModalUi ui;
        CalendarDialog alone(nullptr, ui);
        alone.loadFromRecord(calendarRecord(300, 240));
        alone.show();
        QVERIFY(!alone.applyToAllAction()->isEnabled());
        alone.reject();
    }

    // "小さい文字のﾌｫﾝﾄ" chooses the small lines' font; cancelling keeps the default.
    void smallFontItem()
    {
        ScriptedModalUi ui;
        CalendarDialog dialog(nullptr, ui);
        dialog.loadFromRecord(calendarRecord(420, 360));
        dialog.show();
        QCOMPARE(dialog.smallFontAction()->text(), QStringLiteral("小さい文字のﾌｫﾝﾄ"));
        // No font has been queued yet, so the font dialog answers as if cancelled.
        dialog.smallFontAction()->trigger(); // cancelled
        PartRecord out;
        dialog.saveToRecord(out);
        QVERIFY(!CalendarOptionsOf(out).smallFont);

        dialog.cellOption(&CalendarOptions::rokuyo)->trigger();
        // Taken after 六曜 is ticked, so the difference checked below comes from the font alone and
        // not from the added line.
        const QImage before = dialog.preview()->picture().image;
        PartFont chosen = DefaultPartFont();
        chosen.Size = 8;
        chosen.Color = 0x000000FFu;
        ui.fonts.push_back(chosen);
        dialog.smallFontAction()->trigger();
        QVERIFY(dialog.preview()->picture().image != before);
        dialog.saveToRecord(out);
        QVERIFY(CalendarOptionsOf(out).smallFont);
        QCOMPARE(CalendarOptionsOf(out).smallFont->Size, 8);
        // The cancelled request counts too: one without a queued font and one with it.
        QCOMPARE(ui.count(ScriptedModalUi::Kind::Font), 2);
        dialog.reject();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestCalendarOptions)
#include "tst_calendaroptions.moc"
