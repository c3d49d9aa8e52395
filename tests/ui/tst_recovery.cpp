// Recovery copies: one per running window, offered at a start when no running window owns
// them, restored under the document's own name, never written through a symlink, and what
// is no copy at a copy's name never blocks or troubles a start.

#include <QtTest>

#include <QLabel>

#include <sys/stat.h>

#include "model/document/DocumentFile.h"
#include "TestSupport.h"
#include "ui/RecoveryCopy.h"

using Kind = ScriptedModalUi::Kind;
using Answer = ModalUi::Answer;

// Plays crashes and restarts within one process. Destroying a MainWindow without close() stands
// for a crash, and making another on the same folder stands for the next start. Windows are locals
// of the tests, so they are gone before the scripted dialogs they point to.
class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Locals of a test are destroyed before this runs, so a window counted here was leaked.
    void cleanup() { QCOMPARE(QApplication::topLevelWidgets().size(), 0); }
    void restoredCopySaysWhatItIs_data();
    void restoredCopySaysWhatItIs();
    void eachWindowItsOwnCopy();
    void copyNeverWrittenThroughSymlink();
    void strangeThingsAtCopyNames_data();
    void strangeThingsAtCopyNames();
    void unwritableCacheSaysSo_data();
    void unwritableCacheSaysSo();

private:
    // An empty folder name means the test's own cache folder.
    std::unique_ptr<MainWindow> makeMain(const QString& cache = QString());
    // Makes an unsaved change (the page's background colour).
    void change(MainWindow& w);
    // Just a path: init() makes no folder there, so a test that puts something inside calls mkpath
    // first, and another puts a plain file in its place.
    QString cache() const { return Dir->filePath(QStringLiteral("cache")); }

    std::unique_ptr<QTemporaryDir> Dir;
    ScriptedModalUi Ui;
};

void TestRecovery::init()
{
    // Runs before each data row. Replacing the pointer deletes the previous row's folder, with its
    // settings, documents and copies.
    Dir = std::make_unique<QTemporaryDir>();
    SetProgramFolder(Dir->path());
    // Empties the queued answers and the call log, which would otherwise carry over into the next
    // row's counts.
    Ui = ScriptedModalUi();
}

std::unique_ptr<MainWindow> TestRecovery::makeMain(const QString& folder)
{
    MainWindow::Options o;
    o.ui = &Ui;
    // The windows of one test share their settings and recovery folder, as windows started one
    // after another would.
    o.settingsPath = Dir->filePath(QStringLiteral("pelmora.ini"));
    o.recoveryFolder = folder.isEmpty() ? cache() : folder;
    return std::make_unique<MainWindow>(o);
}

void TestRecovery::change(MainWindow& w)
{
    // The answer has to be queued before the trigger, which asks for the colour at once.
    Ui.colours.push_back(QColor(Qt::yellow));
    w.actions().button(Act::PageFill)->trigger();
    QVERIFY(w.controller().isModified());
}

void TestRecovery::restoredCopySaysWhatItIs_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("document with a file") << true;
    QTest::newRow("new document") << false;
}

void TestRecovery::restoredCopySaysWhatItIs()
{
    QFETCH(bool, saved);
    const QString file = Dir->filePath(QStringLiteral("カレンダー2027.pmr"));
    QByteArray unsaved;
    QString copy;
    {
        auto w = makeMain();
        w->documents().newDocument();
        if (saved) {
            QVERIFY(w->documents().saveTo(file));
            QVERIFY(w->documents().openFile(file));
        }
        change(*w);
        w->controller().writeRecoveryCopy();
        // Kept now, since the window that knows the path is gone when the file is examined.
        copy = w->controller().recovery().path();
        QVERIFY(QFileInfo(copy).isFile());
        unsaved = EncodeDocument(w->document());
    } // destroyed without closing, as a crash leaves it
    // The copy itself is a plain document.
    QVERIFY(ReadDocumentFile(copy).doc);
    // Decoding and encoding again must give the same bytes, so nothing of the unsaved document is
    // lost in the copy.
    QCOMPARE(EncodeDocument(*ReadDocumentFile(copy).doc), unsaved);
    // Read before the recovery is offered, because the question shows this time and the file may
    // be rewritten or removed afterwards.
    const QDateTime written = QFileInfo(copy).lastModified();

    auto w = makeMain();
    w->show();
    Ui.yesNo.push_back(true);
    QVERIFY(w->documents().offerRecovery());
    const QString question = Ui.last(Kind::Question)->text;
    QVERIFY(question.startsWith(QStringLiteral("前回の編集内容が残っています。復元しますか？")));
    QVERIFY2(
        question.contains(saved ? QDir::toNativeSeparators(file) : QStringLiteral("新規ｶﾚﾝﾀﾞｰ")),
        qPrintable(question));
    QVERIFY2(question.contains(written.toString(QStringLiteral("yyyy/MM/dd HH:mm"))),
             qPrintable(question));
    // The restored window holds the unsaved state under the document's own path, not the copy's,
    // and counts as modified, so the user is still led to save it.
    QCOMPARE(EncodeDocument(w->document()), unsaved);
    QVERIFY(w->controller().isModified());
    QCOMPARE(w->controller().path(), saved ? file : QString());
    QCOMPARE(w->windowTitle(), saved ? QStringLiteral("カレンダー2027.pmr* — Pelmora")
                                     : QStringLiteral("新規ｶﾚﾝﾀﾞｰ* — Pelmora"));
    if (saved) {
        // 保存 writes it back where it came from, without asking for a name.
        QVERIFY(w->documents().save(false));
        QCOMPARE(Ui.count(Kind::File), 0);
        QCOMPARE(EncodeDocument(*ReadDocumentFile(file).doc), unsaved);
        // Once the work is saved its copy must go, or the next start would offer to restore it
        // again.
        QVERIFY(!QFileInfo::exists(copy));
    }
    // In the row without a file the document is still unsaved, so closing asks about it; No lets
    // the window close.
    Ui.yesNoCancel.push_back(Answer::No);
    QVERIFY(w->close());
}

void TestRecovery::eachWindowItsOwnCopy()
{
    auto a = makeMain();
    auto b = makeMain();
    for (MainWindow* w : {a.get(), b.get()}) {
        w->documents().newDocument();
        change(*w);
        w->controller().writeRecoveryCopy();
    }
    QVERIFY(a->controller().recovery().path() != b->controller().recovery().path());
    QVERIFY(QFileInfo(a->controller().recovery().path()).isFile());
    QVERIFY(QFileInfo(b->controller().recovery().path()).isFile());
    const QString copyOfA = a->controller().recovery().path();
    const QString copyOfB = b->controller().recovery().path();

    // While both windows run, a start offers neither copy.
    {
        auto c = makeMain();
        // Both copies belong to living windows, so there is nothing to offer and no question.
        QVERIFY(!c->documents().offerRecovery());
        QCOMPARE(Ui.count(Kind::Question), 0);
    }
    // The first window ends without closing (a crash): only its copy is offered; declined,
    // it goes, and the running window keeps its own.
    a.reset();
    {
        auto c = makeMain();
        // No answer is queued, and the scripted question then counts as declined.
        QVERIFY(!c->documents().offerRecovery());
        // Calls add up over the whole test: one question so far, and two after the last start.
        QCOMPARE(Ui.count(Kind::Question), 1);
        QVERIFY(!QFileInfo::exists(copyOfA));
        QVERIFY(QFileInfo(copyOfB).isFile());
    }
    // The second window goes on writing its copy where it did.
    b->controller().writeRecoveryCopy();
    // Another window's start, and its removal of the first copy, must not make this window change
    // its file.
    QCOMPARE(b->controller().recovery().path(), copyOfB);
    b.reset();
    // Two copies left: the first accepted is restored, the other stays for the next start.
    auto d = makeMain();
    Ui.yesNo.push_back(true);
    QVERIFY(d->documents().offerRecovery());
    // The restoring window takes over the copy it accepted, so its later writes go to that same
    // file.
    QCOMPARE(d->controller().recovery().path(), copyOfB);
    QCOMPARE(Ui.count(Kind::Question), 2);
}

void TestRecovery::copyNeverWrittenThroughSymlink()
{
    QVERIFY(QDir().mkpath(cache()));
    const QString other = Dir->filePath(QStringLiteral("other.pmr"));
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("another document");
    f.close();
    auto w = makeMain();
    // A window knows its copy's path before it writes anything, so the link can be put in the way
    // first. The folder must exist by then, hence the mkpath above.
    QVERIFY(QFile::link(other, w->controller().recovery().path()));
    w->documents().newDocument();
    change(*w);
    w->controller().writeRecoveryCopy();
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Writing through the link would have replaced this text.
    QCOMPARE(f.readAll(), QByteArray("another document"));
    const QFileInfo copy(w->controller().recovery().path());
    // isFile() follows links, so on its own it would also accept the link to the other document.
    QVERIFY(!copy.isSymLink());
    QVERIFY(copy.isFile());
    QCOMPARE(EncodeDocument(*ReadDocumentFile(copy.filePath()).doc), EncodeDocument(w->document()));
}

void TestRecovery::strangeThingsAtCopyNames_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"fifo", "zero", "folder", "full folder", "folder link", "document link"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestRecovery::strangeThingsAtCopyNames()
{
    QFETCH(QString, kind);
    QVERIFY(QDir().mkpath(cache()));
    const QString name = QDir(cache()).filePath(QStringLiteral("recovery-1-1.pmr"));
    // Used by the last row alone, which puts a link to a real document at this name.
    const QString legacy = QDir(cache()).filePath(QStringLiteral("recovery.pmr"));
    const QString document = Dir->filePath(QStringLiteral("doc.pmr"));
    {
        // This window is gone before the strange thing is put in place, so the starts below are
        // the first to meet it.
        auto w = makeMain();
        w->documents().newDocument();
        QVERIFY(w->documents().saveTo(document));
    }
    if (kind == "fifo") {
        // Opening a FIFO for reading waits for a writer, so a start that opened it without looking
        // at its type would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == "zero") {
        // Reading this to its end never finishes.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (kind == "full folder") {
        // Unlike the empty folder, this one cannot be removed by a plain rmdir.
        QVERIFY(QDir().mkpath(name + QStringLiteral("/inside")));
    } else if (kind == "folder link") {
        // Points at the folder holding the whole test, so a removal that followed the link would
        // take the document along.
        QVERIFY(QFile::link(Dir->path(), name));
    } else {
        QVERIFY(QFile::link(document, legacy));
    }
    // Started twice, since the first start may change what lies there and the second must stay
    // silent too.
    for (int start = 0; start < 2; ++start) {
        auto w = makeMain();
        QVERIFY(!w->documents().offerRecovery());
        QCOMPARE(Ui.calls.size(), size_t(0)); // no question, no error, at no start
    }
    QVERIFY(QFileInfo(document).isFile()); // what a link pointed at stays
    QVERIFY(QFileInfo(Dir->path()).isDir());
}

void TestRecovery::unwritableCacheSaysSo_data()
{
    QTest::addColumn<bool>("fileInTheWay");
    QTest::newRow("cache folder is a file") << true;
    QTest::newRow("cache folder fine") << false;
}

void TestRecovery::unwritableCacheSaysSo()
{
    QFETCH(bool, fileInTheWay);
    if (fileInTheWay) {
        // A plain file where the folder should be makes writing fail for any user, root included,
        // which permission bits would not.
        QFile f(cache());
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto w = makeMain();
    // A label is visible only while its window is shown, so without this the check after the
    // writes would fail in the first row.
    w->show();
    w->documents().newDocument();
    change(*w);
    auto* state = w->findChild<QLabel*>(QStringLiteral("RecoveryState"));
    QVERIFY(state);
    QVERIFY(!state->isVisible());
    for (int i = 0; i < 3; ++i)
        w->controller().writeRecoveryCopy();
    // Said in the status bar, not by a message at every attempt.
    QCOMPARE(state->isVisible(), fileInTheWay);
    QCOMPARE(Ui.count(Kind::Warning) + Ui.count(Kind::Error), 0);
    QCOMPARE(QFileInfo(w->controller().recovery().path()).isFile(), !fileInTheWay);
    Ui.yesNoCancel.push_back(Answer::No);
    QVERIFY(w->close());
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
