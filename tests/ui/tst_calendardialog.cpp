/*
 * Exercises the calendar dialog as a way from one PartRecord to another: a record fills the
 * controls, the controls feed the preview, and the record read back is compared with what went in.
 * Some tests go through ShowCalendarDialog, with a script queued beforehand that acts on the shown
 * dialog; others show the dialog themselves or just load and save a record without showing it.
 * They share one temporary program folder, where a holiday table can be put to make drawing fail.
 * Values seen while the dialog is up are copied into a Seen and checked after it has closed.
 */
#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "PartRecords.h"
#include "ScriptedModalUi.h"
#include "ui/RenderPart.h"
#include "model/yearpages/CalendarOptions.h"
#include "render/CalendarLayout.h"
#include "ui/CalendarDialog.h"
#include "ui/CalendarOptionActions.h"
#include "ui/PartControl.h"

namespace
{
// Red and blue are on and the grid is off, as in a new part, so tests vary just the size and the
// month.
PartRecord calendarRecord(int width, int height, int year, int month)
{
    return CalendarPartRecord(year, month,
                              {.place = {0, 0, width, height},
                               .dayFont = DefaultPartFont(),
                               .weekdayFont = DefaultPartFont(),
                               .red = true,
                               .blue = true});
}

// Compares the whole name buffer, bytes after the terminator included, so names that read alike
// but are padded differently count as different.
bool sameFont(const PartFont& a, const PartFont& b)
{
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}

// What a script saw while the dialog was up.
struct Seen {
    QString year;
    QString month;
    QSize preview;
    QString status;
    bool visibleAfterEnter = false;
};
} // namespace

// initTestCase runs once before the tests and cleanup after each test and data row; the _data
// slots supply the rows of the test they are named after.
class TestCalendarDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void newPartStartsInOfferedMonthAtDesignedSize();
    void editingKeepsThePartSizeAndEnlargingGrowsIt();
    void recordRoundTrip_data();
    void recordRoundTrip();
    void englishWeekdaysCheckTheEnglishItem();
    void fontDialogOkRedrawsCancelChangesNothing();
    void menuChecksRedrawAndReachTheRecord();
    void escCancelsEnterDoesNotConfirm();
    void yearText_data();
    void yearText();
    void yearBoxRefusesLetters();
    void storedYearOutsideListShownAsNumber_data();
    void storedYearOutsideListShownAsNumber();
    void yearListRunsTenYearsAhead();
    void faultyHolidayTableReportedOnceAndStatusKept();
    void tooSmallForItsLinesSaysWhichSizeHoldsThem();

private:
    // One folder for the whole run, deleted together with the test object. What a test leaves in
    // it is seen by the tests after it.
    QTemporaryDir Folder;
};

void TestCalendarDialog::initTestCase()
{
    RegisterFontSubstitutions();
    QVERIFY(Folder.isValid());
    SetProgramFolder(Folder.path()); // no holiday table: the built-in rows
}

void TestCalendarDialog::cleanup()
{
    // Done here because a failed check returns from its test at once, which would leave the faulty
    // table behind for the following tests. Removing a file that is not there does no harm.
    QFile::remove(Folder.filePath(QStringLiteral("祭日設定.tbl")));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName() + w->metaObject()->className()));
}

void TestCalendarDialog::newPartStartsInOfferedMonthAtDesignedSize()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    Seen seen;
    // The script reads the controls before it clicks OK and returns the dialog's result, which
    // decides whether ShowCalendarDialog reports success. It holds references to locals, so it
    // must run before this test returns.
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        seen.year = dialog.yearList()->currentText();
        seen.month = dialog.monthList()->currentText();
        seen.preview = dialog.preview()->size();
        seen.status = dialog.statusText();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    PartRecord record;
    // Clears the remembered month, so that the offer depends on today's date alone and can be
    // computed again below with the same arguments.
    SetLastCalendarMonth(std::nullopt);
    QVERIFY(ShowCalendarDialog(dialog, record));

    // No calendar made yet: the month this time of year is useful for.
    const YearMonth offered = OfferedCalendarMonth(QDate::currentDate(), std::nullopt);
    const int year = offered.year;
    QCOMPARE(seen.year, QString::number(year));
    // The month list shows two digits, so month 3 is expected as "03".
    QCOMPARE(seen.month, QStringLiteral("%1").arg(offered.month, 2, 10, QLatin1Char('0')));
    QCOMPARE(seen.preview, QSize(136, 120));
    QCOMPARE(seen.status, QStringLiteral("W:136  H:120"));
    QVERIFY(!dialog.isVisible());

    QCOMPARE(record.Kind, int32_t(pkCalendar));
    QCOMPARE(record.Width, 136);
    QCOMPARE(record.Height, 120);
    QCOMPARE(record.Param6, year);
    QCOMPARE(record.Param1, offered.month);
    QCOMPARE(record.Param2, 0); // no grid
    QCOMPARE(record.Param3, 0); // Japanese
    QCOMPARE(record.Param4, 1);
    QCOMPARE(record.Param5, 1);
    QVERIFY(sameFont(record.Font1, DefaultPartFont()));
    QVERIFY(sameFont(record.Font2, DefaultPartFont()));
    // The preview keeps its drawn picture after the dialog has closed.
    QVERIFY(!dialog.preview()->picture().image.isNull());
}

void TestCalendarDialog::editingKeepsThePartSizeAndEnlargingGrowsIt()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    Seen opened, enlarged;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        opened.preview = dialog.preview()->size();
        opened.status = dialog.statusText();
        // All of the extra size must go to the preview: 50 more each way turns 300 x 200 into 350
        // x 250, and OK stores the enlarged size in the record.
        d.resize(d.width() + 50, d.height() + 50);
        enlarged.preview = dialog.preview()->size();
        enlarged.status = dialog.statusText();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    PartRecord record = calendarRecord(300, 200, 2009, 2);
    // A place other than 0,0 is set so that the checks on Left and Top below can tell a reset from
    // a value that was never there.
    record.Left = 40;
    record.Top = 70;
    QVERIFY(ShowCalendarDialog(dialog, record));

    QCOMPARE(opened.preview, QSize(300, 200));
    QCOMPARE(opened.status, QStringLiteral("W:300  H:200"));
    QCOMPARE(enlarged.preview, QSize(350, 250));
    QCOMPARE(enlarged.status, QStringLiteral("W:350  H:250"));
    QCOMPARE(record.Width, 350);
    QCOMPARE(record.Height, 250);
    QCOMPARE(record.Param6, 2009);
    QCOMPARE(record.Param1, 2);
    QCOMPARE(record.Left, 0); // a dialog edit never carries the place
    QCOMPARE(record.Top, 0);
    // The picture follows the preview.
    QCOMPARE(dialog.preview()->picture().size(), QSize(350, 250));
}

void TestCalendarDialog::recordRoundTrip_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("grid");
    QTest::addColumn<int>("english");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("style1");

    // Asked of the dialog and not written as a number, because the end of the list moves with the
    // current year. The rows then cover both ends of the list and the year just outside each.
    const int last = CalendarDialog::lastListedYear();
    QTest::newRow("defaults") << 136 << 120 << 1 << 2001 << 0 << 0 << 1 << 1 << 0;
    QTest::newRow("all flags flipped") << 210 << 180 << 12 << 2020 << 1 << 1 << 0 << 0 << 3;
    QTest::newRow("first listed year") << 400 << 300 << 7 << 2000 << 1 << 0 << 1 << 0 << 2;
    QTest::newRow("last listed year") << 150 << 140 << 6 << last << 0 << 1 << 0 << 1 << 15;
    QTest::newRow("before the list") << 250 << 160 << 3 << 1999 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("after the list") << 250 << 160 << 11 << last + 1 << 1 << 1 << 1 << 1 << 0;
}

void TestCalendarDialog::recordRoundTrip()
{
    // The flags travel as int because the record's Param fields are compared as 0 or 1.
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, grid);
    QFETCH(int, english);
    QFETCH(int, red);
    QFETCH(int, blue);
    QFETCH(int, style1);

    // The two fonts differ in face, size, colour and style, so swapping day and weekday fonts on
    // the way through would show.
    PartRecord in = CalendarPartRecord(
        year, month,
        {.place = {0, 0, width, height},
         .dayFont = MakeFont(QStringLiteral("ＭＳ 明朝"), 14, 0x000080FFu, uint8_t(style1)),
         .weekdayFont = MakeFont(QStringLiteral("ＭＳ ゴシック"), 8, kWindowTextColor, fsBold),
         .grid = grid != 0,
         .english = english != 0,
         .red = red != 0,
         .blue = blue != 0});
    in.Left = 5;               // not carried
    std::strcpy(in.Text, "x"); // not carried

    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    // The dialog is never shown here, so loading and saving must not depend on the layout that
    // showing brings. That holds for the width and height too, which come from the preview's size
    // in the other tests.
    dialog.loadFromRecord(in);
    PartRecord out;
    dialog.saveToRecord(out);

    // The parameters hold, in order, month, grid, English weekdays, red holidays, blue Saturdays
    // and year.
    QCOMPARE(out.Width, width);
    QCOMPARE(out.Height, height);
    QCOMPARE(out.Param1, month);
    QCOMPARE(out.Param2, grid);
    QCOMPARE(out.Param3, english);
    QCOMPARE(out.Param4, red);
    QCOMPARE(out.Param5, blue);
    QCOMPARE(out.Param6, year);
    QVERIFY(sameFont(out.Font1, in.Font1));
    QVERIFY(sameFont(out.Font2, in.Font2));
    QCOMPARE(out.Kind, int32_t(pkCalendar));
    QCOMPARE(out.Left, 0);
    QCOMPARE(out.Text[0], '\0');
    // The preview already holds the same record before the dialog is shown.
    PartRecord preview;
    GetPartRecord(*dialog.preview(), preview);
    QVERIFY(SameRecord(preview, out));
}

void TestCalendarDialog::englishWeekdaysCheckTheEnglishItem()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    PartRecord record = calendarRecord(200, 150, 2010, 4);
    // Set on the record, not through the menu, so the check marks below must come from loading.
    SetCalendarEnglish(record, true);
    dialog.loadFromRecord(record);
    QVERIFY(dialog.englishAction()->isChecked());
    QVERIFY(!dialog.japaneseAction()->isChecked());

    // Choosing Japanese again moves the radio check and reaches the record.
    dialog.japaneseAction()->trigger();
    QVERIFY(dialog.japaneseAction()->isChecked());
    QVERIFY(!dialog.englishAction()->isChecked());
    PartRecord out;
    dialog.saveToRecord(out);
    QCOMPARE(out.Param3, 0);
}

void TestCalendarDialog::fontDialogOkRedrawsCancelChangesNothing()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    dialog.show();
    // Copied before the font changes, as the reference for both outcomes: equal after a cancel,
    // different after an accepted font.
    const QImage before = dialog.preview()->picture().image;

    dialog.fontAction()->trigger(); // the script has no answer: cancelled
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Font), 1);
    QCOMPARE(dialog.preview()->picture().image, before);
    QVERIFY(sameFont(dialog.dayFont(), DefaultPartFont()));

    const PartFont big = MakeFont(QStringLiteral("ＭＳ Ｐ明朝"), 20, 0x00FF0000u, fsBold);
    // A single answer is queued, so it goes to the next font request, the weekday one. The day
    // font must stay as it was, and the preview's record must hold the new font as Font2.
    ui.fonts.push_back(big);
    dialog.weekdayFontAction()->trigger(); // weekday font
    QVERIFY(sameFont(dialog.weekdayFont(), big));
    QVERIFY(sameFont(dialog.dayFont(), DefaultPartFont()));
    QVERIFY(dialog.preview()->picture().image != before);
    QVERIFY(sameFont(dialog.preview()->record().Font2, big));
    dialog.reject();
}

void TestCalendarDialog::menuChecksRedrawAndReachTheRecord()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    dialog.show();
    // Opening the menu changes nothing.
    emit dialog.previewMenu()->aboutToShow();
    QCOMPARE(dialog.preview()->record().Param2, 0);

    const QImage before = dialog.preview()->picture().image;
    // Each trigger flips its item. A new dialog starts with the grid off and both colours on, so
    // the record is expected to end as 1, 0, 0.
    dialog.gridAction()->trigger();
    dialog.holidaysRedAction()->trigger();
    dialog.saturdaysBlueAction()->trigger();
    QVERIFY(dialog.preview()->picture().image != before);
    QCOMPARE(dialog.preview()->record().Param2, 1);
    QCOMPARE(dialog.preview()->record().Param4, 0);
    QCOMPARE(dialog.preview()->record().Param5, 0);
    // With the grid on, the picture's top-left pixel is a grid line.
    QCOMPARE(QColor(dialog.preview()->picture().image.pixel(0, 0)), QColor(Qt::black));
    dialog.reject();
}

void TestCalendarDialog::escCancelsEnterDoesNotConfirm()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    Seen seen;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // Makes the dialog differ from the record: had Enter confirmed, the width would come back
        // as 320 instead of 300 and the final comparison would fail.
        d.resize(d.width() + 20, d.height());
        dialog.okButton()->setFocus();
        // Return is sent to the focused OK button, where it would be most likely to confirm; the
        // next line tries the keypad's Enter from the year box.
        QTest::keyClick(dialog.okButton(), Qt::Key_Return);
        QTest::keyClick(dialog.yearList(), Qt::Key_Enter);
        // Both parts are needed: the dialog must still be up, and no accepted result may have been
        // set.
        seen.visibleAfterEnter = d.isVisible() && d.result() != QDialog::Accepted;
        // Esc pressed in a control reaches the dialog first.
        QTest::keyClick(dialog.yearList(), Qt::Key_Escape);
        return d.result();
    });
    PartRecord record = calendarRecord(300, 200, 2005, 5);
    // The copy is compared whole, so a cancelled dialog may not touch a single field of the
    // caller's record.
    const PartRecord original = record;
    QVERIFY(!ShowCalendarDialog(dialog, record));
    QVERIFY(seen.visibleAfterEnter);
    QVERIFY(!dialog.isVisible());
    QVERIFY(SameRecord(record, original));
}

// Years 1 to 9999 are kept as typed; text that is no number or lies outside that range is saved as
// 2000.
void TestCalendarDialog::yearText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::newRow("not a number") << QStringLiteral("abc") << 2000;
    QTest::newRow("empty") << QString() << 2000;
    QTest::newRow("zero") << QStringLiteral("0") << 2000;
    QTest::newRow("beyond 9999") << QStringLiteral("10000") << 2000;
    QTest::newRow("first valid year") << QStringLiteral("1") << 1;
    QTest::newRow("last valid year") << QStringLiteral("9999") << 9999;
    QTest::newRow("unlisted") << QStringLiteral("1999") << 1999;
}

void TestCalendarDialog::yearText()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    // Setting the text from code goes past the validator that stops keys, so this reaches the
    // fallback in saving, which typing letters cannot.
    dialog.yearList()->setEditText(text);
    PartRecord out;
    dialog.saveToRecord(out);
    QCOMPARE(out.Param6, year);
}

void TestCalendarDialog::yearBoxRefusesLetters()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    dialog.show();
    QLineEdit* edit = dialog.yearList()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // Typing over the selection removes the old year even though the letters are refused, so the
    // box is left empty and saving falls back to 2000.
    QCOMPARE(dialog.yearList()->currentText(), QString());
    PartRecord out;
    dialog.saveToRecord(out);
    QCOMPARE(out.Param6, 2000);

    // Typing a year redraws the preview with it.
    QTest::keyClicks(edit, QStringLiteral("1987"));
    QCOMPARE(dialog.yearList()->currentText(), QStringLiteral("1987"));
    QCOMPARE(dialog.preview()->record().Param6, 1987);
    QTest::keyClicks(edit, QStringLiteral("5")); // a fifth digit is refused
    QCOMPARE(dialog.yearList()->currentText(), QStringLiteral("1987"));
    dialog.reject();
}

void TestCalendarDialog::storedYearOutsideListShownAsNumber_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("1999") << 1999;
    QTest::newRow("2050") << 2050;
}

void TestCalendarDialog::storedYearOutsideListShownAsNumber()
{
    // The year is not among the list's items, so the box must show it as free text, and OK without
    // an edit must hand it back unchanged.
    QFETCH(int, year);
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    Seen seen;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        seen.year = dialog.yearList()->currentText();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    PartRecord record = calendarRecord(200, 150, year, 3);
    QVERIFY(ShowCalendarDialog(dialog, record));
    QCOMPARE(seen.year, QString::number(year));
    QCOMPARE(record.Param6, year);
}

void TestCalendarDialog::yearListRunsTenYearsAhead()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    const int last = QDate::currentDate().year() + 10;
    // Both ends count: in 2027 the last year is 2037, which makes 2037 - 2000 + 1 = 38 items.
    QCOMPARE(dialog.yearList()->count(), last - 2000 + 1);
    QCOMPARE(dialog.yearList()->itemText(0), QStringLiteral("2000"));
    QCOMPARE(dialog.yearList()->itemText(dialog.yearList()->count() - 1), QString::number(last));
    QCOMPARE(dialog.monthList()->count(), 12);
    QCOMPARE(dialog.monthList()->itemText(11), QStringLiteral("12"));
}

void TestCalendarDialog::faultyHolidayTableReportedOnceAndStatusKept()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    dialog.show();
    // The size of the last good drawing, which the status must still show after the failed ones.
    QCOMPARE(dialog.statusText(), QStringLiteral("W:136  H:120"));

    // February 30 is no date: building the year fails on every redraw.
    QFile table(Folder.filePath(QStringLiteral("祭日設定.tbl")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(" 2,30, 0, 0,bad\r\n");
    table.close();

    // Five steps of 10 make the preview 136 + 50 = 186 by 120 + 50 = 170. Each step redraws and
    // fails, so the status stays at the old size, and one error must do for all five.
    for (int step = 1; step <= 5; ++step)
        dialog.resize(dialog.width() + 10, dialog.height() + 10);
    QCOMPARE(dialog.preview()->size(), QSize(186, 170));
    QCOMPARE(dialog.statusText(), QStringLiteral("W:136  H:120"));
    // Waits while events are handled, since the message may come after the resizing has returned.
    QTRY_COMPARE(ui.count(ScriptedModalUi::Kind::Error), 1);
    QVERIFY(!ui.last(ScriptedModalUi::Kind::Error)->text.isEmpty());
    // Gives a second message, if one were pending, the chance to appear before the count is
    // checked again.
    QCoreApplication::processEvents();
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Error), 1);
    QVERIFY(dialog.isVisible()); // the dialog goes on

    // Once the table is mended the status follows again.
    QFile::remove(table.fileName());
    // The resize is needed to cause a redraw; removing the table alone does not show in the
    // dialog. One more pixel turns 186 into 187, so the new text cannot be mistaken for an earlier
    // one.
    dialog.resize(dialog.width() + 1, dialog.height());
    QCOMPARE(dialog.statusText(), QStringLiteral("W:187  H:170"));
    dialog.reject();
}

// The 136 x 120 preview with 六曜 ticked showed no 六曜 and said nothing: the status line
// says the lines do not fit and at which size they do; grown to that size it says nothing.
void TestCalendarDialog::tooSmallForItsLinesSaysWhichSizeHoldsThem()
{
    ScriptedModalUi ui;
    CalendarDialog dialog(nullptr, ui);
    PartRecord record = calendarRecord(136, 120, 2027, 1);
    CalendarOptions options;
    options.rokuyo = true;
    SetCalendarOptions(record, options);
    dialog.loadFromRecord(record);
    dialog.show();
    QCOMPARE(dialog.statusText(), QStringLiteral("W:136  H:120"));
    // Worked out here from the dialog's own record and the screen context, so the test holds no
    // fixed size that would depend on the fonts installed.
    const CalendarCellsFit fit = FitCalendarCells(dialog.previewRecord(), ScreenRenderContext());
    QVERIFY(fit.hiddenLines > 0);
    QVERIFY(!fit.fitsAt.isEmpty());
    QCOMPARE(dialog.fitText(),
             QStringLiteral("%1×%2 で全部表示").arg(fit.fitsAt.width()).arg(fit.fitsAt.height()));
    // The status names the size to grow to, the tool tip the number of lines now hidden.
    QVERIFY(dialog.fitToolTip().contains(QString::number(fit.hiddenLines)));

    // Grows the window by what the preview lacks: were the fitting size 200 x 180, that would be
    // 64 wider and 60 higher. The message must vanish at exactly that size, not just somewhere
    // beyond it.
    dialog.resize(dialog.width() + fit.fitsAt.width() - 136,
                  dialog.height() + fit.fitsAt.height() - 120);
    QCOMPARE(dialog.preview()->size(), fit.fitsAt);
    QCOMPARE(dialog.fitText(), QString());
    // Lines off: nothing to say at the small size either.
    dialog.resize(dialog.width() - fit.fitsAt.width() + 136,
                  dialog.height() - fit.fitsAt.height() + 120);
    // The message has to be back before the option is switched off; otherwise the empty text at
    // the end would prove nothing.
    QVERIFY(!dialog.fitText().isEmpty());
    // The pointer to member picks the menu item that belongs to this field of CalendarOptions.
    dialog.cellOption(&CalendarOptions::rokuyo)->trigger();
    QCOMPARE(dialog.fitText(), QString());
    dialog.reject();
}

QTEST_MAIN(TestCalendarDialog)
#include "tst_calendardialog.moc"
