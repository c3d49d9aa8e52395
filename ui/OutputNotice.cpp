/*
 * Shows in the status bar what an output wrote and offers to open its folder. The notice hangs on
 * the bar as a direct child, so of() finds the same one again instead of keeping a pointer
 * elsewhere. announce() sets the text, the tips and the folder together, and the button's click
 * reads that folder later.
 */
#include "ui/OutputNotice.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "ui/ModalUi.h"

OutputNotice::OutputNotice(QStatusBar& bar, ModalUi& ui) : QWidget(&bar), Ui(ui)
{
    setObjectName(QStringLiteral("OutputNotice"));
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("OutputNoticeText"));
    OpenFolder = new QPushButton(QStringLiteral("ﾌｫﾙﾀﾞｰを開く"), this);
    OpenFolder->setObjectName(QStringLiteral("OutputNoticeOpenFolder"));
    // A link in the status line, not a button that would stand out of it.
    OpenFolder->setFlat(true);
    OpenFolder->setCursor(Qt::PointingHandCursor);
    OpenFolder->setStyleSheet(QStringLiteral(
        "QPushButton { color: palette(link); text-decoration: underline; border: none; "
        "padding: 0 4px; }"));
    OpenFolder->setFocusPolicy(Qt::TabFocus);
    connect(OpenFolder, &QPushButton::clicked, this, &OutputNotice::openFolder);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(Message);
    row->addWidget(OpenFolder);
    row->addStretch();
    bar.addWidget(this, 1);
    // Nothing has been written yet, so the notice stays out of sight until announce() shows it.
    hide();
}

OutputNotice& OutputNotice::of(QStatusBar& bar, ModalUi& ui)
{
    // `ui` counts only when the notice is made; a notice found here keeps the one it was built
    // with.
    auto* notice = bar.findChild<OutputNotice*>(QString(), Qt::FindDirectChildrenOnly);
    return notice ? *notice : *new OutputNotice(bar, ui);
}

QString OutputNotice::message(const QString& what, const QStringList& files)
{
    if (files.isEmpty()) return what;
    const QString first = QFileInfo(files.first()).fileName();
    // Both values go into one arg() call, so a file name that itself contains "%1" is not filled
    // in again.
    if (files.size() == 1) return QStringLiteral("%1: %2").arg(what, first);
    return QStringLiteral("%1: %2 … %3").arg(what, first, QFileInfo(files.last()).fileName());
}

void OutputNotice::announce(const QString& what, const QStringList& files)
{
    Message->setText(message(what, files));
    QStringList shown;
    for (const QString& f : files)
        shown.append(QDir::toNativeSeparators(f));
    Message->setToolTip(shown.join(u'\n'));
    // One folder stands for all the files, taken from the first. An empty list clears it, which
    // hides the button and makes openFolder() return at once.
    Folder = files.isEmpty() ? QString() : QFileInfo(files.first()).absolutePath();
    OpenFolder->setToolTip(QDir::toNativeSeparators(Folder));
    OpenFolder->setVisible(!Folder.isEmpty());
    show();
}

QString OutputNotice::text() const
{
    return Message->text();
}

void OutputNotice::openFolder()
{
    if (Folder.isEmpty()) return;
    if (!Ui.openUrl(Folder))
        Ui.showWarning(
            window(),
            QStringLiteral("ﾌｫﾙﾀﾞｰを開けませんでした。\n%1").arg(QDir::toNativeSeparators(Folder)));
}
