#pragma once

#include "ui/KeyPreviewDialog.h"

class ModalUi;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// The page copy dialog: picks a source and a different target page, the target starting
// at the page after the source. It owns its controls only and never touches the document;
// the caller reads the two lists after the modal run.
class PageCopyDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    PageCopyDialog(QWidget* owner, int sourcePage);

    void prepareToShow();
    void confirm();

    QLabel* sourceLabel() const { return SourceLabel; }
    QComboBox* sourceList() const { return SourceList; }
    QLabel* arrow() const { return Arrow; }
    QLabel* targetLabel() const { return TargetLabel; }
    QComboBox* targetList() const { return TargetList; }
    QFrame* bevel() const { return Bevel; }
    QPushButton* okButton() const { return OkButton; }
    QPushButton* cancelButton() const { return CancelButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* SourceLabel = nullptr;
    QComboBox* SourceList = nullptr;
    QLabel* Arrow = nullptr;
    QLabel* TargetLabel = nullptr;
    QComboBox* TargetList = nullptr;
    QFrame* Bevel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

// Shows the dialog through `ui`; on OK sets the chosen page indices (0..11) and answers true.
bool ShowPageCopyDialog(PageCopyDialog& dialog, ModalUi& ui, int& source, int& target);
