#pragma once

#include <QString>

#include "model/document/PartRecord.h"

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;

// Small pieces shared by the part dialogs: copying a record font, pop-up menu items
// that carry their tag, and the dialogs' buttons, which Enter never presses, with the status
// line below them.

// Copies a font's fields (not its padding), keeping the name NUL-terminated.
void CopyPartFont(const PartFont& from, PartFont& to);

QAction* AddTaggedItem(QMenu* menu, const QString& caption, int tag, bool checkable, bool checked);

// A 49 x 21 button at (x, 4) of its panel, with its tag, never the default button.
QPushButton* MakeDialogButton(QWidget* parent, const QString& caption, int tag, int x);

// The foot of a part dialog: a panel with "決定", which accepts the dialog, and "中止", which
// rejects it; and a status line whose first panel is for the preview's size and whose second
// the dialog sizes and adds itself.
struct DialogFoot {
    QFrame* buttonPanel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QStatusBar* statusLine = nullptr;
    QLabel* sizePanel = nullptr;
    QLabel* sparePanel = nullptr;
};
DialogFoot MakeDialogFoot(QDialog* dialog);
