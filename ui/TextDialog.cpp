/*
 * Edits one text part with a live preview. Text, font, transparency and background colour are kept
 * in the controls, TextFont and BackgroundColour; redrawPreview turns them into a fresh
 * PreviewRecord, hands it to Preview, draws it and adapts the scroll area. User changes to any of
 * them end in that method, and ShowTextDialog can therefore take the accepted result straight from
 * Preview. When a stored part is opened the order is loadFromRecord, redrawPreview, then
 * fitToText, because each uses what the one before has set.
 */
#include "ui/TextDialog.h"
#include "model/document/PartFields.h"

#include <algorithm>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

#include "model/document/PartStrings.h"
#include "render/Colors.h"
#include "render/PartFonts.h"
#include "ui/ActionPanel.h"
#include "ui/DialogParts.h"
#include "render/PartRenderers.h"
#include "ui/ModalUi.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"

namespace
{
// Default client size for everything left of the action panel; the panel's width comes on top.
constexpr int kClientWidth = 240;
constexpr int kClientHeight = 140;
// The smallest outer window is 166 x 128; less a sizeable frame of 4 pixels a side and a
// 19-pixel caption that leaves this client area.
constexpr int kMinClientWidth = 158;
constexpr int kMinClientHeight = 101;
} // namespace

TextLengthValidator::TextLengthValidator(int maxChars, QObject* parent)
    : QValidator(parent), MaxChars(maxChars)
{
}

// A character outside the basic plane takes two QChars, and only its first half is counted here.
// Combining marks are QChars of their own and count separately.
int TextLengthValidator::characters(const QString& text)
{
    return int(
        std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isLowSurrogate(); }));
}

// CurrentChars is the length before the next edit. If it fell behind the text, validate() would
// judge a shortening against the wrong number.
void TextLengthValidator::setCurrentText(const QString& text)
{
    CurrentChars = characters(text);
}

// There is no Intermediate answer: a change is either taken or refused at once. Line breaks of any
// of the four kinds are refused because the part is a single line.
QValidator::State TextLengthValidator::validate(QString& input, int&) const
{
    for (const QChar c : input)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return Invalid;
    const int chars = characters(input);
    // A stored text longer than the limit may still be shortened.
    return chars <= MaxChars || chars < CurrentChars ? Acceptable : Invalid;
}

TextDialog::TextDialog(QWidget* owner, ModalUi& ui)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui)
{
    setWindowTitle(QStringLiteral("文字"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    // The first redraw comes from the text edit's signal and copies this font, so it needs a value
    // before any text is set.
    TextFont = DefaultPartFont();

    TextPanel = new QFrame(this);
    TextLabel = new QLabel(QStringLiteral("文字:"), TextPanel);
    TextLabel->move(4, 8);
    TextEdit = new QLineEdit(TextPanel);
    TextEdit->setGeometry(36, 4, 121, 20);
    // The line edit is the validator's parent and deletes it, so the pointer captured in the
    // lambda below lives as long as the edit.
    auto* validator = new TextLengthValidator(kMaxTextChars, TextEdit);
    TextEdit->setValidator(validator);

    PreviewScroll = new QScrollArea(this);
    PreviewScroll->setWidgetResizable(true);
    PreviewArea = new QWidget(PreviewScroll);
    PreviewArea->setAutoFillBackground(true);
    QPalette white = PreviewArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    PreviewArea->setPalette(white);
    Preview = new PartControl(PreviewArea);
    Preview->move(kPreviewOffset, kPreviewOffset);
    // Takes no room until the first drawing gives it a size.
    Preview->resize(0, 0);
    PreviewScroll->setWidget(PreviewArea);

    Foot = MakeDialogFoot(this);
    Foot.sparePanel->setFixedWidth(50);
    Foot.statusLine->addWidget(Foot.sparePanel);

    PreviewMenu = new QMenu(this);
    FontAction = AddTaggedItem(PreviewMenu, QStringLiteral("ﾌｫﾝﾄ"), 1, false, false);
    PreviewMenu->addSeparator();
    TransparentAction = AddTaggedItem(PreviewMenu, QStringLiteral("背景透明"), 2, true, true);
    BackgroundAction = AddTaggedItem(PreviewMenu, QStringLiteral("背景色"), 3, false, false);
    for (QAction* action : {FontAction, TransparentAction, BackgroundAction})
        connect(action, &QAction::triggered, this, [this, action] { menuAction(action); });
    // Menu and panel share these actions. Refreshing on each opening keeps the colour item's state
    // in step with the transparency check, however that was changed.
    connect(PreviewMenu, &QMenu::aboutToShow, this, [this] { menuAction(nullptr); });
    // The panel shows the actions without the menu ever opening, so their enabled state is also
    // set once here.
    menuAction(nullptr);
    SettingsPanel = new ActionPanel(this);
    SettingsPanel->addAction(FontAction);
    SettingsPanel->addHeading(QStringLiteral("背景"));
    SettingsPanel->addAction(TransparentAction);
    SettingsPanel->addAction(BackgroundAction);

    // A right click on the preview would not use the policy of the area beneath it, so each widget
    // gets its own connection and maps the point from its own coordinates.
    for (QWidget* source : {static_cast<QWidget*>(PreviewArea), static_cast<QWidget*>(Preview)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            source, &QWidget::customContextMenuRequested, this,
            [this, source](const QPoint& pos) { PreviewMenu->popup(source->mapToGlobal(pos)); });
    }

    connect(TextEdit, &QLineEdit::textChanged, this, [this, validator](const QString& text) {
        // Comes first so that the validator's length matches the text whatever the redraw does.
        validator->setCurrentText(text);
        redrawPreview();
    });

    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    // resize() on a dialog not yet shown sends no resize event at once, so the first placement is
    // done directly, after every panel has been created.
    arrangeControls();

    previewKeys();
}

// The dialog has no layout; this method places everything from the current size. Text row, buttons
// and status line have fixed heights, and the preview takes the rest, with max() preventing a
// negative height in a very low window.
void TextDialog::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    SettingsPanel->setGeometry(w, kPanel2Height, ActionPanel::kWidth,
                               h - kPanel2Height - kStatusHeight);
    TextPanel->setGeometry(0, 0, w, kPanel2Height);
    Foot.statusLine->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Foot.buttonPanel->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    PreviewScroll->setGeometry(0, kPanel2Height, w,
                               std::max(0, h - kPanel2Height - kPanel3Height - kStatusHeight));
}

// Only fills the state. Setting the text may trigger a redraw while font and colours are still the
// previous ones, so the caller must redraw once this returns.
void TextDialog::loadFromRecord(const PartRecord& record)
{
    TextEdit->setText(PartText(record));
    CopyPartFont(record.Font1, TextFont);
    // Changing the check from code emits toggled but not triggered, so no menu handler runs; the
    // call at the end does the enabling.
    TransparentAction->setChecked(TextTransparent(record));
    BackgroundColour = TextBackground(record);
    menuAction(nullptr); // 背景色 follows 背景透明
}

// Overwrites the whole record, not just the text fields: whatever the caller had in it is gone,
// and the kind becomes pkText.
void TextDialog::saveToRecord(PartRecord& record) const
{
    record = PartRecord{};
    SetPartText(record, TextEdit->text());
    CopyPartFont(TextFont, record.Font1);
    SetTextTransparent(record, TransparentAction->isChecked());
    SetTextBackground(record, BackgroundColour);
    record.Kind = pkText;
}

// Drawing must precede the last step, which reads the preview's new width and height. The offset
// is counted twice to leave the same gap on both sides of the preview.
void TextDialog::redrawPreview()
{
    const RenderContext ctx = ScreenRenderContext();
    saveToRecord(PreviewRecord);
    SetPartRecord(*Preview, PreviewRecord);
    // The text renderer sizes the preview to its text; text drawing has no failure.
    RenderPart(*Preview, ctx);
    const QSize text = MeasureTextOnly(PreviewRecord, ctx);
    Foot.sizePanel->setText(QString::asprintf("W:%d  H:%d", text.width(), text.height()));
    // The box scrolls over the preview when the text is larger than the box.
    PreviewArea->setMinimumSize(Preview->width() + 2 * kPreviewOffset,
                                Preview->height() + 2 * kPreviewOffset);
}

// Called with an action when the user picks one, and with null to refresh the enabled state alone.
// A transparent background has no use for a colour, so that item is disabled while transparency is
// checked.
void TextDialog::menuAction(QAction* sender)
{
    switch (sender ? sender->data().toInt() : 0) {
    case 0:
        BackgroundAction->setEnabled(!TransparentAction->isChecked());
        break;
    case 1:
        // An empty result means the user cancelled; nothing is changed or redrawn.
        if (const std::optional<PartFont> chosen = Ui.chooseFont(this, TextFont)) {
            CopyPartFont(*chosen, TextFont);
            redrawPreview();
            // A larger font shows whole without scrolling, as far as the screen allows.
            if (isVisible()) fitToText();
        }
        break;
    case 2:
        // The action has already toggled its check.
        BackgroundAction->setEnabled(!TransparentAction->isChecked());
        redrawPreview();
        break;
    case 3:
        if (const std::optional<QColor> chosen =
                Ui.chooseColor(this, ResolveColor(BackgroundColour))) {
            BackgroundColour = PackColor(*chosen);
            redrawPreview();
        }
        break;
    default:
        break;
    }
}

// Needs the minimum size left by the latest redraw. With content 200 high and a frame of 1 on each
// side, 202 plus the three fixed rows is compared with 140 and the larger is used.
void TextDialog::fitToText()
{
    const QSize content = PreviewArea->minimumSize();
    const int frame = 2 * PreviewScroll->frameWidth();
    QSize wanted(std::max(kClientWidth, content.width() + frame) + ActionPanel::kWidth,
                 std::max(kClientHeight, kPanel2Height + kPanel3Height + kStatusHeight +
                                             content.height() + frame));
    // An open dialog only grows: the user may have made it larger.
    if (isVisible()) wanted = wanted.expandedTo(size());
    // Window frames are not known before the dialog is shown; leave room for a usual one.
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size() - QSize(8, 32));
    // The limits apply in order: content, current size if visible, screen, minimum. The last one
    // wins, so a small screen cannot push the dialog below its minimum.
    resize(wanted.expandedTo(minimumSize()));
}

QString TextDialog::statusText() const
{
    return Foot.sizePanel->text();
}

// Runs for the user's resizing as well as for fitToText, so the controls follow in both cases.
void TextDialog::resizeEvent(QResizeEvent* event)
{
    KeyPreviewDialog::resizeEvent(event);
    arrangeControls();
}

bool ShowTextDialog(TextDialog& dialog, PartRecord& record)
{
    if (record.Kind == pkText) {
        dialog.loadFromRecord(record);
        // Needed even if setting the text has already redrawn: font, transparency and colour were
        // loaded after it.
        dialog.redrawPreview();
    } else {
        // The text change itself starts the redraw, so fitToText below has a drawn preview to
        // measure.
        dialog.textEdit()->setText(QStringLiteral("新しい文字"));
    }
    dialog.fitToText();
    // Any result but Accepted returns before the record is written, so the caller's part stays as
    // it was.
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    GetPartRecord(*dialog.preview(), record);
    return true;
}
