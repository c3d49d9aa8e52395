#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/ModalUi.h"

// Test double: answers come from queues, every request is recorded. An empty queue
// answers No / cancel, so an unexpected question never blocks a test.
class ScriptedModalUi final : public ModalUi
{
public:
    enum class Kind { Question, Error, Warning, File, Colour, Font, Print, Dialog, Url, Progress };
    struct Call {
        Kind kind;
        QString text; // message text, file dialog title, URL, dialog class name
        FileRequest file;
    };

    std::deque<bool> yesNo;
    // Answers to three-way questions; while it is empty they come from `yesNo` (no: No).
    std::deque<Answer> yesNoCancel;
    std::deque<std::optional<QString>> files;
    // The item chosen in a file dialog's list (FileRequest::options), one per such dialog.
    std::deque<int> fileOptions;
    std::deque<std::optional<QColor>> colours;
    std::deque<std::optional<PartFont>> fonts;
    std::deque<std::optional<PrintChoice>> prints;
    // Each runs against the live dialog (set fields, click buttons) and returns its result.
    std::deque<std::function<int(QDialog&)>> dialogs;

    bool opensUrls = true;     // what openUrl answers
    int cancelProgressAt = -1; // showProgress answers "cancelled" at this step

    std::vector<Call> calls;

    int count(Kind kind) const;
    const Call* last(Kind kind) const;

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
    // Recorded with the text "done/total".
    bool showProgress(QWidget* parent, const QString& label, int done, int total) override;
    bool openUrl(const QString& url) override;
};
