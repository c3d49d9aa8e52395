#pragma once

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <QImage>

#include "model/yearpages/CalendarTemplate.h"
#include "maker/CalendarMaker.h"
#include "model/files/PaperTable.h"
#include "render/PictureCache.h"
#include "render/RenderContext.h"

class ModalUi;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

// What one run of the dialog chose that the next run offers again: the layout (by name),
// the photo folder, the three fonts and the cell options. Kept in the program's settings
// file, section "Wizard"; `kept` is false before the first calendar made.
struct WizardChoices {
    bool kept = false;
    QString layout;
    QString folder;
    PartFont fonts[3]; // title, day numbers, weekdays
    CalendarOptions cells;
};
WizardChoices LoadWizardChoices(const QString& settingsPath);
void SaveWizardChoices(const QString& settingsPath, const WizardChoices& choices);

// The layout a first run offers: a photo above its month, readable on any paper.
inline constexpr char kFirstWizardLayout[] = "photo-above";

// The "ｶﾚﾝﾀﾞｰを作る" dialog: the year and first month, the paper, a layout, the photos (one
// a month, in the order shown, dragged to reorder) and the titles and calendar options,
// with the first page drawn live by the page painter. It only collects a CalendarPlan; the
// window makes the document from it. Owns its widgets and the photos' thumbnails.
class CalendarWizard final : public QDialog
{
    Q_OBJECT
public:
    CalendarWizard(QWidget* parent, ModalUi& ui, const TemplateList& templates,
                   const PaperTable& papers, const RenderContext& ctx);
    // Waits for the thumbnails still being made; none arrives afterwards.
    ~CalendarWizard() override;

    // What the dialog shows now, as the document would be made from it.
    CalendarPlan plan() const;

    // Offers the choices of the last run (a layout or folder no longer there is passed
    // over); `documentHasDays`: the document holds own days, so 予定 starts ticked.
    void offer(const WizardChoices& last, bool documentHasDays);
    // The choices shown now, to be offered next time.
    WizardChoices choices() const;

    // Takes the photos of `folder`, ordered by the date taken and then by name.
    void setPhotoFolder(const QString& folder);
    void setPhotos(const QStringList& paths);
    QStringList photos() const;
    // Blocks until every thumbnail asked for is made and shown in the photo row (they are
    // made on threads of their own while the row already lists the photos).
    void waitForThumbnails();
    // The preview of the first page, as last drawn.
    QImage previewImage() const { return Preview; }

private:
    void chooseFolder();
    void addPhotoFile();
    void chooseFont(int which);
    void layoutChosen();
    void updatePreview();
    // The photo's thumbnail when made; otherwise a blank square, and the thumbnail is asked
    // for on the dialog's threads (thumbnailMade shows it).
    QImage thumbnail(const QString& path);
    void thumbnailMade(const QString& path, const QImage& image);

    ModalUi& Ui;
    QList<CalendarTemplate> Templates;
    PaperTable Papers;
    RenderContext Ctx;
    PartFont Fonts[3]; // title, day numbers, weekdays
    QHash<QString, QImage> Thumbnails;
    QSet<QString> ThumbnailsAsked;
    QThreadPool ThumbnailThreads;
    PictureCache PreviewPhotos{qint64(64) << 20}; // a redrawn preview decodes nothing again
    QImage Preview;

    QSpinBox* YearBox;
    QComboBox* MonthBox;
    QComboBox* PaperBox;
    QCheckBox* LandscapeBox;
    QListWidget* LayoutList;
    QLineEdit* FolderEdit;
    QListWidget* PhotoList;
    QComboBox* TitleBox;
    QCheckBox* GridBox;
    QCheckBox* EnglishBox;
    QCheckBox* RedBox;
    QCheckBox* BlueBox;
    // One box per row of the model's table of cell options (祝日名 … 前後の月, 予定), in its
    // order, with the option it sets.
    struct CellBox {
        bool CalendarOptions::*option;
        QCheckBox* box;
    };
    QList<CellBox> CellBoxes;
    QLabel* PreviewLabel;
};

// The small drawing of a layout shown in the dialog's list: its photos grey, its titles as
// bars and its calendars as grids on a page of the layout's orientation.
QImage DrawLayoutIcon(const CalendarTemplate& layout, QSize size);
