#pragma once

#include <memory>

#include "ui/KeyPreviewDialog.h"

#include "model/PartRecord.h"
#include "output/PageSetupForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ModalUi;

// The page setup dialog: paper size from the paper table or typed in, upright (縦) or
// turned (横), and the four print margins. Edits the caller's TPageSetup in place on confirmation;
// all rules live in PageSetupForm, which this dialog only displays. Owns the form while it is open.
class TSett : public KeyPreviewDialog
{
    Q_OBJECT
public:
    TSett(QWidget* owner, ModalUi& ui, TPageSetup& setup, const QString& programFolder);
    ~TSett() override;

    QComboBox* Siz = nullptr;
    QLineEdit* Wid = nullptr;
    QLineEdit* Hei = nullptr;
    QLineEdit* Top = nullptr;
    QLineEdit* Bot = nullptr;
    QLineEdit* Lef = nullptr;
    QLineEdit* Rig = nullptr;
    QRadioButton* Portrait = nullptr;  // 縦
    QRadioButton* Landscape = nullptr; // 横: width and height of the paper swapped
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void FormShow();
    void ComboBoxChange();
    void EditExit(QLineEdit* edit);
    void OrientationChange();
    void BitBtnClick();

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
