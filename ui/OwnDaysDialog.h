#pragma once

#include <functional>
#include <optional>

#include <QDialog>

#include "model/owndays/ICalendar.h"
#include "model/owndays/OwnDays.h"

class ModalUi;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// 予定と記念日: the document's list of own days, with buttons to add, edit, delete and sort
// entries, import an iCalendar file and export the list as one. Each change is handed at
// once to `apply`, which keeps it in the document as one undo step; the dialog owns only
// its copy of the list and its controls. Files, questions and messages go through ModalUi.
class OwnDaysDialog : public QDialog
{
    Q_OBJECT
public:
    using Apply = std::function<void(const OwnDayList& days, const QString& step)>;
    // `years`: the document's years, the default of the expansion question and of sorting.
    OwnDaysDialog(QWidget* owner, ModalUi& ui, const OwnDayList& days, std::pair<int, int> years,
                  Apply apply);

    const OwnDayList& days() const { return Days; }
    void addDay();
    void editDay();
    void deleteDay();
    void sortDays();
    void importFile();
    void exportFile();
    // Imports `path`, adding its days to the list; the outcome shows in the status line.
    void importPath(const QString& path);

    QTableWidget* Table;
    QPushButton* AddButton;
    QPushButton* EditButton;
    QPushButton* DeleteButton;
    QPushButton* SortButton;
    QPushButton* ImportButton;
    QPushButton* ExportButton;
    QPushButton* CloseButton;
    QLabel* Status;
    QLabel* CutNote; // shown when some day lists more entries than calendars take

    // Set by the window: whether the document has calendars and none of them shows its
    // days, and showing them in all its calendars (one step). With both set, adding or
    // importing days into such a document asks once whether to show them.
    std::function<bool()> daysHidden;
    std::function<void()> showDaysEverywhere;

private:
    void change(const OwnDayList& days, const QString& step);
    void fill();
    std::optional<OwnDay> editEntry(const OwnDay& day);
    // After days were added: the question whether to show them where nothing shows them.
    void offerToShowDays();

    ModalUi& Ui;
    OwnDayList Days;
    std::pair<int, int> Years;
    Apply ApplyChange;
    bool ShowOffered = false; // asked once a run: a No is not asked again
};

// The question of which years to expand imported rules for: two years, the document's by
// default, Enter taking them.
class YearRangeDialog : public QDialog
{
    Q_OBJECT
public:
    YearRangeDialog(QWidget* owner, int events, std::pair<int, int> years);
    YearRange range() const;

    QSpinBox* FirstYear;
    QSpinBox* LastYear;
};

// Imports the iCalendar file at `path` for `current` (the list it joins), asking the years
// through `ui` when rules need expanding: the new entries, or nothing when the file cannot
// be used (the message was shown) or the user cancelled. `report` gets the summary line.
std::optional<OwnDayList> ImportOwnDays(QWidget* parent, ModalUi& ui, const QString& path,
                                        qsizetype current, std::pair<int, int> years,
                                        QString* report);
