#pragma once

#include "ui/KeyPreviewDialog.h"

class ModalUi;
class QFrame;
class QLabel;
class QPushButton;

// The about dialog: the program's icon, name and version and the author's mail and web
// addresses as links that turn blue under the mouse and open the mail program or the
// browser through the ModalUi. It owns its controls only.
class TVers : public KeyPreviewDialog
{
    Q_OBJECT
public:
    TVers(QWidget* owner, ModalUi& ui);

    void LabelClick(QLabel* sender);

    QFrame* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Mai;
    QLabel* Label4;
    QLabel* Url;
    QPushButton* BitBtn1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setLinkColour(QLabel* label, const QColor& colour);

    ModalUi& Ui;
};
