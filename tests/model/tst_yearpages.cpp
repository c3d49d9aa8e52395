/*
 * Checks how one page becomes a year, first the title arithmetic of AdvanceMonthTitle alone, then
 * MakeYearFromPage on whole documents. A document test puts records from the small builders on a
 * model page, runs the conversion and reads the resulting pages back through textOf and
 * yearMonthOf. Slot 0 of a page is its frame, so added parts take slots 1, 2 and so on in the
 * order of the add calls. The slot numbers in the checks depend on that order. Pages are counted
 * from 0 and months from 1.
 */
#include <QtTest>

#include "PartRecords.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/files/Cp932.h"
#include "model/document/PartFields.h"
#include "model/yearpages/YearPages.h"

// A year made from one page: the month titles it recognises and how it writes them, and
// the twelve pages it leaves.

namespace
{

// The left edge of 20, like the 40 in text(), is looked for again on the made pages, so the two
// must stay different.
PartRecord calendar(int year, int month)
{
    return CalendarPartRecord(year, month, {.place = {20, 300, 500, 300}});
}

PartRecord text(const QString& s)
{
    return TextPartRecord(s, {.place = {40, 10, 0, 0}});
}

// Nothing creates this file. Only the record is compared, and its path has characters outside
// ASCII on purpose.
PartRecord photo()
{
    return ImagePartRecord(QStringLiteral("/home/user/写真/山.jpg"), {0, 0, 700, 467});
}

QString textOf(const Document& doc, int page, int slot)
{
    return ReadCp932Field(doc.part(page, slot).Text, kTextSize);
}

// The month is padded to two digits, so January 2027 reads "2027/01" and expected strings need the
// zero.
QString yearMonthOf(const Document& doc, int page, int slot)
{
    const PartRecord& rec = doc.part(page, slot);
    return QStringLiteral("%1/%2")
        .arg(CalendarYear(rec))
        .arg(CalendarMonth(rec), 2, 10, QChar(u'0'));
}

} // namespace

class TestYearPages : public QObject
{
    Q_OBJECT

private slots:
    // year and month are what the calendar beside the title shows, and by is the distance in
    // months, negative for backwards. A title that disagrees with year or month must be refused,
    // not moved.
    void titles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("expected"); // empty: not a title of that month

        QTest::newRow("月") << "1月" << 2027 << 1 << 1 << "2月";
        QTest::newRow("年月") << "2027年1月" << 2027 << 1 << 11 << "2027年12月";
        // November plus 2 is month 13, which is January of the next year.
        QTest::newRow("年月 rolls over") << "2027年11月" << 2027 << 11 << 2 << "2028年1月";
        QTest::newRow("年月 backwards") << "2027年11月" << 2027 << 11 << -10 << "2027年1月";
        QTest::newRow("slash") << "2027/1" << 2027 << 1 << 3 << "2027/4";
        // 4 + 11 = 15, so March 2028, and the leading zero of the model is kept.
        QTest::newRow("slash padded") << "2027/04" << 2027 << 4 << 11 << "2028/03";
        QTest::newRow("bare") << "1" << 2027 << 1 << 9 << "10";
        QTest::newRow("bare padded") << "01" << 2027 << 1 << 1 << "02";
        QTest::newRow("padded stays two digits") << "01" << 2027 << 1 << 11 << "12";
        QTest::newRow("full-width 月") << "１月" << 2027 << 1 << 1 << "２月";
        QTest::newRow("full-width 年月")
            << "２０２７年１月" << 2027 << 1 << 11 << "２０２７年１２月";
        QTest::newRow("English") << "January" << 2027 << 1 << 8 << "September";
        QTest::newRow("capitals") << "JANUARY" << 2027 << 1 << 1 << "FEBRUARY";
        QTest::newRow("small letters") << "january" << 2027 << 1 << 1 << "february";
        QTest::newRow("short") << "Jan" << 2027 << 1 << 8 << "Sep";
        QTest::newRow("short capitals") << "JAN" << 2027 << 1 << 4 << "MAY";
        // "May" is both the short and the full name. Read as full it gives "June", not "Jun".
        QTest::newRow("May is a full name") << "May" << 2027 << 5 << 1 << "June";
        // The blank in front is an ASCII space and the one behind a full-width space. Both must
        // survive.
        QTest::newRow("blanks kept") << " 1月　" << 2027 << 1 << 1 << " 2月　";
        QTest::newRow("和暦 年月") << "令和9年1月" << 2027 << 1 << 11 << "令和9年12月";
        QTest::newRow("和暦 rolls over") << "令和9年12月" << 2027 << 12 << 1 << "令和10年1月";
        QTest::newRow("和暦 full-width") << "令和９年１月" << 2027 << 1 << 2 << "令和９年３月";
        // Without a month only the year can be checked. January plus 11 is still 2027, so the text
        // stays the same.
        QTest::newRow("和暦 year alone") << "令和9年" << 2027 << 1 << 11 << "令和9年";
        QTest::newRow("和暦 year alone rolls over") << "令和9年" << 2027 << 12 << 1 << "令和10年";
        // The era changes between April and May 2019, and the first year of an era is written 元
        // instead of 1.
        QTest::newRow("和暦 new era") << "平成31年4月" << 2019 << 4 << 1 << "令和元年5月";
        QTest::newRow("和暦 元年 back") << "令和元年5月" << 2019 << 5 << -1 << "平成31年4月";
        QTest::newRow("和暦 元年 on") << "令和元年12月" << 2019 << 12 << 1 << "令和2年1月";
        // 令和8年 is 2026, so the year disagrees although the month fits.
        QTest::newRow("和暦 other year") << "令和8年1月" << 2027 << 1 << 1 << "";
        QTest::newRow("和暦 other month") << "令和9年2月" << 2027 << 1 << 1 << "";
        QTest::newRow("和暦 unknown era") << "天平9年1月" << 2027 << 1 << 1 << "";
        QTest::newRow("other month") << "2月" << 2027 << 1 << 1 << "";
        QTest::newRow("other year") << "2026年1月" << 2027 << 1 << 1 << "";
        QTest::newRow("more than a title") << "1月の予定" << 2027 << 1 << 1 << "";
        QTest::newRow("mixed case") << "jAnuary" << 2027 << 1 << 1 << "";
        QTest::newRow("not a month") << "Jann" << 2027 << 1 << 1 << "";
        QTest::newRow("empty") << "" << 2027 << 1 << 1 << "";
    }
    void titles()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, by);
        QFETCH(QString, expected);
        const std::optional<QString> got = AdvanceMonthTitle(text, year, month, by);
        // An empty expectation asks for no value at all. A returned empty string would fail here
        // too.
        if (expected.isEmpty())
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
        else
            QCOMPARE(got.value_or(QStringLiteral("(not a title)")), expected);
    }

    void yearFromFirstPage()
    {
        Document doc = BlankDocument();
        // The frame is copied along with the parts, so this fill must turn up on the other eleven
        // pages.
        SetFrameFill(doc.records[0][0], 0x00CCEEFF);
        PartRecord withOptions = calendar(2027, 1);
        CalendarOptions options;
        options.rokuyo = options.mondayFirst = true;
        SetCalendarOptions(withOptions, options);
        doc.add(0, withOptions);
        doc.add(0, text(QStringLiteral("2027年1月")));
        doc.add(0, photo());
        doc.add(0, text(QStringLiteral("Happy New Year")));
        // This part must vanish. Were it kept, page 5 would count 6 slots instead of 5.
        doc.add(5, text(QStringLiteral("消える")));
        const Document before = doc;

        // Only page 5 holds parts that would be lost. The model page is not listed, though it has
        // parts.
        QCOMPARE(PagesReplacedByYear(doc, 0), QList<int>{5});
        const EditResult r = MakeYearFromPage(doc, 0);
        QVERIFY(r.ok());
        // Bit p stands for page p, so bits 1 to 11 are set and bit 0 is clear.
        QCOMPARE(r.changed, PageSet(0xFFE)); // every page but the model

        for (int p = 1; p < kPageCount; ++p) {
            // The frame and the four parts of the model.
            QCOMPARE(doc.count(p), 5);
            QCOMPARE(yearMonthOf(doc, p, 1),
                     QStringLiteral("2027/%1").arg(p + 1, 2, 10, QChar(u'0')));
            QCOMPARE(CalendarOptionsOf(doc.part(p, 1)), options);
            QCOMPARE(textOf(doc, p, 2), QStringLiteral("2027年%1月").arg(p + 1));
            QCOMPARE(EncodeRecord(doc.part(p, 3)), EncodeRecord(before.part(0, 3)));
            QVERIFY(SameRecord(doc.part(p, 3), before.part(0, 3)));
            QCOMPARE(textOf(doc, p, 4), QStringLiteral("Happy New Year"));
            QCOMPARE(FrameFill(doc.frame(p)), 0x00CCEEFFu);
            // The titles it writes keep their centre when sized; the other text its edge.
            QCOMPARE(TextAnchorOf(doc.part(p, 2)), TextAnchor::Centre);
            QCOMPARE(TextAnchorOf(doc.part(p, 4)), TextAnchor::Left);
            // Everything but the month fields and the title is the model's.
            QCOMPARE(doc.part(p, 1).Left, 20);
            QCOMPARE(doc.part(p, 2).Left, 40);
        }
        // Runs over the unused slots as well, so nothing may be left behind on the model page.
        for (int s = 0; s < kSlotsPerPage; ++s)
            QCOMPARE(EncodeRecord(doc.records[0][s]), EncodeRecord(before.records[0][s]));
        QCOMPARE(TextAnchorOf(doc.part(0, 2)), TextAnchor::Left); // the model is left alone
    }

    // The distance runs both ways from the model, and the year rolls over.
    void yearAroundTheModel_data()
    {
        // model and page count from 0 while the row names count from 1, so model 10 is page 11.
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("page 11 → 12") << 10 << 2027 << 11 << 11 << "2027/12";
        // Page 0 lies ten pages before the model, so November goes back to January of the same
        // year, not on to the next.
        QTest::newRow("page 11 → 1") << 10 << 2027 << 11 << 0 << "2027/01";
        QTest::newRow("business year → page 12") << 0 << 2027 << 4 << 11 << "2028/03";
        QTest::newRow("business year → page 9") << 0 << 2027 << 4 << 8 << "2027/12";
        // April plus 9 is month 13, so January 2028.
        QTest::newRow("business year → page 10") << 0 << 2027 << 4 << 9 << "2028/01";
    }
    void yearAroundTheModel()
    {
        QFETCH(int, model);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, page);
        QFETCH(QString, expected);
        Document doc = BlankDocument();
        doc.add(model, calendar(year, month));
        doc.add(model, text(QStringLiteral("Nov")));
        QVERIFY(MakeYearFromPage(doc, model).ok());
        QCOMPARE(yearMonthOf(doc, page, 1), expected);
        // "Nov" names the model's month only when the model is November.
        if (month == 11)
            QCOMPARE(textOf(doc, page, 2),
                     expected.endsWith(u"12") ? QStringLiteral("Dec") : QStringLiteral("Jan"));
        else
            QCOMPARE(textOf(doc, page, 2), QStringLiteral("Nov"));
    }

    // Without a calendar on the model page every text is copied as it stands.
    void noCalendarKeepsTexts()
    {
        Document doc = BlankDocument();
        doc.add(2, text(QStringLiteral("1月")));
        QVERIFY(PagesReplacedByYear(doc, 2).isEmpty());
        QVERIFY(MakeYearFromPage(doc, 2).ok());
        // Includes the pages before the model and the model itself.
        for (int p = 0; p < kPageCount; ++p)
            QCOMPARE(textOf(doc, p, 1), QStringLiteral("1月"));
        // Pages run from 0 to 11, so 12 is the first number out of range.
        QCOMPARE(MakeYearFromPage(doc, 12).error, EditError::BadPage);
    }
};

QTEST_GUILESS_MAIN(TestYearPages)
#include "tst_yearpages.moc"
