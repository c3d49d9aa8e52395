/*
 * Drives the text dialog TStri through its own widgets and compares the record it stores, the
 * preview it draws and its status line with values the tests work out through MeasureText and
 * MeasureTextOnly. For a modal run, a lambda is queued on ScriptedModalUi before ShowTextDialog is
 * called; it shows the dialog, acts on it and returns its result. Colour and font answers are
 * queued in the same way, and a request with nothing queued counts as cancelled. The other tests
 * work on the dialog directly, without a modal run.
 */
#include <cstring>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "model/Cp932.h"
#include "model/PartStrings.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "ScriptedModalUi.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"
#include "ui/TStri.h"

namespace
{
// The expected status line, with two spaces between the parts: QSize(40, 16) gives "W:40  H:16".
QString status(QSize size)
{
    return QString::asprintf("W:%d  H:%d", size.width(), size.height());
}

// Builds both the input records and the expected ones. Param1 is 1 for a transparent background,
// and Param2 keeps the colour as 0x00BBGGRR in a signed field, which is why the tests cast it back
// to uint32_t before comparing. Fields not set here keep the defaults of TPartRecord.
TPartRecord textRecord(const QString& text, const TPartFont& font, bool transparent,
                       uint32_t background)
{
    TPartRecord r;
    SetPartText(r, text);
    r.Font1 = font;
    r.Param1 = transparent ? 1 : 0;
    r.Param2 = int32_t(background);
    r.Kind = pkText;
    return r;
}

TPartFont italicFont()
{
    TPartFont f = DefaultPartFont();
    f.Size = 14;
    f.Style = fsItalic;
    return f;
}

// QTest::keyClicks takes Latin-1 only; Japanese text is typed as key events with text, one
// character (a surrogate pair together) a key.
void type(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate takes the next unit with it, so "𠮷" goes out as one key. One at the
        // very end of the text has no partner and is sent alone.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        // Qt's letter keys have the codes of the capitals, so "a" becomes Qt::Key_A. A pair has no
        // single unit to use and gets key 0; the line edit inserts the event's text, not its key.
        const auto key = Qt::Key(n == 1 ? c[0].toUpper().unicode() : 0);
        QTest::sendKeyEvent(QTest::Press, widget, key, c, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, c, Qt::NoModifier);
        i += n;
    }
}

// Compares the whole name field, including the bytes after the terminator, so two equal names with
// different padding count as different.
bool sameFont(const TPartFont& a, const TPartFont& b)
{
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}
} // namespace

class TestTStri : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void newPartIsAsLargeAsItsText();
    void editingRoundTripsTheRecord_data();
    void editingRoundTripsTheRecord();
    void backgroundColourOnlyWhenOpaque();
    void colourCancelChangesNothing();
    void typingRedrawsAndUpdatesStatus();
    void emptyAndItalicWidths();
    void textLimitAndCp932();
    void longStoredTextCanBeShortened();
    void escCancelsEnterDoesNotConfirm();

private:
    // A member, so that the folder outlives all the tests and is removed with the test object.
    QTemporaryDir Folder;
};

void TestTStri::initTestCase()
{
    RegisterFontSubstitutions();
    // A failure here stops the run before any test function, so no test works with an unusable
    // folder.
    QVERIFY(Folder.isValid());
    SetProgramFolder(Folder.path());
}

void TestTStri::cleanup()
{
    // Runs after each test and each data row, when the local dialogs are already destroyed; a
    // window still visible here has outlived its test.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestTStri::newPartIsAsLargeAsItsText()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    QString shown, shownStatus;
    // Runs inside ShowTextDialog. The text and the status are copied out before the click on
    // BitBtn1 closes the dialog.
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        shown = dialog.Str->text();
        shownStatus = dialog.statusText();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    TPartRecord record;
    QVERIFY(ShowTextDialog(dialog, record));

    const TPartRecord expected =
        textRecord(QStringLiteral("新しい文字"), DefaultPartFont(), true, kWhite);
    const QSize size = MeasureText(expected, ScreenRenderContext());
    QVERIFY(size.width() > 0 && size.height() > 0);
    QCOMPARE(shown, QStringLiteral("新しい文字"));
    // The whole size serves for the status here because the default font is upright; with an
    // italic font the two differ, as emptyAndItalicWidths shows.
    QCOMPARE(shownStatus, status(size));
    QCOMPARE(record.Kind, int32_t(pkText));
    QCOMPARE(ReadCp932Field(record.Text, kTextSize), QStringLiteral("新しい文字"));
    QCOMPARE(record.Width, size.width());
    QCOMPARE(record.Height, size.height());
    QCOMPARE(record.Param1, 1);
    QCOMPARE(uint32_t(record.Param2), kWhite);
    QVERIFY(sameFont(record.Font1, DefaultPartFont()));
    QVERIFY(dialog.Preview->Transparent());
}

void TestTStri::editingRoundTripsTheRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<uint>("background");
    QTest::newRow("transparent") << QStringLiteral("2024年 カレンダー") << 0 << true << 0xFFFFFFu;
    // Red is the low byte, so 0xFF0000 is blue.
    QTest::newRow("opaque blue, bold italic")
        << QStringLiteral("ﾊﾝｶｸ abc") << int(fsBold | fsItalic) << false << 0xFF0000u;
    QTest::newRow("empty, underlined") << QString() << int(fsUnderline) << false << 0x00FF00u;
    // These characters survive only if the record keeps more than its cp932 field, where they
    // would turn into "?".
    QTest::newRow("outside cp932")
        << QStringLiteral("abc café ☕ Ⅻ 김 𠮷 ♥ end") << 0 << true << 0xFFFFFFu;
}

void TestTStri::editingRoundTripsTheRecord()
{
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(bool, transparent);
    QFETCH(uint, background);

    TPartFont font = DefaultPartFont();
    WriteCp932Field(font.Name, kFontNameSize, QStringLiteral("ＭＳ 明朝"));
    font.Size = 16;
    font.Style = uint8_t(style);
    font.Color = 0x000000FFu;
    TPartRecord record = textRecord(text, font, transparent, background);
    // Stale values that must not survive OK: Left has to come back as 0 and Width as the measured
    // one.
    record.Left = 30;
    record.Width = 999;

    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    QVERIFY(ShowTextDialog(dialog, record));

    QCOMPARE(PartText(record), text);
    QVERIFY(sameFont(record.Font1, font));
    QCOMPARE(record.Param1, transparent ? 1 : 0);
    QCOMPARE(uint32_t(record.Param2), background);
    QCOMPARE(record.Left, 0);
    // The size is the text's, never the stored one.
    QCOMPARE(QSize(record.Width, record.Height), MeasureText(record, ScreenRenderContext()));
    QCOMPARE(dialog.Pm2->isChecked(), transparent);
}

void TestTStri::backgroundColourOnlyWhenOpaque()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    TPartRecord record;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // Emitting the signal lets the menu update its items without opening it, which would wait
        // for a choice.
        emit dialog.Pm->aboutToShow();
        const bool enabledWhileTransparent = dialog.Pm3->isEnabled();
        dialog.Pm2->trigger(); // "背景透明" off
        emit dialog.Pm->aboutToShow();
        const bool enabledWhileOpaque = dialog.Pm3->isEnabled();
        // QVERIFY cannot be used in a lambda that returns int, so a failed check returns Rejected
        // and makes the QVERIFY around ShowTextDialog fail.
        if (enabledWhileTransparent || !enabledWhileOpaque) return int(QDialog::Rejected);
        // White until another colour is chosen.
        const QImage white = dialog.Preview->picture().image;
        // The bottom left pixel is taken as background, clear of the glyphs.
        if (dialog.Preview->Transparent() ||
            QColor(white.pixel(0, white.height() - 1)) != Qt::white)
            return int(QDialog::Rejected);
        // The answer has to be queued first, because trigger() asks for the colour before it
        // returns.
        ui.colours.push_back(QColor(Qt::red));
        dialog.Pm3->trigger();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        return d.result();
    });
    QVERIFY(ShowTextDialog(dialog, record));
    QCOMPARE(record.Param1, 0);
    QCOMPARE(uint32_t(record.Param2), 0x000000FFu); // red as 0x00BBGGRR
    const QImage picture = dialog.Preview->picture().image;
    QCOMPARE(QColor(picture.pixel(0, picture.height() - 1)), QColor(Qt::red));
    // The request carries the colour in force before the choice, "#ffffff", not the red that was
    // answered.
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Colour)->text, QColor(Qt::white).name());

    // Checking "背景透明" again disables the colour item at the next opening.
    dialog.Pm2->trigger();
    emit dialog.Pm->aboutToShow();
    QVERIFY(!dialog.Pm3->isEnabled());
}

void TestTStri::colourCancelChangesNothing()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    dialog.Str->setText(QStringLiteral("abc"));
    dialog.Pm2->trigger();
    emit dialog.Pm->aboutToShow();
    // Taken after the text and the opacity have changed, since both redraw. A QImage gets a new
    // key when it is replaced or altered, so an equal key later means there was no redraw at all,
    // not just equal pixels.
    const qint64 before = dialog.Preview->picture().image.cacheKey();
    dialog.Pm3->trigger(); // no scripted answer: cancelled
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Colour), 1);
    QCOMPARE(dialog.Cd, kWhite);
    QCOMPARE(dialog.Preview->picture().image.cacheKey(), before);

    dialog.Pm1->trigger(); // font dialog cancelled as well
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Font), 1);
    QVERIFY(sameFont(dialog.Fd, DefaultPartFont()));
    QCOMPARE(dialog.Preview->picture().image.cacheKey(), before);
}

void TestTStri::typingRedrawsAndUpdatesStatus()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    dialog.show();
    dialog.Str->clear();
    const RenderContext ctx = ScreenRenderContext();
    QString typed;
    // Going by QChar works because none of these characters is a surrogate pair.
    for (const QChar c : QStringLiteral("Ab字ｶ")) {
        const qint64 before = dialog.Preview->picture().image.cacheKey();
        type(dialog.Str, QString(c));
        typed += c;
        const TPartRecord now = textRecord(typed, DefaultPartFont(), true, kWhite);
        QCOMPARE(dialog.Str->text(), typed);
        QVERIFY(dialog.Preview->picture().image.cacheKey() != before);
        // The status gives the size of the text alone, while the preview takes the full size of
        // the part.
        QCOMPARE(dialog.statusText(), status(MeasureTextOnly(now, ctx)));
        QCOMPARE(dialog.Preview->size(), MeasureText(now, ctx));
    }
    dialog.reject();
}

void TestTStri::emptyAndItalicWidths()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    // QLineEdit signals only real changes, so the field must hold something for clear() to cause a
    // redraw.
    dialog.Str->setText(QStringLiteral("x"));
    dialog.Str->clear();
    QCOMPARE(dialog.Preview->width(), 0);
    QVERIFY(dialog.statusText().startsWith(QStringLiteral("W:0  H:")));

    ui.fonts.push_back(italicFont());
    dialog.Pm1->trigger();
    const int blank = dialog.Preview->width();
    QVERIFY(blank > 0); // an empty italic text is one blank wide
    QVERIFY(dialog.statusText().startsWith(QStringLiteral("W:0  H:")));

    dialog.Str->setText(QStringLiteral("Italic"));
    const QSize textOnly = MeasureTextOnly(
        textRecord(QStringLiteral("Italic"), italicFont(), true, kWhite), ScreenRenderContext());
    QCOMPARE(dialog.statusText(), status(textOnly));
    // An italic text gets one blank of extra width, which the status leaves out: with a text of 40
    // and a blank of 6, the status says W:40 and the preview is 46 wide.
    QCOMPARE(dialog.Preview->width(), textOnly.width() + blank);

    TPartRecord out;
    GetPartRecord(*dialog.Preview, out);
    QCOMPARE(out.Width, textOnly.width() + blank);
}

void TestTStri::textLimitAndCp932()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    dialog.show();
    dialog.Str->clear();
    // Every character is kept as typed, cp932 or not.
    const QString typed = QStringLiteral("abc café ☕ Ⅻ 김 end 𠮷 ♥");
    type(dialog.Str, typed);
    QCOMPARE(dialog.Str->text(), typed);
    TPartRecord out;
    dialog.SaveToRecord(out);
    QCOMPARE(PartText(out), typed);
    // Each character outside cp932 becomes one "?", and so does the surrogate pair "𠮷".
    QCOMPARE(QByteArray(out.Text), QByteArray("abc caf? ? ? ? end ? ?"));

    // 500 characters, counted as characters: a pair of surrogates is one.
    dialog.Str->clear();
    type(dialog.Str, QString(498, QChar(u'あ')));
    type(dialog.Str, QStringLiteral("𠮷"));
    type(dialog.Str, QStringLiteral("☕")); // the 500th
    // size() counts UTF-16 units: 498 + 2 + 1 = 501 units for 500 characters.
    QCOMPARE(dialog.Str->text().size(), 501);
    type(dialog.Str, QStringLiteral("c")); // 501: refused
    QCOMPARE(dialog.Str->text().size(), 501);
    // Leaves 499 characters in 500 units, so one more would fit. The paste of ten is refused
    // rather than cut to one, and the line break is refused although the limit would allow it.
    dialog.Str->backspace();
    dialog.Str->insert(QStringLiteral("long paste")); // refused whole
    QCOMPARE(dialog.Str->text().size(), 500);
    dialog.Str->insert(QStringLiteral("\n")); // one line only
    QCOMPARE(dialog.Str->text().size(), 500);
    dialog.reject();
}

void TestTStri::longStoredTextCanBeShortened()
{
    // A document may hold a longer text than the dialog takes; it still edits downwards.
    const QString stored = QString(kMaxTextChars + 3, QChar(u'z'));
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    dialog.LoadFromRecord(textRecord(stored, DefaultPartFont(), true, kWhite));
    dialog.show();
    // Moves the cursor without selecting; with a selection, Backspace would delete more than one
    // character.
    dialog.Str->end(false);
    QTest::keyClick(dialog.Str, Qt::Key_Backspace);
    // Still two over the limit, so a change that shortens the text is accepted even when the
    // result is too long.
    QCOMPARE(dialog.Str->text().size(), kMaxTextChars + 2);
    type(dialog.Str, QStringLiteral("y")); // growing again is refused
    QCOMPARE(dialog.Str->text().size(), kMaxTextChars + 2);
    dialog.reject();
}

void TestTStri::escCancelsEnterDoesNotConfirm()
{
    ScriptedModalUi ui;
    TStri dialog(nullptr, ui);
    bool stayedOpen = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        type(dialog.Str, QStringLiteral("zz"));
        QTest::keyClick(dialog.Str, Qt::Key_Return);
        // Return on a focused button of a QDialog normally clicks it, so the key is tried there as
        // well as in the text field.
        dialog.BitBtn1->setFocus();
        QTest::keyClick(dialog.BitBtn1, Qt::Key_Return);
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
        QTest::keyClick(dialog.Str, Qt::Key_Escape);
        return d.result();
    });
    TPartRecord record = textRecord(QStringLiteral("old"), DefaultPartFont(), true, kWhite);
    // Copied before the run, to show that a cancelled dialog leaves the caller's record as it was.
    const TPartRecord original = record;
    QVERIFY(!ShowTextDialog(dialog, record));
    QVERIFY(stayedOpen);
    QVERIFY(!dialog.isVisible());
    QVERIFY(SameRecord(record, original));

    // "中止" cancels too.
    TStri second(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        QTest::mouseClick(second.BitBtn2, Qt::LeftButton);
        return d.result();
    });
    QVERIFY(!ShowTextDialog(second, record));
    QVERIFY(SameRecord(record, original));
}

QTEST_MAIN(TestTStri)
#include "tst_tstri.moc"
