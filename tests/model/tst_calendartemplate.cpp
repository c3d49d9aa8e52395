/*
 * Exercises LoadCalendarTemplates against folders the test builds itself and checks the
 * TemplateList that comes back, both its templates and its warnings. Each case makes its own
 * temporary folder and then loads it, so no case depends on another. The expected counts rest on
 * six shipped layouts: a usable user file under a new name adds one, a file under a shipped name
 * replaces one, and a refused file adds a warning but no template. Qt Test feeds the rows of each
 * _data slot to the slot of the same name without that suffix.
 */
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "model/yearpages/CalendarTemplate.h"

class TestCalendarTemplate : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void shippedLayouts()
    {
        // An empty user folder contributes neither templates nor warnings, so the list holds the
        // shipped layouts alone.
        QTemporaryDir empty;
        const TemplateList list = LoadCalendarTemplates(empty.path());
        QVERIFY(list.warnings.isEmpty());
        QStringList names;
        for (const CalendarTemplate& t : list.templates)
            names.append(t.name);
        // The order counts as well as the names: the loader has to return the layouts sorted by
        // name. A new shipped layout must be added here and in the counts of 6 and 7 further down.
        QCOMPARE(names, (QStringList{"full-photo", "photo-above", "photo-left", "two-photos",
                                     "writing", "year-on-page"}));
        // Relies on the comparison above: QCOMPARE leaves the test when a name is absent, so the
        // iterator dereferenced here points at a template.
        const auto find = [&](const char* n) {
            return *std::find_if(list.templates.begin(), list.templates.end(),
                                 [&](const auto& t) { return t.name == QLatin1String(n); });
        };
        QVERIFY(find("photo-left").landscape);
        QCOMPARE(find("year-on-page").monthsPerPage(), 12);
        QCOMPARE(find("two-photos").photosPerPage(), 2);
        QCOMPARE(find("writing").photosPerPage(), 0);
        // Only the full-page photo puts its title and calendar on a panel.
        for (const CalendarTemplate& t : list.templates)
            for (const TemplatePart& part : t.parts)
                QCOMPARE(part.panel,
                         t.name == u"full-photo" && part.kind != TemplatePartKind::Photo);
    }

    // A file that cannot be used is left out and named with its reason; the others load,
    // and a user's file of a shipped name takes the shipped one's place.
    void userFolder_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not json") << QByteArray("{ nope") << "";
        QTest::newRow("no parts") << QByteArray(R"({"orientation":"portrait","parts":[]})")
                                  << "\"parts\"";
        // The rectangle is given in fractions of the page. Here the left edge 0.5 plus the width
        // 0.6 makes 1.1, which passes the page's right edge at 1.
        QTest::newRow("off the page")
            << QByteArray(
                   R"({"orientation":"portrait","parts":[{"kind":"calendar","rect":[0.5,0,0.6,1]}]})")
            << "\"rect\"";
        QTest::newRow("bad kind")
            << QByteArray(
                   R"({"orientation":"portrait","parts":[{"kind":"video","rect":[0,0,1,1]}]})")
            << "unknown kind";
        QTest::newRow("no calendar")
            << QByteArray(
                   R"({"orientation":"portrait","parts":[{"kind":"photo","rect":[0,0,1,1]}]})")
            << "no calendar";
        // The months 0 to 4 are numbered without a gap and the rectangles stay on the page, so the
        // count itself is the reason for refusal: 12 divided by 5 leaves 2, and the year would not
        // fill whole pages.
        QTest::newRow("five months")
            << QByteArray(R"({"orientation":"portrait","parts":[)"
                          R"({"kind":"calendar","rect":[0,0,1,0.1],"month":0},)"
                          R"({"kind":"calendar","rect":[0,0.1,1,0.1],"month":1},)"
                          R"({"kind":"calendar","rect":[0,0.2,1,0.1],"month":2},)"
                          R"({"kind":"calendar","rect":[0,0.3,1,0.1],"month":3},)"
                          R"({"kind":"calendar","rect":[0,0.4,1,0.1],"month":4}]})")
            << "divide twelve";
        QTest::newRow("panel not a truth value")
            << QByteArray(R"({"orientation":"portrait","parts":[)"
                          R"({"kind":"calendar","rect":[0,0,1,1],"panel":"yes"}]})")
            << "\"panel\"";
        // The calendar part is valid and the flag is a proper truth value, which leaves its place
        // on a photo as the only ground for refusal.
        QTest::newRow("panel under a photo")
            << QByteArray(R"({"orientation":"portrait","parts":[)"
                          R"({"kind":"photo","rect":[0,0,1,1],"panel":true},)"
                          R"({"kind":"calendar","rect":[0,0,1,1]}]})")
            << "\"panel\"";
        QTest::newRow("no orientation")
            << QByteArray(R"({"parts":[{"kind":"calendar","rect":[0,0,1,1]}]})") << "orientation";
    }
    void userFolder()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        QTemporaryDir user;
        const auto put = [&](const QString& name, const QByteArray& bytes) {
            // The file object is local, so its destructor flushes and closes the file before the
            // loader reads the folder.
            QFile f(user.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        put(QStringLiteral("broken.json"), json);
        // The file name, not the title, makes this the \"writing\" layout: the template is found
        // below under that name while its title reads \"mine\".
        put(QStringLiteral("writing.json"),
            R"({"title":"mine","orientation":"landscape","parts":[{"kind":"calendar","rect":[0,0,1,1]}]})");
        const TemplateList list = LoadCalendarTemplates(user.path());
        // Exactly one warning shows that broken.json was refused once and that the valid
        // writing.json beside it drew no complaint.
        QCOMPARE(list.warnings.size(), 1);
        QVERIFY(list.warnings.first().startsWith(QLatin1String("broken.json: ")));
        QVERIFY2(list.warnings.first().contains(reason), qPrintable(list.warnings.first()));
        // Still six: the refused file adds nothing, and the user's \"writing\" replaces a shipped
        // layout instead of joining it.
        QCOMPARE(list.templates.size(), 6);
        const auto mine = std::find_if(list.templates.begin(), list.templates.end(),
                                       [](const auto& t) { return t.name == u"writing"; });
        QCOMPARE(mine->title, QStringLiteral("mine"));
    }

    // The documented limit is 64 KiB: a file of exactly that many bytes loads.
    void sizeLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("loads");
        QTest::newRow("64 KiB") << int(kMaxTemplateBytes) << true;
        // One byte past the limit is the smallest size that must fail, so the two rows pin the
        // comparison to \"greater than\" and not \"greater or equal\".
        QTest::newRow("64 KiB and a byte") << int(kMaxTemplateBytes) + 1 << false;
    }
    void sizeLimit()
    {
        QFETCH(int, size);
        QFETCH(bool, loads);
        QTemporaryDir user;
        QByteArray json(
            R"({"orientation":"portrait","parts":[{"kind":"calendar","rect":[0,0,1,1]}]})");
        // JSON allows white space after the last brace, so padding changes the size and not the
        // meaning. The text is 73 bytes long, so the 64 KiB row adds 65463 spaces.
        json += QByteArray(size - json.size(), ' ');
        QFile f(user.filePath(QStringLiteral("padded.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(json), qint64(size));
        f.close();
        const TemplateList list = LoadCalendarTemplates(user.path());
        // Seven is the six shipped layouts plus padded.json.
        QCOMPARE(list.templates.size(), loads ? 7 : 6);
        QCOMPARE(list.warnings.size(), loads ? 0 : 1);
        if (!loads) QVERIFY(list.warnings.first().contains(QLatin1String("too large")));
    }

    // A templates folder that is no folder is named with what it is, and never opened (a
    // FIFO would block); the shipped layouts stay. A folder that is not there is no fault.
    void folderThatIsNoFolder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "FIFO"
                              << "FIFO";
        QTest::newRow("file") << "file"
                              << "file";
        QTest::newRow("link loop") << "link loop"
                                   << "loops";
        QTest::newRow("device") << "device"
                                << "device";
        QTest::newRow("dangling link") << "dangling link"
                                       << "to nothing";
        QTest::newRow("missing") << "missing"
                                 << "";
    }
    void folderThatIsNoFolder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("templates"));
        // mkfifo takes a native path, so the QString is converted with the encoding Qt uses for
        // file names.
        const QByteArray native = QFile::encodeName(folder);
        if (kind == u"FIFO") QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        // Opening for writing creates the file, and the temporary QFile closes it again at once,
        // leaving an empty regular file at the folder's path.
        if (kind == u"file") QVERIFY(QFile(folder).open(QIODevice::WriteOnly));
        // A symbolic link that points at itself can never be resolved, which gives the loop.
        if (kind == u"link loop") QVERIFY(QFile::link(folder, folder));
        if (kind == u"device") QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder));
        if (kind == u"dangling link")
            QVERIFY(QFile::link(parent.filePath(QStringLiteral("gone")), folder));
        const TemplateList list = LoadCalendarTemplates(folder);
        QCOMPARE(list.templates.size(), 6);
        // Only the row for the missing folder takes this way out; a dangling link is also a path
        // that leads nowhere, but it must be reported.
        if (reason.isEmpty()) {
            QVERIFY(list.warnings.isEmpty());
            return;
        }
        QCOMPARE(list.warnings.size(), 1);
        // The message has to carry the folder's full path as well as the reason, so that the user
        // can tell which path is meant.
        QVERIFY2(list.warnings.first().contains(folder) && list.warnings.first().contains(reason),
                 qPrintable(list.warnings.first()));
    }
};

QTEST_GUILESS_MAIN(TestCalendarTemplate)
#include "tst_calendartemplate.moc"
