#pragma once

#include "ui/KeyPreviewDialog.h"

class ModalUi;
class QFrame;
class QLabel;
class QPushButton;

// The about dialog: the program's icon, name and version and the author's mail and web
// addresses as links that turn blue under the mouse and open the mail program or the
// browser through the ModalUi. It owns its controls only.
class AboutDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    AboutDialog(QWidget* owner, ModalUi& ui);

    void openLink(QLabel* sender);

    QFrame* iconFrame;
    QLabel* icon;
    QLabel* nameLabel;
    QLabel* versionLabel;
    QLabel* mailCaption;
    QLabel* mailLink;
    QLabel* urlCaption;
    QLabel* webLink;
    QPushButton* okButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkColour(QLabel* label, const QColor& colour);

    ModalUi& Ui;
};
