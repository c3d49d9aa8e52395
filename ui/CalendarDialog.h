#pragma once

#include "ui/KeyPreviewDialog.h"
#include <QCborMap>
#include <QSet>
#include <QString>

#include <optional>

#include "model/document/NewPartDefaults.h"
#include <functional>
#include <memory>

#include "model/yearpages/CalendarOptions.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartRecord.h"
#include "render/RenderContext.h"

class ActionPanel;
class ModalUi;
class QAction;
class QActionGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class PartControl;
class CalendarOptionActions;

// The calendar part dialog: year and month lists, a live preview of the calendar part at
// exactly the size the part will get (the user sizes the part by sizing the dialog), the
// preview's pop-up menu for fonts, weekday language, colour rules, grid and the cell options
// (CalendarOptionActions), shown in sight too as buttons beside the preview, and a status bar
// with the preview's size. It owns its controls, the preview control with its record buffer
// and the two record fonts; everything else (font dialog, messages, the modal run) goes
// through the ModalUi it is given. One dialog serves one add or edit.
class CalendarDialog : public KeyPreviewDialog
{
    Q_OBJECT
public:
    CalendarDialog(QWidget* owner, ModalUi& ui);

    void loadFromRecord(const PartRecord& record);
    void saveToRecord(PartRecord& record) const;

    // The preview redraw: rebuilds PreviewRecord from the controls and draws the calendar.
    void redrawPreview();
    void dateChanged();
    void menuAction(QAction* sender); // nullptr: the menu opening (tag 0)
    void buttonClicked(QPushButton* sender);
    void prepareToShow();

    ModalUi& modalUi() const { return Ui; }
    // Text of the status bar's first panel ("W:%d  H:%d").
    QString statusText() const;
    // Text of the panel that says when the calendar is too small for its cells' lines, and at
    // which size they all show; empty while every line shows.
    QString fitText() const;
    // First year of the year list and the number of years after it.
    static constexpr int kFirstYear = 2000;
    static int lastListedYear();
    // Selects `year` in the year list, which grows to hold at least five years after it.
    void selectYear(int year);

    static constexpr int kPanel1Height = 29;
    static constexpr int kPanel3Height = 26;
    static constexpr int kStatusHeight = 19;
    static constexpr int kBevel = 2; // Panel2's lowered bevels, each side

    QFrame* datePanel;
    QComboBox* yearList;
    QLabel* yearLabel;
    QComboBox* monthList;
    QLabel* monthLabel;
    QFrame* previewFrame;
    QFrame* buttonPanel;
    QPushButton* okButton;
    QPushButton* cancelButton;
    QStatusBar* statusLine;
    QLabel* sizePanel;
    QLabel* sparePanel; // the cells' lines hidden, and the size that shows them
    QMenu* previewMenu;
    QAction* fontAction;
    QMenu* weekdayMenu;
    QAction* japaneseAction;
    QAction* englishAction;
    QAction* holidaysRedAction;
    QAction* saturdaysBlueAction;
    QAction* weekdayFontAction;
    QAction* gridAction;
    CalendarOptionActions* cellOptions; // the cell options' items, after the others

    // The pop-up menu's settings as buttons beside the preview; a new menu action is shown
    // there with settingsPanel->addAction.
    ActionPanel* settingsPanel;
    QAction* ownDaysAction;     // 予定: the document's days in the cells
    QAction* ownDaysListAction; // 予定と記念日…: the list's dialog
    // The document's days the preview draws, and how the list's dialog is opened (it gives
    // the days as they are afterwards); the window sets both.
    std::shared_ptr<const DocumentDays> documentDays;
    std::function<std::shared_ptr<const DocumentDays>()> editOwnDays;
    // すべてのｶﾚﾝﾀﾞｰに適用: the cell options shown (予定 and the small lines' font with
    // them) put on every calendar of the document at once; the window sets how (one step).
    QAction* applyToAllAction;
    std::function<void(const CalendarOptions&)> applyToAllCalendars;
    // The cell options as the dialog shows them now.
    CalendarOptions shownCellOptions() const;

    PartControl* preview;
    PartRecord previewRecord;
    PartFont dayFont;      // day numbers
    PartFont weekdayFont;  // weekday header
    QCborMap loadedExtras; // the part's other options, kept through the edit

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void arrangeControls();
    void reportRenderError(const QString& text);
    void showCellsFit(const RenderContext& ctx);

    ModalUi& Ui;
    QActionGroup* WeekdayGroup;
    bool Loading = false;
    QSet<QString> ShownErrors; // render errors already reported during this dialog's run
};

// Runs the dialog for `record`: an existing calendar part fills it, anything else starts
// from the defaults in the offered month (OfferedCalendarMonth of today and the last
// calendar made or edited). On OK the record becomes the preview's record, and its month
// the last calendar's.
bool ShowCalendarDialog(CalendarDialog& dialog, PartRecord& record);

// The month of the last calendar made or edited, kept by the window's settings between runs.
std::optional<YearMonth> LastCalendarMonth();
void SetLastCalendarMonth(std::optional<YearMonth> month);
