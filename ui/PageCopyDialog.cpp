/*
 * Builds a fixed-size dialog with two page lists and hands the chosen pair back as zero-based
 * indices. The constructor selects the source page and prepareToShow derives the target from it;
 * showEvent derives it again whenever the program shows the dialog. A press on 決定 reaches confirm,
 * which accepts only two different pages. ShowPageCopyDialog reads the lists after the modal run
 * has ended in acceptance.
 */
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

// Item index and page index are the same number: index 0 reads "01" and index 11 reads "12". The
// callers use currentIndex() as the page without converting it, so the items must stay in page
// order with nothing put before them.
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

    SourceLabel = new QLabel(QStringLiteral("ｺﾋﾟｰ元ﾍﾟｰｼﾞ:"), this);
    SourceLabel->move(8, 12);
    SourceList = makePageList(this, 80, 8);

    Arrow = new QLabel(QStringLiteral("↓"), this);
    Arrow->setGeometry(52, 32, 25, 25);
    Arrow->setAlignment(Qt::AlignCenter);
    QFont arrowFont = font;
    arrowFont.setPixelSize(27);
    arrowFont.setBold(true);
    Arrow->setFont(arrowFont);
    QPalette red = Arrow->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Arrow->setPalette(red);

    TargetLabel = new QLabel(QStringLiteral("ｺﾋﾟｰ先ﾍﾟｰｼﾞ:"), this);
    TargetLabel->move(8, 64);
    TargetList = makePageList(this, 80, 60);

    Bevel = new QFrame(this);
    Bevel->setGeometry(8, 84, 117, 2);
    Bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    OkButton = makeButton(this, QStringLiteral("決定"), 8);
    CancelButton = makeButton(this, QStringLiteral("中止"), 64);
    connect(OkButton, &QPushButton::clicked, this, &PageCopyDialog::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(SourceList, TargetList);
    setTabOrder(TargetList, OkButton);
    setTabOrder(OkButton, CancelButton);

    // Clamped because an index outside the list would leave the combo box with no selection: -1
    // selects page index 0 and 15 selects 11. This has to come before prepareToShow, which reads
    // the source list.
    SourceList->setCurrentIndex(qBound(0, sourcePage, kPageCount - 1));
    // Callers that never show the dialog still get a sensible pair.
    prepareToShow();

    previewKeys();
}

void PageCopyDialog::prepareToShow()
{
    const int source = SourceList->currentIndex();
    // The next page, wrapping at the end: source 4 gives target 5, and source 11 gives target 0,
    // so the default pair differs.
    TargetList->setCurrentIndex(source < SourceList->count() - 1 ? source + 1 : 0);
}

void PageCopyDialog::confirm()
{
    // The same page twice is no copy: stay open without a word.
    if (SourceList->currentIndex() != TargetList->currentIndex()) accept();
}

void PageCopyDialog::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    // Only the dialog's own showing chooses the default target, not a window manager's.
    if (!event->spontaneous()) prepareToShow();
}

// On cancel `source` and `target` keep the values the caller gave them.
bool ShowPageCopyDialog(PageCopyDialog& dialog, ModalUi& ui, int& source, int& target)
{
    if (ui.runDialog(dialog) != QDialog::Accepted) return false;
    source = dialog.sourceList()->currentIndex();
    target = dialog.targetList()->currentIndex();
    return true;
}
