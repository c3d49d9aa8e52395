// Command dispatch of the main window: every menu item, tool button and pop-up item
// arrives here with its tag.

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "model/FileNames.h"
#include "render/Colors.h"
#include "ui/TImageEx.h"
#include "ui/TMain.h"

namespace {
const QString kDocumentFilter = QStringLiteral("Pelmoraﾌｧｲﾙ|*.pmr");
}

void TMain::MenuItemClick(QObject* sender)
{
    if (!sender)
        return;
    if (auto* a = qobject_cast<QAction*>(sender); a && !a->isEnabled())
        return;
    runCommand(sender->property("tag").toInt(), sender);
}

void TMain::runCommand(int tag, QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    switch (tag) {
    case 11:
        ConfirmSave();
        NewDocument();
        break;
    case 12: {
        ConfirmSave();
        ModalUi::FileRequest r;
        r.title = QStringLiteral("Pelmoraﾌｧｲﾙを開く");
        r.filter = kDocumentFilter;
        r.defaultSuffix = QStringLiteral("pmr");
        r.directory = FolderOf(OpenFileName);
        r.fileName = WithoutExtension(OpenFileName);
        if (const auto path = Ui->chooseFile(this, r)) {
            OpenFileName = *path;
            OpenDocument(*path);
        }
        break;
    }
    case 13: {
        const QString previous = SaveFileName.isEmpty() ? OpenFileName : SaveFileName;
        ModalUi::FileRequest r;
        r.save = true;
        r.title = QStringLiteral("Pelmoraﾌｧｲﾙを保存");
        r.filter = kDocumentFilter;
        r.defaultSuffix = QStringLiteral("pmr");
        r.directory = FolderOf(previous);
        r.fileName = BareName(previous);
        r.confirmOverwrite = true;
        const auto path = Ui->chooseFile(this, r);
        if (!path)
            break;
        SaveFileName = *path;
        if (SaveDocument(*path))
            Modified = false;
        break;
    }
    case 14:
        PrintPages();
        break;
    case 15:
        close();
        break;
    case 16:
        PageSetupCommand();
        break;
    case 17: {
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
            ImageFileName = *path;
            SavePageImage(activePage(), *path);
        }
        break;
    }
    case 21:
        EditCalendarPart(activePage(), -1);
        break;
    case 22:
        EditImagePart(activePage(), -1);
        break;
    case 23:
        EditTextPart(activePage(), -1);
        break;
    case 24:
    case 25: {
        const int page = activePage();
        TPartRecord frame;
        GetPartRecord(*slot(page, 0), frame);
        const uint32_t current = uint32_t(tag == 24 ? frame.Param1 : frame.Param2);
        const auto colour = Ui->chooseColor(this, ResolveColor(current));
        if (!colour)
            break;
        const uint32_t chosen = PackColor(*colour);
        if (tag == 24)
            SetFrameColours(page, chosen, uint32_t(frame.Param2));
        else
            SetFrameColours(page, uint32_t(frame.Param1), chosen);
        Modified = true;
        break;
    }
    case 30: {
        QAction* top = findAction(this, QStringLiteral("Mm3_4_1"));
        QAction* tabs = findAction(this, QStringLiteral("Mm3_3_1"));
        findAction(this, QStringLiteral("Mm3_3"))->setEnabled(top->isChecked());
        findAction(this, QStringLiteral("Mm3_4"))->setEnabled(tabs->isChecked());
        break;
    }
    case 31:
        if (action) {
            action->setChecked(!action->isChecked());
            Tb->setVisible(action->isChecked());
        }
        break;
    case 32:
        CopyPage();
        break;
    case 36:
        EditHolidayTable();
        break;
    case 35: {
        const int page = activePage();
        if (Ui->askYesNo(this, QStringLiteral("%1ﾍﾟｰｼﾞをｸﾘｱします、宜しいですか？").arg(page + 1)))
            ClearPage(page);
        break;
    }
    case 41:
        OpenHelp();
        break;
    case 42:
        ShowAbout();
        break;
    case 331:
    case 332:
    case 333:
        if (action)
            action->setChecked(true);
        applyTabStyle(tag - 331);
        break;
    case 341:
    case 342:
    case 343:
    case 344:
        if (action)
            action->setChecked(true);
        applyTabPosition(tag - 341);
        break;
    case 1001:
        if (CurrentPart)
            ImageDblClick(CurrentPart);
        break;
    case 1002:
        BringPartToFront();
        break;
    case 1003:
        SendPartToBack();
        break;
    case 1004:
        DeletePart();
        break;
    default:
        break;
    }
}
