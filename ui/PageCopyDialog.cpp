#include "ui/PageCopyDialog.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "render/PartFonts.h"
#include "ui/ModalUi.h"

namespace
{
constexpr int kPageCount = 12;

QComboBox* makePageList(QWidget* parent, int x, int y)
{
    auto* list = new QComboBox(parent);
    list->setGeometry(x, y, 45, 20);
    for (int page = 1; page <= kPageCount; ++page)
        list->addItem(QStringLiteral("%1").arg(page, 2, 10, QLatin1Char('0')));
    list->setMaxVisibleItems(kPageCount);
    return list;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, int x)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(x, 92, 53, 21);
    // Neither button answers Enter.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
} // namespace

PageCopyDialog::PageCopyDialog(QWidget* owner, int sourcePage)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(133, 118);

    sourceLabel = new QLabel(QStringLiteral("ｺﾋﾟｰ元ﾍﾟｰｼﾞ:"), this);
    sourceLabel->move(8, 12);
    sourceList = makePageList(this, 80, 8);

    arrow = new QLabel(QStringLiteral("↓"), this);
    arrow->setGeometry(52, 32, 25, 25);
    arrow->setAlignment(Qt::AlignCenter);
    QFont arrowFont = font;
    arrowFont.setPixelSize(27);
    arrowFont.setBold(true);
    arrow->setFont(arrowFont);
    QPalette red = arrow->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    arrow->setPalette(red);

    targetLabel = new QLabel(QStringLiteral("ｺﾋﾟｰ先ﾍﾟｰｼﾞ:"), this);
    targetLabel->move(8, 64);
    targetList = makePageList(this, 80, 60);

    bevel = new QFrame(this);
    bevel->setGeometry(8, 84, 117, 2);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    okButton = makeButton(this, QStringLiteral("決定"), 8);
    cancelButton = makeButton(this, QStringLiteral("中止"), 64);
    connect(okButton, &QPushButton::clicked, this, &PageCopyDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(sourceList, targetList);
    setTabOrder(targetList, okButton);
    setTabOrder(okButton, cancelButton);

    sourceList->setCurrentIndex(qBound(0, sourcePage, kPageCount - 1));
    // Callers that never show the dialog still get a sensible pair.
    prepareToShow();

    previewKeys();
}

void PageCopyDialog::prepareToShow()
{
    const int source = sourceList->currentIndex();
    targetList->setCurrentIndex(source < sourceList->count() - 1 ? source + 1 : 0);
}

void PageCopyDialog::confirm()
{
    // The same page twice is no copy: stay open without a word.
    if (sourceList->currentIndex() != targetList->currentIndex()) accept();
}

void PageCopyDialog::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    // Only the dialog's own showing chooses the default target, not a window manager's.
    if (!event->spontaneous()) prepareToShow();
}

bool ShowPageCopyDialog(PageCopyDialog& dialog, ModalUi& ui, int& source, int& target)
{
    if (ui.runDialog(dialog) != QDialog::Accepted) return false;
    source = dialog.sourceList->currentIndex();
    target = dialog.targetList->currentIndex();
    return true;
}
