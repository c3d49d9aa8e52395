#pragma once

#include <QString>

#include "model/document/PartRecord.h"

class QAction;
class QMenu;
class QPushButton;
class QWidget;

// Small pieces shared by the part dialogs: copying a record font, pop-up menu items
// that carry their tag, and the dialogs' buttons, which Enter never presses.

// Copies a font's fields (not its padding), keeping the name NUL-terminated.
void CopyPartFont(const PartFont& from, PartFont& to);

QAction* AddTaggedItem(QMenu* menu, const QString& caption, int tag, bool checkable, bool checked);

// A 49 x 21 button at (x, 4) of its panel, with its tag, never the default button.
QPushButton* MakeDialogButton(QWidget* parent, const QString& caption, int tag, int x);
