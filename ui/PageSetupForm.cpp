/*
 * Holds the page setup dialog's state as edit texts plus a user-defined size in numbers, and turns
 * it into a PageSetup on confirmation. Selecting a list entry refills the two size texts, and
 * leaving a size edit parses its text back into the numbers. Those numbers stay in portrait order,
 * so the landscape flag decides which of them the width edit stands for. Confirmation only reads
 * the form and reports the field that stopped it, which the message functions turn into a warning.
 */
#include "ui/PageSetupForm.h"

#include "ui/NumberText.h"

#include <utility>

QString PageSetupFieldLabel(PageSetupField field)
{
    switch (field) {
    case PageSetupField::Size:
        return QStringLiteral("ｻｲｽﾞ");
    case PageSetupField::Width:
        return QStringLiteral("横幅");
    case PageSetupField::Height:
        return QStringLiteral("縦幅");
    case PageSetupField::TopMargin:
        return QStringLiteral("上余白");
    case PageSetupField::BottomMargin:
        return QStringLiteral("下余白");
    case PageSetupField::LeftMargin:
        return QStringLiteral("左余白");
    case PageSetupField::RightMargin:
        return QStringLiteral("右余白");
    case PageSetupField::None:
        break;
    }
    return QString();
}

QString BadPageSetupMessage(PageSetupField field)
{
    const QString first = QStringLiteral("間違った値が設定されています。");
    if (field == PageSetupField::None) return first;
    return first +
           QStringLiteral("\n「%1」の値が正しくありません。").arg(PageSetupFieldLabel(field));
}

PageSetupForm::PageSetupForm(const PaperTable& table, const PageSetup& setup)
    : UserWidth(setup.Width), UserHeight(setup.Height), Top(FormatGeneral(setup.TopMargin)),
      Bot(FormatGeneral(setup.BottomMargin)), Lef(FormatGeneral(setup.LeftMargin)),
      Rig(FormatGeneral(setup.RightMargin)), Table(table), Landscape(setup.Width > setup.Height)
{
    // The stored size is already turned; the user-defined size is kept as it is shown.
    if (Landscape) std::swap(UserWidth, UserHeight);
    // Comes after the swap because it reads the user-defined size and the orientation. A stored
    // 297 x 210 page is kept here as 210 x 297, and for row 0 the selection turns the texts back
    // to 297 and 210.
    selectEntry(Table.entryForPaperIndex(setup.PaperIndex));
}

void PageSetupForm::selectEntry(int entry)
{
    Entry = entry;
    const int row = selectedRow();
    if (row == 0) {
        Wid = FormatGeneral(UserWidth);
        Hei = FormatGeneral(UserHeight);
    } else {
        Wid = Table.widthText(row);
        Hei = Table.heightText(row);
    }
    // Only the texts turn; the user-defined numbers keep their portrait order, so selecting again
    // never turns them twice.
    if (Landscape) std::swap(Wid, Hei);
}

void PageSetupForm::setLandscape(bool landscape)
{
    // Without this return, setting the same orientation again would rebuild the size texts and
    // lose what is being typed.
    if (landscape == Landscape) return;
    // A size typed but not yet left is taken before the texts turn.
    if (sizeEditable()) {
        // Both calls must run while the old orientation is still set, since it picks the number
        // each text goes to. Typed in portrait, 100 and 150 are kept as width 100 and height 150,
        // and then show as 150 and 100 in landscape.
        leaveWidth();
        leaveHeight();
    }
    Landscape = landscape;
    selectEntry(Entry);
}

void PageSetupForm::leaveWidth()
{
    (Landscape ? UserHeight : UserWidth) = ParseDecimal(Wid).value_or(0.0);
}

void PageSetupForm::leaveHeight()
{
    (Landscape ? UserWidth : UserHeight) = ParseDecimal(Hei).value_or(0.0);
}

namespace
{

// Confirmation proper; answers the field that stopped it, None when all were taken.
PageSetupField confirm(const PageSetupForm& form, PageSetup& setup)
{
    const int row = form.selectedRow();
    if (row < 0) return PageSetupField::Size;
    // Row numbers double as the stored paper index, and the check above keeps a negative row from
    // wrapping to a huge unsigned value.
    setup.PaperIndex = static_cast<uint32_t>(row);

    if (row == 0) {
        // The user-defined size is kept upright; the page takes it as shown.
        const double width = form.landscape() ? form.userHeight() : form.userWidth();
        const double height = form.landscape() ? form.userWidth() : form.userHeight();
        // A typed text that did not parse was kept as 0.0 when its edit was left, so it is refused
        // here as a length not above zero.
        if (!IsPageLength(width)) return PageSetupField::Width;
        setup.Width = width;
        if (!IsPageLength(height)) return PageSetupField::Height;
        setup.Height = height;
    } else {
        // These texts were already turned when the entry was selected, so no orientation check is
        // needed: A4 in landscape reads 297 here.
        const auto width = ParseDecimal(form.text(PageSetupField::Width));
        if (!width || !IsPageLength(*width)) return PageSetupField::Width;
        setup.Width = *width;
        const auto height = ParseDecimal(form.text(PageSetupField::Height));
        if (!height || !IsPageLength(*height)) return PageSetupField::Height;
        setup.Height = *height;
    }

    // The two arrays run in parallel: a margin's target and its field must sit at the same index,
    // or a value lands in the wrong margin.
    double* const margins[] = {&setup.TopMargin, &setup.BottomMargin, &setup.LeftMargin,
                               &setup.RightMargin};
    const PageSetupField fields[] = {PageSetupField::TopMargin, PageSetupField::BottomMargin,
                                     PageSetupField::LeftMargin, PageSetupField::RightMargin};
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseDecimal(form.text(fields[i]));
        if (!value) return fields[i];
        *margins[i] = *value;
    }
    return PageSetupField::None;
}

} // namespace

bool ConfirmPageSetup(const PageSetupForm& form, PageSetup& setup, PageSetupField* failed)
{
    const PageSetupField field = confirm(form, setup);
    if (failed) *failed = field;
    return field == PageSetupField::None;
}

QString* PageSetupForm::textOf(PageSetupField field)
{
    switch (field) {
    case PageSetupField::Width:
        return &Wid;
    case PageSetupField::Height:
        return &Hei;
    case PageSetupField::TopMargin:
        return &Top;
    case PageSetupField::BottomMargin:
        return &Bot;
    case PageSetupField::LeftMargin:
        return &Lef;
    case PageSetupField::RightMargin:
        return &Rig;
    case PageSetupField::None:
    case PageSetupField::Size:
        break;
    }
    return nullptr;
}

QString PageSetupForm::text(PageSetupField field) const
{
    // The cast lets reading share the lookup that setText writes through; nothing is modified
    // here.
    const QString* t = const_cast<PageSetupForm*>(this)->textOf(field);
    return t ? *t : QString();
}

// Changes the text alone. For a user-defined size the number follows only when leaveWidth or
// leaveHeight is called; None and Size have no text and are ignored.
void PageSetupForm::setText(PageSetupField field, const QString& text)
{
    if (QString* t = textOf(field)) *t = text;
}
