#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QColor>
#include <QString>
#include <QStringList>

#include "model/document/PartRecord.h"

class QDialog;
class QWidget;
class QPrinter;
class QProgressDialog;

// Every modal interaction of the program goes through this interface: the three message
// box forms titled "確認", the file, colour, font and print dialogs, and running the
// program's own dialogs. MainWindow and the dialogs own a pointer to one; QtModalUi shows the
// real thing, a scripted double in the tests answers from a script and records what was asked.
class ModalUi
{
public:
    virtual ~ModalUi() = default;

    // Message boxes; `text` may hold several lines separated by "\n".
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0; // question icon
    // The same question with a third answer that takes the user back to where they were.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askYesNoCancel(QWidget* parent, const QString& text) = 0;
    virtual void showError(QWidget* parent, const QString& text) = 0;
    virtual void showWarning(QWidget* parent, const QString& text) = 0;

    struct FileRequest {
        bool save = false;
        QString title;
        QString filter;        // "Name|*.a;*.b|Name2|*.c" as the menus define them
        QString defaultSuffix; // added when the user typed a name without extension
        QString directory;     // starting folder, may be empty
        QString fileName;      // proposed name, may be bare
        bool confirmOverwrite = false;
        bool picturePreview = false;
        // A list beside the file name (a picture's resolution): its label and items, the
        // item selected as the dialog opens, and where the item chosen is written when a
        // file is chosen. No list when `options` is empty.
        QString optionLabel;
        QStringList options;
        int option = 0;
        int* chosenOption = nullptr;
    };
    virtual std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) = 0;

    virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;

    // The font dialog with colour, as record fonts (sizes in points at screen resolution).
    virtual std::optional<PartFont> chooseFont(QWidget* parent, const PartFont& initial) = 0;

    // Print dialog with a page range 1..maxPage; false when cancelled.
    struct PrintChoice {
        bool rangeChosen = false;
        int fromPage = 1;
        int toPage = 12;
    };
    virtual std::optional<PrintChoice> choosePrint(QWidget* parent, QPrinter& printer,
                                                   int maxPage) = 0;

    // Runs one of the program's own dialogs modally; returns QDialog::Accepted/Rejected.
    virtual int runDialog(QDialog& dialog) = 0;

    // A progress dialog with a cancel button for work that may outlast a moment: called
    // with done = 0 first and done = total last, it appears only when the work lasts and
    // closes at the end. False once the user has cancelled.
    virtual bool showProgress(QWidget* parent, const QString& label, int done, int total) = 0;

    // Opens a file or address with the desktop's default application; false when no
    // application could be started for it.
    virtual bool openUrl(const QString& url) = 0;
};

class QtModalUi final : public ModalUi
{
public:
    QtModalUi();
    ~QtModalUi() override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    Answer askYesNoCancel(QWidget* parent, const QString& text) override;
    void showError(QWidget* parent, const QString& text) override;
    void showWarning(QWidget* parent, const QString& text) override;
    std::optional<QString> chooseFile(QWidget* parent, const FileRequest& request) override;
    std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
    std::optional<PartFont> chooseFont(QWidget* parent, const PartFont& initial) override;
    std::optional<PrintChoice> choosePrint(QWidget* parent, QPrinter& printer,
                                           int maxPage) override;
    int runDialog(QDialog& dialog) override;
    bool showProgress(QWidget* parent, const QString& label, int done, int total) override;
    bool openUrl(const QString& url) override;

private:
    std::unique_ptr<QProgressDialog> Progress;
};

// Qt's name filters for a filter as the menus define it ("Name|*.a;*.b|Other|*.c"). Each
// ends in its pattern group, which the dialogs hide, so every label shows its patterns
// once: "画像 (*.jpg)|*.jpg;*.jpeg" is listed as "画像 (*.jpg)", "Pelmora|*.pmr" as
// "Pelmora (*.pmr)".
QStringList QtNameFilters(const QString& filter);
