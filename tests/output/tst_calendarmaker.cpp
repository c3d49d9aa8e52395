#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "PictureFiles.h"
#include "TestFiles.h"
#include "ExifFiles.h"
#include "model/DocumentFile.h"
#include "model/PartFields.h"
#include "model/PartStrings.h"
#include "model/PhotoFit.h"
#include "output/CalendarMaker.h"

class TestCalendarMaker : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    TemplateList shipped;

    CalendarTemplate layout(const QString& name) const
    {
        for (const CalendarTemplate& t : shipped.templates)
            if (t.name == name) return t;
        return {};
    }

    static RenderContext context()
    {
        RenderContext ctx;
        ctx.dpiX = ctx.dpiY = 96;
        return ctx;
    }

    static QByteArray jpeg()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return EncodedPicture(image, "JPEG");
    }

    // `n` photos in a new folder, named p01.jpg …
    QString photoFolder(int n)
    {
        const QString folder = dir.filePath(QStringLiteral("photos%1").arg(n));
        QDir().mkpath(folder);
        for (int i = 0; i < n; ++i) {
            QFile f(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i + 1, 2, 10, QChar('0')));
            f.open(QIODevice::WriteOnly);
            f.write(jpeg());
        }
        return folder;
    }

    QString exporter() const { return QStringLiteral(PELMORA_PROGRAM_DIR "/pelmora-export"); }

    int runExporter(const QStringList& args)
    {
        QProcess p;
        p.start(exporter(), args);
        p.waitForFinished(120000);
        LastOutput = p.readAllStandardOutput();
        // Qt's own notes about the session (a missing XDG_RUNTIME_DIR) are no message of ours.
        LastErrors.clear();
        for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
            if (!line.isEmpty() && !line.startsWith(u"QStandardPaths: ")) LastErrors.append(line);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QByteArray LastOutput;
    QStringList LastErrors; // the lines on standard error

private slots:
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
        for (const char* name :
             {"photo-above", "photo-left", "full-photo", "two-photos", "writing", "year-on-page"})
            for (const bool landscape : {false, true})
                for (const int photos : {12, 5, 0})
                    QTest::addRow("%s %s %d photos", name, landscape ? "landscape" : "portrait",
                                  photos)
                        << name << landscape << photos << 1;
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
        plan.setup = TPageSetup{};
        if (landscape) std::swap(plan.setup.Width, plan.setup.Height);
        for (int i = 0; i < photos; ++i)
            plan.photos.append(QStringLiteral("/photos/%1.jpg").arg(i));
        const Document doc = MakeCalendarDocument(plan, context());
        QCOMPARE(doc.setup, plan.setup);
        const int pages = 12 / plan.layout.monthsPerPage();
        int month = 0, photo = 0;
        for (int p = 0; p < kPageCount; ++p) {
            if (p >= pages) {
                QCOMPARE(doc.count(p), 1);
                continue;
            }
            for (int s = 1; s < doc.count(p); ++s) {
                const TPartRecord& r = doc.part(p, s);
                QVERIFY(r.Left >= 0 && r.Top >= 0);
                QVERIFY(r.Left + r.Width <= doc.frame(p).Width + 1);
                QVERIFY(r.Top + r.Height <= doc.frame(p).Height + 1);
                if (r.Kind == pkCalendar) {
                    const int m = firstMonth - 1 + month++;
                    QCOMPARE(CalendarYear(r), 2027 + m / 12);
                    QCOMPARE(CalendarMonth(r), m % 12 + 1);
                } else if (r.Kind == pkImage) {
                    QVERIFY(photos > 0);
                    QCOMPARE(ImagePath(r), plan.photos.at(photo++ % photos));
                    QCOMPARE(PhotoFitOf(r), PhotoFit::Fill);
                } else {
                    QCOMPARE(r.Kind, int(pkText));
                    QVERIFY(PartText(r).endsWith(u'月'));
                }
            }
        }
        QCOMPARE(month, 12);
        QCOMPARE(photo, photos ? pages * plan.layout.photosPerPage() : 0);
    }

    void monthTitles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("title");
        QTest::newRow("year month") << int(MonthTitleStyle::YearMonth) << 2027 << 1 << "2027年1月";
        QTest::newRow("month") << int(MonthTitleStyle::Month) << 2027 << 12 << "12月";
        QTest::newRow("english") << int(MonthTitleStyle::English) << 2027 << 1 << "January";
        QTest::newRow("reiwa") << int(MonthTitleStyle::Era) << 2027 << 1 << "令和9年1月";
        QTest::newRow("last heisei month")
            << int(MonthTitleStyle::Era) << 2019 << 4 << "平成31年4月";
        QTest::newRow("first reiwa month")
            << int(MonthTitleStyle::Era) << 2019 << 5 << "令和元年5月";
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
        const auto put = [&](const char* name, const QString& taken) {
            QFile f(folder + u'/' + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write(taken.isEmpty() ? jpeg() : WithExif(jpeg(), ExifBuild{false, taken, {}}));
        };
        put("a.jpg", QStringLiteral("2026:03:01 08:00:00"));
        put("b.jpg", {});
        put("c.JPG", QStringLiteral("2025:12:24 18:00:00"));
        put("d.jpg", QStringLiteral("2026:03:01 07:59:59"));
        put("e.png", {});
        QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
        QStringList names;
        for (const QString& p : OrderPhotosByDate(PhotosInFolder(folder)))
            names.append(QFileInfo(p).fileName());
        QCOMPARE(names, (QStringList{"c.JPG", "d.jpg", "a.jpg", "b.jpg", "e.png"}));
    }

    void commandLine()
    {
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
        QCOMPARE(QFileInfo(ImagePath(doc.doc->part(2, 2))).fileName(), QStringLiteral("p01.jpg"));
        QVERIFY(!QFile::exists(out + QStringLiteral(".tmp~")));
    }

    void commandLineRefuses_data()
    {
        QTest::addColumn<QStringList>("args");
        const QString out = dir.filePath(QStringLiteral("refused.pmr"));
        QTest::newRow("year") << QStringList{"--new", "1899", "--template", "writing", out};
        QTest::newRow("month") << QStringList{"--new", "2027/0", "--template", "writing", out};
        QTest::newRow("template") << QStringList{"--new", "2027", "--template", "nope", out};
        QTest::newRow("folder") << QStringList{
            "--new", "2027", "--template", "writing", "--photos", dir.filePath("missing"), out};
        QTest::newRow("paper") << QStringList{"--new",   "2027", "--template", "writing",
                                              "--paper", "99",   out};
        QTest::newRow("no output") << QStringList{"--new", "2027", "--template", "writing"};
    }
    void commandLineRefuses()
    {
        QFETCH(QStringList, args);
        QCOMPARE(runExporter(args), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("refused.pmr"))));
        // One line that says what is wrong, not the whole usage.
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().startsWith(u"pelmora-export: "),
                 qPrintable(LastErrors.first()));
    }

    // Arguments --new cannot use are named in one line that says what is wrong.
    void commandLineNamesTheFault_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        const QString out = dir.filePath(QStringLiteral("refused.pmr"));
        QTest::newRow("a date for a year")
            << QStringList{"--new", "2027/1/1", "--template", "writing", out} << "YEAR/MONTH";
        QTest::newRow("year before 1900")
            << QStringList{"--new", "1899", "--template", "writing", out} << "1900 to 2100";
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
        QCOMPARE(kept.readAll(), target.endsWith(u".pmr") ? old : photo);
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().contains(named), qPrintable(LastErrors.first()));
    }

    // A photos folder given as a URI of this machine, in either form.
    void photoFolderAsUri_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("file:///") << "file://";
        QTest::newRow("file://localhost/") << "file://localhost";
        QTest::newRow("FILE://LOCALHOST/") << "FILE://LOCALHOST";
    }
    void photoFolderAsUri()
    {
        QFETCH(QString, prefix);
        const QString folder = photoFolder(2);
        const QString out = dir.filePath(QStringLiteral("uri.pmr"));
        QFile::remove(out);
        QCOMPARE(runExporter({"--new", "2027", "--template", "photo-above", "--photos",
                              prefix + folder, out}),
                 0);
        const DecodedDocument doc = ReadDocumentFile(out);
        QVERIFY(doc.doc);
        QCOMPARE(QFileInfo(ImagePath(doc.doc->part(1, 1))).fileName(), QStringLiteral("p02.jpg"));
    }

    // A photo whose name is not UTF-8 cannot be named by the document: it is named in a
    // warning instead of missing without a word.
    void unnamablePhotoIsNamed()
    {
        QTemporaryDir photos;
        WriteTestFile(photos.filePath(QStringLiteral("good.jpg")), jpeg());
        WriteTestFileNamedInBytes(photos.path(), "\xff\xfe_bad.jpg", jpeg());
        const QString out = dir.filePath(QStringLiteral("unnamable.pmr"));
        QCOMPARE(runExporter({"--new", "2027", "--template", "photo-above", "--photos",
                              photos.path(), out}),
                 0);
        QCOMPARE(LastErrors.size(), 1);
        QVERIFY2(LastErrors.first().startsWith(u"warning: ") &&
                     LastErrors.first().contains(QStringLiteral("\\xff\\xfe_bad.jpg")),
                 qPrintable(LastErrors.first()));
    }
};

QTEST_MAIN(TestCalendarMaker)
#include "tst_calendarmaker.moc"
