// The user's own tables: the holiday table is edited as a copy in the user's
// configuration folder, which the program reads in place of the shipped one.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/RegularFile.h"
#include "model/UserTables.h"
#include "ui/RenderPart.h"
#include "ui/TMain.h"

void TMain::EditHolidayTable()
{
    const QString name = QStringLiteral("祭日設定.tbl");
    const QString folder = UserTableFolder();
    const QString target = QDir(folder).filePath(name);
    if (!QFileInfo(target).isFile()) {
        const QString source = QDir(ProgramFolder()).filePath(name);
        // Copying from a FIFO would wait for a writer for good.
        if (!IsRegularFile(source) || !QDir().mkpath(folder) || !QFile::copy(source, target)) {
            Ui->showWarning(
                this, QStringLiteral("祭日設定をｺﾋﾟｰ出来ません。\n%1\n%2")
                          .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
            return;
        }
        // An installed table may be read-only; the copy is the user's to edit.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOwner);
    }
    if (!Ui->openUrl(target))
        Ui->showWarning(this, QStringLiteral("祭日設定を開けませんでした。\n"
                                             "次のﾌｧｲﾙをﾃｷｽﾄｴﾃﾞｨﾀｰで編集して下さい。\n%1")
                                  .arg(QDir::toNativeSeparators(target)));
}
