/*
 * Lays out two page lists and two buttons at fixed places and keeps the choice in the lists
 * themselves. The constructor selects the source page and FormShow derives the target from it,
 * again when the dialog is shown. BitBtnClick lets only two different pages through, and
 * ShowPageCopyDialog reads the lists once the modal run has been accepted.
 */
#include "ui/TCopy.h"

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
    // List index i stands for page i + 1, written with two digits: index 0 reads 01, index 11
    // reads 12.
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

TCopy::TCopy(QWidget* owner, int sourcePage)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("ﾍﾟｰｼﾞｺﾋﾟｰ"));
    QFont font(QString::fromUtf8(kDefaultFaceName));
    font.setPixelSize(12);
    setFont(font);
    // The controls have fixed positions and no layout, so the window must not change its size.
    setFixedSize(133, 118);

    Label1 = new QLabel(QStringLiteral("ｺﾋﾟｰ元ﾍﾟｰｼﾞ:"), this);
    Label1->move(8, 12);
    C1 = makePageList(this, 80, 8);

    Panel1 = new QLabel(QStringLiteral("↓"), this);
    Panel1->setGeometry(52, 32, 25, 25);
    Panel1->setAlignment(Qt::AlignCenter);
    QFont arrow = font;
    arrow.setPixelSize(27);
    arrow.setBold(true);
    Panel1->setFont(arrow);
    QPalette red = Panel1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Panel1->setPalette(red);

    Label2 = new QLabel(QStringLiteral("ｺﾋﾟｰ先ﾍﾟｰｼﾞ:"), this);
    Label2->move(8, 64);
    C2 = makePageList(this, 80, 60);

    Bevel1 = new QFrame(this);
    Bevel1->setGeometry(8, 84, 117, 2);
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    BitBtn1 = makeButton(this, QStringLiteral("決定"), 8);
    BitBtn2 = makeButton(this, QStringLiteral("中止"), 64);
    connect(BitBtn1, &QPushButton::clicked, this, &TCopy::BitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(C1, C2);
    setTabOrder(C2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    // A page outside 0..11 is clamped: -1 selects the first page, 12 the last.
    C1->setCurrentIndex(qBound(0, sourcePage, kPageCount - 1));
    // Callers that never show the dialog still get a sensible pair.
    FormShow();

    previewKeys();
}

// Sets the target to the page after the source, wrapping at the end: source index 3 gives 4, and
// 11 gives 0. It is not tied to C1's changes, so a target picked by the user stays when the source
// is altered.
void TCopy::FormShow()
{
    const int source = C1->currentIndex();
    C2->setCurrentIndex(source < C1->count() - 1 ? source + 1 : 0);
}

void TCopy::BitBtnClick()
{
    // The same page twice is no copy: stay open without a word.
    if (C1->currentIndex() != C2->currentIndex()) accept();
}

void TCopy::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    // Only the dialog's own showing chooses the default target, not a window manager's.
    if (!event->spontaneous()) FormShow();
}

bool ShowPageCopyDialog(TCopy& dialog, ModalUi& ui, int& source, int& target)
{
    // After a cancel `source` and `target` keep the values the caller gave them.
    if (ui.runDialog(dialog) != QDialog::Accepted) return false;
    source = dialog.C1->currentIndex();
    target = dialog.C2->currentIndex();
    return true;
}
