#pragma once

#include <QFileDialog>

class QLabel;

// Qt's own (non-native) file dialog with a preview pane beside the file list: the picture
// under the selection is shown scaled to fit the pane, or a short note when it cannot be
// read. Used to open pictures for image parts and to save pages as pictures. Owns the pane.
class PictureFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit PictureFileDialog(QWidget* parent, const QString& title);

    QLabel* previewLabel() const { return Preview; }
    // Shows the picture of `path` in the pane (a folder or unreadable file clears it).
    void showPreview(const QString& path);

private:
    QLabel* Preview;
};
