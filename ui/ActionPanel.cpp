/*
 * Builds a column of tool buttons, bold headings and gaps in a vertical layout. The constructor
 * puts in a stretch, and the adding methods insert just before it, so entries stack from the top
 * in call order with the spare height below them. addMenu works through addHeading and addAction.
 */
#include "ui/ActionPanel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

ActionPanel::ActionPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ActionPanel"));
    setFrameStyle(QFrame::NoFrame);
    Column = new QVBoxLayout(this);
    // Compact, so that it stands beside the smallest usual preview.
    Column->setContentsMargins(4, 2, 4, 2);
    Column->setSpacing(1);
    Column->addStretch();
    setFixedWidth(kWidth);
}

void ActionPanel::addAction(QAction* action, const QString& text)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAutoRaise(false);
    button->setFixedHeight(kButtonHeight);
    if (!text.isEmpty()) {
        // The action's own text would come back whenever the action changes.
        button->setText(text);
        // Puts the given text back after each change of the action; with the button as context,
        // the connection ends when the button is destroyed.
        connect(action, &QAction::changed, button, [button, text] { button->setText(text); });
    }
    // An action named applyToAllAction gives applyToAllActionButton, the name by which
    // CalendarDialog finds that button to make it taller.
    button->setObjectName(action->objectName().isEmpty()
                              ? QString()
                              : action->objectName() + QStringLiteral("Button"));
    // With two buttons in place count() is 3, stretch included, so the new one goes in at index 2.
    Column->insertWidget(Column->count() - 1, button);
}

void ActionPanel::addMenu(QMenu* menu)
{
    addHeading(menu->title());
    // Read once: an action added to the menu later gets no button here.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) addAction(action);
}

void ActionPanel::addMenuButton(const QString& text, QMenu* menu)
{
    auto* button = new QToolButton(this);
    button->setText(text);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(kButtonHeight);
    button->setObjectName(
        menu->objectName().isEmpty() ? QString() : menu->objectName() + QStringLiteral("Button"));
    Column->insertWidget(Column->count() - 1, button);
}

void ActionPanel::addHeading(const QString& text)
{
    auto* heading = new QLabel(text, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    Column->insertWidget(Column->count() - 1, heading);
}

void ActionPanel::addSpacing(int pixels)
{
    Column->insertSpacing(Column->count() - 1, pixels);
}
