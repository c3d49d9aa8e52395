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
#include "ui/DialogParts.h"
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

    // The preview redraw: rebuilds the preview's record from the controls and draws it.
    void redrawPreview();
    void dateChanged();
    void prepareToShow();

    ModalUi& modalUi() const { return Ui; }
    // Text of the status bar's first panel ("W:%d  H:%d").
    QString statusText() const;
    // Text of the panel that says when the calendar is too small for its cells' lines, and at
    // which size they all show; empty while every line shows. Its tooltip says it whole.
    QString fitText() const;
    QString fitToolTip() const;
    // First year of the year list and the number of years after it.
    static constexpr int kFirstYear = 2000;
    static int lastListedYear();
    // Selects `year` in the year list, which grows to hold at least five years after it.
    void selectYear(int year);

    static constexpr int kPanel1Height = 29;
    static constexpr int kPanel3Height = 26;
    static constexpr int kStatusHeight = 19;
    static constexpr int kBevel = 2; // Panel2's lowered bevels, each side

    // The controls a user works, by name.
    QComboBox* yearList() const { return YearList; }
    QComboBox* monthList() const { return MonthList; }
    QPushButton* okButton() const { return Foot.okButton; }
    QPushButton* cancelButton() const { return Foot.cancelButton; }
    QMenu* previewMenu() const { return PreviewMenu; }
    // The pop-up menu's settings as buttons beside the preview.
    ActionPanel* settingsPanel() const { return SettingsPanel; }
    QAction* fontAction() const { return FontAction; } // the day numbers' font
    QAction* japaneseAction() const { return JapaneseAction; }
    QAction* englishAction() const { return EnglishAction; }
    QAction* holidaysRedAction() const { return HolidaysRedAction; }
    QAction* saturdaysBlueAction() const { return SaturdaysBlueAction; }
    QAction* weekdayFontAction() const { return WeekdayFontAction; }
    QAction* gridAction() const { return GridAction; }
    // The item of one cell option of the model's table (予定 among them).
    QAction* cellOption(bool CalendarOptions::*option) const;
    QAction* smallFontAction() const;
    QAction* ownDaysListAction() const { return OwnDaysListAction; } // 予定と記念日…
    // すべてのｶﾚﾝﾀﾞｰに適用: the cell options shown (予定 and the small lines' font with
    // them) put on every calendar of the document at once.
    QAction* applyToAllAction() const { return ApplyToAllAction; }

    // The document's days the preview draws.
    void setDocumentDays(std::shared_ptr<const DocumentDays> days);
    // How the list's dialog is opened from 予定と記念日… (it gives the days as they are
    // afterwards).
    void setOwnDaysEditor(std::function<std::shared_ptr<const DocumentDays>()> edit);
    // How すべてのｶﾚﾝﾀﾞｰに適用 puts the options on every calendar (one step); without it
    // the item is disabled.
    void setApplyToAllCalendars(std::function<void(const CalendarOptions&)> apply);
    // The cell options as the dialog shows them now, and showing others (the preview
    // redraws).
    CalendarOptions shownCellOptions() const;
    void showCellOptions(const CalendarOptions& options);

    PartControl* preview() const { return Preview; }
    const PartRecord& previewRecord() const { return PreviewRecord; }
    const PartFont& dayFont() const { return DayFont; }         // day numbers
    const PartFont& weekdayFont() const { return WeekdayFont; } // weekday header

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void arrangeControls();
    void reportRenderError(const QString& text);
    void showCellsFit(const RenderContext& ctx);
    void chooseFont(PartFont& target);
    void chooseSmallFont();
    void editOwnDaysList();

    ModalUi& Ui;
    QFrame* DatePanel;
    QComboBox* YearList;
    QLabel* YearLabel;
    QComboBox* MonthList;
    QLabel* MonthLabel;
    QFrame* PreviewFrame;
    // Its spare panel: the cells' lines hidden, and the size that shows them.
    DialogFoot Foot;
    QMenu* PreviewMenu;
    QAction* FontAction;
    QMenu* WeekdayMenu;
    QAction* JapaneseAction;
    QAction* EnglishAction;
    QAction* HolidaysRedAction;
    QAction* SaturdaysBlueAction;
    QAction* WeekdayFontAction;
    QAction* GridAction;
    QActionGroup* WeekdayGroup;
    CalendarOptionActions* CellOptions; // the cell options' items, after the others
    QAction* OwnDaysListAction;
    QAction* ApplyToAllAction;
    ActionPanel* SettingsPanel;
    std::shared_ptr<const DocumentDays> Days;
    std::function<std::shared_ptr<const DocumentDays>()> EditOwnDays;
    std::function<void(const CalendarOptions&)> ApplyToAllCalendars;

    PartControl* Preview;
    PartRecord PreviewRecord;
    PartFont DayFont;
    PartFont WeekdayFont;
    QCborMap LoadedExtras; // the part's other options, kept through the edit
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
