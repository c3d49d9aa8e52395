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

    QLabel* sourceLabel;
    QComboBox* sourceList;
    QLabel* arrow;
    QLabel* targetLabel;
    QComboBox* targetList;
    QFrame* bevel;
    QPushButton* okButton;
    QPushButton* cancelButton;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the dialog through `ui`; on OK sets the chosen page indices (0..11) and answers true.
bool ShowPageCopyDialog(PageCopyDialog& dialog, ModalUi& ui, int& source, int& target);
