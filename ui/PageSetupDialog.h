#pragma once

#include <memory>

#include "ui/KeyPreviewDialog.h"

#include "model/document/PartRecord.h"
#include "ui/PageSetupForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ModalUi;

// The page setup dialog: paper size from the paper table or typed in, and the four print
// margins. Edits the caller's PageSetup in place on confirmation; all rules live in
// PageSetupForm, which this dialog only displays. Owns the form while it is open.
class PageSetupDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    PageSetupDialog(QWidget* owner, ModalUi& ui, PageSetup& setup, const QString& programFolder);
    ~PageSetupDialog() override;

    QComboBox* paperList = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLineEdit* topEdit = nullptr;
    QLineEdit* bottomEdit = nullptr;
    QLineEdit* leftEdit = nullptr;
    QLineEdit* rightEdit = nullptr;
    QRadioButton* portraitButton = nullptr;  // 縦
    QRadioButton* landscapeButton = nullptr; // 横: width and height of the paper swapped
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void prepareToShow();
    void paperChanged();
    void editLeft(QLineEdit* edit);
    void orientationChanged();
    void confirm();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeTexts();

    ModalUi& Ui;
    PageSetup& Setup;
    QString ProgramFolder;
    std::unique_ptr<PageSetupForm> Form;
    bool Filled = false;
};
