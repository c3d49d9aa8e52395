#include "ui/KeyPreviewDialog.h"

#include <QKeyEvent>

bool KeyPreviewDialog::FormKeyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) return false;
    reject();
    return true;
}

void KeyPreviewDialog::previewKeys()
{
    for (QWidget* child : findChildren<QWidget*>())
        if (!child->isWindow()) child->installEventFilter(this);
}

void KeyPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyPress(event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

bool KeyPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    // An open list or menu is a window of its own: its keys are its own, so Esc there closes
    // only the list.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this &&
        FormKeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
