#include "ui/PartCommands.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include "model/yearpages/CalendarOptions.h"
#include "model/files/FileNames.h"
#include "model/files/PhotoFormats.h"
#include "model/document/NewPartDefaults.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartClipboard.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "model/files/RegularFile.h"
#include "model/yearpages/YearPages.h"
#include "render/Colors.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "ui/CalendarDialog.h"
#include "ui/ModalUi.h"
#include "ui/OwnDaysDialog.h"
#include "ui/PageCopyDialog.h"
#include "ui/PageView.h"
#include "ui/PartControl.h"
#include "ui/PartKindUi.h"
#include "ui/PartSelection.h"
#include "ui/PhotoLoader.h"
#include "ui/RenderPart.h"
#include "ui/TextDialog.h"
#include "ui/TrimDialog.h"

namespace
{

bool isPictureName(const QString& path)
{
    return HasPhotoExtension(path);
}

// The text part `old` as the text dialog handed it back in `edited`, a record of what the
// dialog shows: the values it does not show (the anchor, values of later versions) stay
// with the part, and it keeps its extent until it is sized for the new text, so that its
// anchor holds.
PartRecord editedText(const PartRecord& old, PartRecord edited)
{
    QCborMap extras = old.Extras;
    extras.remove(QLatin1String(kTextKey)); // the dialog's own: set again when needed
    for (auto it = edited.Extras.begin(); it != edited.Extras.end(); ++it)
        extras.insert(it.key(), it.value());
    edited.Extras = extras;
    edited.Width = old.Width;
    edited.Height = old.Height;
    return edited;
}

} // namespace

int PartCommands::findFreeSlot(int page, int s)
{
    if (s != -1) return s;
    const int count = Controller.document().count(page);
    if (count < kSlotsPerPage) return count;
    Ui.showWarning(Parent, QStringLiteral("これ以上は部品の追加は出来ません。\n"
                                          "部品は1ﾍﾟｰｼﾞに最大40個までです。"));
    return -1;
}

void PartCommands::editCalendar(int page, int s)
{
    editInDialog<CalendarDialog>(page, s, ShowCalendarDialog);
}

void PartCommands::editText(int page, int s)
{
    editInDialog<TextDialog>(page, s, ShowTextDialog);
}

void PartCommands::editPart(int page, int s)
{
    if (!Controller.document().isPart(page, s)) return;
    const PartKindUi* kind = FindPartKindUi(Controller.document().part(page, s).Kind);
    if (kind && kind->edit) (this->*kind->edit)(page, s);
}

// Adds `rec` in the middle of the page's visible area, or puts it in place of the part in
// `s` where that stands, `shift` further right and down.
EditResult PartCommands::placePart(int page, int s, PartRecord rec, QString* drawingError,
                                   QPoint shift)
{
    const Document& doc = Controller.document();
    const PartKindInfo* kind = FindPartKind(rec.Kind);
    const QString added =
        kind && !kind->addStep.isEmpty() ? kind->addStep : QStringLiteral("文字追加");
    // A new part goes where the user looks, stepped aside from a part that stands there
    // already.
    const QPoint at = s == -1 ? FreePlace(doc, page, newPartPlace(page, {rec.Width, rec.Height}))
                              : QPoint(doc.part(page, s).Left, doc.part(page, s).Top);
    rec.Left = at.x() + shift.x();
    rec.Top = at.y() + shift.y();
    const PageViews::EditOutcome out = Pages.edit(
        [&](Document& d) { return s == -1 ? d.add(page, rec) : d.replace(page, s, rec); },
        {s == -1 ? added : QStringLiteral("変更")});
    if (drawingError) *drawingError = out.drawingError;
    return out.result;
}

QPoint PartCommands::newPartPlace(int page, QSize size) const
{
    const QRect area = Pages.pageView(page)->visiblePageArea();
    // A part larger than what shows starts at its top-left corner.
    return area.topLeft() + QPoint(std::max(0, (area.width() - size.width()) / 2),
                                   std::max(0, (area.height() - size.height()) / 2));
}

int PartCommands::newTextPoints(int page) const
{
    // About a thirtieth of the page's shorter side (20 points on A4), and no smaller than
    // 12 points, which still reads on a postcard: a new text reads on the page and at a
    // zoom that shows it whole, where the dialogs' own 9 points are tiny.
    constexpr int kSmallest = 12;
    constexpr int kLargest = 72;
    const Document& doc = Controller.document();
    if (doc.count(page) == 0) return kSmallest;
    const int shorter = std::min(doc.frame(page).Width, doc.frame(page).Height);
    return std::clamp(int(std::lround(shorter / 30.0 * 72.0 / 96.0)), kSmallest, kLargest);
}

template <typename Dialog>
void PartCommands::editInDialog(int page, int s, bool (*show)(Dialog&, PartRecord&))
{
    if (findFreeSlot(page, s) < 0) return;
    PartRecord rec = s == -1 ? PartRecord() : Controller.document().part(page, s);
    {
        Dialog dialog(Parent, Ui);
        if constexpr (std::is_same_v<Dialog, TextDialog>) {
            if (s == -1) dialog.setTextPoints(newTextPoints(page));
        }
        if constexpr (std::is_same_v<Dialog, CalendarDialog>) {
            // The preview draws the document's days and opens their dialog from its menu.
            dialog.setDocumentDays(DocumentDaysOf(Controller.document()));
            dialog.setOwnDaysEditor([this, &dialog, page, s] {
                const bool shown = s != -1 && ShowsDays(Controller.document().part(page, s));
                showOwnDays();
                // Days just put in every calendar are shown in this one too, not taken
                // back by its OK.
                if (s != -1 && !shown && ShowsDays(Controller.document().part(page, s)))
                    dialog.cellOption(&CalendarOptions::ownDays)->setChecked(true);
                return DocumentDaysOf(Controller.document());
            });
            dialog.setApplyToAllCalendars([this](const CalendarOptions& options) {
                const PageViews::EditOutcome out = Pages.edit(
                    [&](Document& doc) {
                        return ChangeCalendarOptions(doc, [&](CalendarOptions& o) { o = options; });
                    },
                    {QStringLiteral("すべてのｶﾚﾝﾀﾞｰに適用")});
                if (!out.drawingError.isEmpty()) Ui.showError(Parent, out.drawingError);
            });
        }
        if (!show(dialog, rec)) return;
    }
    if (s != -1 && rec.Kind == pkText && Controller.document().part(page, s).Kind == pkText)
        rec = editedText(Controller.document().part(page, s), rec);
    // A part whose calendar cannot be drawn keeps its new record, and that is a step like
    // any other, so it can be taken back.
    QString error;
    placePart(page, s, rec, &error);
    if (!error.isEmpty()) Ui.showError(Parent, error);
}

void PartCommands::editImage(int page, int s)
{
    if (findFreeSlot(page, s) < 0) return;
    const Document& doc = Controller.document();
    ModalUi::FileRequest r;
    r.filter = PhotoFileFilter();
    r.picturePreview = true;
    r.directory = PictureFolder;
    if (s != -1) {
        // The file the part shows, named in full so that the dialog can open it at once.
        const QString path = LocatePhoto(ImagePath(doc.part(page, s)), Controller.folder());
        r.directory = FolderOf(path);
        r.fileName = FileNameOf(path);
    }
    const auto chosen = Ui.chooseFile(Parent, r);
    if (!chosen) return;
    if (!storablePicturePath(*chosen)) return;
    PictureFolder = FolderOf(*chosen);
    // A newly chosen picture shows at its natural size, which its header gives. It is
    // decoded at that size here, once: drawing the new part finds it in the cache.
    PictureCache& pictures = Photos.cache();
    const QSize natural = pictures.header(*chosen).shown();
    PartRecord rec;
    if (s == -1) {
        // A new photo larger than the page is brought down to fit it.
        SetImagePath(rec, *chosen);
        rec.Kind = pkImage;
        const QSize size = natural.isEmpty() ? natural : newPhotoSize(page, natural);
        rec.Width = size.width();
        rec.Height = size.height();
    } else {
        // A changed file keeps the part's frame and fit, as a drop onto it does.
        rec = ReplacedPhoto(doc.part(page, s), *chosen, natural);
    }
    PageView* view = Pages.pageView(page);
    PagePaint options;
    options.cache = &pictures;
    options.photoScale = view->photoScale(*view);
    PartPicture picture;
    if (!natural.isEmpty())
        picture = MakePartPicture(
            rec, view->photoContext(),
            PictureBudgetLeft(*view->content(), s == -1 ? nullptr : view->control(s)), options);
    if (!picture.decodedAt.isValid()) { // the placeholder, a new part at its own size
        picture = PartPicture();
        picture.image = ErrorPicture();
        if (s == -1) {
            rec.Width = picture.image.width();
            rec.Height = picture.image.height();
        }
    }
    if (s == -1) {
        placePart(page, s, rec, nullptr);
        return;
    }
    const PageViews::EditOutcome out =
        Pages.edit([&](Document& d) { return d.replace(page, s, rec); }, {QStringLiteral("変更")});
    // The same file chosen again is read again: it may have changed since.
    if (out.result.ok()) view->control(out.result.slot)->setPicture(picture);
}

void PartCommands::showOwnDays(const QString& importPath)
{
    if (!Controller.exists()) return;
    OwnDaysDialog dialog(
        Parent, Ui, DaysOf(Controller.document()), DocumentYears(Controller.document()),
        [this](const OwnDayList& days, const QString& step) {
            const PageViews::EditOutcome out =
                Pages.edit([&](Document& doc) { return SetDays(doc, days); }, {step});
            if (!out.drawingError.isEmpty()) Ui.showError(Parent, out.drawingError);
        });
    dialog.setShowDaysOffer(
        [this] {
            const CalendarCount count = CountCalendars(Controller.document());
            return count.calendars > 0 && count.showingDays == 0;
        },
        [this] {
            const PageViews::EditOutcome out = Pages.edit(
                [](Document& doc) {
                    return ChangeCalendarOptions(doc, [](CalendarOptions& o) { o.ownDays = true; });
                },
                {QStringLiteral("予定を表示")});
            if (!out.drawingError.isEmpty()) Ui.showError(Parent, out.drawingError);
        });
    if (!importPath.isEmpty()) dialog.importPath(importPath);
    Ui.runDialog(dialog);
}

void PartCommands::setFrameColours(int page, uint32_t fill, uint32_t outline)
{
    Pages.edit([&](Document& doc) { return doc.setPageColours(page, fill, outline); }, {});
}

void PartCommands::choosePageColour(bool fillColour)
{
    const int page = Pages.activePage();
    const PartRecord& frame = Controller.document().frame(page);
    const uint32_t current = fillColour ? FrameFill(frame) : FrameOutline(frame);
    const auto colour = Ui.chooseColor(Parent, ResolveColor(current));
    if (!colour) return;
    const uint32_t chosen = PackColor(*colour);
    const uint32_t fill = fillColour ? chosen : FrameFill(frame);
    const uint32_t outline = fillColour ? FrameOutline(frame) : chosen;
    Pages.edit([&](Document& doc) { return doc.setPageColours(page, fill, outline); },
               {fillColour ? QStringLiteral("背景色") : QStringLiteral("輪郭色")});
}

void PartCommands::centre(int s, bool across)
{
    const int page = Pages.activePage();
    const Document& doc = Controller.document();
    if (!doc.isPart(page, s) || s < 1) return;
    const PartRecord& rec = doc.part(page, s);
    // Text parts hold the size they are drawn at, like every other part. The whole page
    // prints: printing fits the page into the paper less the margins.
    const PartRecord& frame = doc.frame(page);
    const QRect area(frame.Left, frame.Top, frame.Width, frame.Height);
    const QPoint to = CentredIn(RecordBounds(rec), area, across);
    const QRect bounds(to, QSize(rec.Width, rec.Height));
    Pages.edit([&](Document& d) { return d.setGeometry(page, s, bounds); },
               {across ? QStringLiteral("左右中央") : QStringLiteral("上下中央")});
}

void PartCommands::setPhotoFit(PhotoFit fit)
{
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (!Controller.document().isPart(page, s) ||
        !PhotoKind(Controller.document().part(page, s).Kind))
        return;
    PartRecord rec = Controller.document().part(page, s);
    SetPhotoFit(rec, fit);
    Pages.edit([&](Document& doc) { return doc.replace(page, s, rec); },
               {QStringLiteral("表示方法")});
}

void PartCommands::trimPhoto()
{
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (!Controller.document().isPart(page, s) ||
        !PhotoKind(Controller.document().part(page, s).Kind))
        return;
    PartRecord rec = Controller.document().part(page, s);
    const QString path = LocatePhoto(ImagePath(rec), Controller.folder());
    const PhotoHeader header = Photos.cache().header(path);
    if (!header.isValid()) {
        Ui.showWarning(Parent, QStringLiteral("画像を読み込めないため、ﾄﾘﾐﾝｸﾞできません。\n%1")
                                   .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The dialog shows the whole photo at about its own size on the screen.
    const QImage photo =
        LoadPartPicture(path, kPagePictureBytes, PhotoDecodeSize(header, QSizeF(800, 800)));
    TrimDialog dialog(Parent, photo, QSizeF(rec.Width, rec.Height), PhotoTrimOf(rec));
    if (Ui.runDialog(dialog) != QDialog::Accepted) return;
    // Trimming is what a filled frame shows; a stretched or whole photo becomes filled.
    SetPhotoFit(rec, PhotoFit::Fill);
    SetPhotoTrim(rec, dialog.trim());
    Pages.edit([&](Document& doc) { return doc.replace(page, s, rec); },
               {QStringLiteral("ﾄﾘﾐﾝｸﾞ")});
}

bool PartCommands::replacePhotoAt(int page, QPoint at, const QString& path)
{
    // The topmost photo under the drop point takes the picture; its frame and fit stay
    // (a stretched photo is fitted inside its frame).
    const Document& doc = Controller.document();
    for (int s = doc.count(page) - 1; s >= 1; --s) {
        const PartRecord& under = doc.part(page, s);
        if (!PhotoKind(under.Kind) || !RecordBounds(under).contains(at)) continue;
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!storablePicturePath(absolute)) return true;
        const PartRecord rec =
            ReplacedPhoto(under, absolute, Photos.cache().header(absolute).shown());
        Pages.edit([&](Document& d) { return d.replace(page, s, rec); },
                   {QStringLiteral("画像の差し替え")});
        return true;
    }
    return false;
}

void PartCommands::bringToFront()
{
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (s < 1) return;
    Pages.edit([&](Document& doc) { return doc.bringToFront(page, s); },
               {QStringLiteral("最前面")});
}

void PartCommands::sendToBack()
{
    const int page = Pages.activePage();
    const int s = Selection.slotOn(page);
    if (s < 1) return;
    Pages.edit([&](Document& doc) { return doc.sendToBack(page, s); }, {QStringLiteral("最背面")});
}

void PartCommands::deleteSelected()
{
    const int page = Pages.activePage();
    if (Selection.slotOn(page) < 1) return;
    if (!Ui.askYesNo(Parent, QStringLiteral("このｱｲﾃﾑを削除してもいいですか？"))) return;
    const int s = Selection.slotOn(page);
    if (s < 1) return;
    Pages.edit([&](Document& doc) { return doc.remove(page, s); }, {QStringLiteral("削除")});
}

void PartCommands::copy(int slot)
{
    const int page = Pages.activePage();
    if (!Controller.document().isPart(page, slot) || slot < 1) return;
    const PartRecord& rec = Controller.document().part(page, slot);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPartMimeType), PartClipboardBytes(rec));
    data->setText(PartDescription(rec));
    QApplication::clipboard()->setMimeData(data);
}

std::optional<PartRecord> PartCommands::clipboardPart() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(kPartMimeType))) return std::nullopt;
    return PartFromClipboardBytes(data->data(QString::fromLatin1(kPartMimeType)));
}

int PartCommands::addCopyOf(PartRecord rec, QPoint at, const QString& stepName)
{
    const int page = Pages.activePage();
    if (findFreeSlot(page, -1) < 0) return -1;
    rec.Left = at.x();
    rec.Top = at.y();
    const PageViews::EditOutcome added =
        Pages.edit([&](Document& doc) { return doc.add(page, rec); }, {stepName});
    if (!added.drawingError.isEmpty()) Ui.showError(Parent, added.drawingError);
    if (!added.result.ok()) return -1;
    // The copy is the part the user works on next.
    Selection.select(page, added.result.slot);
    return added.result.slot;
}

int PartCommands::paste()
{
    const std::optional<PartRecord> rec = clipboardPart();
    if (!Controller.exists() || !rec) return -1;
    return addCopyOf(*rec, PastePosition(Controller.document(), Pages.activePage(), *rec),
                     QStringLiteral("貼り付け"));
}

int PartCommands::duplicate(int slot)
{
    const int page = Pages.activePage();
    if (!Controller.document().isPart(page, slot) || slot < 1) return -1;
    const PartRecord rec = Controller.document().part(page, slot);
    const bool fits = rec.Left <= INT32_MAX - 10 && rec.Top <= INT32_MAX - 10;
    return addCopyOf(rec, fits ? QPoint(rec.Left + 10, rec.Top + 10) : QPoint(rec.Left, rec.Top),
                     QStringLiteral("複製"));
}

QSize PartCommands::newPhotoSize(int page, QSize shown) const
{
    const PartRecord& frame = Controller.document().frame(page);
    return FitInside(shown, QSize(frame.Width, frame.Height));
}

bool PartCommands::storablePicturePath(const QString& path)
{
    // The document keeps any path exactly (a path the fixed record cannot hold goes to the
    // part's extras); only one longer than the system itself allows is refused.
    if (path.toUtf8().size() > kMaxPathBytes) {
        Ui.showWarning(Parent,
                       QStringLiteral("ﾌｧｲﾙ名が長すぎるため、この画像は使えません。\n"
                                      "ﾌｫﾙﾀﾞｰとﾌｧｲﾙ名を合わせて4096ﾊﾞｲﾄ以内にして下さい。"));
        return false;
    }
    return true;
}

void PartCommands::dropPhotos(int page, QPoint at, const QStringList& paths)
{
    if (paths.size() == 1 && isPictureName(paths.first()) && IsRegularFile(paths.first()) &&
        Photos.cache().header(paths.first()).isValid() && replacePhotoAt(page, at, paths.first()))
        return;
    QStringList refused;
    std::vector<PartRecord> records;
    bool overLimit = false;
    for (const QString& path : paths) {
        // Judged by content too: only a regular file whose header reads as a picture of the
        // kind its name gives is a photo (a FIFO or device is never opened to find out).
        const PhotoHeader header = isPictureName(path) && IsRegularFile(path)
                                       ? Photos.cache().header(path)
                                       : PhotoHeader();
        if (!header.isValid()) {
            refused.append(FileNameOf(QDir::toNativeSeparators(path)));
            continue;
        }
        if (Controller.document().count(page) + int(records.size()) >= kSlotsPerPage) {
            overLimit = true;
            break;
        }
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!storablePicturePath(absolute)) continue;
        const QSize size = newPhotoSize(page, header.shown());
        PartRecord rec;
        SetImagePath(rec, absolute);
        rec.Kind = pkImage;
        const int step = 10 * int(records.size());
        rec.Left = at.x() + step;
        rec.Top = at.y() + step;
        rec.Width = size.width();
        rec.Height = size.height();
        records.push_back(rec);
    }
    if (!records.empty()) {
        // One step for the whole drop.
        Pages.edit(
            [&](Document& doc) {
                EditResult all;
                for (const PartRecord& rec : records) {
                    const EditResult one = doc.add(page, rec);
                    if (!one.ok()) return one;
                    all.changed |= one.changed;
                    all.slot = one.slot;
                }
                return all;
            },
            {QStringLiteral("画像追加")});
        PictureFolder = FolderOf(QFileInfo(paths.first()).absoluteFilePath());
    }
    if (overLimit) findFreeSlot(page, -1); // says the page is full
    if (!refused.isEmpty())
        Ui.showWarning(Parent, QStringLiteral("次のﾌｧｲﾙは画像ではないため追加できません。\n%1\n"
                                              "追加できるのは%2のﾌｧｲﾙです。")
                                   .arg(refused.join(QStringLiteral("、")), PhotoFormatNames()));
}

void PartCommands::clearPage()
{
    const int page = Pages.activePage();
    if (!Ui.askYesNo(Parent, QStringLiteral("%1ﾍﾟｰｼﾞをｸﾘｱします、宜しいですか？").arg(page + 1)))
        return;
    Pages.edit([page](Document& doc) { return doc.clearPage(page); }, {QStringLiteral("ﾍﾟｰｼﾞｸﾘｱ")});
}

void PartCommands::copyPage()
{
    int source = 0, target = 0;
    {
        PageCopyDialog dialog(Parent, Pages.activePage());
        if (!ShowPageCopyDialog(dialog, Ui, source, target)) return;
    }
    if (source == target || source < 0 || target < 0 || source >= kPageCount ||
        target >= kPageCount)
        return;
    if (Controller.document().count(target) > 1) {
        const QString question = QStringLiteral("%1ﾍﾟｰｼﾞには既に部品が存在します。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを行うと現在の部品は消えてしまいます。\n"
                                                "ﾍﾟｰｼﾞｺﾋﾟｰを実行してもいいですか？")
                                     .arg(target + 1);
        if (!Ui.askYesNo(Parent, question)) return;
    }
    // Every part is copied even when its calendar cannot be drawn, so the page always
    // holds what its count says; the first drawing error is reported once at the end.
    const PageViews::EditOutcome copied =
        Pages.edit([source, target](Document& doc) { return doc.copyPage(source, target); },
                   {QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ")});
    if (!copied.drawingError.isEmpty()) Ui.showError(Parent, copied.drawingError);
}

void PartCommands::makeYear()
{
    const int model = Pages.activePage();
    const QList<int> replaced = PagesReplacedByYear(Controller.document(), model);
    if (!replaced.isEmpty()) {
        QStringList numbers;
        for (const int p : replaced)
            numbers.append(QString::number(p + 1));
        if (!Ui.askYesNo(Parent, QStringLiteral("%1ﾍﾟｰｼﾞの部品を置き換えますか？")
                                     .arg(numbers.join(QStringLiteral(", ")))))
            return;
    }
    const PageViews::EditOutcome made =
        Pages.edit([model](Document& doc) { return MakeYearFromPage(doc, model); },
                   {QStringLiteral("12か月作成")});
    if (!made.drawingError.isEmpty()) Ui.showError(Parent, made.drawingError);
}
