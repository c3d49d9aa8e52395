/*
 * Holds the texts of the page setup form and turns them back into a TPageSetup. The user's own
 * size lives in UserWidth and UserHeight, apart from the shown Wid and Hei, so choosing a listed
 * paper and then row 0 again brings it back. For row 0 ConfirmPageSetup reads those numbers and
 * not the texts, so leaveWidth and leaveHeight must have run before it.
 */
#include "output/PageSetupForm.h"

#include "output/NumberText.h"

QString BadPageSetupMessage()
{
    return QStringLiteral("間違った値が設定されています。");
}

PageSetupForm::PageSetupForm(const PaperTable& table, const TPageSetup& setup)
    : UserWidth(setup.Width), UserHeight(setup.Height), Top(FormatGeneral(setup.TopMargin)),
      Bot(FormatGeneral(setup.BottomMargin)), Lef(FormatGeneral(setup.LeftMargin)),
      Rig(FormatGeneral(setup.RightMargin)), Table(table)
{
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
}

void PageSetupForm::leaveWidth()
{
    // Text that is no number becomes 0.
    UserWidth = ParseDecimal(Wid).value_or(0.0);
}

void PageSetupForm::leaveHeight()
{
    UserHeight = ParseDecimal(Hei).value_or(0.0);
}

// setup is filled as each value passes, so after false it can hold new and old values together; a
// caller that needs the old one intact passes a copy.
bool ConfirmPageSetup(const PageSetupForm& form, TPageSetup& setup)
{
    const int row = form.selectedRow();
    if (row < 0) return false;
    setup.PaperIndex = static_cast<uint32_t>(row);

    if (row == 0) {
        if (!IsPageLength(form.UserWidth)) return false;
        setup.Width = form.UserWidth;
        if (!IsPageLength(form.UserHeight)) return false;
        setup.Height = form.UserHeight;
    } else {
        const auto width = ParseDecimal(form.Wid);
        if (!width || !IsPageLength(*width)) return false;
        setup.Width = *width;
        const auto height = ParseDecimal(form.Hei);
        if (!height || !IsPageLength(*height)) return false;
        setup.Height = *height;
    }

    // The two arrays pair by index. A margin only has to parse here; PrintTargetRect decides
    // whether it leaves room.
    double* const margins[] = {&setup.TopMargin, &setup.BottomMargin, &setup.LeftMargin,
                               &setup.RightMargin};
    const QString* const texts[] = {&form.Top, &form.Bot, &form.Lef, &form.Rig};
    for (int i = 0; i < 4; ++i) {
        const auto value = ParseDecimal(*texts[i]);
        if (!value) return false;
        *margins[i] = *value;
    }
    return true;
}
