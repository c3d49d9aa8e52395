// Whole-page operations: a new document, clearing a page, copying a page onto another.

#include <QScrollArea>
#include <QScrollBar>

#include "model/PageGeometry.h"
#include "model/YearPages.h"
#include "ui/RenderPart.h"
#include "ui/PageCopyDialog.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

// Starts over with a blank document that keeps the present page setup. The modified flag, path and
// history are reset after the edit, so that nothing the edit marks or records outlasts the call.
void TMain::NewDocument()
{
    setDocumentCommandsEnabled(true);
    // The current part, selection and drag state are dropped before the controls and the old
    // document go, so none of them is left referring to a part that no longer exists.
    CurrentPart = nullptr;
    clearSelection();
    DragMode = HoverZone = dzNone;
    DocumentFolder.clear();
    for (int p = 0; p < kPageCount; ++p) {
        QScrollArea* area = pageArea(p);
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
    }
    const RenderContext ctx = ScreenRenderContext();
    const QSize frame = PageSizePixels(Doc.setup, ctx.dpiX, ctx.dpiY);
    dropControls();
    Edit(
        [&](Document& doc) {
            // The blank document is built from the old setup before the assignment replaces it,
            // which is how the setup carries over.
            doc = Document::Blank(doc.setup, frame);
            EditResult all;
            // All bits are set because the whole document is replaced, not one page of it.
            all.changed.set();
            return all;
        },
        Step());
    setStatusText(0, QStringLiteral("新規ｶﾚﾝﾀﾞｰ"));
    setActivePage(0);
    Modified = false;
    DocumentPath.clear();
    History.clear();
    historyChanged();
}

void TMain::ClearPage(int page)
{
    Edit([page](Document& doc) { return doc.clearPage(page); }, Step{QStringLiteral("ﾍﾟｰｼﾞｸﾘｱ")});
}

void TMain::CopyPage()
{
    int source = 0, target = 0;
    {
        // The inner scope destroys the dialog before the question and the edit; only the two
        // indices leave it.
        PageCopyDialog dialog(this, activePage());
        if (!ShowPageCopyDialog(dialog, *Ui, source, target)) return;
    }
    if (source == target || source < 0 || target < 0 || source >= kPageCount ||
        target >= kPageCount)
        return;
    // A target whose count is 0 or 1 is overwritten without a question. The message counts pages
    // from one, so index 4 is shown as 5.
    if (PartCount(target) > 1) {
        const QString question = QStringLiteral("%1ﾍﾟｰｼﾞには既に部品が存在します。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを行うと現在の部品は消えてしまいます。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを実行してもいいですか？")
                                     .arg(target + 1);
        if (!Ui->askYesNo(this, question)) return;
    }
    // Every part is copied even when its calendar cannot be drawn, so the page always
    // holds what its count says; the first drawing error is reported once at the end.
    const EditOutcome copied =
        Edit([source, target](Document& doc) { return doc.copyPage(source, target); },
             Step{QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ")});
    if (!copied.drawingError.isEmpty()) showRenderError(copied.drawingError);
}

// Uses the active page as the model for the year. The pages that would be replaced are worked out
// before the edit, so a No leaves the document unchanged.
void TMain::MakeYear()
{
    const int model = activePage();
    const QList<int> replaced = PagesReplacedByYear(Doc, model);
    if (!replaced.isEmpty()) {
        QStringList numbers;
        // Indices 0 and 2 are shown to the user as "1, 3".
        for (const int p : replaced)
            numbers.append(QString::number(p + 1));
        if (!Ui->askYesNo(this, QStringLiteral("%1ﾍﾟｰｼﾞの部品を置き換えますか？")
                                    .arg(numbers.join(QStringLiteral(", ")))))
            return;
    }
    const EditOutcome made = Edit([model](Document& doc) { return MakeYearFromPage(doc, model); },
                                  Step{QStringLiteral("12か月作成")});
    // The edit has already been made by now; the error is only reported and nothing is rolled back
    // here.
    if (!made.drawingError.isEmpty()) showRenderError(made.drawingError);
}
