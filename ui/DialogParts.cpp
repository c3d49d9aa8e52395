/*
 * Builds the small pieces the part dialogs have in common: a font copy that keeps its name
 * terminated, tagged menu items, and the foot with its two buttons and status line.
 */
#include "ui/DialogParts.h"

#include <cstring>

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

void CopyPartFont(const PartFont& from, PartFont& to)
{
    std::memcpy(to.Name, from.Name, kFontNameSize);
    // The whole name field is copied, so a source that fills it without a NUL loses its last byte
    // here.
    to.Name[kFontNameSize - 1] = '\0';
    to.Size = from.Size;
    to.Style = from.Style;
    to.Color = from.Color;
}

QAction* AddTaggedItem(QMenu* menu, const QString& caption, int tag, bool checkable, bool checked)
{
    QAction* action = menu->addAction(caption);
    action->setData(tag);
    action->setCheckable(checkable);
    // An action that is not checkable never shows as checked, so `checked` matters only together
    // with `checkable`.
    action->setChecked(checked);
    return action;
}

QPushButton* MakeDialogButton(QWidget* parent, const QString& caption, int tag, int x)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(x, 4, 49, 21);
    button->setProperty("Tag", tag);
    // Enter must not confirm the dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

DialogFoot MakeDialogFoot(QDialog* dialog)
{
    // Every widget made here has a parent under the dialog, which deletes them; the returned
    // struct only points at them.
    DialogFoot foot;
    foot.buttonPanel = new QFrame(dialog);
    foot.okButton = MakeDialogButton(foot.buttonPanel, QStringLiteral("決定"), 0, 4);
    // The first button spans x 4 to 53, so 56 leaves a gap of 3.
    foot.cancelButton = MakeDialogButton(foot.buttonPanel, QStringLiteral("中止"), 1, 56);
    QObject::connect(foot.okButton, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(foot.cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    foot.statusLine = new QStatusBar(dialog);
    foot.sizePanel = new QLabel(foot.statusLine);
    foot.sizePanel->setFixedWidth(84);
    foot.sparePanel = new QLabel(foot.statusLine);
    foot.statusLine->addWidget(foot.sizePanel);
    return foot;
}
