// Command dispatch of the main window: every menu item, tool button and pop-up item
// arrives here with its tag.

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "model/FileNames.h"
#include "model/PartFields.h"
#include "render/Colors.h"
#include "ui/CommandNumbers.h"
#include "ui/PartControl.h"
#include "ui/TMain.h"

// Reads the command number from the sender's "tag" property and hands it to runCommand. A sender
// without that property gives 0, which has no case there and runs no command.
void TMain::MenuItemClick(QObject* sender)
{
    if (!sender) return;
    // Only a QAction is tested for being enabled; any other sender gives a null cast here and goes
    // straight on to its command.
    if (auto* a = qobject_cast<QAction*>(sender); a && !a->isEnabled()) return;
    runCommand(sender->property("tag").toInt(), sender);
}

// Runs the command numbered `tag`. `sender` is used just for its check mark, and may be something
// other than a QAction.
void TMain::runCommand(int tag, QObject* sender)
{
    // Null when the sender is no QAction, so the cases that set a check mark test it first.
    auto* action = qobject_cast<QAction*>(sender);
    // Stands ahead of endKeyRun, so a command turned away here leaves a run of arrow-key moves
    // open.
    if (NeedsDocument(tag) && !DocumentExists) return; // nothing to work on yet
    endKeyRun(); // arrow-key moves after a command are a step of their own
    switch (tag) {
    case cmdNew:
        if (ConfirmSave()) NewDocument();
        break;
    case cmdOpen: {
        // The save question comes before the file dialog; a false answer leaves the document and
        // the remembered name as they are.
        if (!ConfirmSave()) break;
        ModalUi::FileRequest r;
        r.title = QStringLiteral("Pelmoraﾌｧｲﾙを開く");
        r.filter = DocumentFilter;
        r.defaultSuffix = QStringLiteral("pmr");
        r.directory = FolderOf(OpenFileName);
        r.fileName = WithoutExtension(OpenFileName);
        if (const auto path = Ui->chooseFile(this, r)) {
            // Remembered before the document is read, so the next dialog starts in this folder
            // even when opening fails.
            OpenFileName = *path;
            OpenDocument(*path);
        }
        break;
    }
    case cmdSave:
        Save(false);
        break;
    case cmdSaveAs:
        Save(true);
        break;
    case cmdUndo:
        Undo();
        break;
    case cmdRedo:
        Redo();
        break;
    case cmdPrint:
        PrintPages();
        break;
    case cmdExit:
        close();
        // close() sends the window a close event, which a handler can refuse, so the window may
        // still be there afterwards.
        break;
    case cmdPageSetup:
        PageSetupCommand();
        break;
    case cmdSaveImage: {
        ModalUi::FileRequest r;
        r.save = true;
        r.title = QStringLiteral("画像としてｲﾒｰｼﾞの保存");
        r.filter = QStringLiteral("JPEGｲﾒｰｼﾞ (*.jpg)|*.jpg;*.jpeg|ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
                                  "全てのﾌｧｲﾙ (*.*)|*.*");
        r.defaultSuffix = QStringLiteral("jpg");
        r.directory = FolderOf(ImageFileName);
        r.fileName = BareName(ImageFileName);
        r.confirmOverwrite = true;
        r.picturePreview = true;
        if (const auto path = Ui->chooseFile(this, r)) {
            // Kept for the next dialog, which takes its folder and suggested name from here; a
            // cancelled dialog leaves the earlier name.
            ImageFileName = *path;
            SavePageImage(activePage(), *path);
        }
        break;
    }
    case cmdSavePdf: {
        ModalUi::FileRequest r;
        r.save = true;
        r.title = QStringLiteral("PDFで保存");
        r.filter = QStringLiteral("PDFﾌｧｲﾙ (*.pdf)|*.pdf");
        r.defaultSuffix = QStringLiteral("pdf");
        r.directory = FolderOf(PdfFileName);
        r.fileName = BareName(PdfFileName);
        r.confirmOverwrite = true;
        if (const auto path = Ui->chooseFile(this, r)) {
            PdfFileName = *path;
            SaveDocumentPdf(*path);
        }
        break;
    }
    case cmdPrintPreview:
        PrintPreview();
        break;
    case cmdAddCalendar:
        // Slot 0 of a page is its frame and parts start at 1, so -1 names no existing part. The
        // two cases below use it the same way.
        EditCalendarPart(activePage(), -1);
        break;
    case cmdAddImage:
        EditImagePart(activePage(), -1);
        break;
    case cmdAddText:
        EditTextPart(activePage(), -1);
        break;
    case cmdPageFill:
    case cmdPageOutline: {
        // The page is read once, ahead of the colour dialog, so the colour goes to the page whose
        // current colour was offered.
        const int page = activePage();
        const TPartRecord& frame = document().frame(page);
        const uint32_t current = tag == cmdPageFill ? FrameFill(frame) : FrameOutline(frame);
        const auto colour = Ui->chooseColor(this, ResolveColor(current));
        // A cancelled dialog ends here, before Edit, and so leaves no step to undo.
        if (!colour) break;
        const uint32_t chosen = PackColor(*colour);
        // setPageColours takes both colours, so the one not being chosen is passed back unchanged:
        // for cmdPageFill, `fill` is the new colour and `outline` the frame's present one.
        const uint32_t fill = tag == cmdPageFill ? chosen : FrameFill(frame);
        const uint32_t outline = tag == cmdPageFill ? FrameOutline(frame) : chosen;
        Edit([&](Document& doc) { return doc.setPageColours(page, fill, outline); },
             Step{tag == cmdPageFill ? QStringLiteral("背景色") : QStringLiteral("輪郭色")});
        break;
    }
    // Each of the two submenus depends on an item of the other: Mm3_3 is enabled while Mm3_4_1 is
    // checked, and Mm3_4 while Mm3_3_1 is. The results of findAction are used without a null test,
    // so actions with these four names must exist.
    case cmdViewMenu: {
        QAction* top = findAction(this, QStringLiteral("Mm3_4_1"));
        QAction* tabs = findAction(this, QStringLiteral("Mm3_3_1"));
        findAction(this, QStringLiteral("Mm3_3"))->setEnabled(top->isChecked());
        findAction(this, QStringLiteral("Mm3_4"))->setEnabled(tabs->isChecked());
        break;
    }
    case cmdToolBar:
        if (action) {
            // The check mark is flipped first and then read back, so the tool bar's visibility
            // follows the mark.
            action->setChecked(!action->isChecked());
            Tb->setVisible(action->isChecked());
        }
        break;
    case cmdCopyPage:
        CopyPage();
        break;
    case cmdMakeYear:
        MakeYear();
        break;
    case cmdEditHolidays:
        EditHolidayTable();
        break;
    case cmdClearPage: {
        const int page = activePage();
        // Pages count from 0 in the code and from 1 in the question: page 0 is asked about as 1.
        if (Ui->askYesNo(this, QStringLiteral("%1ﾍﾟｰｼﾞをｸﾘｱします、宜しいですか？").arg(page + 1)))
            ClearPage(page);
        break;
    }
    case cmdHelp:
        OpenHelp();
        break;
    case cmdAbout:
        ShowAbout();
        break;
    case cmdTabStyleFirst:
    case cmdTabStyleFirst + 1:
    case cmdTabStyleLast:
        if (action) action->setChecked(true);
        // The offset from the first number is the style's index: 332 - 331 gives 1.
        applyTabStyle(tag - cmdTabStyleFirst);
        break;
    case cmdTabPositionFirst:
    case cmdTabPositionFirst + 1:
    case cmdTabPositionFirst + 2:
    case cmdTabPositionLast:
        if (action) action->setChecked(true);
        // 0 to 3 in the order of the numbers, so 343 gives 2.
        applyTabPosition(tag - cmdTabPositionFirst);
        break;
    case cmdZoomIn:
        zoomIn();
        break;
    case cmdZoomOut:
        zoomOut();
        break;
    case cmdZoom100:
        setZoom(100);
        break;
    case cmdZoomFit:
        zoomToFit();
        break;
    case cmdEditPart:
        // CurrentPart may be null, and then there is nothing to edit.
        if (CurrentPart) ImageDblClick(CurrentPart);
        break;
    case cmdBringToFront:
        BringPartToFront();
        break;
    case cmdSendToBack:
        SendPartToBack();
        break;
    case cmdDeletePart:
        DeletePart();
        break;
    case cmdEditCopy:
    case cmdEditPaste:
    case cmdEditDuplicate:
    case cmdEditDelete:
        // These four go on with their own tag and act on the selected part; the pop-up menu's
        // cases below work with the part it was opened for.
        runEditPartCommand(tag);
        break;
    case cmdCopyPart:
        CopyPart(currentSlot());
        break;
    case cmdPastePart:
        PastePart();
        break;
    case cmdDuplicatePart:
        DuplicatePart(currentSlot());
        break;
    default:
        // The recent documents share one range instead of a case each: 611 opens index 0, the
        // newest, and 618 index 7. Other numbers without a case, such as those of menu titles, do
        // nothing.
        if (tag >= cmdRecentFirst && tag <= cmdRecentLast) OpenRecent(tag - cmdRecentFirst);
        break;
    }
}
