// Whole-page operations: a new document, clearing a page, copying a page onto another.

#include <QScrollArea>
#include <QScrollBar>

#include "model/PageGeometry.h"
#include "ui/RenderPart.h"
#include "ui/TCopy.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"

void TMain::NewDocument()
{
    TPartRecord frame;
    enableDocumentCommands();
    const RenderContext ctx = ScreenRenderContext();
    CurrentPart = nullptr;
    DragMode = HoverZone = dzNone;
    DocumentFolder.clear();
    for (int p = 0; p < kPages; ++p) {
        QScrollArea* area = pageArea(p);
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        setPartCount(p, 0);
        for (int s = 0; s < kSlots; ++s) {
            delete slot(p, s);
            slot(p, s) = nullptr;
        }
        frame.Kind = pkFrame;
        TImageEx* part = CreatePartControl(frame, p, 0);
        const QSize size = PageSizePixels(PageSetup, ctx.dpiX, ctx.dpiY);
        frame.Width = size.width();
        frame.Height = size.height();
        frame.Param1 = int32_t(kWhite);
        frame.Param2 = int32_t(kWhite);
        SetPartRecord(*part, frame);
        RenderPart(*part, ctx);
        updatePageExtent(p);
    }
    setStatusText(0, QStringLiteral("新規ｶﾚﾝﾀﾞｰ"));
    setActivePage(0);
    Modified = false;
}

void TMain::ClearPage(int page)
{
    for (int s = 1; s < PartCount(page); ++s) {
        if (CurrentPart == slot(page, s))
            CurrentPart = nullptr;
        delete slot(page, s);
        slot(page, s) = nullptr;
    }
    SetFrameColours(page, kWhite, kWhite);
    setPartCount(page, 1);
    updatePageExtent(page);
    Modified = true;
}

void TMain::CopyPage()
{
    int source = 0, target = 0;
    {
        TCopy dialog(this, activePage());
        if (!ShowPageCopyDialog(dialog, *Ui, source, target))
            return;
    }
    if (source == target || source < 0 || target < 0 || source >= kPages || target >= kPages)
        return;
    if (PartCount(target) > 1) {
        const QString question = QStringLiteral("%1ﾍﾟｰｼﾞには既に部品が存在します。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを行うと現在の部品は消えてしまいます。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを実行してもいいですか？")
                                     .arg(target + 1);
        if (!Ui->askYesNo(this, question))
            return;
    }
    ClearPage(target);
    const RenderContext ctx = ScreenRenderContext();
    TPartRecord rec;
    GetPartRecord(*slot(source, 0), rec);
    SetPartRecord(*slot(target, 0), rec);
    RenderPart(*slot(target, 0), ctx);
    // Every part is copied even when its calendar cannot be drawn, so the page always
    // holds what its count says; the first drawing error is reported once at the end.
    QString firstError;
    for (int s = 1; s < PartCount(source); ++s) {
        GetPartRecord(*slot(source, s), rec);
        recreatePart(rec, pagePosition(slot(source, s)), target, s, ctx, firstError);
    }
    updatePageExtent(target);
    if (!firstError.isEmpty())
        showRenderError(firstError);
}

TImageEx* TMain::recreatePart(const TPartRecord& rec, QPoint at, int page, int s,
                              const RenderContext& ctx, QString& firstError)
{
    // The control is placed relative to the visible part of the page; the record keeps
    // the page coordinates.
    TPartRecord placed = rec;
    placed.Left = ControlCoordinate(ControlCoordinate(at.x()) - scrollOffset(page).x());
    placed.Top = ControlCoordinate(ControlCoordinate(at.y()) - scrollOffset(page).y());
    TImageEx* part = CreatePartControl(placed, page, s);
    TPartRecord stored = rec;
    stored.Left = KeptOrControl(rec.Left, at.x(), ControlCoordinate);
    stored.Top = KeptOrControl(rec.Top, at.y(), ControlCoordinate);
    SetPartRecord(*part, stored);
    try {
        RenderPart(*part, ctx);
    } catch (const RenderError& e) {
        if (firstError.isEmpty())
            firstError = e.message();
    }
    return part;
}
