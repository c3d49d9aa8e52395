/*
 * Shows a local HTML page in a text browser under a small toolbar. The browser keeps the visited
 * positions itself; the toolbar actions only call its slots, and its signals enable or disable
 * them in return. A caller gets the path from pagePath, tries showPage, and has missingPageMessage
 * for the case where that returns false.
 */
#include "ui/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "model/files/RegularFile.h"

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Pelmoraヘルプ"));
    // Closing only hides the window, so the same object can be shown again with its page and
    // history.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* bar = new QToolBar(this);
    Back = bar->addAction(QStringLiteral("戻る"));
    Forward = bar->addAction(QStringLiteral("進む"));
    QAction* contents = bar->addAction(QStringLiteral("目次"));
    Back->setShortcut(QKeySequence::Back);
    Forward->setShortcut(QKeySequence::Forward);
    // Both stay disabled until the browser reports that there is somewhere to go.
    Back->setEnabled(false);
    Forward->setEnabled(false);

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links to other sites leave the program; the page's own anchors stay in this window.
    Browser->setOpenExternalLinks(true);
    Browser->setOpenLinks(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(Browser);

    connect(Back, &QAction::triggered, Browser, &QTextBrowser::backward);
    connect(Forward, &QAction::triggered, Browser, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, this,
            [this] { Browser->scrollToAnchor(QStringLiteral("top")); });
    connect(Browser, &QTextBrowser::backwardAvailable, Back, &QAction::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, Forward, &QAction::setEnabled);

    // A readable column of text, within the screen.
    QSize size(760, 820);
    // Each side is limited separately to nine tenths of the available area: on 1280 x 720 the
    // window becomes 760 x 648.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
}

QString HelpWindow::pagePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("ヘルプ.htm"));
}

QString HelpWindow::missingPageMessage(const QString& path)
{
    return QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙが見つかりません。\n%1").arg(QDir::toNativeSeparators(path));
}

bool HelpWindow::showPage(const QString& path)
{
    // A FIFO or a device in the page's place would block the window.
    if (!IsRegularFile(path) || !QFileInfo(path).isReadable()) return false;
    // The type is given explicitly, so the content is read as HTML whatever the file name
    // suggests.
    Browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()),
                       QTextDocument::HtmlResource);
    // A file that loads as an empty document counts as not shown.
    return !Browser->document()->isEmpty();
}
