#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "TestFiles.h"
#include "PartRecords.h"
#include "TestSupport.h"
#include "model/owndays/OwnDays.h"
#include "ui/CalendarDialog.h"
#include "ui/OwnDayEditDialog.h"
#include "ui/OwnDaysDialog.h"

namespace
{

// A calendar with grid lines and Sundays and holidays in red, in 10-point ＭＳ ゴシック.
PartRecord calendar(const QRect& rect, int year, int month)
{
    const PartFont gothic = MakeFont(QStringLiteral("ＭＳ ゴシック"), 10, 0x000000);
    return CalendarPartRecord(
        year, month,
        {.place = rect, .dayFont = gothic, .weekdayFont = gothic, .grid = true, .red = true});
}

} // namespace

// 予定と記念日 in the window: the list edited through its dialog (each change one undo step),
// imported from an iCalendar file (years asked when rules are expanded, bad files refused
// with their first problem), and calendars with 予定 redrawn when the list changes.
class TestOwnDaysDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }
    void addEditSortDeleteAreSteps();
    void importAsksYearsAndCounts();
    void badFilesChangeNothing_data();
    void badFilesChangeNothing();
    void calendarsFollowTheList();
    void offersToShowNewDays_data();
    void offersToShowNewDays();
    void shownFromTheCalendarDialog();
    void importShowsProgressAndCancels();
    void exportNamesWhatItLeavesOut();
    void busyDaysAreNoted();
};

namespace
{

// Fills the entry dialog as a user would.
auto entry(const QString& text, DayRepeat repeat, std::function<void(OwnDayEditDialog&)> more = {})
{
    return dialogScript<OwnDayEditDialog>([=](OwnDayEditDialog& d) {
        d.text()->setText(text);
        d.repeat()->setCurrentIndex(int(repeat));
        if (more) more(d);
        d.accept();
        QVERIFY2(d.result() == QDialog::Accepted, qPrintable(d.problem()->text()));
    });
}

QStringList texts(const MainWindow& w)
{
    QStringList out;
    for (const OwnDay& d : DaysOf(w.document()))
        out << d.text;
    return out;
}

} // namespace

void TestOwnDaysDialog::addEditSortDeleteAreSteps()
{
    MainFixture f;
    MainWindow& w = *f.main;
    // Sorting follows the document's first year.
    placeRecord(w, 0, calendar(QRect(10, 10, 300, 200), 2030, 4));
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([](OwnDaysDialog& d) {
        d.addButton()->click();
        d.addButton()->click();
        d.table()->selectRow(0);
        d.editButton()->click();
        d.sortButton()->click();
        d.table()->selectRow(1);
        d.deleteButton()->click();
        d.closeButton()->click();
    }));
    f.ui.dialogs.push_back(
        entry(QStringLiteral("燃えるごみ"), DayRepeat::Weekly, [](OwnDayEditDialog& d) {
            d.weekday(1)->setChecked(true);
            d.weekday(4)->setChecked(true);
        }));
    f.ui.dialogs.push_back(
        entry(QStringLiteral("入学式"), DayRepeat::Yearly, [](OwnDayEditDialog& d) {
            d.date()->setDate(QDate(2020, 4, 6));
            d.off()->setChecked(true);
        }));
    f.ui.dialogs.push_back(
        entry(QStringLiteral("燃えるごみ（月木）"), DayRepeat::Weekly, [](OwnDayEditDialog& d) {
            d.hasFirst()->setChecked(true);
            d.first()->setDate(QDate(2030, 5, 1));
        }));
    f.ui.yesNo.push_back(false); // not shown in the calendar (asked at the first addition)
    f.ui.yesNo.push_back(true);  // delete
    w.actions().action(Act::OwnDays)->trigger();

    // Added twice, edited, sorted (April 6 before May), the second deleted.
    QCOMPARE(texts(w), QStringList{QStringLiteral("入学式")});
    QVERIFY(w.controller().isModified());
    const QStringList steps{QStringLiteral("予定の削除"), QStringLiteral("予定の並べ替え"),
                            QStringLiteral("予定の変更"), QStringLiteral("予定の追加")};
    const QList<QStringList> before{
        {QStringLiteral("入学式"), QStringLiteral("燃えるごみ（月木）")},
        {QStringLiteral("燃えるごみ（月木）"), QStringLiteral("入学式")},
        {QStringLiteral("燃えるごみ"), QStringLiteral("入学式")},
        {QStringLiteral("燃えるごみ")}};
    for (int i = 0; i < steps.size(); ++i) {
        w.actions().action(Act::Undo)->trigger();
        QCOMPARE(texts(w), before[i]);
    }
    w.actions().action(Act::Undo)->trigger();
    QVERIFY(texts(w).isEmpty());
}

void TestOwnDaysDialog::importAsksYearsAndCounts()
{
    MainFixture f;
    MainWindow& w = *f.main;
    PartRecord cal = calendar(QRect(10, 10, 300, 200), 2031, 4);
    placeRecord(w, 0, cal);
    SetCalendarYear(cal, 2032);
    placeRecord(w, 1, cal);
    const QString path = f.path(QStringLiteral("school.ics"));
    WriteTestFile(path,
                  "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                  "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:隔週の習い事\r\n"
                  "DTSTART;VALUE=DATE:20300107\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nEND:VEVENT\r\n"
                  "BEGIN:VEVENT\r\nUID:b@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:誕生日\r\n"
                  "DTSTART;VALUE=DATE:20100503\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
                  "END:VCALENDAR\r\n");
    // The question defaults to the document's years, and Enter takes them.
    int shownFirst = 0;
    int shownLast = 0;
    f.ui.dialogs.push_back([&](QDialog& dialog) -> int {
        auto& d = static_cast<YearRangeDialog&>(dialog);
        d.show();
        shownFirst = d.firstYear()->value();
        shownLast = d.lastYear()->value();
        QTest::keyClick(d.firstYear(), Qt::Key_Return);
        d.hide();
        return d.result();
    });
    QString status;
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([&](OwnDaysDialog& d) {
        status = d.status()->text();
        QCOMPARE(d.table()->rowCount(), 53);
        d.closeButton()->click();
    }));
    w.parts().showOwnDays(path); // as a dropped file does
    QCOMPARE(shownFirst, 2031);
    QCOMPARE(shownLast, 2032);
    // Every other Monday of 2031 and 2032 (52 dates), and the birthday as a rule.
    QCOMPARE(status, QStringLiteral("2件の予定から53件を読み込みました。繰り返しを2031年～2032年の"
                                    "日付52件に展開しました。"));
    const OwnDayList days = DaysOf(w.document());
    QCOMPARE(days.size(), 53);
    QCOMPARE(days.last().repeat, DayRepeat::Yearly);
    w.actions().action(Act::Undo)->trigger();
    QVERIFY(DaysOf(w.document()).isEmpty());
}

void TestOwnDaysDialog::badFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated") << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2025")
                               << QStringLiteral(
                                      "ﾌｧｲﾙが途中で切れています（END:VEVENT がありません）。");
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n", 8)
                               << QStringLiteral("iCalendar のﾌｧｲﾙではありません");
}

void TestOwnDaysDialog::badFilesChangeNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    MainFixture f;
    MainWindow& w = *f.main;
    const QString path = f.path(QStringLiteral("bad.ics"));
    WriteTestFile(path, file);
    f.ui.dialogs.push_back(
        dialogScript<OwnDaysDialog>([](OwnDaysDialog& d) { d.closeButton()->click(); }));
    w.parts().showOwnDays(path);
    QVERIFY(f.ui.last(ScriptedModalUi::Kind::Error));
    QVERIFY2(f.ui.last(ScriptedModalUi::Kind::Error)->text.contains(message),
             qPrintable(f.ui.last(ScriptedModalUi::Kind::Error)->text));
    QVERIFY(f.ui.last(ScriptedModalUi::Kind::Error)->text.startsWith(QStringLiteral("bad.ics")));
    QVERIFY(!w.document().extras.contains(QLatin1String(kDaysKey)));
    QVERIFY(!w.controller().isModified());
}

void TestOwnDaysDialog::calendarsFollowTheList()
{
    MainFixture f;
    MainWindow& w = *f.main;
    // The calendar dialog keeps the 予定 option and the part's other options.
    PartRecord cal = calendar(QRect(10, 10, 420, 300), 2027, 5);
    cal.Extras.insert(QStringLiteral("later"), 1);
    SetShowsDays(cal, true);
    PartControl* part = placeRecord(w, 0, cal);
    QVERIFY(part);
    const QImage plain = part->picture().image;

    f.ui.dialogs.push_back(dialogScript<CalendarDialog>([](CalendarDialog& d) {
        QVERIFY(d.cellOption(&CalendarOptions::ownDays)->isChecked());
        d.ownDaysListAction()->trigger(); // opens 予定と記念日 over the dialog
    }));
    f.ui.dialogs.push_back(
        dialogScript<OwnDaysDialog>([](OwnDaysDialog& d) { d.addButton()->click(); }));
    f.ui.dialogs.push_back(entry(QStringLiteral("遠足"), DayRepeat::Once, [](OwnDayEditDialog& d) {
        d.date()->setDate(QDate(2027, 5, 11));
        d.off()->setChecked(true);
    }));
    w.parts().editCalendar(0, part->slot());
    const PartRecord after = w.document().part(0, 1);
    QVERIFY(ShowsDays(after));
    QCOMPARE(after.Extras.value(QStringLiteral("later")).toInteger(), 1);
    QCOMPARE(texts(w), QStringList{QStringLiteral("遠足")});
    // The part on the page was drawn anew with the day's line and its red number.
    QVERIFY(w.control(0, 1)->picture().image != plain);
    w.actions().action(Act::Undo)->trigger();
    QVERIFY(texts(w).isEmpty());
    QCOMPARE(w.control(0, 1)->picture().image, plain);
}

// Days added or imported into a document whose calendars all leave them out: the dialog asks
// once whether to show them in every calendar; Yes is one more step over all of them, No
// leaves the calendars as they are and is not asked again. Nothing is asked where a calendar
// shows the days already or where there is no calendar.
void TestOwnDaysDialog::offersToShowNewDays_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<int>("calendars"); // on pages 1, 2, …
    QTest::addColumn<bool>("oneShows");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::newRow("import, yes") << true << 3 << false << true << true;
    QTest::newRow("import, no") << true << 3 << false << false << true;
    QTest::newRow("added, yes") << false << 2 << false << true << true;
    QTest::newRow("added, no") << false << 2 << false << false << true;
    QTest::newRow("one shows them") << true << 3 << true << true << false;
    QTest::newRow("no calendar") << true << 0 << false << true << false;
}

void TestOwnDaysDialog::offersToShowNewDays()
{
    QFETCH(bool, import);
    QFETCH(int, calendars);
    QFETCH(bool, oneShows);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    MainFixture f;
    MainWindow& w = *f.main;
    for (int i = 0; i < calendars; ++i) {
        PartRecord cal = calendar(QRect(10, 10, 300, 200), 2027, i + 1);
        if (i == 1 && oneShows) SetShowsDays(cal, true);
        placeRecord(w, i, cal);
    }
    const QString path = f.path(QStringLiteral("family.ics"));
    WriteTestFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                        "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:誕生日\r\n"
                        "DTSTART;VALUE=DATE:20100203\r\nRRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([&](OwnDaysDialog& d) {
        if (import) {
            d.importPath(path);
        } else {
            d.addButton()->click();
            d.addButton()->click(); // a second day: not asked again
        }
        d.closeButton()->click();
    }));
    if (!import) {
        for (const char* text : {"遠足", "運動会"})
            f.ui.dialogs.push_back(
                entry(QString::fromUtf8(text), DayRepeat::Once,
                      [](OwnDayEditDialog& d) { d.date()->setDate(QDate(2027, 1, 12)); }));
    }
    f.ui.yesNo.push_back(yes);
    w.parts().showOwnDays();
    QCOMPARE(f.ui.count(ScriptedModalUi::Kind::Question), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.ui.last(ScriptedModalUi::Kind::Question)->text,
                 QStringLiteral("どのｶﾚﾝﾀﾞｰにも予定が表示されていません。\n"
                                "すべてのｶﾚﾝﾀﾞｰに予定を表示しますか？"));
    QVERIFY(!DaysOf(w.document()).isEmpty());
    const bool shown = asked && yes;
    for (int i = 0; i < calendars; ++i)
        QCOMPARE(ShowsDays(w.document().part(i, 1)), shown || (oneShows && i == 1));
    if (shown) {
        // One step over every calendar (before the second addition, when two were made);
        // the days themselves stay with the step before.
        if (!import) w.actions().action(Act::Undo)->trigger();
        QCOMPARE(w.controller().history().undoName(), QStringLiteral("予定を表示"));
        w.actions().action(Act::Undo)->trigger();
        for (int i = 0; i < calendars; ++i)
            QVERIFY(!ShowsDays(w.document().part(i, 1)));
        QVERIFY(!DaysOf(w.document()).isEmpty());
    }
}

// The list opened from a calendar's dialog: Yes to the question shows the days in the
// calendar being edited too, and its OK keeps them shown.
void TestOwnDaysDialog::shownFromTheCalendarDialog()
{
    MainFixture f;
    MainWindow& w = *f.main;
    placeRecord(w, 0, calendar(QRect(10, 10, 420, 300), 2027, 5));
    placeRecord(w, 1, calendar(QRect(10, 10, 420, 300), 2027, 6));
    bool checkedAfter = false;
    f.ui.dialogs.push_back(dialogScript<CalendarDialog>([&](CalendarDialog& d) {
        QVERIFY(!d.cellOption(&CalendarOptions::ownDays)->isChecked());
        d.ownDaysListAction()->trigger();
        checkedAfter = d.cellOption(&CalendarOptions::ownDays)->isChecked();
    }));
    f.ui.dialogs.push_back(
        dialogScript<OwnDaysDialog>([](OwnDaysDialog& d) { d.addButton()->click(); }));
    f.ui.dialogs.push_back(entry(QStringLiteral("遠足"), DayRepeat::Once, [](OwnDayEditDialog& d) {
        d.date()->setDate(QDate(2027, 5, 11));
    }));
    f.ui.yesNo.push_back(true);
    w.parts().editCalendar(0, 1);
    QVERIFY(checkedAfter);
    QVERIFY(ShowsDays(w.document().part(0, 1)));
    QVERIFY(ShowsDays(w.document().part(1, 1)));
}

// The import runs beside the window with a progress bar: キャンセル leaves the list as it
// was and says nothing more; an untidy property is skipped and named in the status line.
void TestOwnDaysDialog::importShowsProgressAndCancels()
{
    MainFixture f;
    MainWindow& w = *f.main;
    placeRecord(w, 0, calendar(QRect(10, 10, 300, 200), 2027, 4));
    const QString path = f.path(QStringLiteral("club.ics"));
    WriteTestFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                        "X-WR-CALDESC:\r\n"
                        "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:練習\r\n"
                        "DTSTART;VALUE=DATE:20270105\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
    f.ui.cancelProgressAt = 0;
    f.ui.dialogs.push_back(
        dialogScript<OwnDaysDialog>([](OwnDaysDialog& d) { d.closeButton()->click(); }));
    w.parts().showOwnDays(path);
    QCOMPARE(f.ui.count(ScriptedModalUi::Kind::Progress), 1);
    QCOMPARE(f.ui.count(ScriptedModalUi::Kind::Error), 0);
    QVERIFY(DaysOf(w.document()).isEmpty());
    QVERIFY(!w.controller().isModified());

    f.ui.calls.clear();
    f.ui.cancelProgressAt = -1;
    QString status;
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([&](OwnDaysDialog& d) {
        status = d.status()->text();
        d.closeButton()->click();
    }));
    w.parts().showOwnDays(path);
    QCOMPARE(f.ui.calls.front().text, QStringLiteral("0/1000"));
    QCOMPARE(f.ui.last(ScriptedModalUi::Kind::Progress)->text, QStringLiteral("1000/1000"));
    QCOMPARE(status, QStringLiteral("1件の予定から1件を読み込みました。"
                                    "読めない項目を飛ばしました: X-WR-CALDESC（値が空）。"));
    QCOMPARE(texts(w), QStringList{QStringLiteral("練習")});
}

// 書き出し of a day the format cannot hold writes the others and names it.
void TestOwnDaysDialog::exportNamesWhatItLeavesOut()
{
    MainFixture f;
    MainWindow& w = *f.main;
    OwnDay far;
    far.text = QStringLiteral("遥か先");
    far.date = QDate(9999, 6, 1);
    OwnDay near = far;
    near.text = QStringLiteral("来年");
    near.date = QDate(2027, 6, 1);
    w.edit([&](Document& d) { return SetDays(d, {far, near}); }, {QStringLiteral("予定")});
    const QString path = f.path(QStringLiteral("out.ics"));
    f.ui.files.push_back(path);
    QString status;
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([&](OwnDaysDialog& d) {
        d.exportButton()->click();
        status = d.status()->text();
        d.closeButton()->click();
    }));
    w.parts().showOwnDays();
    QVERIFY(f.ui.last(ScriptedModalUi::Kind::Warning));
    QCOMPARE(f.ui.last(ScriptedModalUi::Kind::Warning)->text,
             QStringLiteral("次の1件は書き出せませんでした。\n「遥か先」: 9999年の日付"
                            "（iCalendar に書ける年は1～3000年です）"));
    QCOMPARE(status, QStringLiteral("1件を out.ics に書き出しました。1件は書き出せませんでした。"));
    const ICalImport back = ImportICalendarFile(path, {});
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(back.days.size(), 1);
    QCOMPARE(back.days.first().text, QStringLiteral("来年"));
}

// A list with days that hold more entries than a day lists says so under the list.
void TestOwnDaysDialog::busyDaysAreNoted()
{
    MainFixture f;
    MainWindow& w = *f.main;
    placeRecord(w, 0, calendar(QRect(10, 10, 300, 200), 2027, 4));
    OwnDayList list;
    for (int i = 0; i < kMaxDayLines + 2; ++i) {
        OwnDay d;
        d.text = QStringLiteral("予定%1").arg(i);
        d.date = QDate(2027, 4, 1);
        d.span = 2;
        list << d;
    }
    w.edit([&](Document& d) { return SetDays(d, list); }, {QStringLiteral("予定")});
    QString note;
    bool shown = false;
    f.ui.dialogs.push_back(dialogScript<OwnDaysDialog>([&](OwnDaysDialog& d) {
        note = d.cutNote()->text();
        shown = !d.cutNote()->isHidden();
        d.table()->selectRow(0);
        d.deleteButton()->click();
        d.table()->selectRow(0);
        d.deleteButton()->click(); // 100 entries: none left out

        shown = shown && d.cutNote()->isHidden();
        d.closeButton()->click();
    }));
    f.ui.yesNo = {true, true};
    w.parts().showOwnDays();
    QVERIFY(shown);
    QCOMPARE(note, QStringLiteral("2日は予定が100件を超えるため、カレンダーと一覧には各日の最初の"
                                  "100件だけが出ます（4件が出ません）。"));
}

QTEST_MAIN(TestOwnDaysDialog)
#include "tst_owndaysdialog.moc"
