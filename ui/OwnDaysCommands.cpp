// The window's side of the own days: the 予定と記念日 dialog from the 表示 menu, the
// calendar dialog's menu or a dropped .ics file, each change of the list one step.

#include "model/OwnDays.h"
#include "ui/CalendarDialog.h"
#include "ui/OwnDaysDialog.h"
#include "ui/RenderPart.h"
#include "ui/TMain.h"

RenderContext TMain::documentContext() const
{
    RenderContext ctx = ScreenRenderContext();
    ctx.days = DocumentDaysOf(Doc);
    return ctx;
}

void TMain::ShowOwnDays(const QString& importPath)
{
    if (!hasDocument()) return;
    OwnDaysDialog dialog(this, *Ui, DaysOf(Doc), DocumentYears(Doc),
                         [this](const OwnDayList& days, const QString& step) {
                             const EditOutcome out = Edit(
                                 [&](Document& doc) { return SetDays(doc, days); }, Step{step});
                             if (!out.drawingError.isEmpty()) showRenderError(out.drawingError);
                         });
    if (!importPath.isEmpty()) dialog.importPath(importPath);
    Ui->runDialog(dialog);
}

void TMain::connectOwnDays(CalendarDialog& dialog)
{
    dialog.documentDays = DocumentDaysOf(Doc);
    dialog.editOwnDays = [this] {
        ShowOwnDays();
        return DocumentDaysOf(Doc);
    };
}
