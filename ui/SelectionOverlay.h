#pragma once

#include <QRect>
#include <QWidget>

// Draws the selection over a page: a thin outline in the desktop's highlight colour around
// the selected part and, for an image part, its eight handles. It lies over the page's
// part controls, covers the page's content widget, takes no mouse and draws nothing into
// any part's picture or any output.
class SelectionOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit SelectionOverlay(QWidget* page);

    // The selected part's bounds on the page's content widget; `handles` for an image part.
    void showSelection(const QRect& part, bool handles);
    void clearSelection();
    QRect selectedBounds() const { return Part; }
    bool showsHandles() const { return Handles; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect Part;
    bool Handles = false;
};
