/*
 * Feeds small hand-made calendars to ImportICalendar and checks which days come out, which files
 * are refused and with what message, then sends OwnDay entries through ExportICalendar and reads
 * the bytes back. vevent() wraps property lines into an event, calendar() wraps events and time
 * zones into a file, and importOrFail() imports it with the fixed years 2023 to 2026. Most results
 * are compared as "date text" lines: shown() makes them from an import, expected() from the raw
 * event lines, and other tests list them by hand. The tests share constants and helpers but no
 * changing state, so each can run alone.
 */
#include <set>

#include <QtTest>

#include <libical/ical.h>

#include "model/owndays/ICalendar.h"

// Import and export of the own days as iCalendar. Recurrences are compared with an
// expansion made apart from the import: libical's own rule iterator for the dates in the
// event's zone, Qt's time zones (ICU's data) for Japan time. Exported files are read back
// by libical and by Python's icalendar with dateutil's rrule.
class TestICalendar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot once for each row that the slot of the same name ending in _data has
    // added, and QFETCH reads the columns by name. The two must therefore stay paired, with
    // matching column names and types.
    void recurrences_data();
    void recurrences();
    void realFiles_data();
    void realFiles();
    void damagedFiles_data();
    void damagedFiles();
    void roundTrip();
    void secondReader();
    void boundedAndLenient_data();
    void boundedAndLenient();
    void progressAndCancel();
    void exportWritesWhatItCanHold_data();
    void exportWritesWhatItCanHold();
};

// Lets an OwnDay be stored in a QVariant, which addColumn<OwnDay>() and QFETCH need in the export
// test. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(OwnDay)

namespace
{

// These years hold one leap year, 2024, with ordinary years on both sides, so a rule for 29
// February shows whether it skips or moves the day. The hand-written lists for 2025 and the rows
// below depend on this range.
constexpr int kFromYear = 2023;
constexpr int kToYear = 2026;

// Zones go before the events that name them. Fragments may be written with plain \n.
QByteArray calendar(const QByteArray& body, const QByteArray& zones = QByteArray())
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + zones;
    text += body;
    text += "END:VCALENDAR\r\n";
    // iCalendar lines end in CRLF. The first replace turns every \n into \r\n, which makes \r\r\n
    // of the header's endings that were right already, and the second brings those back to \r\n.
    return text.replace("\n", "\r\n").replace("\r\r\n", "\r\n");
}

// Without a uid, one is made from the content, so the same lines and summary give the same UID.
// Pass uid to tie an event to another, as a moved lesson with RECURRENCE-ID must carry the UID of
// its series.
QByteArray vevent(const QByteArray& lines, const QByteArray& summary = "予定",
                  QByteArray uid = QByteArray())
{
    if (uid.isEmpty()) uid = QByteArray::number(qHash(lines + summary));
    return "BEGIN:VEVENT\nUID:" + uid + "@test\nDTSTAMP:20240101T000000Z\nSUMMARY:" + summary +
           "\n" + lines + "\nEND:VEVENT\n";
}

// The present US rule is written as if it held since 1970. It is right from 2007 on, so in the
// test's years it agrees with the zone data Qt uses in expected().
const QByteArray kNewYork =
    "BEGIN:VTIMEZONE\nTZID:America/New_York\n"
    "BEGIN:DAYLIGHT\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nTZNAME:EDT\n"
    "DTSTART:19700308T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nEND:DAYLIGHT\n"
    "BEGIN:STANDARD\nTZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nTZNAME:EST\n"
    "DTSTART:19701101T020000\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\nEND:STANDARD\n"
    "END:VTIMEZONE\n";
const QByteArray kBerlin =
    "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\n"
    "BEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nTZNAME:CEST\n"
    "DTSTART:19700329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\n"
    "BEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nTZNAME:CET\n"
    "DTSTART:19701025T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\n"
    "END:VTIMEZONE\n";
const QByteArray kTokyo = "BEGIN:VTIMEZONE\nTZID:Asia/Tokyo\nBEGIN:STANDARD\nTZOFFSETFROM:+0900\n"
                          "TZOFFSETTO:+0900\nTZNAME:JST\nDTSTART:19700101T000000\nEND:STANDARD\n"
                          "END:VTIMEZONE\n";

// The answer to the importer's question for the years to expand a rule over. The argument is
// ignored, so results don't depend on the day the test runs.
std::optional<YearRange> testYears(int)
{
    return YearRange{kFromYear, kToYear};
}

// Returns the import even when it was refused, so callers must check ok() or error themselves
// before they use the days.
ICalImport importOrFail(const QByteArray& bytes)
{
    return ImportICalendar(bytes, testYears);
}

// Dates the days fall on in the test's years, as "yyyy-MM-dd text" lines.
QStringList shown(const OwnDayList& days)
{
    // Lines come year by year, and within a year in the order DayOccurrencesIn() gives. Callers
    // that compare with another reader's order sort both sides first.
    QStringList out;
    for (int y = kFromYear; y <= kToYear; ++y)
        for (const DayOccurrence& o : DayOccurrencesIn(days, y))
            out << o.date.toString(Qt::ISODate) + QLatin1Char(' ') + days[o.index].text;
    return out;
}

QDate parseDate(const QByteArray& v)
{
    // The first eight characters are the date in both forms, "20240101" and "20240101T100000".
    return QDate::fromString(QString::fromLatin1(v.left(8)), QStringLiteral("yyyyMMdd"));
}

// The independent expansion of one event written by this test: DTSTART (a date, or a time
// with TZID), an optional DTEND, one RRULE, EXDATEs and RDATEs of the same kind.
QStringList expected(const QByteArray& lines, const QString& text)
{
    QByteArray start, end, rule, tzid;
    QList<QByteArray> exdates, rdates;
    for (const QByteArray& l : lines.split('\n')) {
        // The value starts after the last colon, which works because the dates and rules used here
        // contain none.
        const QByteArray value = l.mid(l.lastIndexOf(':') + 1);
        if (l.startsWith("DTSTART")) {
            start = value;
            // In "DTSTART;TZID=Asia/Tokyo:20251230T190000" TZID= is at 8 and the last colon at 23,
            // so 23 - 8 - 5 = 10 characters from position 13 give "Asia/Tokyo".
            if (l.contains("TZID="))
                tzid = l.mid(l.indexOf("TZID=") + 5, l.lastIndexOf(':') - l.indexOf("TZID=") - 5);
        } else if (l.startsWith("DTEND")) {
            end = value;
        } else if (l.startsWith("RRULE")) {
            rule = l.mid(6);
        } else if (l.startsWith("EXDATE")) {
            exdates << value.split(',');
        } else if (l.startsWith("RDATE")) {
            rdates << value.split(',');
        }
    }
    // Eight digits mean a date without a time. Such a day is the same date everywhere, so it is
    // not moved between zones.
    const bool allDay = start.size() == 8;
    const QTimeZone zone(tzid.isEmpty() ? QByteArray("Asia/Tokyo") : tzid);
    const QTimeZone japan("Asia/Tokyo");
    // Gives the moment in Japan time. 10:00 in New York on 1 January 2024 is UTC-5, so it becomes
    // 00:00 on 2 January in Japan; in summer, at UTC-4, 10:00 becomes 23:00 on the same day.
    const auto japanStart = [&](const QByteArray& v) {
        if (allDay) return QDateTime(parseDate(v), QTime(0, 0), japan);
        const QDateTime local(
            parseDate(v),
            QTime::fromString(QString::fromLatin1(v.mid(9, 6)), QStringLiteral("HHmmss")), zone);
        return local.toTimeZone(japan);
    };
    // Days covered: the start day to the end day, an end at midnight not counting.
    int span = 1;
    // The length is measured once, on the first occurrence in Japan time, and used for all the
    // others.
    if (!end.isEmpty()) {
        const QDateTime s = japanStart(start);
        const QDateTime e =
            allDay ? QDateTime(parseDate(end), QTime(0, 0), japan) : japanStart(end);
        QDate lastDay = e.date();
        // DTEND is the first moment no longer covered. From 20241230 to 20250102 the last day is 1
        // January, which makes 2 + 1 = 3 days. From 22:00 to 02:00 the next day nothing is taken
        // off and the span is 2.
        if (e.time() == QTime(0, 0)) lastDay = lastDay.addDays(-1);
        span = std::max<qint64>(1, s.date().daysTo(lastDay) + 1);
    }
    // Starts are kept as text in the event's own zone, so that RDATE and EXDATE values can be
    // matched with them exactly. They must therefore be written in the same form as DTSTART.
    std::set<QByteArray> starts;
    if (rule.isEmpty()) {
        starts.insert(start);
    } else {
        // The iterator works on local times without a zone; the change to Japan time comes later,
        // for each start. With a rule, DTSTART itself counts only if the rule yields it.
        icalrecur_iterator* it =
            icalrecur_iterator_new(icalrecurrencetype_from_string(rule.constData()),
                                   icaltime_from_string(start.constData()));
        // A rule without an end is stopped by the year, and the cap of 5000 steps bounds one that
        // advances too slowly. One year beyond the range is still taken, since the exact cut is
        // made for each day below.
        for (int n = 0; n < 5000; ++n) {
            const icaltimetype t = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(t) || t.year > kToYear + 1) break;
            // libical returns this string in a buffer it reuses, so the bytes are copied into a
            // QByteArray before the next call.
            starts.insert(QByteArray(icaltime_as_ical_string(t)));
        }
        // The iterator belongs to the caller and has to be freed here.
        icalrecur_iterator_free(it);
    }
    for (const QByteArray& r : rdates)
        starts.insert(r);
    // EXDATEs are taken out after the RDATEs went in, so a date named in both is left out.
    for (const QByteArray& x : exdates)
        starts.erase(x);
    // A set, so that overlapping spans give a day only once, and in date order. The year is tested
    // for each day rather than each start, so an event running over New Year keeps the part that
    // lies inside the range.
    std::set<QDate> days;
    for (const QByteArray& s : starts) {
        const QDate d = japanStart(s).date();
        for (int k = 0; k < span; ++k)
            if (d.addDays(k).year() >= kFromYear && d.addDays(k).year() <= kToYear)
                days.insert(d.addDays(k));
    }
    QStringList out;
    for (const QDate& d : days)
        out << d.toString(Qt::ISODate) + QLatin1Char(' ') + text;
    return out;
}

} // namespace

void TestICalendar::recurrences_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QByteArray>("zones");
    QTest::addColumn<bool>("kept"); // the list holds the rule (else single dates)

    // Of the test's years only 2024 has this day. The next row asks for the last day of February
    // instead and has a day in each year: 28, 29, 28 and 28.
    QTest::newRow("yearly on 2/29 (leap years only)")
        << QByteArray("DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY") << QByteArray() << true;
    QTest::newRow("yearly on the last day of February")
        << QByteArray("DTSTART;VALUE=DATE:20000229\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1")
        << QByteArray() << true;
    QTest::newRow("monthly on the 31st")
        << QByteArray("DTSTART;VALUE=DATE:20230131\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31")
        << QByteArray() << true;
    QTest::newRow("2nd and 4th Wednesday")
        << QByteArray("DTSTART;VALUE=DATE:20230111\nRRULE:FREQ=MONTHLY;BYDAY=2WE,4WE")
        << QByteArray() << true;
    QTest::newRow("last Friday")
        << QByteArray("DTSTART;VALUE=DATE:20230127\nRRULE:FREQ=MONTHLY;BYDAY=-1FR") << QByteArray()
        << true;
    QTest::newRow("second Monday of January each year")
        << QByteArray("DTSTART;VALUE=DATE:20230109\nRRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=2MO")
        << QByteArray() << true;
    QTest::newRow("weekly Monday and Thursday with an end date")
        << QByteArray("DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20240630")
        << QByteArray() << true;
    // COUNT also counts the dates left out: the rule yields 20 starts, two of them are erased, and
    // 18 days remain.
    QTest::newRow("weekly with EXDATE")
        << QByteArray("DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=WEEKLY;BYDAY=MO,TH;COUNT=20\n"
                      "EXDATE;VALUE=DATE:20240104,20240111")
        << QByteArray() << true;
    // The five days run from 30 December 2025 to 3 January 2026, so the rule has to carry on over
    // the end of the year.
    QTest::newRow("timed in Tokyo, daily with COUNT")
        << QByteArray(
               "DTSTART;TZID=Asia/Tokyo:20251230T190000\nDTEND;TZID=Asia/Tokyo:20251230T200000\n"
               "RRULE:FREQ=DAILY;COUNT=5")
        << kTokyo << true;
    // The weekday in Japan changes with New York's summer time, so no single weekly rule can hold
    // it and single dates are expected.
    QTest::newRow("a DST time zone: New York at 10:00 is Monday or Tuesday in Japan")
        << QByteArray("DTSTART;TZID=America/New_York:20240101T100000\n"
                      "DTEND;TZID=America/New_York:20240101T103000\nRRULE:FREQ=WEEKLY;BYDAY=MO")
        << kNewYork << false;
    QTest::newRow("an all-day event spanning three days")
        << QByteArray("DTSTART;VALUE=DATE:20241230\nDTEND;VALUE=DATE:20250102") << QByteArray()
        << true;
    QTest::newRow("a timed event over midnight")
        << QByteArray(
               "DTSTART;TZID=Asia/Tokyo:20240510T220000\nDTEND;TZID=Asia/Tokyo:20240511T020000")
        << kTokyo << true;
    QTest::newRow("every other week (expanded)")
        << QByteArray("DTSTART;VALUE=DATE:20240102\nRRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,FR")
        << QByteArray() << false;
    // BYSETPOS=-1 picks the last of the month's weekdays. In April 2023, whose 30th is a Sunday,
    // that is Friday the 28th.
    QTest::newRow("the last weekday of the month (expanded)")
        << QByteArray(
               "DTSTART;VALUE=DATE:20230131\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1")
        << QByteArray() << false;
    // The rule gives the 5th of January to April and the RDATEs add two days, six in all. The
    // added dates must not be counted as an expanded rule.
    QTest::newRow("RDATE beside a rule")
        << QByteArray(
               "DTSTART;VALUE=DATE:20240105\nRRULE:FREQ=MONTHLY;BYMONTHDAY=5;UNTIL=20240405\n"
               "RDATE;VALUE=DATE:20240620,20240721")
        << QByteArray() << true;
}

void TestICalendar::recurrences()
{
    QFETCH(QByteArray, lines);
    QFETCH(QByteArray, zones);
    QFETCH(bool, kept);
    const ICalImport imported = importOrFail(calendar(vevent(lines), zones));
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    QCOMPARE(shown(imported.days), expected(lines, QStringLiteral("予定")));
    // expanded must be zero exactly when the row says the rule is kept, so a rule silently turned
    // into single dates fails here even though its days are right.
    QCOMPARE(imported.expanded > 0, !kept);
    // The first entry must really repeat. Rows without an RRULE are let through.
    if (kept) QVERIFY(imported.days.first().repeat != DayRepeat::Once || !lines.contains("RRULE"));
}

void TestICalendar::realFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("expanded");

    // As an address book exports its birthdays and anniversaries: yearly all-day events,
    // one with Apple's "year unknown" marker and a 2/29 birthday.
    QTest::newRow("address-book birthdays")
        << calendar(
               vevent("DTSTART;VALUE=DATE:19850312\nDTEND;VALUE=DATE:19850313\n"
                      "RRULE:FREQ=YEARLY\nCATEGORIES:Birthday\nTRANSP:TRANSPARENT",
                      "山田花子さんの誕生日") +
               vevent("DTSTART;VALUE=DATE:16040719\nRRULE:FREQ=YEARLY;BYMONTHDAY=19;BYMONTH=7\n"
                      "X-APPLE-OMIT-YEAR:1604",
                      "Ken's Birthday") +
               vevent("DTSTART;VALUE=DATE:19960229\nRRULE:FREQ=YEARLY", "閏年生まれ") +
               vevent("DTSTART;VALUE=DATE:20101010\nRRULE:FREQ=YEARLY", "結婚記念日"))
        << 2025
        << QStringList{"2025-03-12 山田花子さんの誕生日", "2025-07-19 Ken's Birthday",
                       "2025-10-10 結婚記念日"}
        << 0;
    // A school timetable: weekly lessons in Japan time until the end of term, one week off,
    // a moved lesson, and a timed school trip.
    QTest::newRow("school timetable")
        << calendar(vevent("DTSTART;TZID=Asia/Tokyo:20250407T083000\nDTEND;TZID=Asia/"
                           "Tokyo:20250407T093000\n"
                           "RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20250423T235959Z\n"
                           "EXDATE;TZID=Asia/Tokyo:20250414T083000",
                           "水泳", "swim") +
                        vevent("RECURRENCE-ID;TZID=Asia/Tokyo:20250416T083000\n"
                               "DTSTART;TZID=Asia/Tokyo:20250417T083000\n"
                               "DTEND;TZID=Asia/Tokyo:20250417T093000",
                               "水泳（振替）", "swim") +
                        vevent("DTSTART;TZID=Asia/Tokyo:20250421T070000\nDTEND;TZID=Asia/"
                               "Tokyo:20250422T180000",
                               "遠足"),
                    kTokyo)
        << 2025 << QStringList{"2025-04-07 水泳", "2025-04-09 水泳", "2025-04-17 水泳（振替）",
                               "2025-04-21 水泳", "2025-04-21 遠足", "2025-04-22 遠足",
                               "2025-04-23 水泳"}
        << 0;
    // Another zone: an evening in Berlin is the next morning in Japan, and a UTC time.
    QTest::newRow("events in another time zone")
        << calendar(vevent("DTSTART;TZID=Europe/Berlin:20250630T200000\nDTEND;TZID=Europe/"
                           "Berlin:20250630T210000",
                           "Konzert") +
                        vevent("DTSTART;TZID=Europe/Berlin:20251231T120000", "Silvester") +
                        vevent("DTSTART:20250101T140000Z", "UTC"),
                    kBerlin)
        << 2025 << QStringList{"2025-01-01 UTC", "2025-07-01 Konzert", "2025-12-31 Silvester"} << 0;
}

// Only one year is listed, so the birthday on 29 February is missing from the lines for 2025. The
// got lines are sorted before the comparison, hence the expected ones must be written in sorted
// order.
void TestICalendar::realFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, year);
    QFETCH(QStringList, lines);
    QFETCH(int, expanded);
    const ICalImport imported = importOrFail(file);
    QVERIFY2(imported.ok(), qPrintable(imported.error));
    QCOMPARE(imported.expanded, expanded);
    QStringList got;
    for (const DayOccurrence& o : DayOccurrencesIn(imported.days, year))
        got << o.date.toString(Qt::ISODate) + QLatin1Char(' ') + imported.days[o.index].text;
    got.sort();
    QCOMPARE(got, lines);
}

void TestICalendar::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    // The last 30 bytes are the two END lines, 15 and 12 bytes with their CRLF, and three bytes of
    // the DTSTART line. The date thus loses its last digit too, but the message must speak of the
    // cut.
    const QByteArray whole = calendar(vevent("DTSTART;VALUE=DATE:20250101"));
    QTest::newRow("truncated") << whole.left(whole.size() - 30)
                               << QStringLiteral("途中で切れています");
    QTest::newRow("endless RRULE")
        << calendar(vevent("DTSTART:20000101T000000Z\nRRULE:FREQ=SECONDLY"))
        << QStringLiteral("繰り返しが細かすぎるか多すぎます");
    QTest::newRow("huge COUNT")
        << calendar(vevent("DTSTART;VALUE=DATE:20250101\nRRULE:FREQ=DAILY;COUNT=999999999"))
        << QStringLiteral("COUNT=999999999 が多すぎます");
    QTest::newRow("nested events")
        << calendar("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20250101\n" +
                    vevent("DTSTART;VALUE=DATE:20250102") + "END:VEVENT\n")
        << QStringLiteral("6行目: 予定の中に予定 (VEVENT) があります");
    // The refusal has to come at the fourth BEGIN in a row. Three levels are needed for ordinary
    // files: calendar, time zone and its STANDARD or DAYLIGHT part.
    QByteArray deep = "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 10000; ++i)
        deep += "BEGIN:X-DEEP\r\n";
    QTest::newRow("deep nesting") << deep << QStringLiteral("4行目: 部分の入れ子が深すぎます");
    QTest::newRow("mismatched END")
        << QByteArray("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
        << QStringLiteral("3行目: END:VTODO が始まりの BEGIN と合いません");
    QTest::newRow("not a calendar") << QByteArray("BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n")
                                    << QStringLiteral("iCalendar のﾌｧｲﾙではありません");
    // The length is given because the text holds NUL bytes: 17 characters with the CRLF plus 3
    // NULs. Without it the array would end at the first NUL and the row would test nothing binary.
    QTest::newRow("binary") << QByteArray("BEGIN:VCALENDAR\r\n\0\0\0", 20)
                            << QStringLiteral("文字でないﾃﾞｰﾀ");
    QTest::newRow("no start date") << calendar(vevent("DURATION:P1D", "始まりなし"))
                                   << QStringLiteral("予定「始まりなし」に正しい開始日");
    QTest::newRow("unreadable rule")
        << calendar(vevent("DTSTART;VALUE=DATE:20250101\nRRULE:FREQ=SOMETIMES", "規則"))
        << QStringLiteral("読めない部分があります");
    // One more than the limit of 10000 the message names.
    QByteArray many;
    for (int i = 0; i < 10001; ++i)
        many += vevent("DTSTART;VALUE=DATE:20250101");
    QTest::newRow("too many events")
        << calendar(many) << QStringLiteral("予定が多すぎます（上限は10000件）");
    QTest::newRow("too large") << calendar(QByteArray(9 * 1024 * 1024, 'x'))
                               << QStringLiteral("ﾌｧｲﾙが大きすぎます");
}

// A refused file must leave no days behind, not even those read before the error. Only part of the
// message is compared, so rows can give just the words that matter.
void TestICalendar::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const ICalImport imported = importOrFail(file);
    QVERIFY(!imported.ok());
    QVERIFY(imported.days.isEmpty());
    QVERIFY2(imported.error.contains(message), qPrintable(imported.error));
}

namespace
{

// Entries of different kinds with limits, exceptions, colours and days off, used by both export
// tests. The ones that set first start on or before days inside the test's years, so that shown()
// has something to compare.
OwnDayList sampleList()
{
    OwnDayList list;
    OwnDay d;
    d.text = QStringLiteral("燃えるごみ");
    d.repeat = DayRepeat::Weekly;
    d.weekdays = (1 << 1) | (1 << 4);
    d.colour = 2;
    // 1 January 2026 is a Thursday. The exception has to survive the export for the days to match.
    d.except = {QDate(2026, 1, 1)};
    list << d;
    d = OwnDay();
    d.text = QStringLiteral("資源ごみ");
    d.repeat = DayRepeat::NthWeekday;
    d.weekdays = 1 << 3;
    d.weeks = 0b1010;
    d.first = QDate(2025, 4, 1);
    d.last = QDate(2027, 3, 31);
    list << d;
    d = OwnDay();
    d.text = QStringLiteral("閏日生まれ☕");
    d.repeat = DayRepeat::Yearly;
    d.date = QDate(2004, 2, 29);
    list << d;
    // d is not reset here, so this entry keeps the yearly repeat and the date of the one before.
    // Only the text and leapOnly differ, which makes the pair test that flag.
    d.text = QStringLiteral("閏年だけ");
    d.leapOnly = true;
    list << d;
    d = OwnDay();
    d.text = QStringLiteral("月末の集金");
    d.repeat = DayRepeat::Monthly;
    d.monthDay = 31;
    d.first = QDate(2024, 1, 31);
    list << d;
    d = OwnDay();
    d.text = QStringLiteral("創立記念日");
    d.repeat = DayRepeat::NthWeekday;
    d.weekdays = 1 << 5;
    d.weeks = 1 << kLastWeek;
    d.month = 6;
    d.off = true;
    // 28 June 2024 is itself the last Friday of June, so the first date is also the first
    // occurrence.
    d.first = QDate(2024, 6, 28);
    list << d;
    d = OwnDay();
    d.text = QStringLiteral("家族旅行");
    d.date = QDate(2025, 12, 30);
    // Four days, 30 December to 2 January, so the entry lies in two years.
    d.span = 4;
    d.colour = 3;
    d.off = true;
    list << d;
    return list;
}

} // namespace

void TestICalendar::roundTrip()
{
    const OwnDayList list = sampleList();
    // The weekly entry has no first date and the file starts it in 2024. As shown() also compares
    // 2023 and the loop below compares first.isValid(), that start must not come back as a limit.
    const QByteArray file = ExportICalendar(list, 2024);
    int asked = 0;
    const ICalImport back = ImportICalendar(file, [&](int) {
        ++asked;
        return testYears(0);
    });
    QVERIFY2(back.ok(), qPrintable(back.error));
    QCOMPARE(asked, 0); // everything the list holds comes back as rules
    // The sizes are compared before the loop, which indexes both lists with the same i and so also
    // relies on the order being kept.
    QCOMPARE(back.days.size(), list.size());
    QCOMPARE(shown(back.days), shown(list));
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(back.days[i].repeat, list[i].repeat);
        QCOMPARE(back.days[i].colour, list[i].colour);
        QCOMPARE(back.days[i].off, list[i].off);
        QCOMPARE(back.days[i].first.isValid(), list[i].first.isValid());
    }
}

void TestICalendar::secondReader()
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("python3 is not installed (scripts/install-deps.sh installs it)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("days.ics"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const OwnDayList list = sampleList();
    // Entries without a first date start in the first year compared.
    f.write(ExportICalendar(list, kFromYear));
    // Closing writes out what is still buffered, so Python sees the whole file.
    f.close();
    // Reads the file with icalendar and expands each rule with dateutil, printing the days
    // of the test's years as "yyyy-mm-dd text" lines.
    const QString script = QStringLiteral(R"(
import sys, datetime, icalendar
from dateutil.rrule import rrulestr
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
lo, hi = int(sys.argv[2]), int(sys.argv[3])
for ev in cal.walk('VEVENT'):
    start = ev.decoded('DTSTART')
    span = (ev.decoded('DTEND') - start).days if 'DTEND' in ev else 1
    starts = [start]
    if 'RRULE' in ev:
        rule = ev['RRULE'].to_ical().decode()
        r = rrulestr(rule, dtstart=datetime.datetime.combine(start, datetime.time()))
        starts = [d.date() for d in r.between(datetime.datetime(lo - 1, 1, 1), datetime.datetime(hi + 1, 1, 1), inc=True)]
    ex = ev.get('EXDATE')
    exdates = set()
    for e in (ex if isinstance(ex, list) else [ex] if ex else []):
        exdates.update(d.dt for d in e.dts)
    for s in starts:
        if s in exdates: continue
        for k in range(span):
            d = s + datetime.timedelta(days=k)
            if lo <= d.year <= hi: print(d.isoformat(), str(ev['SUMMARY']))
)");
    // The script gets the path and the two years as sys.argv[1] to [3]. It asks each rule for one
    // year more on either side, so that spans beginning before the range are found, and then drops
    // days outside it.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), script, path, QString::number(kFromYear), QString::number(kToYear)});
    // Fails too when the program can't be started or takes longer than 60 seconds.
    QVERIFY(python.waitForFinished(60000));
    const QString err = QString::fromUtf8(python.readAllStandardError());
    // Checked before the exit code, since a failed import also ends Python with an error and would
    // count as a failure instead of a skip. The same test catches a missing dateutil.
    if (err.contains(QLatin1String("No module named"))) QSKIP("python3-icalendar is not installed");
    QCOMPARE(python.exitCode(), 0);
    QStringList read = QString::fromUtf8(python.readAllStandardOutput())
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Python prints event by event and shown() day by day, so both are sorted before they are
    // compared.
    read.sort();
    QStringList ours = shown(list);
    ours.sort();
    QCOMPARE(read, ours);
}

namespace
{

// A time zone whose offset change repeats at the given frequency. The event using it is harmless;
// any refusal has to come from the zone's own rule.
QByteArray minutelyZone(const QByteArray& freq)
{
    return "BEGIN:VTIMEZONE\nTZID:Fast\nBEGIN:STANDARD\nTZOFFSETFROM:+0900\n"
           "TZOFFSETTO:+0800\nDTSTART:19700101T000000\nRRULE:FREQ=" +
           freq + "\nEND:STANDARD\nEND:VTIMEZONE\n";
}

// One DESCRIPTION line with n parameters, for example "DESCRIPTION;P=1;P=1:x" for 2.
QByteArray parameters(int n)
{
    QByteArray line = "DESCRIPTION";
    for (int i = 0; i < n; ++i)
        line += ";P=1";
    return line + ":x";
}

} // namespace

// Files whose import had no bound in time (each ran for minutes), and untidy files that were
// refused whole: the first are refused at once, naming what is wrong; the second read, the
// untidy property skipped and named.
void TestICalendar::boundedAndLenient_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("skipped");

    QTest::newRow("secondly rule that never matches")
        << calendar(
               vevent("DTSTART:20230101T000000\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30", "秒"))
        << QStringLiteral("予定「秒」の繰り返しが細かすぎるか多すぎます（FREQ=SECONDLY") << 0
        << QStringList();
    QTest::newRow("hourly rule that never matches, from 1900")
        << calendar(
               vevent("DTSTART:19000101T000000\nRRULE:FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30", "時"))
        << QStringLiteral("予定「時」の繰り返しが細かすぎるか多すぎます（FREQ=HOURLY") << 0
        << QStringList();
    QTest::newRow("minutely time zone")
        << calendar(vevent("DTSTART;TZID=Fast:20270105T100000"), minutelyZone("MINUTELY"))
        << QStringLiteral("時間帯 Fast の規則 (FREQ=MINUTELY) は細かすぎます") << 0
        << QStringList();
    QTest::newRow("secondly time zone")
        << calendar(vevent("DTSTART;TZID=Fast:20270105T100000"), minutelyZone("SECONDLY"))
        << QStringLiteral("時間帯 Fast の規則 (FREQ=SECONDLY) は細かすぎます") << 0
        << QStringList();
    // Daily from 1970 would be some 20,000 changes up to 2027, but from year 1 it is about
    // 740,000, so the start date matters as well as the frequency.
    QTest::newRow("daily time zone from year 1")
        << calendar(vevent("DTSTART;TZID=Fast:20270105T100000"),
                    minutelyZone("DAILY").replace("19700101", "00010101"))
        << QStringLiteral("時間帯 Fast の規則 (FREQ=DAILY) は細かすぎます") << 0 << QStringList();
    QTest::newRow("100,000 parameters")
        << calendar(vevent("DTSTART;VALUE=DATE:20270101\n" + parameters(100000)))
        << QStringLiteral("行目: DESCRIPTION の引数が多すぎます（100000個、上限は200個）") << 0
        << QStringList();
    QByteArray folded = parameters(201);
    // A break and a space go in every 71 characters, which makes lines of 70 with the leading
    // space. Some breaks fall inside a parameter, so the count of 201 comes out right only after
    // the lines are joined. calendar() later turns the \n into CRLF.
    for (qsizetype at = 70; at < folded.size(); at += 71)
        folded.insert(at, "\n ");
    QTest::newRow("201 parameters folded over lines")
        << calendar(vevent("DTSTART;VALUE=DATE:20270101\n" + folded))
        << QStringLiteral("DESCRIPTION の引数が多すぎます（201個") << 0 << QStringList();
    // The limit itself is still allowed. The entry lies in 2027, outside the test's years, but a
    // single day is not expanded and so is kept.
    QTest::newRow("200 parameters")
        << calendar(vevent("DTSTART;VALUE=DATE:20270101\n" + parameters(200))) << QString() << 1
        << QStringList();
    // A yearly rule counted to its end, whose 29 February is years apart.
    QTest::newRow("counted rule on 29 February")
        << calendar(vevent("DTSTART;VALUE=DATE:20240229\nRRULE:FREQ=YEARLY;COUNT=3")) << QString()
        << 1 << QStringList();
    // The row is added only where the file can be opened, so the number of rows depends on the
    // machine.
    QFile untidy(QStringLiteral("/usr/lib/python3/dist-packages/icalendar/tests/"
                                "issue_112_missing_tzinfo_on_exdate.ics"));
    // Its one event, weekly in New York time, ended in 2013: nothing falls in the test's years.
    if (untidy.open(QIODevice::ReadOnly))
        QTest::newRow("empty X-WR-CALDESC (python3-icalendar's test file)")
            << untidy.readAll() << QString() << 0
            << QStringList{QStringLiteral("X-WR-CALDESC（値が空）")};
    QTest::newRow("empty description in an event")
        << calendar(vevent("DTSTART;VALUE=DATE:20270101\nDESCRIPTION:")) << QString() << 1
        << QStringList{QStringLiteral("DESCRIPTION（値が空）")};
    // An empty value is skipped only where the event can do without it. Without a start there is
    // no day to enter, so the file is refused.
    QTest::newRow("empty start is still refused")
        << calendar(vevent("DTSTART:", "空")) << QStringLiteral("DTSTART") << 0 << QStringList();
}

void TestICalendar::boundedAndLenient()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(int, entries);
    QFETCH(QStringList, skipped);
    const ICalImport imported = importOrFail(file);
    if (error.isEmpty()) {
        QVERIFY2(imported.ok(), qPrintable(imported.error));
    } else {
        QVERIFY(!imported.ok());
        QVERIFY2(imported.error.contains(error), qPrintable(imported.error));
    }
    // Both are compared for refused files as well, whose rows expect no entries and nothing
    // skipped.
    QCOMPARE(imported.days.size(), entries);
    QCOMPARE(imported.skipped, skipped);
}

// The progress goes from the start to the end of the file's events, and stopping it cancels
// the import without an error.
void TestICalendar::progressAndCancel()
{
    QByteArray body;
    for (int i = 0; i < 20; ++i)
        body += vevent("DTSTART;VALUE=DATE:20270101\nRRULE:FREQ=WEEKLY;INTERVAL=3",
                       "予定" + QByteArray::number(i));
    const QByteArray file = calendar(body);
    QList<int> seen;
    int total = 0;
    // The limits are passed as defaults only to reach the progress callback, which returns true to
    // go on and false to stop.
    const ICalImport read = ImportICalendar(file, testYears, ICalLimits(), [&](int done, int of) {
        seen << done;
        total = of;
        return true;
    });
    QVERIFY2(read.ok(), qPrintable(read.error));
    // Twenty events make 60, three units for each.
    QCOMPARE(total, 60);
    QCOMPARE(seen.first(), 0);
    QCOMPARE(seen.last(), 60);
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));

    // With 0 the very first call stops the import; 10 and 45 stop it in the first and the last
    // third of the 60. Each must return an empty list, with cancelled as the sign that tells it
    // from a file without events.
    for (const int stopAt : {0, 10, 45}) {
        const ICalImport stopped = ImportICalendar(file, testYears, ICalLimits(),
                                                   [&](int done, int) { return done < stopAt; });
        QVERIFY(stopped.cancelled);
        QVERIFY(stopped.error.isEmpty());
        QVERIFY(stopped.days.isEmpty());
    }
}

// 書き出し of days the format cannot hold: libical writes nothing readable past year 3000,
// so those entries are left out and named, and the file reads back.
void TestICalendar::exportWritesWhatItCanHold_data()
{
    QTest::addColumn<OwnDay>("day");
    QTest::addColumn<QString>("refused"); // empty: written

    OwnDay far;
    far.text = QStringLiteral("遥か先");
    far.date = QDate(9999, 6, 1);
    QTest::newRow("a day in 9999") << far << QStringLiteral("「遥か先」: 9999年の日付");
    OwnDay edge = far;
    edge.date = QDate(3000, 12, 30);
    QTest::newRow("the last days libical writes") << edge << QString();
    // An all-day event is written with the day after it as its end. 30 December ends on 31
    // December 3000 and fits, while 31 December would end on 1 January 3001.
    OwnDay over = edge;
    over.date = QDate(3000, 12, 31);
    QTest::newRow("ending past 3000") << over << QStringLiteral("「遥か先」: 3001年まで続く");
    OwnDay until;
    until.text = QStringLiteral("毎週");
    until.repeat = DayRepeat::Weekly;
    until.weekdays = 2;
    until.first = QDate(2027, 1, 1);
    until.last = QDate(9999, 12, 31);
    QTest::newRow("a last date in 9999") << until << QStringLiteral("「毎週」: 終わりの日 9999年");
    // Copied from the entry above with the last date cleared, so that the left-out date is the one
    // thing beyond the limit.
    OwnDay except = until;
    except.last = QDate();
    except.except = {QDate(9000, 1, 1)};
    QTest::newRow("a left-out date in 9000") << except << QStringLiteral("「毎週」: 除く日 9000年");
    OwnDay never;
    never.text = QStringLiteral("ない日");
    never.repeat = DayRepeat::Monthly;
    never.monthDay = 31;
    // February 2027 has 28 days, so no 31st lies between the first and the last date.
    never.first = QDate(2027, 2, 1);
    never.last = QDate(2027, 2, 28);
    QTest::newRow("a day that never comes")
        << never << QStringLiteral("「ない日」: 日付がありません");
}

void TestICalendar::exportWritesWhatItCanHold()
{
    QFETCH(OwnDay, day);
    QFETCH(QString, refused);
    QStringList names;
    const QByteArray file = ExportICalendar({day}, 2027, &names);
    // libical writes a time it can't hold as zeros, so a run of eight would be an unreadable date
    // in the file.
    QVERIFY(!file.contains("00000000"));
    const ICalImport back = importOrFail(file);
    // Must hold for refused entries too: the file then has no events but is still a valid
    // calendar, read as an empty list.
    QVERIFY2(back.ok(), qPrintable(back.error));
    if (refused.isEmpty()) {
        QVERIFY(names.isEmpty());
        QCOMPARE(back.days.size(), 1);
        QCOMPARE(back.days.first().date, day.date);
    } else {
        QCOMPARE(names.size(), 1);
        QVERIFY2(names.first().startsWith(refused), qPrintable(names.first()));
        QVERIFY(back.days.isEmpty());
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TestICalendar)
#include "tst_icalendar.moc"
