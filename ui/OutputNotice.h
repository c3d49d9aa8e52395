#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class ModalUi;
class QLabel;
class QPushButton;
class QStatusBar;

// The status bar's word on the last output the window wrote: what was written (the file's
// name, or the first and last of numbered pictures; every full path in its tip) and a
// button that opens the folder they went to in the desktop's file manager, through the
// modal seam. It owns its label and button and the folder; it stays until the next output.
class OutputNotice : public QWidget
{
    Q_OBJECT
public:
    OutputNotice(QStatusBar& bar, ModalUi& ui);

    // The notice of `bar`, made on first use.
    static OutputNotice& of(QStatusBar& bar, ModalUi& ui);

    // Says `what` was written as `files` (full paths, at least one) and offers their folder.
    void announce(const QString& what, const QStringList& files);

    QString text() const;
    QString folder() const { return Folder; }
    QPushButton* openFolderButton() const { return OpenFolder; }

    // What the notice says for `files` written as `what`: "PDFを保存しました: cal.pdf".
    static QString message(const QString& what, const QStringList& files);

private:
    void openFolder();

    ModalUi& Ui;
    QLabel* Message = nullptr;
    QPushButton* OpenFolder = nullptr;
    QString Folder;
};
