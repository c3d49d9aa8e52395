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

    void prepareToShow();
    void paperChanged();
    void editLeft(QLineEdit* edit);
    void orientationChanged();
    void confirm();

    QComboBox* paperList() const { return PaperList; }
    QLineEdit* widthEdit() const { return WidthEdit; }
    QLineEdit* heightEdit() const { return HeightEdit; }
    QLineEdit* topEdit() const { return TopEdit; }
    QLineEdit* bottomEdit() const { return BottomEdit; }
    QLineEdit* leftEdit() const { return LeftEdit; }
    QLineEdit* rightEdit() const { return RightEdit; }
    QRadioButton* portraitButton() const { return PortraitButton; } // 縦
    QRadioButton* landscapeButton() const
    {
        return LandscapeButton;
    } // 横: width and height of the paper swapped
    QPushButton* okButton() const { return OkButton; }
    QPushButton* cancelButton() const { return CancelButton; }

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
    QComboBox* PaperList = nullptr;
    QLineEdit* WidthEdit = nullptr;
    QLineEdit* HeightEdit = nullptr;
    QLineEdit* TopEdit = nullptr;
    QLineEdit* BottomEdit = nullptr;
    QLineEdit* LeftEdit = nullptr;
    QLineEdit* RightEdit = nullptr;
    QRadioButton* PortraitButton = nullptr;  // 縦
    QRadioButton* LandscapeButton = nullptr; // 横: width and height of the paper swapped
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
};
