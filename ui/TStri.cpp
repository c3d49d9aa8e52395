/*
 * Lets the user enter a text part, choose its font and background, and see it drawn while typing.
 * The controls with Fd and Cd hold the current state; EditChange packs them into PreviewRecord,
 * draws that on Preview and updates the status line and scroll area. Typing and menu choices lead
 * there, so Preview carries the latest record when ShowTextDialog reads the result from it.
 * LoadFromRecord does not finish with a redraw, so its caller must follow it with EditChange, and
 * fitToText relies on the sizes EditChange leaves behind.
 */
#include "ui/TStri.h"
#include "model/PartFields.h"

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

#include "model/PartStrings.h"
#include "render/Colors.h"
#include "render/PartFonts.h"
#include "ui/ActionPanel.h"
#include "ui/DialogParts.h"
#include "render/PartRenderers.h"
#include "ui/ModalUi.h"
#include "ui/RenderPart.h"
#include "ui/TImageEx.h"

namespace
{
// These sizes leave out the action panel on the right, whose width is added wherever the dialog is
// sized.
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

// Counts a surrogate pair as one character by skipping its second half: a letter followed by an
// emoji outside the basic plane is three QChars but two characters.
int TextLengthValidator::characters(const QString& text)
{
    return int(
        std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isLowSurrogate(); }));
}

// Sets the length that validate() compares with, so it has to follow every change of the text,
// including those made by setText.
void TextLengthValidator::setCurrentText(const QString& text)
{
    CurrentChars = characters(text);
}

// Returns Invalid for line breaks, which makes the line edit refuse the whole change, a paste
// included. Empty text is accepted.
QValidator::State TextLengthValidator::validate(QString& input, int&) const
{
    for (const QChar c : input)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return Invalid;
    const int chars = characters(input);
    // A stored text longer than the limit may still be shortened.
    return chars <= MaxChars || chars < CurrentChars ? Acceptable : Invalid;
}

TStri::TStri(QWidget* owner, ModalUi& ui)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui)
{
    setWindowTitle(QStringLiteral("文字"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    // Must be set before Str can change, since each redraw copies Fd into the record.
    Fd = DefaultPartFont();

    Panel2 = new QFrame(this);
    Label1 = new QLabel(QStringLiteral("文字:"), Panel2);
    Label1->move(4, 8);
    Str = new QLineEdit(Panel2);
    Str->setGeometry(36, 4, 121, 20);
    auto* validator = new TextLengthValidator(kMaxTextChars, Str);
    Str->setValidator(validator);

    SBox = new QScrollArea(this);
    // The content widget fills the viewport but never goes below its minimum size, which
    // EditChange sets; scrolling starts when that minimum exceeds the viewport.
    SBox->setWidgetResizable(true);
    SBoxContent = new QWidget(SBox);
    SBoxContent->setAutoFillBackground(true);
    QPalette white = SBoxContent->palette();
    white.setColor(QPalette::Window, Qt::white);
    SBoxContent->setPalette(white);
    Preview = new TImageEx(SBoxContent);
    Preview->move(kPreviewOffset, kPreviewOffset);
    Preview->resize(0, 0);
    SBox->setWidget(SBoxContent);

    Panel3 = new QFrame(this);
    BitBtn1 = MakeDialogButton(Panel3, QStringLiteral("決定"), 0, 4);
    BitBtn2 = MakeDialogButton(Panel3, QStringLiteral("中止"), 1, 56);

    Sb = new QStatusBar(this);
    SbPanel0 = new QLabel(Sb);
    SbPanel0->setFixedWidth(84);
    SbPanel1 = new QLabel(Sb);
    SbPanel1->setFixedWidth(50);
    Sb->addWidget(SbPanel0);
    Sb->addWidget(SbPanel1);

    Pm = new QMenu(this);
    Pm1 = AddTaggedItem(Pm, QStringLiteral("ﾌｫﾝﾄ"), 1, false, false);
    Pm->addSeparator();
    Pm2 = AddTaggedItem(Pm, QStringLiteral("背景透明"), 2, true, true);
    Pm3 = AddTaggedItem(Pm, QStringLiteral("背景色"), 3, false, false);
    // The same actions serve the popup menu and the panel, so one handler covers both places and
    // the check state is shared.
    for (QAction* action : {Pm1, Pm2, Pm3})
        connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
    connect(Pm, &QMenu::aboutToShow, this, [this] { MenuItemClick(nullptr); });
    MenuItemClick(nullptr);
    Settings = new ActionPanel(this);
    Settings->addAction(Pm1);
    Settings->addHeading(QStringLiteral("背景"));
    Settings->addAction(Pm2);
    Settings->addAction(Pm3);

    // The preview lies on top of the content widget and does not inherit its menu policy, so both
    // are connected. The position is relative to the widget clicked and must be mapped by that
    // one.
    for (QWidget* source : {static_cast<QWidget*>(SBoxContent), static_cast<QWidget*>(Preview)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint& pos) { Pm->popup(source->mapToGlobal(pos)); });
    }

    connect(Str, &QLineEdit::textChanged, this, [this, validator](const QString& text) {
        // The validator learns the new length before anything else, ready for the next keystroke.
        validator->setCurrentText(text);
        EditChange();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    // A hidden widget gets its resize event only when shown, so the controls are placed here once
    // by hand. All panels must exist by now.
    arrangeControls();

    previewKeys();
}

// Stacks the text row, scroll area, buttons and status bar from top to bottom, with the action
// panel to their right. The scroll area takes the height left over, held at 0 or more.
void TStri::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    Settings->setGeometry(w, kPanel2Height, ActionPanel::kWidth, h - kPanel2Height - kStatusHeight);
    Panel2->setGeometry(0, 0, w, kPanel2Height);
    Sb->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    Panel3->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    SBox->setGeometry(0, kPanel2Height, w,
                      std::max(0, h - kPanel2Height - kPanel3Height - kStatusHeight));
}

void TStri::LoadFromRecord(const TPartRecord& record)
{
    // If the text differs, this already redraws, with the old font and colours; the values below
    // are not drawn until the caller runs EditChange.
    Str->setText(PartText(record));
    CopyPartFont(record.Font1, Fd);
    // setChecked does not emit triggered, so MenuItemClick is not run by it and has to be called
    // below.
    Pm2->setChecked(TextTransparent(record));
    Cd = TextBackground(record);
    MenuItemClick(nullptr); // 背景色 follows 背景透明
}

void TStri::SaveToRecord(TPartRecord& record) const
{
    // Starting from an empty record keeps fields of an earlier part from surviving in the result.
    record = TPartRecord{};
    SetPartText(record, Str->text());
    CopyPartFont(Fd, record.Font1);
    SetTextTransparent(record, Pm2->isChecked());
    SetTextBackground(record, Cd);
    record.Kind = pkText;
}

// The order is fixed: the record must be on the preview before it is drawn, and drawing gives the
// preview the size used for the scroll area. The status line shows the measured text, not the
// preview's size.
void TStri::EditChange()
{
    const RenderContext ctx = ScreenRenderContext();
    SaveToRecord(PreviewRecord);
    SetPartRecord(*Preview, PreviewRecord);
    // The text renderer sizes the preview to its text; text drawing has no failure.
    RenderPart(*Preview, ctx);
    const QSize text = MeasureTextOnly(PreviewRecord, ctx);
    SbPanel0->setText(QString::asprintf("W:%d  H:%d", text.width(), text.height()));
    // The box scrolls over the preview when the text is larger than the box.
    SBoxContent->setMinimumSize(Preview->width() + 2 * kPreviewOffset,
                                Preview->height() + 2 * kPreviewOffset);
}

// The number in the action's data selects the case. A null sender gives 0, which only brings the
// background colour item into line with the transparency check.
void TStri::MenuItemClick(QAction* sender)
{
    switch (sender ? sender->data().toInt() : 0) {
    case 0:
        Pm3->setEnabled(!Pm2->isChecked());
        break;
    case 1:
        // A cancelled choice comes back empty and leaves font and preview as they were.
        if (const std::optional<TPartFont> chosen = Ui.chooseFont(this, Fd)) {
            CopyPartFont(*chosen, Fd);
            EditChange();
            // A larger font shows whole without scrolling, as far as the screen allows.
            if (isVisible()) fitToText();
        }
        break;
    case 2:
        // The action has already toggled its check.
        Pm3->setEnabled(!Pm2->isChecked());
        EditChange();
        break;
    case 3:
        if (const std::optional<QColor> chosen = Ui.chooseColor(this, ResolveColor(Cd))) {
            Cd = PackColor(*chosen);
            EditChange();
        }
        break;
    default:
        break;
    }
}

// Reads the content's minimum size, so EditChange must have run for the current text. With content
// 300 wide and a frame of 1 on each side, 302 exceeds 240 and the dialog becomes 302 plus the
// action panel.
void TStri::fitToText()
{
    const QSize content = SBoxContent->minimumSize();
    const int frame = 2 * SBox->frameWidth();
    QSize wanted(std::max(kClientWidth, content.width() + frame) + ActionPanel::kWidth,
                 std::max(kClientHeight, kPanel2Height + kPanel3Height + kStatusHeight +
                                             content.height() + frame));
    // An open dialog only grows: the user may have made it larger.
    if (isVisible()) wanted = wanted.expandedTo(size());
    // Window frames are not known before the dialog is shown; leave room for a usual one.
    if (const QScreen* s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size() - QSize(8, 32));
    resize(wanted.expandedTo(minimumSize()));
}

QString TStri::statusText() const
{
    return SbPanel0->text();
}

void TStri::resizeEvent(QResizeEvent* event)
{
    KeyPreviewDialog::resizeEvent(event);
    arrangeControls();
}

bool ShowTextDialog(TStri& dialog, TPartRecord& record)
{
    if (record.Kind == pkText) {
        dialog.LoadFromRecord(record);
        dialog.EditChange();
    } else {
        // On a new dialog Str is empty, so this emits textChanged, and that draws the preview with
        // the default font.
        dialog.Str->setText(QStringLiteral("新しい文字"));
    }
    dialog.fitToText();
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    // Reached only on acceptance; a cancelled dialog leaves the caller's record untouched.
    GetPartRecord(*dialog.Preview, record);
    return true;
}
