// The own days at scale: importing an iCalendar file of 10,000 events (birthdays, weekly
// and monthly rules, timed events in Tokyo and a time zone with daylight saving, and
// all-day stays); drawing a wall calendar month whose every day carries five lines of the
// list, out of a list of 10,000 entries; 39 calendars and a year's listing of 10,000
// entries each lasting a year; and the import shapes that had no bound in time.

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "BenchParts.h"
#include "model/owndays/ICalendar.h"
#include "model/owndays/OwnDays.h"
#include "render/PartRenderers.h"

namespace
{

QByteArray tenThousandEvents()
{
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
                     "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:DAYLIGHT\r\n"
                     "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nDTSTART:19700329T020000\r\n"
                     "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\nBEGIN:STANDARD\r\n"
                     "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
                     "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    for (int i = 0; i < 10000; ++i) {
        const QDate d = QDate(2020, 1, 1).addDays(i % 2000);
        const QByteArray date = d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        out += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(i) +
               "@bench\r\nDTSTAMP:20240101T000000Z\r\n";
        out += "SUMMARY:予定 " + QByteArray::number(i) + "\r\n";
        switch (i % 5) {
        case 0:
            out += "DTSTART;VALUE=DATE:" + date + "\r\nRRULE:FREQ=YEARLY\r\n";
            break;
        case 1:
            out += "DTSTART;VALUE=DATE:" + date +
                   "\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20271231\r\n";
            break;
        case 2:
            out += "DTSTART;VALUE=DATE:" + date + "\r\nRRULE:FREQ=MONTHLY;BYDAY=2WE,4WE\r\n";
            break;
        case 3:
            out += "DTSTART;TZID=Europe/Berlin:" + date +
                   "T190000\r\nDTEND;TZID=Europe/Berlin:" + date + "T210000\r\n";
            break;
        default:
            out += "DTSTART;VALUE=DATE:" + date + "\r\nDTEND;VALUE=DATE:" +
                   d.addDays(3).toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
            break;
        }
        out += "END:VEVENT\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

void BM_ImportTenThousandEvents(benchmark::State& state)
{
    const QByteArray file = tenThousandEvents();
    qsizetype days = 0;
    for (auto _ : state) {
        const ICalImport imported = ImportICalendar(file, [](int) {
            return YearRange{2027, 2027};
        });
        if (!imported.ok()) state.SkipWithError(imported.error.toUtf8().constData());
        days = imported.days.size();
        benchmark::DoNotOptimize(days);
    }
    state.counters["entries"] = double(days);
    state.counters["bytes"] = double(file.size());
}
BENCHMARK(BM_ImportTenThousandEvents)->Unit(benchmark::kMillisecond);

// A list of 10,000 entries of which five fall on every day of March 2027: four weekly
// entries on every weekday and one on each date; the rest lie in other years.
OwnDayList busyList()
{
    OwnDayList list;
    for (int i = 0; i < 4; ++i) {
        OwnDay d;
        d.text = QStringLiteral("毎日の予定 %1").arg(i);
        d.repeat = DayRepeat::Weekly;
        d.weekdays = 127;
        d.colour = i % 3;
        list << d;
    }
    for (int day = 1; day <= 31; ++day) {
        OwnDay d;
        d.text = QStringLiteral("3月%1日の予定").arg(day);
        d.date = QDate(2027, 3, day);
        d.off = day % 7 == 3;
        list << d;
    }
    for (qsizetype i = list.size(); i < 10000; ++i) {
        OwnDay d;
        d.text = QStringLiteral("昔の予定 %1").arg(i);
        d.date = QDate(1990, 1, 1).addDays(i);
        list << d;
    }
    return list;
}

void BM_MonthWithFiveLinesPerDay(benchmark::State& state)
{
    Document doc;
    SetDays(doc, busyList());
    RenderContext ctx;
    ctx.days = DocumentDaysOf(doc);
    PartRecord rec = calendarRecord(int(state.range(0)), int(state.range(1)), 3);
    SetShowsDays(rec, true);
    if (DayLinesOfCell(rec, ctx, 2027, 3, 17).size() != 5) state.SkipWithError("not five lines");
    for (auto _ : state) {
        CalendarPicture pic = RenderCalendar(rec, ctx);
        benchmark::DoNotOptimize(pic.picture.keyed.constBits());
    }
}
BENCHMARK(BM_MonthWithFiveLinesPerDay)
    ->Args({800, 600})
    ->Args({1600, 1400})
    ->Unit(benchmark::kMillisecond);

// The heaviest list a document holds: 10,000 entries each lasting a year, starting on the
// days of 2026 and 2027, so that every day of 2027 is covered by thousands of them.
OwnDayList yearLongList()
{
    OwnDayList list;
    for (int i = 0; i < kMaxDays; ++i) {
        OwnDay d;
        d.text = QStringLiteral("一年の予定 %1").arg(i);
        d.date = QDate(2026, 6, 1).addDays(i % 500);
        d.span = kMaxDaySpan;
        d.off = i % 97 == 0;
        list << d;
    }
    return list;
}

// 39 calendars showing the days, as the thumbnail draws a page of them: every month of
// 2027 three times over, and three more Mays.
void BM_ThirtyNineCalendarsOfYearLongDays(benchmark::State& state)
{
    Document doc;
    SetDays(doc, yearLongList());
    QList<PartRecord> calendars;
    for (int i = 0; i < 39; ++i) {
        PartRecord rec = calendarRecord(300, 240, 1 + i % 12);
        SetShowsDays(rec, true);
        calendars << rec;
    }
    for (auto _ : state) {
        // A fresh list each time, as a document opened anew: its months are indexed again.
        doc.extras.remove(QLatin1String(kDaysKey));
        SetDays(doc, yearLongList());
        RenderContext ctx;
        ctx.days = DocumentDaysOf(doc);
        for (const PartRecord& rec : calendars) {
            CalendarPicture pic = RenderCalendar(rec, ctx);
            benchmark::DoNotOptimize(pic.picture.keyed.constBits());
        }
    }
}
BENCHMARK(BM_ThirtyNineCalendarsOfYearLongDays)->Unit(benchmark::kMillisecond);

// What `--days 2027` lists for the same list.
void BM_DaysListingOfYearLongDays(benchmark::State& state)
{
    const OwnDayList list = yearLongList();
    int cut = 0;
    for (auto _ : state) {
        const QList<DayOccurrence> all = DayOccurrencesIn(list, 2027, &cut);
        benchmark::DoNotOptimize(all.size());
    }
    state.counters["cut"] = double(cut);
}
BENCHMARK(BM_DaysListingOfYearLongDays)->Unit(benchmark::kMillisecond);

// One property with 100,000 parameters (a 400 KB file): refused before libical's parser,
// whose work grows with their square.
void BM_ImportHundredThousandParameters(benchmark::State& state)
{
    QByteArray line = "DESCRIPTION";
    for (int i = 0; i < int(state.range(0)); ++i)
        line += ";P=1";
    const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
                            "BEGIN:VEVENT\r\nUID:1@bench\r\nSUMMARY:x\r\n"
                            "DTSTART;VALUE=DATE:20270101\r\n" +
                            line + ":x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ICalLimits limits;
    limits.maxParameters = int(state.range(1));
    for (auto _ : state) {
        const ICalImport imported = ImportICalendar(
            file,
            [](int) {
                return YearRange{2027, 2027};
            },
            limits);
        benchmark::DoNotOptimize(imported.days.size());
    }
    state.counters["bytes"] = double(file.size());
}
// The second argument is the bound on parameters: 200, and 1,000,000 for libical's parser
// unguarded (at 10,000 parameters: the 100,000 take it minutes).
BENCHMARK(BM_ImportHundredThousandParameters)
    ->Args({100000, 200})
    ->Args({10000, 1000000})
    ->Unit(benchmark::kMillisecond);

// Rules libical steps through without an occurrence: refused before the iterator runs, or
// walked within their charged window.
void BM_ImportRuleThatNeverMatches(benchmark::State& state)
{
    const char* rules[] = {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30",
                           "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30",
                           "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=3"};
    const QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n"
                            "BEGIN:VEVENT\r\nUID:1@bench\r\nSUMMARY:x\r\n"
                            "DTSTART:20270101T000000\r\nRRULE:" +
                            QByteArray(rules[state.range(0)]) +
                            "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    for (auto _ : state) {
        const ICalImport imported = ImportICalendar(file, [](int) {
            return YearRange{2027, 2027};
        });
        benchmark::DoNotOptimize(imported.days.size());
    }
}
BENCHMARK(BM_ImportRuleThatNeverMatches)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
