#pragma once

#include <QDialog>

class QKeyEvent;

// The program's own dialogs see every key pressed in any of their controls first (key
// preview): Esc is consumed there and closes the dialog with Cancel. Keys in an open pop-up
// list or menu stay with it, so Esc there closes only the pop-up. Dialogs call
// previewKeys() once their controls exist, and pass other events they filter on to
// KeyPreviewDialog::eventFilter.
class KeyPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    // True when the key was consumed.
    bool FormKeyPress(QKeyEvent* event);

protected:
    void previewKeys();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
