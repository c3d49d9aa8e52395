// Making a calendar from a layout (ｶﾚﾝﾀﾞｰを作る), and a photo's fit mode and trimming
// (ﾄﾘﾐﾝｸﾞ): the window's commands around CalendarWizard and TrimDialog, each one edit step.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>

#include "model/FileNames.h"
#include "model/PartStrings.h"
#include "output/CalendarMaker.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"
#include "ui/CalendarWizard.h"
#include "ui/RenderPart.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"
#include "ui/TrimDialog.h"

namespace
{

// Names the menu item, its tooltip and the edit step alike.
const QString kMakeCalendarCaption = QStringLiteral("ｶﾚﾝﾀﾞｰを作る");

// The pages, 1-based, that hold parts besides their frame.
QStringList pagesWithParts(const Document& doc)
{
    // Record 0 of a page is its frame, so a count of 1 is an empty page. Parts on the first and
    // third page give "1" and "3".
    QStringList pages;
    for (int p = 0; p < kPageCount; ++p)
        if (doc.count(p) > 1) pages.append(QString::number(p + 1));
    return pages;
}

} // namespace

// Adds the commands to menus that already exist. The photo items are made once, and a handler run
// at each opening of the parts' menu decides whether they show and which fit is ticked.
void TMain::addCalendarWizardItems(QMenu* fileMenu, QMenu* partMenu)
{
    auto* make = new QAction(kMakeCalendarCaption, this);
    make->setObjectName(QStringLiteral("MakeCalendarItem"));
    make->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    make->setIcon(QIcon(QStringLiteral(":/icons/add-calendar.png")));
    make->setToolTip(kMakeCalendarCaption);
    connect(make, &QAction::triggered, this, [this] { MakeCalendar(); });
    const QList<QAction*> items = fileMenu->actions();
    // A missing item gives -1 and so position 0, the top of the menu. When it is the last one
    // there is nothing to insert before, and the null pointer below appends.
    const qsizetype afterNew = items.indexOf(findAction(this, QStringLiteral("Mm1_1"))) + 1;
    fileMenu->insertAction(afterNew < items.size() ? items[afterNew] : nullptr, make);
    addAction(make); // the shortcut works wherever the focus is

    // The photo's items in the parts' pop-up menu, shown only for photos.
    QAction* before = partMenu->actions().value(1);
    auto* trim = new QAction(QStringLiteral("ﾄﾘﾐﾝｸﾞ"), this);
    trim->setObjectName(QStringLiteral("TrimItem"));
    connect(trim, &QAction::triggered, this, [this] { TrimPhoto(); });
    auto* fitMenu = new QMenu(QStringLiteral("表示方法"), partMenu);
    fitMenu->setObjectName(QStringLiteral("FitMenu"));
    // An action group is exclusive by default, so ticking one fit unticks the others.
    auto* fits = new QActionGroup(fitMenu);
    const std::pair<PhotoFit, const char*> modes[] = {{PhotoFit::Stretch, "引き伸ばす"},
                                                      {PhotoFit::Inside, "全体を表示"},
                                                      {PhotoFit::Fill, "枠いっぱい"}};
    for (const auto& [fit, caption] : modes) {
        QAction* a = fitMenu->addAction(QString::fromUtf8(caption));
        // The number of the fit is part of the name; the handler below finds the current fit by
        // comparing names.
        a->setObjectName(QStringLiteral("FitItem%1").arg(int(fit)));
        a->setCheckable(true);
        fits->addAction(a);
        connect(a, &QAction::triggered, this, [this, fit] { setCurrentPhotoFit(fit); });
    }
    // `before` is the menu's second item, so the order becomes first item, trim, fit, then the
    // rest. In a menu with fewer than two items it is null and both go to the end.
    partMenu->insertAction(before, trim);
    partMenu->insertMenu(before, fitMenu);
    // Selection and fit can change between two openings, so both are read each time. setChecked
    // does not emit triggered, so showing the current fit makes no edit.
    connect(partMenu, &QMenu::aboutToShow, this, [this, trim, fitMenu] {
        const int s = currentSlot();
        const bool photo = s >= 0 && QApplication::activeModalWidget() == nullptr &&
                           Doc.part(activePage(), s).Kind == pkImage;
        trim->setVisible(photo);
        // A submenu is hidden through its action in the parent menu, not through the QMenu itself.
        fitMenu->menuAction()->setVisible(photo);
        if (photo) {
            const int fit = int(PhotoFitOf(Doc.part(activePage(), s)));
            for (QAction* a : fitMenu->actions())
                a->setChecked(a->objectName() == QStringLiteral("FitItem%1").arg(fit));
        }
    });
}

// Brings the hint in line with the document and can be called again at any time: the button is
// made the first time it is needed and afterwards only hidden or shown.
void TMain::updateCalendarHint()
{
    // A new document's first page offers the calendar maker until any page holds a part.
    const bool empty = DocumentExists && pagesWithParts(Doc).isEmpty();
    if (!empty) {
        if (CalendarHint) CalendarHint->hide();
        return;
    }
    if (!CalendarHint) {
        CalendarHint = new QPushButton(
            QStringLiteral("ｸﾘｯｸして ｶﾚﾝﾀﾞｰを作る（年・ﾚｲｱｳﾄ・写真を選ぶだけ）"),
            pageArea(0)->viewport()); // over the page, not among its parts' controls
        CalendarHint->setObjectName(QStringLiteral("CalendarHint"));
        CalendarHint->setFlat(true);
        CalendarHint->setCursor(Qt::PointingHandCursor);
        CalendarHint->setStyleSheet(QStringLiteral(
            "QPushButton { color: #1a5fb4; text-decoration: underline; padding: 8px; }"));
        connect(CalendarHint, &QPushButton::clicked, this, [this] { MakeCalendar(); });
    }
    CalendarHint->adjustSize();
    CalendarHint->move(24, 24);
    CalendarHint->show();
    CalendarHint->raise();
}

// Nothing of an existing document changes until the dialog is accepted and the question about used
// pages is answered; each return before that leaves it as it was. The plan and `ctx` behind the
// preview are also what the document is made from.
void TMain::MakeCalendar()
{
    const TemplateList templates = LoadCalendarTemplates();
    if (!templates.warnings.isEmpty())
        Ui->showWarning(this, QStringLiteral("読み込めないﾚｲｱｳﾄがあるため、使わずに続けます。\n%1")
                                  .arg(templates.warnings.join(u'\n')));
    if (templates.templates.isEmpty()) return;
    RenderContext ctx = ScreenRenderContext();
    ctx.dpiX = ctx.dpiY = 96.0; // the document's own pixels
    CalendarWizard wizard(this, *Ui, templates, PaperTable(LoadPaperRows(ProgramFolder())), ctx);
    if (Ui->runDialog(wizard) != QDialog::Accepted) return;
    const CalendarPlan plan = wizard.plan();
    // With no document there is nothing to edit, so one is started first. The pages are checked
    // for parts after this, against the document that will be replaced.
    if (!DocumentExists) {
        if (!ConfirmSave()) return;
        NewDocument();
    }
    const QStringList used = pagesWithParts(Doc);
    if (!used.isEmpty() &&
        !Ui->askYesNo(this, QStringLiteral("ﾍﾟｰｼﾞ %1 の部品は新しいｶﾚﾝﾀﾞｰに置き換わります。\n"
                                           "よろしいですか？")
                                .arg(used.join(QStringLiteral("、")))))
        return;
    const Document made = MakeCalendarDocument(plan, ctx);
    // The selection refers to parts that are about to vanish, so it goes before the edit.
    clearSelection();
    Edit(
        [&](Document& doc) {
            // Copied first, because assigning `made` overwrites the extras along with everything
            // else.
            const QCborMap extras = doc.extras;
            doc = made;
            doc.extras = extras; // the document's own values stay
            EditResult all;
            // The whole document is exchanged, so every flag is set instead of that of a single
            // page.
            all.changed.set();
            return all;
        },
        Step{kMakeCalendarCaption});
    setActivePage(0);
}

// Alters a copy of the record and puts it back through Edit, so the change becomes a step of its
// own. Without a selected photo it does nothing.
void TMain::setCurrentPhotoFit(PhotoFit fit)
{
    const int page = activePage();
    const int s = currentSlot();
    if (s < 0 || Doc.part(page, s).Kind != pkImage) return;
    TPartRecord rec = Doc.part(page, s);
    SetPhotoFit(rec, fit);
    Edit([&](Document& doc) { return doc.replace(page, s, rec); },
         Step{QStringLiteral("表示方法")});
}

void TMain::TrimPhoto()
{
    const int page = activePage();
    const int s = currentSlot();
    if (s < 0 || Doc.part(page, s).Kind != pkImage) return;
    TPartRecord rec = Doc.part(page, s);
    const QString path = LocatePhoto(ImagePath(rec), DocumentFolder);
    // The header shows whether the picture can be read before anything is decoded, and gives the
    // size from which the decode size below is chosen.
    const PhotoHeader header = Pictures.header(path);
    if (!header.isValid()) {
        Ui->showWarning(this, QStringLiteral("画像を読み込めないため、ﾄﾘﾐﾝｸﾞできません。\n%1")
                                  .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The dialog shows the whole photo at about its own size on the screen.
    const QImage photo =
        LoadPartPicture(path, kPagePictureBytes, PhotoDecodeSize(header, QSizeF(800, 800)));
    // The frame's size goes along with the photo and its present trim. `rec` is still an unchanged
    // copy here, so cancelling leaves no trace.
    TrimDialog dialog(this, photo, QSizeF(rec.Width, rec.Height), PhotoTrimOf(rec));
    if (Ui->runDialog(dialog) != QDialog::Accepted) return;
    // Trimming is what a filled frame shows; a stretched or whole photo becomes filled.
    SetPhotoFit(rec, PhotoFit::Fill);
    // Fit and trim are set on the same copy and stored by one Edit, so they form a single step.
    SetPhotoTrim(rec, dialog.trim());
    Edit([&](Document& doc) { return doc.replace(page, s, rec); }, Step{QStringLiteral("ﾄﾘﾐﾝｸﾞ")});
}

// True means the drop was dealt with, which includes a path that cannot be stored: then nothing
// changes, but the caller need not look further. False means that no photo lies under the point.
// The loop stops at 1 because slot 0 is the page's frame.
bool TMain::replacePhotoAt(int page, QPoint at, const QString& path)
{
    // The topmost photo under the drop point takes the picture; its frame and fit stay.
    for (int s = PartCount(page) - 1; s >= 1; --s) {
        const TPartRecord& under = Doc.part(page, s);
        if (under.Kind != pkImage || !RecordBounds(under).contains(at)) continue;
        const QString absolute = QFileInfo(path).absoluteFilePath();
        if (!storablePicturePath(absolute)) return true;
        // `under` refers to the record inside the document, so the changes are made on a copy and
        // reach the document only through Edit.
        TPartRecord rec = under;
        SetImagePath(rec, absolute);
        SetPhotoTrim(rec, PhotoTrim()); // centred on the new picture
        Edit([&](Document& doc) { return doc.replace(page, s, rec); },
             Step{QStringLiteral("画像の差し替え")});
        return true;
    }
    return false;
}
