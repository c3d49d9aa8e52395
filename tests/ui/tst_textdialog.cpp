/*
 * Checks the text part dialog from three sides: run modally through ShowTextDialog with a scripted
 * lambda, shown directly and typed into, or used without being shown. Expected sizes are never
 * written as numbers; they come from MeasureText and MeasureTextOnly with the same screen context,
 * so the tests hold whatever fonts the machine has. Answers for the colour and font dialogs are
 * queued in ScriptedModalUi before the action that asks for them, and an empty queue counts as a
 * cancel. Colours in records are 0x00BBGGRR, not Qt's order.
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

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/PartStrings.h"
#include "render/PartFonts.h"
#include "render/PartRenderers.h"
#include "ScriptedModalUi.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TextDialog.h"

namespace
{
// Rebuilds the dialog's status line exactly, including the two spaces before H.
QString status(QSize size)
{
    return QString::asprintf("W:%d  H:%d", size.width(), size.height());
}

PartRecord textRecord(const QString& text, const PartFont& font, bool transparent,
                      uint32_t background)
{
    return TextPartRecord(text, {.font = font,
                                 .transparent = transparent,
                                 .background = background,
                                 .stored = Stored::Exact});
}

// Differs from the default font in size and slant; the slant is what makes the preview wider than
// the measured text.
PartFont italicFont()
{
    PartFont f = DefaultPartFont();
    f.Size = 14;
    f.Style = fsItalic;
    return f;
}

// QTest::keyClicks takes Latin-1 only; Japanese text is typed as key events with text, one
// character (a surrogate pair together) a key.
void type(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A pair such as "𠮷" is two QChars, so n is 2 and both go out in one key event. A high
        // surrogate at the very end has no partner and is sent alone, which keeps mid() inside the
        // string.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        // Key codes for letters are those of the capitals: "b" gives the code of "B", while the
        // event's text keeps the case. A pair has no such code and is sent with key 0.
        const auto key = Qt::Key(n == 1 ? c[0].toUpper().unicode() : 0);
        QTest::sendKeyEvent(QTest::Press, widget, key, c, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, c, Qt::NoModifier);
        i += n;
    }
}

bool sameFont(const PartFont& a, const PartFont& b)
{
    // Compares the whole name field, bytes after the terminator included, so two equal names with
    // different leftovers count as different fonts.
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}
} // namespace

class TestTextDialog : public QObject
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
    // Serves as the program folder for the whole run and is deleted with the test object.
    QTemporaryDir Folder;
};

void TestTextDialog::initTestCase()
{
    // Done once before the first test, so that every later measurement and drawing uses the same
    // substitutions.
    RegisterFontSubstitutions();
    QVERIFY(Folder.isValid());
    SetProgramFolder(Folder.path());
}

void TestTextDialog::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

void TestTextDialog::newPartIsAsLargeAsItsText()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    QString shown, shownStatus;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        shown = dialog.textEdit()->text();
        shownStatus = dialog.statusText();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    // Passed in without being filled, which is how the dialog is asked for a new part with its
    // default text.
    PartRecord record;
    QVERIFY(ShowTextDialog(dialog, record));

    // The defaults of a new part: transparent, with white kept as the background for when it is
    // made opaque.
    const PartRecord expected =
        textRecord(QStringLiteral("新しい文字"), DefaultPartFont(), true, kWhite);
    const QSize size = MeasureText(expected, ScreenRenderContext());
    QVERIFY(size.width() > 0 && size.height() > 0);
    QCOMPARE(shown, QStringLiteral("新しい文字"));
    QCOMPARE(shownStatus, status(size));
    QCOMPARE(record.Kind, int32_t(pkText));
    QCOMPARE(ReadCp932Field(record.Text, kTextSize), QStringLiteral("新しい文字"));
    QCOMPARE(record.Width, size.width());
    QCOMPARE(record.Height, size.height());
    QCOMPARE(record.Param1, 1);
    QCOMPARE(uint32_t(record.Param2), kWhite);
    QVERIFY(sameFont(record.Font1, DefaultPartFont()));
    QVERIFY(dialog.preview()->Transparent());
}

void TestTextDialog::editingRoundTripsTheRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<uint>("background");
    QTest::newRow("transparent") << QStringLiteral("2024年 カレンダー") << 0 << true << 0xFFFFFFu;
    // With blue in the high byte, 0xFF0000 is blue here; as a Qt colour it would be red.
    QTest::newRow("opaque blue, bold italic")
        << QStringLiteral("ﾊﾝｶｸ abc") << int(fsBold | fsItalic) << false << 0xFF0000u;
    QTest::newRow("empty, underlined") << QString() << int(fsUnderline) << false << 0x00FF00u;
    // These characters can't all be held in the cp932 field, so this row passes only if the record
    // keeps the full text elsewhere as well.
    QTest::newRow("outside cp932")
        << QStringLiteral("abc café ☕ Ⅻ 김 𠮷 ♥ end") << 0 << true << 0xFFFFFFu;
}

void TestTextDialog::editingRoundTripsTheRecord()
{
    QFETCH(QString, text);
    QFETCH(int, style);
    QFETCH(bool, transparent);
    QFETCH(uint, background);

    PartFont font = DefaultPartFont();
    WriteCp932Field(font.Name, kFontNameSize, QStringLiteral("ＭＳ 明朝"));
    font.Size = 16;
    font.Style = uint8_t(style);
    font.Color = 0x000000FFu;
    PartRecord record = textRecord(text, font, transparent, background);
    // Left and Width are deliberately wrong for this text: after OK, Left must be 0 and the width
    // must have been measured anew.
    record.Left = 30;
    record.Width = 999;

    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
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
    QCOMPARE(dialog.transparentAction()->isChecked(), transparent);
}

void TestTextDialog::backgroundColourOnlyWhenOpaque()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    PartRecord record;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // The menu is never really opened, so its signal is emitted by hand; the colour item's
        // enabled state is brought up to date there.
        emit dialog.previewMenu()->aboutToShow();
        const bool enabledWhileTransparent = dialog.backgroundAction()->isEnabled();
        dialog.transparentAction()->trigger(); // "背景透明" off
        emit dialog.previewMenu()->aboutToShow();
        const bool enabledWhileOpaque = dialog.backgroundAction()->isEnabled();
        // QVERIFY returns without a value and can't be used in a lambda that returns int.
        // Answering Rejected instead makes the QVERIFY around ShowTextDialog fail.
        if (enabledWhileTransparent || !enabledWhileOpaque) return int(QDialog::Rejected);
        // White until another colour is chosen.
        const QImage white = dialog.preview()->picture().image;
        // The bottom left pixel is read as background.
        if (dialog.preview()->Transparent() ||
            QColor(white.pixel(0, white.height() - 1)) != Qt::white)
            return int(QDialog::Rejected);
        // Must be queued before the action is triggered, or the colour dialog would count as
        // cancelled.
        ui.colours.push_back(QColor(Qt::red));
        dialog.backgroundAction()->trigger();
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(ShowTextDialog(dialog, record));
    QCOMPARE(record.Param1, 0);
    QCOMPARE(uint32_t(record.Param2), 0x000000FFu); // red as 0x00BBGGRR
    const QImage picture = dialog.preview()->picture().image;
    QCOMPARE(QColor(picture.pixel(0, picture.height() - 1)), QColor(Qt::red));
    // The recorded text of a colour request is the colour it opened with, here still white.
    QCOMPARE(ui.last(ScriptedModalUi::Kind::Colour)->text, QColor(Qt::white).name());

    // Checking "背景透明" again disables the colour item at the next opening.
    dialog.transparentAction()->trigger();
    emit dialog.previewMenu()->aboutToShow();
    QVERIFY(!dialog.backgroundAction()->isEnabled());
}

void TestTextDialog::colourCancelChangesNothing()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    dialog.textEdit()->setText(QStringLiteral("abc"));
    // Makes the part opaque, so that a wrongly applied background would show up in the image
    // comparison below.
    dialog.transparentAction()->trigger();
    emit dialog.previewMenu()->aboutToShow();
    const QImage before = dialog.preview()->picture().image;
    dialog.backgroundAction()->trigger(); // no scripted answer: cancelled
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Colour), 1);
    QCOMPARE(dialog.backgroundColour(), kWhite);
    // QImage compares by content, so this also accepts a redraw that gives the same pixels.
    QCOMPARE(dialog.preview()->picture().image, before);

    dialog.fontAction()->trigger(); // font dialog cancelled as well
    QCOMPARE(ui.count(ScriptedModalUi::Kind::Font), 1);
    QVERIFY(sameFont(dialog.textFont(), DefaultPartFont()));
    QCOMPARE(dialog.preview()->picture().image, before);
}

void TestTextDialog::typingRedrawsAndUpdatesStatus()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    dialog.show();
    dialog.textEdit()->clear();
    const RenderContext ctx = ScreenRenderContext();
    QString typed;
    // All four characters are single QChars, so walking the string by QChar splits none of them.
    for (const QChar c : QStringLiteral("Ab字ｶ")) {
        const QImage before = dialog.preview()->picture().image;
        type(dialog.textEdit(), QString(c));
        typed += c;
        const PartRecord now = textRecord(typed, DefaultPartFont(), true, kWhite);
        QCOMPARE(dialog.textEdit()->text(), typed);
        QVERIFY(dialog.preview()->picture().image != before);
        // The status line reports the text alone, while the preview has the full part size; the
        // two differ for italic text.
        QCOMPARE(dialog.statusText(), status(MeasureTextOnly(now, ctx)));
        QCOMPARE(dialog.preview()->size(), MeasureText(now, ctx));
    }
    dialog.reject();
}

void TestTextDialog::emptyAndItalicWidths()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    dialog.textEdit()->setText(QStringLiteral("x"));
    dialog.textEdit()->clear();
    QCOMPARE(dialog.preview()->width(), 0);
    QVERIFY(dialog.statusText().startsWith(QStringLiteral("W:0  H:")));

    ui.fonts.push_back(italicFont());
    dialog.fontAction()->trigger();
    // Measured with no text at all, so this is purely the extra width that an italic font adds;
    // the status line leaves it out and still says 0.
    const int blank = dialog.preview()->width();
    QVERIFY(blank > 0); // an empty italic text is one blank wide
    QVERIFY(dialog.statusText().startsWith(QStringLiteral("W:0  H:")));

    dialog.textEdit()->setText(QStringLiteral("Italic"));
    const QSize textOnly = MeasureTextOnly(
        textRecord(QStringLiteral("Italic"), italicFont(), true, kWhite), ScreenRenderContext());
    QCOMPARE(dialog.statusText(), status(textOnly));
    // If "Italic" measured 40 and the blank 5, the status would say W:40 and the preview would be
    // 45 wide.
    QCOMPARE(dialog.preview()->width(), textOnly.width() + blank);

    PartRecord out;
    GetPartRecord(*dialog.preview(), out);
    // The record takes the preview's width, extra blank included, not the one in the status line.
    QCOMPARE(out.Width, textOnly.width() + blank);
}

void TestTextDialog::textLimitAndCp932()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    dialog.show();
    dialog.textEdit()->clear();
    // Every character is kept as typed, cp932 or not.
    const QString typed = QStringLiteral("abc café ☕ Ⅻ 김 end 𠮷 ♥");
    type(dialog.textEdit(), typed);
    QCOMPARE(dialog.textEdit()->text(), typed);
    PartRecord out;
    dialog.saveToRecord(out);
    QCOMPARE(PartText(out), typed);
    // The cp932 field gets one question mark for each character it can't hold, also for the
    // surrogate pair "𠮷"; the full text is still read back through PartText.
    QCOMPARE(QByteArray(out.Text), QByteArray("abc caf? ? ? ? end ? ?"));

    // 500 characters, counted as characters: a pair of surrogates is one.
    dialog.textEdit()->clear();
    // 498 single units, then a pair of two, then one more: 500 characters but 501 QChars, which is
    // why size() is 501 at the limit.
    type(dialog.textEdit(), QString(498, QChar(u'あ')));
    type(dialog.textEdit(), QStringLiteral("𠮷"));
    type(dialog.textEdit(), QStringLiteral("☕")); // the 500th
    QCOMPARE(dialog.textEdit()->text().size(), 501);
    type(dialog.textEdit(), QStringLiteral("c")); // 501: refused
    QCOMPARE(dialog.textEdit()->text().size(), 501);
    // Takes away the "☕", leaving 499 characters in 500 QChars. There is room for one more, yet
    // the ten-character paste must not be cut to fit.
    dialog.textEdit()->backspace();
    dialog.textEdit()->insert(QStringLiteral("long paste")); // refused whole
    QCOMPARE(dialog.textEdit()->text().size(), 500);
    // One character would still fit, so the refusal is due to the line break and not to the limit.
    dialog.textEdit()->insert(QStringLiteral("\n")); // one line only
    QCOMPARE(dialog.textEdit()->text().size(), 500);
    dialog.reject();
}

void TestTextDialog::longStoredTextCanBeShortened()
{
    // A document may hold a longer text than the dialog takes; it still edits downwards.
    const QString stored = QString(kMaxTextChars + 3, QChar(u'z'));
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    dialog.loadFromRecord(textRecord(stored, DefaultPartFont(), true, kWhite));
    dialog.show();
    // Puts the cursor last and drops any selection, so Backspace removes exactly one character.
    dialog.textEdit()->end(false);
    QTest::keyClick(dialog.textEdit(), Qt::Key_Backspace);
    // Still two over the limit, and accepted because the text became shorter; a plain length check
    // would refuse this step and block all editing.
    QCOMPARE(dialog.textEdit()->text().size(), kMaxTextChars + 2);
    type(dialog.textEdit(), QStringLiteral("y")); // growing again is refused
    QCOMPARE(dialog.textEdit()->text().size(), kMaxTextChars + 2);
    dialog.reject();
}

void TestTextDialog::escCancelsEnterDoesNotConfirm()
{
    ScriptedModalUi ui;
    TextDialog dialog(nullptr, ui);
    bool stayedOpen = false;
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        // Changes the text first, so an Enter that confirmed by mistake would also show up as a
        // changed record.
        type(dialog.textEdit(), QStringLiteral("zz"));
        QTest::keyClick(dialog.textEdit(), Qt::Key_Return);
        // Qt presses a focused auto-default button on Return, so OK is tried with the focus as
        // well as the text field.
        dialog.okButton()->setFocus();
        QTest::keyClick(dialog.okButton(), Qt::Key_Return);
        stayedOpen = d.isVisible() && d.result() != QDialog::Accepted;
        QTest::keyClick(dialog.textEdit(), Qt::Key_Escape);
        return d.result();
    });
    PartRecord record = textRecord(QStringLiteral("old"), DefaultPartFont(), true, kWhite);
    // ShowTextDialog works on the caller's record, so a copy is needed to prove that a cancel
    // leaves it untouched.
    const PartRecord original = record;
    QVERIFY(!ShowTextDialog(dialog, record));
    QVERIFY(stayedOpen);
    QVERIFY(!dialog.isVisible());
    QVERIFY(SameRecord(record, original));

    // "中止" cancels too.
    TextDialog second(nullptr, ui);
    ui.dialogs.push_back([&](QDialog& d) {
        d.show();
        QTest::mouseClick(second.cancelButton(), Qt::LeftButton);
        return d.result();
    });
    QVERIFY(!ShowTextDialog(second, record));
    QVERIFY(SameRecord(record, original));
}

QTEST_MAIN(TestTextDialog)
#include "tst_textdialog.moc"
