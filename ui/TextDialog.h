#pragma once

#include "ui/KeyPreviewDialog.h"
#include <QValidator>

#include "model/document/PartRecord.h"
#include "ui/DialogParts.h"

class ActionPanel;
class ModalUi;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class PartControl;

// Accepts one line of any text up to a number of characters (code points, so an emoji or a
// kanji outside the basic plane counts once). Edits that break either rule are refused
// whole, so the edit never shows what the part would not keep.
class TextLengthValidator : public QValidator
{
    Q_OBJECT
public:
    TextLengthValidator(int maxChars, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // The text the edit shows now; a stored text over the limit may still shrink.
    void setCurrentText(const QString& text);

    static int characters(const QString& text);

private:
    int MaxChars;
    int CurrentChars = 0;
};

// The text part dialog: one line of text, its font and its background (transparent or a
// colour, also in sight as buttons beside the preview), with a live preview of the part at
// its true size in a scrolling box and the
// size of the text in the status bar. It owns its controls, the preview control with its
// record buffer, the record font and the background colour; the font and colour dialogs,
// messages and the modal run go through the ModalUi it is given. One dialog serves one
// add or edit.
class TextDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    TextDialog(QWidget* owner, ModalUi& ui);

    void loadFromRecord(const PartRecord& record);
    void saveToRecord(PartRecord& record) const;

    // The preview redraw after every change of the text or the menu settings.
    void redrawPreview();
    void menuAction(QAction* sender); // nullptr: the menu opening (tag 0)

    ModalUi& modalUi() const { return Ui; }
    QString statusText() const;
    // Grows the dialog from its design size (or, once open, from its size) until the
    // preview's text fits, at most to the screen's available size.
    void fitToText();

    static constexpr int kPanel2Height = 29;
    static constexpr int kPanel3Height = 26;
    static constexpr int kStatusHeight = 19;
    static constexpr int kPreviewOffset = 2;

    QFrame* textPanel() const { return TextPanel; }
    QLabel* textLabel() const { return TextLabel; }
    QLineEdit* textEdit() const { return TextEdit; }
    QScrollArea* previewScroll() const { return PreviewScroll; }
    QWidget* previewArea() const { return PreviewArea; }
    QFrame* buttonPanel() const { return Foot.buttonPanel; }
    QPushButton* okButton() const { return Foot.okButton; }
    QPushButton* cancelButton() const { return Foot.cancelButton; }
    QStatusBar* statusLine() const { return Foot.statusLine; }
    QLabel* sizePanel() const { return Foot.sizePanel; }
    QLabel* sparePanel() const { return Foot.sparePanel; }
    QMenu* previewMenu() const { return PreviewMenu; }
    QAction* fontAction() const { return FontAction; }
    QAction* transparentAction() const { return TransparentAction; }
    QAction* backgroundAction() const { return BackgroundAction; }
    // The pop-up menu's font and background as buttons beside the preview.
    ActionPanel* settingsPanel() const { return SettingsPanel; }
    PartControl* preview() const { return Preview; }
    const PartRecord& previewRecord() const { return PreviewRecord; }
    const PartFont& textFont() const { return TextFont; }
    // The size a new text starts at, in points.
    void setTextPoints(int points) { TextFont.Size = points; }
    uint32_t backgroundColour() const { return BackgroundColour; } // background colour, 0x00BBGGRR

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeControls();
    void showMenu(QWidget* source, const QPoint& pos);

    ModalUi& Ui;
    QFrame* TextPanel = nullptr;
    QLabel* TextLabel = nullptr;
    QLineEdit* TextEdit = nullptr;
    QScrollArea* PreviewScroll = nullptr;
    QWidget* PreviewArea = nullptr;
    DialogFoot Foot;
    QMenu* PreviewMenu = nullptr;
    QAction* FontAction = nullptr;
    QAction* TransparentAction = nullptr;
    QAction* BackgroundAction = nullptr;
    ActionPanel* SettingsPanel = nullptr;
    PartControl* Preview = nullptr;
    PartRecord PreviewRecord;
    PartFont TextFont;
    uint32_t BackgroundColour = kWhite; // background colour, 0x00BBGGRR
};

// Runs the dialog for `record`: an existing text part fills it, anything else starts as
// "新しい文字". On OK the record becomes the preview's record, sized to its text.
bool ShowTextDialog(TextDialog& dialog, PartRecord& record);
