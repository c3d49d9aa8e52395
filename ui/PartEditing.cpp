// Placing parts on pages, editing them in their dialogs, reordering and deleting them,
// and the colours of the page frames. Each change is a document operation sent through
// Edit; the controls follow the records.

#include "model/PartStrings.h"
#include "model/FileNames.h"
#include "model/PageGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "ui/RenderPart.h"
#include "ui/CalendarDialog.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"
#include "ui/TextDialog.h"

int TMain::FindFreeSlot(int page, int s)
{
    if (s != -1) return s;
    if (PartCount(page) < kSlotsPerPage) return PartCount(page);
    Ui->showWarning(this, QStringLiteral("これ以上は部品の追加は出来ません。\n"
                                         "部品は1ﾍﾟｰｼﾞに最大40個までです。"));
    return -1;
}

void TMain::showRenderError(const QString& message)
{
    Ui->showError(this, message);
}

void TMain::EditCalendarPart(int page, int s)
{
    editInDialog<CalendarDialog>(page, s, ShowCalendarDialog);
}

void TMain::EditTextPart(int page, int s)
{
    editInDialog<TextDialog>(page, s, ShowTextDialog);
}

// Adds `rec` at the top-left of the page's visible area, or puts it in place of the part
// in `s` where that stands, `shift` further right and down.
EditResult TMain::placePart(int page, int s, TPartRecord rec, QString* drawingError, QPoint shift)
{
    const QString added = rec.Kind == pkCalendar ? QStringLiteral("ｶﾚﾝﾀﾞｰ追加")
                          : rec.Kind == pkImage  ? QStringLiteral("画像追加")
                                                 : QStringLiteral("文字追加");
    const QPoint at =
        s == -1 ? visibleTopLeft(page) : QPoint(Doc.part(page, s).Left, Doc.part(page, s).Top);
    rec.Left = at.x() + shift.x();
    rec.Top = at.y() + shift.y();
    const EditOutcome out = Edit(
        [&](Document& doc) { return s == -1 ? doc.add(page, rec) : doc.replace(page, s, rec); },
        Step{s == -1 ? added : QStringLiteral("変更")});
    if (drawingError) *drawingError = out.drawingError;
    return out.result;
}

template <typename Dialog>
void TMain::editInDialog(int page, int s, bool (*show)(Dialog&, TPartRecord&))
{
    if (FindFreeSlot(page, s) < 0) return;
    TPartRecord rec = s == -1 ? TPartRecord() : Doc.part(page, s);
    {
        Dialog dialog(this, *Ui);
        if (!show(dialog, rec)) return;
    }
    // A part whose calendar cannot be drawn keeps its new record, and that is a step like
    // any other, so it can be taken back.
    QString error;
    placePart(page, s, rec, &error);
    if (!error.isEmpty()) showRenderError(error);
}

void TMain::EditImagePart(int page, int s)
{
    if (FindFreeSlot(page, s) < 0) return;
    ModalUi::FileRequest r;
    r.filter = QStringLiteral("画像ﾌｧｲﾙ (*.jpg,*.png,*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|"
                              "JPEGｲﾒｰｼﾞ (*.jpg)|*.jpg;*.jpeg|PNGｲﾒｰｼﾞ (*.png)|*.png|"
                              "ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp");
    r.picturePreview = true;
    r.directory = PictureFolder;
    if (s != -1) {
        // The file the part shows, named in full so that the dialog can open it at once.
        const QString path = LocatePhoto(ImagePath(Doc.part(page, s)), DocumentFolder);
        r.directory = FolderOf(path);
        r.fileName = FileNameOf(path);
    }
    const auto chosen = Ui->chooseFile(this, r);
    if (!chosen) return;
    if (!storablePicturePath(*chosen)) return;
    PictureFolder = FolderOf(*chosen);
    // A newly chosen picture shows at its natural size, which its header gives. It is
    // decoded at that size here, once: drawing the new part finds it in the cache.
    TPartRecord rec;
    SetImagePath(rec, *chosen);
    rec.Kind = pkImage;
    const QSize natural = Pictures.header(*chosen).shown();
    // A new photo larger than the page is brought down to fit it; a changed file keeps the
    // part's frame: it is fitted inside the part's box with its own proportions.
    const QRect box = s == -1 ? QRect()
                              : QRect(Doc.part(page, s).Left, Doc.part(page, s).Top,
                                      Doc.part(page, s).Width, Doc.part(page, s).Height);
    const QSize size = natural.isEmpty() ? natural
                       : s == -1         ? newPhotoSize(page, natural)
                                         : FitInside(natural, box.size());
    rec.Width = size.width();
    rec.Height = size.height();
    PagePaint options;
    options.cache = &Pictures;
    options.photoScale = photoScale(*this);
    PartPicture picture;
    if (!natural.isEmpty())
        picture = MakePartPicture(
            rec, photoContext(),
            PictureBudgetLeft(*pageContent(page), s == -1 ? nullptr : slot(page, s)), options);
    if (!picture.decodedAt.isValid()) { // the placeholder, at its own size
        picture = PartPicture();
        picture.image = ErrorPicture();
        rec.Width = picture.image.width();
        rec.Height = picture.image.height();
    }
    // A changed picture stands centred in the box the part had.
    const QPoint shift =
        s == -1 ? QPoint() : QPoint((box.width() - rec.Width) / 2, (box.height() - rec.Height) / 2);
    const EditResult placed = placePart(page, s, rec, nullptr, shift);
    // The same file chosen again is read again: it may have changed since.
    if (placed.ok() && s != -1) slot(page, placed.slot)->setPicture(picture);
}

void TMain::SetFrameColours(int page, uint32_t fill, uint32_t outline)
{
    Edit([&](Document& doc) { return doc.setPageColours(page, fill, outline); }, Step());
}

void TMain::ImageDblClick(PartControl* sender)
{
    const int page = activePage();
    switch (sender->Kind) {
    case pkText:
        EditTextPart(page, sender->Tag);
        break;
    case pkImage:
        EditImagePart(page, sender->Tag);
        break;
    case pkCalendar:
        EditCalendarPart(page, sender->Tag);
        break;
    default:
        break;
    }
    HoverZone = dzNone;
    DragMode = dzNone;
}

int TMain::currentSlot() const
{
    // The selected part counts only on the page being shown.
    const int page = activePage();
    if (!CurrentPart || !Doc.isPart(page, CurrentPart->Tag) ||
        slot(page, CurrentPart->Tag) != CurrentPart)
        return -1;
    return CurrentPart->Tag;
}

void TMain::BringPartToFront()
{
    const int s = currentSlot();
    if (s < 0) return;
    Edit([&](Document& doc) { return doc.bringToFront(activePage(), s); },
         Step{QStringLiteral("最前面")});
}

void TMain::SendPartToBack()
{
    const int s = currentSlot();
    if (s < 0) return;
    Edit([&](Document& doc) { return doc.sendToBack(activePage(), s); },
         Step{QStringLiteral("最背面")});
}

void TMain::DeletePart()
{
    if (!CurrentPart) return;
    if (!Ui->askYesNo(this, QStringLiteral("このｱｲﾃﾑを削除してもいいですか？"))) return;
    const int s = currentSlot();
    if (s < 0) return;
    Edit([&](Document& doc) { return doc.remove(activePage(), s); }, Step{QStringLiteral("削除")});
}
