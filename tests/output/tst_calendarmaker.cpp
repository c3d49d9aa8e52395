/*
 * Tests calendar making at two levels: direct calls such as MakeCalendarDocument and MonthTitle,
 * and runs of the pelmora-export program whose output is read back with ReadDocumentFile.
 * initTestCase loads the template list that the direct tests pick layouts from. runExporter keeps
 * the output and messages of the latest run in members, so they must be checked before the next
 * run replaces them. One temporary directory serves the whole class, and because --new keeps an
 * existing file, tests that write a document need an output name of their own or must remove the
 * old file first.
 */
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "PictureFiles.h"
#include "ProgramRun.h"
#include "TestFiles.h"
#include "ExifFiles.h"
#include "model/yearpages/CalendarOptions.h"
#include "model/document/DocumentFile.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "model/document/PhotoFit.h"
#include "maker/CalendarMaker.h"
#include "output/DocumentPages.h"

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows for its namesake. The methods above them are helpers. The temporary directory lives as long
// as this object, so files of one test are still there in the next.
class TestCalendarMaker : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    // Filled once by initTestCase and only read afterwards, through layout().
    TemplateList shipped;

    // An unknown name gives an empty template rather than a failure, which is why everyLayout
    // checks that the layout has parts before using it.
    CalendarTemplate layout(const QString& name) const
    {
        for (const CalendarTemplate& t : shipped.templates)
            if (t.name == name) return t;
        return {};
    }

    // The resolution ties part positions to pixels. fullPhotoCalendarOnAPanel lays out and draws
    // with this same context and then reads pixels at part coordinates.
    static RenderContext context()
    {
        RenderContext ctx;
        ctx.dpiX = ctx.dpiY = 96;
        return ctx;
    }

    // The picture itself does not matter. Tests look at paths, dates or the file's bytes.
    static QByteArray jpeg()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return EncodedPicture(image, "JPEG");
    }

    // `n` photos in a new folder, named p01.jpg …
    QString photoFolder(int n)
    {
        // The count is part of the folder name, so folders of different sizes never mix their
        // files.
        const QString folder = dir.filePath(QStringLiteral("photos%1").arg(n));
        QDir().mkpath(folder);
        for (int i = 0; i < n; ++i) {
            // Two digits make the order by name the order by number: p02 comes before p10.
            QFile f(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i + 1, 2, 10, QChar('0')));
            f.open(QIODevice::WriteOnly);
            f.write(jpeg());
        }
        return folder;
    }

    QString exporter() const { return QStringLiteral(PELMORA_PROGRAM_DIR "/pelmora-export"); }

    // Returns the exit code and overwrites the three Last members on each call. The timeout of two
    // minutes keeps a hanging program from blocking the tests for good.
    int runExporter(const QStringList& args)
    {
        const ProgramRun run = RunExporter(args, {.timeoutMs = 120000});
        LastOutput = run.out;
        LastError = run.err.toUtf8();
        // Qt's own notes about the session (a missing XDG_RUNTIME_DIR) are no message of ours.
        LastErrors.clear();
        // Output ending in a newline leaves an empty last piece when split. Dropping it lets a
        // test ask for exactly one message.
        for (const QString& line : run.err.split(u'\n'))
            if (!line.isEmpty() && !line.startsWith(u"QStandardPaths: ")) LastErrors.append(line);
        return run.exitCode;
    }
    // Standard output of the latest run, kept as bytes so that tabs and line ends can be compared
    // exactly.
    QByteArray LastOutput;
    QByteArray LastError;   // standard error as written
    QStringList LastErrors; // its lines, less Qt's own notes

    // A family's days: a birthday every year, every other Monday (a rule the list cannot
    // hold, expanded into dates), and one school trip.
    QString familyDays()
    {
        const QString path = dir.filePath(QStringLiteral("family.ics"));
        QFile f(path);
        // Opening for writing truncates the file, so repeated calls leave the same content and not
        // a growing one.
        f.open(QIODevice::WriteOnly);
        // iCalendar wants CRLF line ends. VALUE=DATE makes these whole days without a time. 4
        // January 2027 is a Monday, and INTERVAL=2 counts its fortnights from there, so the rule
        // begins before a calendar that starts in April.
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n"
                "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20240101T000000Z\r\n"
                "SUMMARY:おばあちゃん誕生日\r\nDTSTART;VALUE=DATE:19500607\r\n"
                "RRULE:FREQ=YEARLY\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:b@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:習い事\r\n"
                "DTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nEND:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:c@t\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:遠足\r\n"
                "DTSTART;VALUE=DATE:20270511\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
        return path;
    }

    // The options of every calendar of `doc`, which must all be alike.
    static std::optional<CalendarOptions> sharedOptions(const Document& doc)
    {
        // No value means either that two calendars differ or that there are not exactly twelve of
        // them. Callers must test the result before using it.
        std::optional<CalendarOptions> shared;
        int calendars = 0;
        for (int p = 0; p < kPageCount; ++p)
            for (int s = 1; s < doc.count(p); ++s) {
                if (doc.part(p, s).Kind != pkCalendar) continue;
                ++calendars;
                const CalendarOptions o = CalendarOptionsOf(doc.part(p, s));
                // Compared before it is overwritten. Past this line both are equal, so the
                // assignment below changes nothing except for the first calendar.
                if (shared && !(*shared == o)) return std::nullopt;
                shared = o;
            }
        // Without the count, a document with a single calendar, or with months missing, would pass
        // as alike.
        return calendars == 12 ? shared : std::nullopt;
    }

private slots:
    // Qt Test calls this before the other slots. Nothing in this class creates the folder named
    // here, so only templates from elsewhere can be in the list.
    void initTestCase() { shipped = LoadCalendarTemplates(dir.filePath(QStringLiteral("none"))); }

    // Every layout on A4 portrait and landscape with 12, 5 and no photos: the pages it
    // needs hold its months in order from the first month, the photos one after another
    // (from the start again when short, none without photos), every part on the page.
    void everyLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("firstMonth");
        // Six layouts, two orientations and three photo counts make 36 rows. 12 photos give one
        // for each month, 5 force reuse, and 0 must leave no pictures.
        for (const char* name :
             {"photo-above", "photo-left", "full-photo", "two-photos", "writing", "year-on-page"})
            for (const bool landscape : {false, true})
                for (const int photos : {12, 5, 0})
                    QTest::addRow("%s %s %d photos", name, landscape ? "landscape" : "portrait",
                                  photos)
                        << name << landscape << photos << 1;
        // The only row whose months cross into the next year.
        QTest::newRow("school year") << "photo-above" << false << 12 << 4;
    }
    void everyLayout()
    {
        QFETCH(QString, name);
        QFETCH(bool, landscape);
        QFETCH(int, photos);
        QFETCH(int, firstMonth);
        CalendarPlan plan;
        plan.year = 2027;
        plan.firstMonth = firstMonth;
        plan.layout = layout(name);
        QVERIFY(!plan.layout.parts.isEmpty());
        plan.setup = PageSetup{};
        if (landscape) std::swap(plan.setup.Width, plan.setup.Height);
        // No files stand behind these paths. The test compares the path in the record and never
        // draws the page.
        for (int i = 0; i < photos; ++i)
            plan.photos.append(QStringLiteral("/photos/%1.jpg").arg(i));
        const Document doc = MakeCalendarDocument(plan, context());
        QCOMPARE(doc.setup, plan.setup);
        // A layout with one month to a page needs 12 pages, one with twelve months needs a single
        // page.
        const int pages = 12 / plan.layout.monthsPerPage();
        // Both counters run on across the pages, so the order is checked over the whole document
        // and not page by page.
        int month = 0, photo = 0;
        for (int p = 0; p < kPageCount; ++p) {
            if (p >= pages) {
                // An unused page holds its frame and nothing else.
                QCOMPARE(doc.count(p), 1);
                continue;
            }
            for (int s = 1; s < doc.count(p); ++s) {
                const PartRecord& r = doc.part(p, s);
                QVERIFY(r.Left >= 0 && r.Top >= 0);
                // One unit beyond the frame is tolerated, here and for the height.
                QVERIFY(r.Left + r.Width <= doc.frame(p).Width + 1);
                QVERIFY(r.Top + r.Height <= doc.frame(p).Height + 1);
                if (r.Kind == pkCalendar) {
                    // m counts months from January of the plan's year. In the school year row the
                    // tenth calendar has m = 3 + 9 = 12, which gives 2027 + 1 and month 0 + 1, so
                    // January 2028.
                    const int m = firstMonth - 1 + month++;
                    QCOMPARE(CalendarYear(r), 2027 + m / 12);
                    QCOMPARE(CalendarMonth(r), m % 12 + 1);
                } else if (r.Kind == pkImage) {
                    // A failed QVERIFY leaves the function, so this also keeps the remainder below
                    // from dividing by zero.
                    QVERIFY(photos > 0);
                    // With 5 photos the sixth picture has photo = 5, and 5 % 5 = 0 starts again
                    // from the first.
                    QCOMPARE(ImagePath(r), plan.photos.at(photo++ % photos));
                    QCOMPARE(PhotoFitOf(r), PhotoFit::Fill);
                } else {
                    QCOMPARE(r.Kind, int(pkText));
                    QVERIFY(PartText(r).endsWith(u'月'));
                    // Centred in its frame, a title keeps that centre when edited.
                    QCOMPARE(TextAnchorOf(r), TextAnchor::Centre);
                }
            }
        }
        QCOMPARE(month, 12);
        // Counts the places filled, not the different photos. With two photos on each of 12 pages
        // it is 24, whether 12 or 5 were given.
        QCOMPARE(photo, photos ? pages * plan.layout.photosPerPage() : 0);
    }

    void monthTitles_data()
    {
        // The style travels as an int and is cast back to the enum in monthTitles().
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("title");
        QTest::newRow("year month") << int(MonthTitleStyle::YearMonth) << 2027 << 1 << "2027年1月";
        QTest::newRow("month") << int(MonthTitleStyle::Month) << 2027 << 12 << "12月";
        QTest::newRow("english") << int(MonthTitleStyle::English) << 2027 << 1 << "January";
        QTest::newRow("reiwa") << int(MonthTitleStyle::Era) << 2027 << 1 << "令和9年1月";
        // This row and the next stand on either side of the change of era within 2019, where the
        // year alone cannot decide the name.
        QTest::newRow("last heisei month")
            << int(MonthTitleStyle::Era) << 2019 << 4 << "平成31年4月";
        QTest::newRow("first reiwa month")
            << int(MonthTitleStyle::Era) << 2019 << 5 << "令和元年5月";
        // A style without a title gives an empty string.
        QTest::newRow("none") << int(MonthTitleStyle::None) << 2027 << 1 << "";
    }
    void monthTitles()
    {
        QFETCH(int, style);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, title);
        QCOMPARE(MonthTitle(MonthTitleStyle(style), year, month), title);
    }

    // By the date taken, photos without one after those with, then by name.
    void photosByDate()
    {
        const QString folder = dir.filePath(QStringLiteral("dated"));
        QDir().mkpath(folder);
        // An empty taken writes the plain JPEG, so the file has no date for the ordering to find.
        const auto put = [&](const char* name, const QString& taken) {
            QFile f(folder + u'/' + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write(taken.isEmpty() ? jpeg() : WithExif(jpeg(), ExifBuild{false, taken, {}}));
        };
        // a.jpg and d.jpg are one second apart, with the later one first by name. Comparing only
        // the day would leave them in the wrong order.
        put("a.jpg", QStringLiteral("2026:03:01 08:00:00"));
        put("b.jpg", {});
        // The capital extension must be found as well.
        put("c.JPG", QStringLiteral("2025:12:24 18:00:00"));
        put("d.jpg", QStringLiteral("2026:03:01 07:59:59"));
        put("e.png", {});
        // Must not be listed as a photo. The temporary QFile closes at the end of the statement
        // and leaves an empty file.
        QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
        QStringList names;
        for (const QString& p : OrderPhotosByDate(PhotosInFolder(folder)))
            names.append(QFileInfo(p).fileName());
        // December 2025 first, then the two of March 2026 by time, then the undated ones by name.
        QCOMPARE(names, (QStringList{"c.JPG", "d.jpg", "a.jpg", "b.jpg", "e.png"}));
    }

    void commandLine()
    {
        // Compared as a whole, so a template added to the shipped ones has to be added here too,
        // in its place by name.
        QCOMPARE(runExporter({QStringLiteral("--templates")}), 0);
        QCOMPARE(LastOutput, QByteArray("full-photo\nphoto-above\nphoto-left\ntwo-photos\nwriting\n"
                                        "year-on-page\n"));
        const QString out = dir.filePath(QStringLiteral("new.pmr"));
        QCOMPARE(runExporter({QStringLiteral("--new"), QStringLiteral("2027/4"),
                              QStringLiteral("--template"), QStringLiteral("two-photos"),
                              QStringLiteral("--photos"), photoFolder(5), out}),
                 0);
        const DecodedDocument doc = ReadDocumentFile(out);
        QVERIFY(doc.doc);
        QCOMPARE(CalendarMonth(doc.doc->part(0, 4)), 4); // photo, photo, title, calendar
        // Two photos to a page make slot 2 of page 2 the sixth picture. With five photos that is
        // the first one again.
        QCOMPARE(QFileInfo(ImagePath(doc.doc->part(2, 2))).fileName(), QStringLiteral("p01.jpg"));
        // No file with this suffix may remain beside the finished document.
        QVERIFY(!QFile::exists(out + QStringLiteral(".tmp~")));
    }

    // --cells and --days-from make the calendar the dialog makes with those options and
    // the family's file imported: every month with the options, the days in the document,
    // the every-other-Monday rule expanded over the calendar's months (April 2027 to March
    // 2028). Without --cells the days read are shown.
    void commandLineCellsAndDays_data()
    {
        // The row names become part of the output file names, so they must differ and hold no
        // slash.
        QTest::addColumn<QString>("cells");
        // Letter i of "hrksmfod" stands for row i of CalendarOptionRows. Reordering the table
        // means reordering the string in the test below.
        QTest::addColumn<QString>("expected"); // letters: h r k s m f o d
        QTest::newRow("three") << "rokuyo,sekki,own-days"
                               << "rsd";
        QTest::newRow("every one") << "holiday-names,rokuyo,kyureki,sekki,moon,monday-first,"
                                      "other-months,own-days"
                                   << "hrksmfod";
        // Blanks around a name are ignored. The days are read here but not shown, because --cells
        // is given and does not name own-days.
        QTest::newRow("spaces, no days shown") << " moon , other-months"
                                               << "mo";
        // A null string, unlike an empty one, tells the test to leave --cells out altogether.
        QTest::newRow("days without --cells") << QString() << "d";
    }
    void commandLineCellsAndDays()
    {
        QFETCH(QString, cells);
        QFETCH(QString, expected);
        // A file of its own per row: --new keeps an existing output.
        const QString out = dir.filePath(
            QStringLiteral("cells-%1.pmr").arg(QString::fromLatin1(QTest::currentDataTag())));
        QStringList args{"--new", "2027/4", "--template", "photo-above"};
        if (!cells.isNull()) args << "--cells" << cells;
        args << "--days-from" << familyDays() << out;
        QCOMPARE(runExporter(args), 0);
        const DecodedDocument doc = ReadDocumentFile(out);
        QVERIFY(doc.doc);
        const std::optional<CalendarOptions> options = sharedOptions(*doc.doc);
        QVERIFY(options);
        const auto rows = CalendarOptionRows();
        // Compares in both directions, so an option switched on without being asked for fails as
        // well. For "rsd", row 1 (r) must be on and row 0 (h) off. The string needs one letter for
        // each row of the table.
        for (size_t i = 0; i < rows.size(); ++i)
            QVERIFY2((*options).*rows[i].member == expected.contains(QLatin1Char("hrksmfod"[i])),
                     rows[i].name);

        // The .ics file is not passed again, so the days listed can come only from the saved
        // document.
        QCOMPARE(runExporter({QStringLiteral("--days"), QStringLiteral("2028"), out}), 0);
        // June 2028 lies after the calendar's last month. The birthday appears there because it is
        // kept as a yearly day and not expanded into dates.
        QVERIFY(LastOutput.contains("2028-06-07\tおばあちゃん誕生日\t\n"));
        // 434 days, or 31 fortnights, after 4 January 2027, and the last such Monday but one in
        // the calendar's final month.
        QVERIFY2(LastOutput.contains("2028-03-13\t習い事\t\n"), LastOutput.constData());
        QCOMPARE(runExporter({QStringLiteral("--days"), QStringLiteral("2027"), out}), 0);
        QVERIFY(LastOutput.contains("2027-05-11\t遠足\t\n"));
        // 98 days, or 7 fortnights, after the rule's first Monday.
        QVERIFY(LastOutput.contains("2027-04-12\t習い事\t\n"));
    }

    // Every row of the model's table of cell options, named alone in --cells, is the one
    // option of every calendar made.
    void commandLineNamesEveryTableRow_data()
    {
        QTest::addColumn<int>("row");
        // The rows come from the table itself, so a new option is tested here without a change to
        // this file.
        const auto rows = CalendarOptionRows();
        for (size_t i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].name) << int(i);
    }
    void commandLineNamesEveryTableRow()
    {
        QFETCH(int, row);
        const CalendarOptionRow& option = CalendarOptionRows()[size_t(row)];
        const QString out =
            dir.filePath(QStringLiteral("row-%1.pmr").arg(QLatin1String(option.name)));
        QCOMPARE(runExporter({QStringLiteral("--new"), QStringLiteral("2027"),
                              QStringLiteral("--template"), QStringLiteral("writing"),
                              QStringLiteral("--cells"), QLatin1String(option.name), out}),
                 0);
        const DecodedDocument doc = ReadDocumentFile(out);
        QVERIFY(doc.doc);
        const std::optional<CalendarOptions> options = sharedOptions(*doc.doc);
        QVERIFY(options);
        CalendarOptions expected;
        // Sets one member through its pointer and leaves the rest at their defaults. Comparing
        // whole structs then shows up an option that was set by mistake.
        expected.*option.member = true;
        QCOMPARE(*options, expected);
    }

    // --help and the usage name every cell option of the model's table and --days-from.
    void helpListsTheCellOptions()
    {
        QCOMPARE(runExporter({QStringLiteral("--help")}), 0);
        // The names come from the model's table, so an option missing from the help text fails
        // here.
        for (const QString& name : CalendarOptionNames())
            QVERIFY2(LastOutput.contains(name.toLatin1()), qPrintable(name));
        QVERIFY(LastOutput.contains("--cells LIST"));
        QVERIFY(LastOutput.contains("--days-from FILE.ics"));
    }

    void commandLineRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        // The rows can share one output name because none of them may write it.
        const QString out = dir.filePath(QStringLiteral("refused.pmr"));
        QTest::newRow("year") << QStringList{"--new", "1899", "--template", "writing", out};
        QTest::newRow("month") << QStringList{"--new", "2027/0", "--template", "writing", out};
        QTest::newRow("template") << QStringList{"--new", "2027", "--template", "nope", out};
        QTest::newRow("folder") << QStringList{
            "--new", "2027", "--template", "writing", "--photos", dir.filePath("missing"), out};
        QTest::newRow("paper") << QStringList{"--new",   "2027", "--template", "writing",
                                              "--paper", "99",   out};
        QTest::newRow("no output") << QStringList{"--new", "2027", "--template", "writing"};
        // One name is known and one is not. The list must be refused as a whole, and the message
        // must name "lunar".
        QTest::newRow("unknown cell option") << QStringList{
            "--new", "2027", "--template", "writing", "--cells", "rokuyo,lunar", out};
        QTest::newRow("cells twice") << QStringList{
            "--new", "2027", "--template", "writing", "--cells", "rokuyo", "--cells", "moon", out};
        QTest::newRow("days file missing") << QStringList{
            "--new", "2027", "--template", "writing", "--days-from", dir.filePath("missing.ics"),
            out};
        // The program's own binary is a file that exists and can be read but holds no iCalendar
        // data, unlike the missing file above.
        QTest::newRow("days file no calendar") << QStringList{
            "--new",   "2027",        "--template",
            "writing", "--days-from", QString::fromUtf8(PELMORA_PROGRAM_DIR "/pelmora-export"),
            out};
    }
    void commandLineRefuses()
    {
        QFETCH(QStringList, args);
        // Exit code 2 stands for arguments or input that were refused.
        QCOMPARE(runExporter(args), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("refused.pmr"))));
        // One line that says what is wrong, not the whole usage.
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().startsWith(u"pelmora-export: "),
                 qPrintable(LastErrors.first()));
        // The reason is one line naming what was wrong.
        QByteArray first;
        // Searches the raw output, where notes from Qt may stand before the program's own message.
        for (const QByteArray& line : LastError.split('\n'))
            if (line.startsWith("pelmora-export: ")) {
                first = line;
                break;
            }
        // contains() on a list matches whole arguments, so this picks out just the row with the
        // unknown option.
        if (args.contains(QStringLiteral("rokuyo,lunar")))
            QVERIFY2(first.contains("\"lunar\"") && first.contains("--cells"), first.constData());
        if (args.contains(QStringLiteral("--days-from")))
            QVERIFY2(first.contains("--days-from"), first.constData());
    }

    // The full-page photo's calendar and title stand on a light panel: a dark, busy photo
    // no longer shows through the calendar's cells, where red and blue numbers must be read.
    void fullPhotoCalendarOnAPanel()
    {
        const QString photo = dir.filePath(QStringLiteral("dark.png"));
        QImage busy(400, 300, QImage::Format_RGB32);
        // Fields of 7 by 5 pixels in two dark colours. Their qGray values are 31 and 64, far below
        // the 200 that counts as light further down, so the photo cannot pass for a panel.
        for (int y = 0; y < busy.height(); ++y)
            for (int x = 0; x < busy.width(); ++x)
                busy.setPixel(x, y, ((x / 7 + y / 5) % 2) ? qRgb(20, 40, 30) : qRgb(90, 30, 120));
        QVERIFY(busy.save(photo));
        CalendarPlan plan;
        plan.year = 2027;
        plan.layout = layout(QStringLiteral("full-photo"));
        plan.setup = PageSetup{};
        // A real file this time, because the page is drawn and its pixels are read.
        plan.photos = {photo};
        const Document doc = MakeCalendarDocument(plan, context());
        QImage page;
        RenderContext ctx = context();
        QVERIFY(ComposeDocumentPage(doc, 0, ctx, page));
        // Counts the parts that are not photos. The check for 2 after the loop, title and
        // calendar, keeps the test from passing when it looked at nothing.
        int checked = 0;
        for (int s = 1; s < doc.count(0); ++s) {
            const PartRecord& r = doc.part(0, s);
            if (r.Kind == pkImage) continue;
            ++checked;
            if (r.Kind == pkCalendar) QCOMPARE(CalendarPanel(r), std::optional(kLightPanelColour));
            // Most of the part's pixels are light: the panel, not the photo (the title's box
            // is tight around its bold letters).
            int light = 0, all = 0;
            // Starts one pixel inside the part and takes every second pixel both ways, about a
            // quarter of them. The inner loop's step also counts the samples in all.
            for (int y = r.Top + 1; y < r.Top + r.Height - 1; y += 2)
                for (int x = r.Left + 1; x < r.Left + r.Width - 1; x += 2, ++all)
                    light += qGray(page.pixel(x, y)) > 200;
            QVERIFY2(light * 2 > all, qPrintable(QStringLiteral("%1 of %2").arg(light).arg(all)));
        }
        QCOMPARE(checked, 2);
        // Other layouts keep their calendars transparent.
        plan.layout = layout(QStringLiteral("photo-above"));
        // Same plan and photo, so the layout alone accounts for the difference.
        const Document other = MakeCalendarDocument(plan, context());
        for (int s = 1; s < other.count(0); ++s)
            QVERIFY(!CalendarPanel(other.part(0, s)));
    }

    // Arguments --new cannot use are named in one line that says what is wrong.
    void commandLineNamesTheFault_data()
    {
        QTest::addColumn<QStringList>("args");
        // Words the message must contain, so that the user learns which argument was wrong or what
        // form it should have.
        QTest::addColumn<QString>("named");
        const QString out = dir.filePath(QStringLiteral("refused.pmr"));
        QTest::newRow("a date for a year")
            << QStringList{"--new", "2027/1/1", "--template", "writing", out} << "YEAR/MONTH";
        QTest::newRow("year before 1900")
            << QStringList{"--new", "1899", "--template", "writing", out} << "1900 to 2100";
        // Options that belong to other uses of the program must be refused together with --new,
        // not silently ignored.
        QTest::newRow("an export option")
            << QStringList{"--new", "2027", "--template", "writing", "--strict", out} << "--strict";
        QTest::newRow("a listing")
            << QStringList{"--new", "2027", "--template", "writing", "--days", "2027", out}
            << "--days";
        QTest::newRow("no template") << QStringList{"--new", "2027", out} << "--template";
    }
    void commandLineNamesTheFault()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        QCOMPARE(runExporter(args), 2);
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().contains(named), qPrintable(LastErrors.first()));
        // The message points to the help instead of printing it.
        QVERIFY(LastErrors.first().endsWith(u"see pelmora-export --help"));
    }

    // --new never destroys a file: not a photo of the new document, even with --force, and
    // not an existing file unless --force says so.
    void newKeepsFiles_data()
    {
        QTest::addColumn<QString>("output"); // in the photo folder
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("named");
        QTest::newRow("onto a photo") << "a.jpg" << false << false << "photo";
        QTest::newRow("onto a photo, --force") << "a.jpg" << true << false << "photo";
        // The same file under another spelling, so comparing the argument texts would not be
        // enough to protect it.
        QTest::newRow("onto a photo as a URI") << "URI" << true << false << "photo";
        QTest::newRow("over a document") << "old.pmr" << false << false << "--force";
        QTest::newRow("over a document, --force") << "old.pmr" << true << true << "";
        QTest::newRow("a new file") << "new.pmr" << false << true << "";
    }
    void newKeepsFiles()
    {
        QFETCH(QString, output);
        QFETCH(bool, force);
        QFETCH(bool, written);
        QFETCH(QString, named);
        // A new folder for each row, so a file written by one row cannot change the result of
        // another.
        QTemporaryDir photos;
        const QByteArray photo = jpeg();
        WriteTestFile(photos.filePath(QStringLiteral("a.jpg")), photo);
        const QByteArray old("not replaced");
        WriteTestFile(photos.filePath(QStringLiteral("old.pmr")), old);
        const QString target = photos.filePath(output == u"URI" ? QStringLiteral("a.jpg") : output);
        QStringList args{"--new", "2027", "--template", "photo-above", "--photos", photos.path()};
        if (force) args << QStringLiteral("--force");
        args << (output == u"URI" ? QStringLiteral("file://") + target : target);
        QCOMPARE(runExporter(args), written ? 0 : 2);
        QFile a(photos.filePath(QStringLiteral("a.jpg")));
        QVERIFY(a.open(QIODevice::ReadOnly));
        // The photo must be unchanged in every row, including those where a document was written.
        QCOMPARE(a.readAll(), photo);
        if (written) {
            const DecodedDocument doc = ReadDocumentFile(target);
            QVERIFY(doc.doc);
            QCOMPARE(ImagePath(doc.doc->part(0, 1)), photos.filePath(QStringLiteral("a.jpg")));
            QVERIFY(LastErrors.isEmpty());
            return;
        }
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // In the refused rows the target is either the old document or the photo itself, and must
        // still hold its first bytes.
        QCOMPARE(kept.readAll(), target.endsWith(u".pmr") ? old : photo);
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().contains(named), qPrintable(LastErrors.first()));
    }

    // A photos folder given as a URI of this machine, in either form.
    void photoFolderAsUri_data()
    {
        // The folder path begins with a slash, so the prefixes end without one.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("file:///") << "file://";
        QTest::newRow("file://localhost/") << "file://localhost";
        // Scheme and host of a URI do not depend on case.
        QTest::newRow("FILE://LOCALHOST/") << "FILE://LOCALHOST";
    }
    void photoFolderAsUri()
    {
        QFETCH(QString, prefix);
        const QString folder = photoFolder(2);
        const QString out = dir.filePath(QStringLiteral("uri.pmr"));
        // The rows share this name, and --new would refuse the file left by the row before.
        QFile::remove(out);
        QCOMPARE(runExporter({"--new", "2027", "--template", "photo-above", "--photos",
                              prefix + folder, out}),
                 0);
        const DecodedDocument doc = ReadDocumentFile(out);
        QVERIFY(doc.doc);
        // The second page shows the second photo, so the folder was really read and in order.
        QCOMPARE(QFileInfo(ImagePath(doc.doc->part(1, 1))).fileName(), QStringLiteral("p02.jpg"));
    }

    // A photo whose name is not UTF-8 cannot be named by the document: it is named in a
    // warning instead of missing without a word.
    void unnamablePhotoIsNamed()
    {
        QTemporaryDir photos;
        WriteTestFile(photos.filePath(QStringLiteral("good.jpg")), jpeg());
        // The bytes ff and fe never occur in UTF-8, so the name is passed as raw bytes and not as
        // a QString. The underscore also ends the hex escape, which would otherwise take in the b
        // of "bad" as a digit.
        WriteTestFileNamedInBytes(photos.path(), "\xff\xfe_bad.jpg", jpeg());
        const QString out = dir.filePath(QStringLiteral("unnamable.pmr"));
        // The other photo can still be used, so the run succeeds and the problem is only a
        // warning.
        QCOMPARE(runExporter({"--new", "2027", "--template", "photo-above", "--photos",
                              photos.path(), out}),
                 0);
        QCOMPARE(LastErrors.size(), 1);
        // The message spells the bytes out as backslash escapes, which keeps it printable.
        QVERIFY2(LastErrors.first().startsWith(u"warning: ") &&
                     LastErrors.first().contains(QStringLiteral("\\xff\\xfe_bad.jpg")),
                 qPrintable(LastErrors.first()));
    }
};

// Drawing pages with text needs a GUI application object, which the guiless main of
// tst_yearpages.cpp does not provide.
QTEST_MAIN(TestCalendarMaker)
#include "tst_calendarmaker.moc"
