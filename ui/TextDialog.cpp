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

int TextLengthValidator::characters(const QString& text)
{
    return int(
        std::count_if(text.begin(), text.end(), [](QChar c) { return !c.isLowSurrogate(); }));
}

void TextLengthValidator::setCurrentText(const QString& text)
{
    CurrentChars = characters(text);
}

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
    textFont = DefaultPartFont();

    textPanel = new QFrame(this);
    textLabel = new QLabel(QStringLiteral("文字:"), textPanel);
    textLabel->move(4, 8);
    textEdit = new QLineEdit(textPanel);
    textEdit->setGeometry(36, 4, 121, 20);
    auto* validator = new TextLengthValidator(kMaxTextChars, textEdit);
    textEdit->setValidator(validator);

    previewScroll = new QScrollArea(this);
    previewScroll->setWidgetResizable(true);
    previewArea = new QWidget(previewScroll);
    previewArea->setAutoFillBackground(true);
    QPalette white = previewArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    previewArea->setPalette(white);
    preview = new PartControl(previewArea);
    preview->move(kPreviewOffset, kPreviewOffset);
    preview->resize(0, 0);
    previewScroll->setWidget(previewArea);

    buttonPanel = new QFrame(this);
    okButton = MakeDialogButton(buttonPanel, QStringLiteral("決定"), 0, 4);
    cancelButton = MakeDialogButton(buttonPanel, QStringLiteral("中止"), 1, 56);

    statusLine = new QStatusBar(this);
    sizePanel = new QLabel(statusLine);
    sizePanel->setFixedWidth(84);
    sparePanel = new QLabel(statusLine);
    sparePanel->setFixedWidth(50);
    statusLine->addWidget(sizePanel);
    statusLine->addWidget(sparePanel);

    previewMenu = new QMenu(this);
    fontAction = AddTaggedItem(previewMenu, QStringLiteral("ﾌｫﾝﾄ"), 1, false, false);
    previewMenu->addSeparator();
    transparentAction = AddTaggedItem(previewMenu, QStringLiteral("背景透明"), 2, true, true);
    backgroundAction = AddTaggedItem(previewMenu, QStringLiteral("背景色"), 3, false, false);
    for (QAction* action : {fontAction, transparentAction, backgroundAction})
        connect(action, &QAction::triggered, this, [this, action] { menuAction(action); });
    connect(previewMenu, &QMenu::aboutToShow, this, [this] { menuAction(nullptr); });
    menuAction(nullptr);
    settingsPanel = new ActionPanel(this);
    settingsPanel->addAction(fontAction);
    settingsPanel->addHeading(QStringLiteral("背景"));
    settingsPanel->addAction(transparentAction);
    settingsPanel->addAction(backgroundAction);

    for (QWidget* source : {static_cast<QWidget*>(previewArea), static_cast<QWidget*>(preview)}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(
            source, &QWidget::customContextMenuRequested, this,
            [this, source](const QPoint& pos) { previewMenu->popup(source->mapToGlobal(pos)); });
    }

    connect(textEdit, &QLineEdit::textChanged, this, [this, validator](const QString& text) {
        validator->setCurrentText(text);
        redrawPreview();
    });
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setMinimumSize(kMinClientWidth + ActionPanel::kWidth, kMinClientHeight);
    resize(kClientWidth + ActionPanel::kWidth, kClientHeight);
    arrangeControls();

    previewKeys();
}

void TextDialog::arrangeControls()
{
    const int w = width() - ActionPanel::kWidth;
    const int h = height();
    settingsPanel->setGeometry(w, kPanel2Height, ActionPanel::kWidth,
                               h - kPanel2Height - kStatusHeight);
    textPanel->setGeometry(0, 0, w, kPanel2Height);
    statusLine->setGeometry(0, h - kStatusHeight, w, kStatusHeight);
    buttonPanel->setGeometry(0, h - kStatusHeight - kPanel3Height, w, kPanel3Height);
    previewScroll->setGeometry(0, kPanel2Height, w,
                               std::max(0, h - kPanel2Height - kPanel3Height - kStatusHeight));
}

void TextDialog::loadFromRecord(const PartRecord& record)
{
    textEdit->setText(PartText(record));
    CopyPartFont(record.Font1, textFont);
    transparentAction->setChecked(TextTransparent(record));
    backgroundColour = TextBackground(record);
    menuAction(nullptr); // 背景色 follows 背景透明
}

void TextDialog::saveToRecord(PartRecord& record) const
{
    record = PartRecord{};
    SetPartText(record, textEdit->text());
    CopyPartFont(textFont, record.Font1);
    SetTextTransparent(record, transparentAction->isChecked());
    SetTextBackground(record, backgroundColour);
    record.Kind = pkText;
}

void TextDialog::redrawPreview()
{
    const RenderContext ctx = ScreenRenderContext();
    saveToRecord(previewRecord);
    SetPartRecord(*preview, previewRecord);
    // The text renderer sizes the preview to its text; text drawing has no failure.
    RenderPart(*preview, ctx);
    const QSize text = MeasureTextOnly(previewRecord, ctx);
    sizePanel->setText(QString::asprintf("W:%d  H:%d", text.width(), text.height()));
    // The box scrolls over the preview when the text is larger than the box.
    previewArea->setMinimumSize(preview->width() + 2 * kPreviewOffset,
                                preview->height() + 2 * kPreviewOffset);
}

void TextDialog::menuAction(QAction* sender)
{
    switch (sender ? sender->data().toInt() : 0) {
    case 0:
        backgroundAction->setEnabled(!transparentAction->isChecked());
        break;
    case 1:
        if (const std::optional<PartFont> chosen = Ui.chooseFont(this, textFont)) {
            CopyPartFont(*chosen, textFont);
            redrawPreview();
            // A larger font shows whole without scrolling, as far as the screen allows.
            if (isVisible()) fitToText();
        }
        break;
    case 2:
        // The action has already toggled its check.
        backgroundAction->setEnabled(!transparentAction->isChecked());
        redrawPreview();
        break;
    case 3:
        if (const std::optional<QColor> chosen =
                Ui.chooseColor(this, ResolveColor(backgroundColour))) {
            backgroundColour = PackColor(*chosen);
            redrawPreview();
        }
        break;
    default:
        break;
    }
}

void TextDialog::fitToText()
{
    const QSize content = previewArea->minimumSize();
    const int frame = 2 * previewScroll->frameWidth();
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

QString TextDialog::statusText() const
{
    return sizePanel->text();
}

void TextDialog::resizeEvent(QResizeEvent* event)
{
    KeyPreviewDialog::resizeEvent(event);
    arrangeControls();
}

bool ShowTextDialog(TextDialog& dialog, PartRecord& record)
{
    if (record.Kind == pkText) {
        dialog.loadFromRecord(record);
        dialog.redrawPreview();
    } else {
        dialog.textEdit->setText(QStringLiteral("新しい文字"));
    }
    dialog.fitToText();
    if (dialog.modalUi().runDialog(dialog) != QDialog::Accepted) return false;
    GetPartRecord(*dialog.preview, record);
    return true;
}
