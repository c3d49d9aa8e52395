/*
 * Each request first appends a Call to the shared log, so a test can check afterwards what was
 * asked, even where no answer was queued. The question and picker methods then pop the front of
 * their queue, which uses up answers in the order the test pushed them. A test therefore fills the
 * queues before the code under test asks, and reads the log through count and last.
 */
#include "ScriptedModalUi.h"

#include <QDialog>

int ScriptedModalUi::count(Kind kind) const
{
    int n = 0;
    for (const Call& c : calls)
        n += c.kind == kind;
    return n;
}

// The pointer reaches into the calls vector, so the next recorded request may invalidate it. Null
// when no call of that kind was made.
const ScriptedModalUi::Call* ScriptedModalUi::last(Kind kind) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

namespace
{
template <typename T> T takeFront(std::deque<T>& queue, T fallback)
{
    if (!queue.empty()) {
        fallback = std::move(queue.front());
        queue.pop_front();
    }
    return fallback;
}
} // namespace

bool ScriptedModalUi::askYesNo(QWidget*, const QString& text)
{
    calls.push_back({Kind::Question, text, {}});
    return takeFront(yesNo, false);
}

ModalUi::Answer ScriptedModalUi::askYesNoCancel(QWidget*, const QString& text)
{
    calls.push_back({Kind::Question, text, {}});
    if (!yesNoCancel.empty()) return takeFront(yesNoCancel, Answer::Cancel);
    return takeFront(yesNo, false) ? Answer::Yes : Answer::No;
}

void ScriptedModalUi::showError(QWidget*, const QString& text)
{
    calls.push_back({Kind::Error, text, {}});
}

void ScriptedModalUi::showWarning(QWidget*, const QString& text)
{
    calls.push_back({Kind::Warning, text, {}});
}

std::optional<QString> ScriptedModalUi::chooseFile(QWidget*, const FileRequest& request)
{
    calls.push_back({Kind::File, request.title, request});
    // The list beside the file name keeps its opening item unless the script picks one.
    const int option =
        request.options.isEmpty() ? request.option : takeFront(fileOptions, request.option);
    std::optional<QString> chosen = takeFront(files, std::optional<QString>());
    // A cancelled dialog leaves the caller's chosenOption untouched, though an option queued for
    // it has been used up by then.
    if (chosen && request.chosenOption && !request.options.isEmpty())
        *request.chosenOption = option;
    return chosen;
}

std::optional<QColor> ScriptedModalUi::chooseColor(QWidget*, const QColor& initial)
{
    calls.push_back({Kind::Colour, initial.name(), {}});
    return takeFront(colours, std::optional<QColor>());
}

std::optional<PartFont> ScriptedModalUi::chooseFont(QWidget*, const PartFont&)
{
    calls.push_back({Kind::Font, QString(), {}});
    return takeFront(fonts, std::optional<PartFont>());
}

std::optional<ModalUi::PrintChoice> ScriptedModalUi::choosePrint(QWidget*, QPrinter&, int)
{
    calls.push_back({Kind::Print, QString(), {}});
    return takeFront(prints, std::optional<PrintChoice>());
}

int ScriptedModalUi::runDialog(QDialog& dialog)
{
    calls.push_back({Kind::Dialog, QString::fromLatin1(dialog.metaObject()->className()), {}});
    if (dialogs.empty()) return QDialog::Rejected;
    // Taken off the queue before it runs, so a dialog opened from inside the script gets the next
    // script and not this one again.
    auto script = dialogs.front();
    dialogs.pop_front();
    return script(dialog);
}

bool ScriptedModalUi::showProgress(QWidget*, const QString&, int done, int total)
{
    calls.push_back({Kind::Progress, QStringLiteral("%1/%2").arg(done).arg(total), {}});
    // With the default of -1 no step from 0 up matches, so the work runs to its end.
    return done != cancelProgressAt;
}

bool ScriptedModalUi::openUrl(const QString& url)
{
    calls.push_back({Kind::Url, url, {}});
    return opensUrls;
}
