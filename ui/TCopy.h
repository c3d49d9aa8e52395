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
class TCopy : public KeyPreviewDialog
{
    Q_OBJECT
public:
    TCopy(QWidget* owner, int sourcePage);

    void FormShow();
    void BitBtnClick();

    QLabel* Label1;
    QComboBox* C1;
    QLabel* Panel1;
    QLabel* Label2;
    QComboBox* C2;
    QFrame* Bevel1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows the dialog through `ui`; on OK sets the chosen page indices (0..11) and answers true.
bool ShowPageCopyDialog(TCopy& dialog, ModalUi& ui, int& source, int& target);
