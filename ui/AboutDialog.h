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

    QFrame* iconFrame() const { return IconFrame; }
    QLabel* icon() const { return Icon; }
    QLabel* nameLabel() const { return NameLabel; }
    QLabel* versionLabel() const { return VersionLabel; }
    QLabel* mailCaption() const { return MailCaption; }
    QLabel* mailLink() const { return MailLink; }
    QLabel* urlCaption() const { return UrlCaption; }
    QLabel* webLink() const { return WebLink; }
    QPushButton* okButton() const { return OkButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* IconFrame = nullptr;
    QLabel* Icon = nullptr;
    QLabel* NameLabel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* MailCaption = nullptr;
    QLabel* MailLink = nullptr;
    QLabel* UrlCaption = nullptr;
    QLabel* WebLink = nullptr;
    QPushButton* OkButton = nullptr;
    void setLinkColour(QLabel* label, const QColor& colour);

    ModalUi& Ui;
};
