/*
 * Puts the program's questions, messages and choices on screen as modal Qt dialogs. A choice is
 * made in a dialog that lives for one call, and comes back as a value, or as nullopt when the user
 * cancels. Progress is the exception: its dialog is kept between calls of showProgress, from the
 * first step until the end or a cancel.
 */
#include "ui/ModalUi.h"

#include <algorithm>
#include <memory>

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPrinter>
#include <QUrl>

#include "ui/FontColourDialog.h"
#include "ui/PictureFileDialog.h"

namespace
{
const QString kTitle = QStringLiteral("確認");

void message(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}
} // namespace

// Turns a "name|patterns|name|patterns" string into Qt's filter list. "Photos|*.jpg;*.png" becomes
// "Photos (*.jpg *.png) (*.jpg *.png)", while "All (*.*)|*.*" becomes "All (*.*) (*.*)".
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Steps through whole pairs, so a last name without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Qt takes the patterns from the last parentheses, which the dialogs hide; a name
        // that lists no patterns of its own shows them once.
        const QString name = parts[i].trimmed().endsWith(u')')
                                 ? parts[i]
                                 : QStringLiteral("%1 (%2)").arg(parts[i], patterns);
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

bool QtModalUi::askYesNo(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Anything but a press on Yes counts as no, including closing the box.
    return box.exec() == QMessageBox::Yes;
}

ModalUi::Answer QtModalUi::askYesNoCancel(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, kTitle, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Also reached when the box is closed with Esc, so leaving the question never counts as Yes or
    // No.
    default:
        return Answer::Cancel;
    }
}

void QtModalUi::showError(QWidget* parent, const QString& text)
{
    message(parent, QMessageBox::Critical, text);
}

void QtModalUi::showWarning(QWidget* parent, const QString& text)
{
    message(parent, QMessageBox::Warning, text);
}

std::optional<QString> QtModalUi::chooseFile(QWidget* parent, const FileRequest& r)
{
    std::unique_ptr<QFileDialog> owned = r.picturePreview
                                             ? std::make_unique<PictureFileDialog>(parent, r.title)
                                             : std::make_unique<QFileDialog>(parent, r.title);
    QFileDialog& dlg = *owned;
    dlg.setOption(QFileDialog::HideNameFilterDetails, true);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setNameFilters(QtNameFilters(r.filter));
    dlg.setDefaultSuffix(r.defaultSuffix);
    // The option is a negative one, so the request's flag is turned round.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
    if (!r.directory.isEmpty()) dlg.setDirectory(r.directory);
    if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
    QComboBox* options = nullptr;
    if (!r.options.isEmpty()) {
        // Qt's own dialog, whose grid takes one more row under the file type.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        // If the dialog has no grid layout the choice is left out, options stays null and
        // chosenOption is not written.
        if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
            options = new QComboBox(&dlg);
            options->setObjectName(QStringLiteral("FileOptions"));
            options->addItems(r.options);
            // Keeps a remembered index valid when the list is shorter now: with three entries, 7
            // becomes 2 and -1 becomes 0. The list is not empty here, so the upper bound is at
            // least 0.
            options->setCurrentIndex(std::clamp(r.option, 0, int(r.options.size()) - 1));
            // Read once before adding, because the label itself makes the grid a row longer and
            // the box belongs beside it.
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(r.optionLabel, &dlg), row, 0);
            grid->addWidget(options, row, 1);
        }
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // Written only after acceptance, so a cancelled dialog leaves the caller's value alone.
    if (options && r.chosenOption) *r.chosenOption = options->currentIndex();
    return dlg.selectedFiles().constFirst();
}

std::optional<QColor> QtModalUi::chooseColor(QWidget* parent, const QColor& initial)
{
    QColorDialog dlg(initial, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.selectedColor();
}

std::optional<PartFont> QtModalUi::chooseFont(QWidget* parent, const PartFont& initial)
{
    FontColourDialog dlg(initial, parent);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.selectedFont();
}

std::optional<ModalUi::PrintChoice> QtModalUi::choosePrint(QWidget* parent, QPrinter& printer,
                                                           int maxPage)
{
    // The dialog works on the caller's printer, so the accepted printer settings stay in that
    // object for the print job.
    QPrintDialog dlg(&printer, parent);
    dlg.setMinMax(1, maxPage);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrintChoice c;
    c.rangeChosen = printer.printRange() == QPrinter::PageRange;
    // Without a chosen range the result covers everything: with maxPage 12 that is 1 to 12, while
    // a range of 3 to 5 is passed on as it is. rangeChosen tells the two apart.
    c.fromPage = c.rangeChosen ? printer.fromPage() : 1;
    c.toPage = c.rangeChosen ? printer.toPage() : maxPage;
    return c;
}

// Defined here, where QProgressDialog is a complete type, as the unique_ptr holding it needs for
// deleting it.
QtModalUi::QtModalUi() = default;
QtModalUi::~QtModalUi() = default;

int QtModalUi::runDialog(QDialog& dialog)
{
    return dialog.exec();
}

// Called repeatedly by a running job, which should stop when it returns false. A done of 0 starts
// a new dialog, replacing one left over; reaching total or a cancel destroys it. With a total of 0
// both happen in the same call.
bool QtModalUi::showProgress(QWidget* parent, const QString& label, int done, int total)
{
    if (done == 0 || !Progress) {
        Progress = std::make_unique<QProgressDialog>(label, QProgressDialog::tr("Cancel"), 0, total,
                                                     parent);
        Progress->setWindowTitle(QStringLiteral("Pelmora"));
        Progress->setWindowModality(Qt::WindowModal);
        // Measured in milliseconds, so short jobs finish without a dialog flashing up.
        Progress->setMinimumDuration(500);
        // The dialog must not close or reset itself at the last step, because its end is decided
        // below.
        Progress->setAutoClose(false);
        Progress->setAutoReset(false);
    }
    // A window-modal progress dialog handles its events (the cancel button) in setValue.
    Progress->setValue(done);
    // Read before the reset, which destroys the dialog.
    const bool cancelled = Progress->wasCanceled();
    if (done >= total || cancelled) Progress.reset();
    return !cancelled;
}

bool QtModalUi::openUrl(const QString& url)
{
    // Text without a colon is a file path, and so is anything with a leading slash, even when it
    // holds a colon, as in /tmp/a:b. The rest is taken as a URL.
    const QUrl u =
        url.contains(u':') && !url.startsWith(u'/') ? QUrl(url) : QUrl::fromLocalFile(url);
    return QDesktopServices::openUrl(u);
}
