// Placing parts on pages, editing them in their dialogs, reordering and deleting them,
// and the colours of the page frames.

#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>

#include "model/Cp932.h"
#include "model/FileNames.h"
#include "render/PictureLoader.h"
#include "ui/RenderPart.h"
#include "ui/TCale.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"
#include "ui/TStri.h"

namespace {

QString calendarHint(const TPartRecord& rec)
{
    return QStringLiteral("%1年%2月").arg(rec.Param6).arg(rec.Param1);
}

QString storedPath(const TPartRecord& rec) { return FromCp932(StoredPathBytes(rec)); }

// Loads the picture of an image part into its control, which takes the picture's size. The
// picture shares the page's budget with the other parts of the page.
void loadPicture(TImageEx& part, const QString& path)
{
    QImage image = LoadPartPicture(path, PictureBudgetLeft(part));
    if (image.isNull())
        image = ErrorPicture();
    PartPicture picture;
    picture.image = image;
    part.setPicture(picture);
    part.resize(image.size());
}

} // namespace

void TMain::attachPartHandlers(TImageEx* part)
{
    connect(part, &TImageEx::mousePressed, this, [this](TImageEx* p, QMouseEvent* e) {
        ImageMouseDown(p, e->button(), e->position().toPoint());
    });
    connect(part, &TImageEx::mouseMoved, this,
            [this](TImageEx* p, QMouseEvent* e) { ImageMouseMove(p, e->position().toPoint()); });
    connect(part, &TImageEx::mouseReleased, this,
            [this](TImageEx* p, QMouseEvent* e) { ImageMouseUp(p, e->button()); });
    connect(part, &TImageEx::doubleClicked, this, [this](TImageEx* p) { ImageDblClick(p); });
    part->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(part, &QWidget::customContextMenuRequested, this,
            [this, part](const QPoint& pos) { Pm->popup(part->mapToGlobal(pos)); });
}

TImageEx* TMain::CreatePartControl(const TPartRecord& rec, int page, int s)
{
    QWidget* content = pageContent(page);
    auto* part = new TImageEx(content);
    slot(page, s) = part;
    part->Kind = rec.Kind;
    part->Tag = s;
    if (rec.Kind != pkFrame) {
        // Left and Top count from the top-left corner of the visible part of the page.
        part->move(QPoint(ControlCoordinate(rec.Left), ControlCoordinate(rec.Top)) +
                   scrollOffset(page));
        part->setToolTipDuration(5000);
        attachPartHandlers(part);
    }
    switch (rec.Kind) {
    case pkText:
        part->setToolTip(ReadCp932Field(rec.Text, kTextSize));
        break;
    case pkImage: {
        part->Stretch = true;
        const QString path = storedPath(rec);
        loadPicture(*part, LocatePhoto(path, DocumentFolder));
        part->setToolTip(FileNameOf(path));
        break;
    }
    case pkCalendar:
        part->setToolTip(calendarHint(rec));
        break;
    default:
        break;
    }
    part->show();
    // Stacking follows the slots: a new part goes on top of what its page holds.
    part->raise();
    setPartCount(page, PartCount(page) + 1);
    return part;
}

int TMain::FindFreeSlot(int page, int s)
{
    if (s != -1)
        return s;
    if (PartCount(page) < kSlots)
        return PartCount(page);
    Ui->showWarning(this, QStringLiteral("これ以上は部品の追加は出来ません。\n"
                                         "部品は1ﾍﾟｰｼﾞに最大40個までです。"));
    return -1;
}

void TMain::showRenderError(const QString& message) { Ui->showError(this, message); }

void TMain::EditCalendarPart(int page, int s) { editInDialog<TCale>(page, s, ShowCalendarDialog, calendarHint); }

void TMain::EditTextPart(int page, int s)
{
    editInDialog<TStri>(page, s, ShowTextDialog,
                        [](const TPartRecord& rec) { return ReadCp932Field(rec.Text, kTextSize); });
}

template <typename Dialog>
void TMain::editInDialog(int page, int s, bool (*show)(Dialog&, TPartRecord&),
                         QString (*hint)(const TPartRecord&))
{
    const int target = FindFreeSlot(page, s);
    if (target < 0)
        return;
    TPartRecord rec;
    if (s != -1)
        GetPartRecord(*slot(page, s), rec);
    {
        Dialog dialog(this, *Ui);
        if (!show(dialog, rec))
            return;
    }
    TImageEx* part = s == -1 ? CreatePartControl(rec, page, target) : slot(page, target);
    part->setToolTip(hint(rec));
    SetPartRecord(*part, rec);
    try {
        RenderPart(*part);
    } catch (const RenderError& e) {
        // The part keeps its new record; the edit ends here without marking the document.
        updatePageExtent(page);
        showRenderError(e.message());
        return;
    }
    updatePageExtent(page);
    Modified = true;
}

void TMain::EditImagePart(int page, int s)
{
    const int target = FindFreeSlot(page, s);
    if (target < 0)
        return;
    ModalUi::FileRequest r;
    r.filter = QStringLiteral("画像ﾌｧｲﾙ (*.jpg,*.bmp)|*.jpg;*.jpeg;*.bmp|JPEGｲﾒｰｼﾞ (*.jpg)|"
                              "*.jpg;*.jpeg|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp");
    r.picturePreview = true;
    r.directory = PictureFolder;
    if (s != -1) {
        TPartRecord old;
        GetPartRecord(*slot(page, s), old);
        const QString path = storedPath(old);
        r.directory = FolderOf(path);
        r.fileName = BareName(path);
    }
    const auto chosen = Ui->chooseFile(this, r);
    if (!chosen)
        return;
    // The document keeps the path as cp932 in a 253-byte area; a path that cannot be
    // kept exactly is refused rather than stored damaged.
    const auto bytes = ToCp932(*chosen);
    if (!bytes) {
        Ui->showWarning(this, QStringLiteral("ﾌｧｲﾙ名に使えない文字が含まれているため、"
                                             "この画像は使えません。\n"
                                             "ﾌｧｲﾙ名やﾌｫﾙﾀﾞｰ名を変更して下さい。"));
        return;
    }
    if (bytes->size() > kPathAreaSize - 1) {
        Ui->showWarning(this, QStringLiteral("ﾌｧｲﾙ名が長すぎるため、この画像は使えません。\n"
                                             "ﾌｫﾙﾀﾞｰとﾌｧｲﾙ名を合わせて252ﾊﾞｲﾄ以内にして下さい。"));
        return;
    }
    PictureFolder = FolderOf(*chosen);
    TPartRecord rec;
    SetPathAreaBytes(rec, *bytes);
    rec.Kind = pkImage;
    TImageEx* part;
    if (s == -1) {
        part = CreatePartControl(rec, page, target);
    } else {
        part = slot(page, target);
        loadPicture(*part, *chosen);
        part->setToolTip(FileNameOf(*chosen));
    }
    rec.Width = part->width();
    rec.Height = part->height();
    SetPartRecord(*part, rec);
    updatePageExtent(page);
    Modified = true;
}

void TMain::SetFrameColours(int page, uint32_t fill, uint32_t outline)
{
    TImageEx* frame = slot(page, 0);
    TPartRecord rec;
    GetPartRecord(*frame, rec);
    rec.Param1 = int32_t(fill);
    rec.Param2 = int32_t(outline);
    SetPartRecord(*frame, rec);
    RenderPart(*frame);
}

void TMain::ImageDblClick(TImageEx* sender)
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

void TMain::BringPartToFront()
{
    if (!CurrentPart)
        return;
    const int page = activePage();
    const int count = PartCount(page);
    const int i = CurrentPart->Tag;
    if (i <= 0 || i >= count || slot(page, i) != CurrentPart)
        return;
    CurrentPart->raise();
    for (int j = i; j < count - 1; ++j)
        slot(page, j) = slot(page, j + 1);
    slot(page, count - 1) = CurrentPart;
    for (int j = 0; j < count; ++j)
        slot(page, j)->Tag = j;
    Modified = true;
}

void TMain::SendPartToBack()
{
    if (!CurrentPart)
        return;
    const int page = activePage();
    const int count = PartCount(page);
    const int i = CurrentPart->Tag;
    if (i <= 0 || i >= count || slot(page, i) != CurrentPart)
        return;
    CurrentPart->lower();
    slot(page, 0)->lower();
    for (int j = i; j > 1; --j)
        slot(page, j) = slot(page, j - 1);
    slot(page, 1) = CurrentPart;
    for (int j = 0; j < count; ++j)
        slot(page, j)->Tag = j;
    Modified = true;
}

void TMain::DeletePart()
{
    if (!CurrentPart)
        return;
    if (!Ui->askYesNo(this, QStringLiteral("このｱｲﾃﾑを削除してもいいですか？")))
        return;
    const int page = activePage();
    const int count = PartCount(page);
    const int i = CurrentPart->Tag;
    if (i <= 0 || i >= count || slot(page, i) != CurrentPart)
        return;
    destroyPart(CurrentPart);
    CurrentPart = nullptr;
    for (int j = i; j < count - 1; ++j) {
        slot(page, j) = slot(page, j + 1);
        slot(page, j)->Tag = j;
    }
    setPartCount(page, count - 1);
    slot(page, count - 1) = nullptr;
    updatePageExtent(page);
    Modified = true;
}

void TMain::destroyPart(TImageEx* part)
{
    if (CurrentPart == part)
        CurrentPart = nullptr;
    delete part;
}

void TMain::updatePageExtent(int page)
{
    // The scrolling area reaches as far right and down as the frame and the parts do.
    QWidget* content = pageContent(page);
    QRect extent(0, 0, 0, 0);
    for (int s = 0; s < PartCount(page); ++s)
        if (const TImageEx* p = slot(page, s))
            extent |= p->geometry();
    content->resize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}
