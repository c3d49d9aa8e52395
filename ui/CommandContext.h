#pragma once

#include <functional>

#include <QString>

#include "model/document/Document.h"
#include "ui/DocumentController.h"

class ModalUi;
class PageView;
class PartSelection;
class QWidget;

// The document's pages as the commands see them: one page view per page, the page shown,
// and the one edit path, whose refresh of the changed pages reports the first part that
// could not be drawn. The main window implements it; a test may give a plainer one.
class PageViews
{
public:
    // An edit's result, and the first part that could not be drawn completely (not shown).
    struct EditOutcome {
        EditResult result;
        QString drawingError;
    };

    virtual int activePage() const = 0;
    virtual void setActivePage(int page) = 0;
    // The view of `page`, or null where there are no views.
    virtual PageView* pageView(int page) const = 0;
    // The pages' zoom in percent.
    virtual int zoom() const = 0;
    // Applies `operation` through the document controller as one step (`step`).
    virtual EditOutcome edit(const std::function<EditResult(Document&)>& operation,
                             const DocumentController::Step& step) = 0;
    // Opened documents decode their photos on the photo threads while this is set.
    virtual void setPhotosInBackground(bool background) = 0;
    // Drops every part control; the next refresh builds them afresh.
    virtual void dropControls() = 0;

protected:
    ~PageViews() = default;
};

// The status bar's text panels (0: the document's name, 1: the zoom).
class StatusLine
{
public:
    virtual QString statusText(int panel) const = 0;
    virtual void setStatusText(int panel, const QString& text) = 0;

protected:
    ~StatusLine() = default;
};

// What every command group works with: the document controller, the selection, the page
// views and the modal seam, and the widget its dialogs and messages stand over (the
// window; null where there is none).
struct CommandContext {
    DocumentController& controller;
    PartSelection& selection;
    PageViews& pages;
    ModalUi& ui;
    QWidget* parent = nullptr;
};
