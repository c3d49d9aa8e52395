#pragma once

#include <optional>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include "model/document/Document.h"
#include "model/document/PhotoFit.h"
#include "ui/CommandContext.h"

class PhotoLoader;

// The commands that place, edit and arrange parts and pages: adding and editing parts in
// their dialogs, the front and back, deleting, the part clipboard, photos dropped from the
// file manager, the page colours, clearing and copying pages and making the year. Each
// change is one edit through the document controller; the selected part is the target.
class PartCommands
{
public:
    PartCommands(const CommandContext& context, PhotoLoader& photos)
        : Controller(context.controller), Selection(context.selection), Pages(context.pages),
          Ui(context.ui), Parent(context.parent), Photos(photos)
    {
    }

    // A part's dialog: `slot` -1 adds a new part in the middle of the page's visible area
    // (a new text at a size that reads on the page).
    void editCalendar(int page, int slot);
    void editImage(int page, int slot);
    void editText(int page, int slot);
    // The dialog of the part in `slot`, by its kind.
    void editPart(int page, int slot);
    // `slot` itself, or for -1 the next free slot of the page (-1 with a warning when full).
    int findFreeSlot(int page, int slot);

    // 左右中央 (`across`) or 上下中央: moves the part in `slot` of the active page to the
    // middle of the page, one step.
    void centre(int slot, bool across);
    void bringToFront();
    // The selected photo's fit in its frame (表示方法), one step.
    void setPhotoFit(PhotoFit fit);
    // ﾄﾘﾐﾝｸﾞ of the selected photo in its dialog, one step; a trimmed photo fills its frame.
    void trimPhoto();
    // A single picture dropped onto a photo replaces its picture as 変更 does (ReplacedPhoto:
    // frame and fit kept, the trimming centred again, a stretched photo fitted inside its
    // frame); false when no photo is under `at` (page coordinates).
    bool replacePhotoAt(int page, QPoint at, const QString& path);
    void sendToBack();
    // Asks, then deletes the selected part.
    void deleteSelected();

    // The clipboard holds a copy of the part in `slot` of the active page.
    void copy(int slot);
    // The clipboard's part onto the active page, at its own place or 10 px further right
    // and down when the page holds it there; its new slot, or -1.
    int paste();
    // A copy of the part in `slot` 10 px further right and down; its new slot, or -1.
    int duplicate(int slot);
    std::optional<PartRecord> clipboardPart() const;

    // Adds one image part per picture file, the first with its top-left at `at` (page
    // coordinates), each next one 10 pixels further right and down, in one step.
    void dropPhotos(int page, QPoint at, const QStringList& paths);
    // The size a new image part takes for a picture shown at `shown`: the picture's own,
    // or the largest with its proportions that fits the page when it is larger.
    QSize newPhotoSize(int page, QSize shown) const;

    // 予定と記念日: the document's own days in their dialog, each change one step; with a
    // path, that iCalendar file is imported first (a file dropped on the window).
    void showOwnDays(const QString& importPath = QString());

    // 背景色 / 輪郭色 of the active page, chosen in the colour dialog.
    void choosePageColour(bool fill);
    // Colours a page frame as a loaded document would: no step, nothing marked unsaved.
    void setFrameColours(int page, uint32_t fill, uint32_t outline);
    // Asks, then clears the active page.
    void clearPage();
    void copyPage();
    // Makes the other eleven pages from the active one, a month apart each.
    void makeYear();

private:
    template <typename Dialog>
    void editInDialog(int page, int slot, bool (*show)(Dialog&, PartRecord&));
    EditResult placePart(int page, int slot, PartRecord rec, QString* drawingError,
                         QPoint shift = QPoint());
    // Where a new part of `size` stands centred in the visible part of the page.
    QPoint newPartPlace(int page, QSize size) const;
    // The point size a new text starts at on `page`.
    int newTextPoints(int page) const;
    int addCopyOf(PartRecord rec, QPoint at, const QString& stepName);
    // False, with a warning shown, for a path longer than the system allows.
    bool storablePicturePath(const QString& path);

    DocumentController& Controller;
    PartSelection& Selection;
    PageViews& Pages;
    ModalUi& Ui;
    QWidget* Parent;
    PhotoLoader& Photos;
    QString PictureFolder; // the picture dialog's initial folder
};
