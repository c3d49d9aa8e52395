#pragma once

#include <QString>

#include "model/document/PageGeometry.h"
#include "model/document/PartRecord.h"
#include "model/files/PaperTable.h"

// The fields of the page setup dialog, in the order confirmation takes them.
enum class PageSetupField {
    None,
    Size,
    Width,
    Height,
    TopMargin,
    BottomMargin,
    LeftMargin,
    RightMargin
};

// The dialog's label of a field without its colon ("横幅"); empty for None.
QString PageSetupFieldLabel(PageSetupField field);

// The warning shown when a page setup value cannot be taken; a second line names the
// field ("「横幅」の値が正しくありません。") unless it is None.
QString BadPageSetupMessage(PageSetupField field = PageSetupField::None);

// What the page setup dialog shows and keeps while it is open, without any widget: the
// paper table, the selected list entry, the user-defined size and the six edit texts.
// The dialog copies the texts in and out and only displays; confirmation writes into the
// caller's PageSetup. Owns its table and texts; holds no reference to the page setup.
class PageSetupForm
{
public:
    // Fills the form as the dialog opens: selects the stored PaperIndex (row 0 when the
    // table has no such listed row), takes the stored size as the user-defined size and
    // shows the margins in general form.
    PageSetupForm(const PaperTable& table, const PageSetup& setup);

    const PaperTable& table() const { return Table; }
    int selectedEntry() const { return Entry; }
    int selectedRow() const { return Table.rowOfEntry(Entry); }

    // A new list selection: shows the row's size texts, or the user-defined size for row 0.
    void selectEntry(int entry);
    // Leaving the width or height edit: the text's number, or 0.0, becomes the
    // user-defined value; the text stays as typed.
    void leaveWidth();
    void leaveHeight();

    // Whether the width and height edits take input (only for row 0).
    bool sizeEditable() const { return selectedRow() == 0; }

    // 縦 or 横: landscape shows every paper with its width and height swapped (A4 as 297 x
    // 210), the user-defined size included, and keeps the paper's name. The form opens in
    // landscape when the stored page is wider than high; turning swaps the shown texts.
    bool landscape() const { return Landscape; }
    void setLandscape(bool landscape);

    // The text of the width, height or a margin edit as typed; empty for None and Size.
    QString text(PageSetupField field) const;
    void setText(PageSetupField field, const QString& text);
    // The user-defined size as the form keeps it (upright, in millimetres).
    double userWidth() const { return UserWidth; }
    double userHeight() const { return UserHeight; }
    void setUserSize(double width, double height)
    {
        UserWidth = width;
        UserHeight = height;
    }

private:
    QString* textOf(PageSetupField field);

    double UserWidth = 0.0;
    double UserHeight = 0.0;
    QString Wid, Hei, Top, Bot, Lef, Rig; // the edit texts
    PaperTable Table;
    int Entry = -1;
    bool Landscape = false;
};

// Confirmation: writes PaperIndex, the size and the margins into `setup` one by one, each
// the moment it converts, and stops at the first text that does not convert or at a width
// or height that is not above zero (a page needs an area) or is above kMaxPageLength. False then;
// the values written before stay. `setup` is untouched by a form without a selection. For row 0 the
// user-defined values are taken, not the texts, so a size edit must be left first.
// `failed`, when given, receives the field that stopped confirmation (None on success).
bool ConfirmPageSetup(const PageSetupForm& form, PageSetup& setup,
                      PageSetupField* failed = nullptr);
