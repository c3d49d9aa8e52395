#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;
class QAction;

// The help page in a window of the program: a rich-text browser showing the shipped help
// page, whose in-page links and table of contents follow as in a web browser, with back,
// forward and 目次 (the top of the page). No web browser is needed. Links to other sites
// go to the desktop's browser. Owns the browser widget and its history.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* owner = nullptr);

    // Shows the page at `path`; false, leaving the window as it was, when the file is not a
    // readable regular file.
    bool showPage(const QString& path);

    QTextBrowser* browser() const { return Browser; }

    // The help page's file in `folder`.
    static QString pagePath(const QString& folder);
    // The message shown when the help page cannot be found or read.
    static QString missingPageMessage(const QString& path);

private:
    QTextBrowser* Browser = nullptr;
    QAction* Back = nullptr;
    QAction* Forward = nullptr;
};
