#pragma once

#include <memory>

#include "ui/KeyPreviewDialog.h"

#include "model/PartRecord.h"
#include "output/PageSetupForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class ModalUi;

// The page setup dialog: paper size from the paper table or typed in, and the four print
// margins. Edits the caller's TPageSetup in place on confirmation; all rules live in
// PageSetupForm, which this dialog only displays. Owns the form while it is open.
class PageSetupDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    PageSetupDialog(QWidget* owner, ModalUi& ui, TPageSetup& setup, const QString& programFolder);
    ~PageSetupDialog() override;

    QComboBox* paperList = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLineEdit* topEdit = nullptr;
    QLineEdit* bottomEdit = nullptr;
    QLineEdit* leftEdit = nullptr;
    QLineEdit* rightEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void prepareToShow();
    void paperChanged();
    void editLeft(QLineEdit* edit);
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeTexts();

    ModalUi& Ui;
    TPageSetup& Setup;
    QString ProgramFolder;
    std::unique_ptr<PageSetupForm> Form;
    bool Filled = false;
};
