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

    // Set by the window: whether the document has calendars and none of them shows its
    // days, and showing them in all its calendars (one step). With both set, adding or
    // importing days into such a document asks once whether to show them.
    void setShowDaysOffer(std::function<bool()> daysHidden,
                          std::function<void()> showDaysEverywhere)
    {
        DaysHidden = std::move(daysHidden);
        ShowDaysEverywhere = std::move(showDaysEverywhere);
    }

    QTableWidget* table() const { return Table; }
    QPushButton* addButton() const { return AddButton; }
    QPushButton* editButton() const { return EditButton; }
    QPushButton* deleteButton() const { return DeleteButton; }
    QPushButton* sortButton() const { return SortButton; }
    QPushButton* importButton() const { return ImportButton; }
    QPushButton* exportButton() const { return ExportButton; }
    QPushButton* closeButton() const { return CloseButton; }
    QLabel* status() const { return Status; }
    QLabel* cutNote() const
    {
        return CutNote;
    } // shown when some day lists more entries than calendars take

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
    std::function<bool()> DaysHidden;
    std::function<void()> ShowDaysEverywhere;
    QTableWidget* Table = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* SortButton = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QLabel* Status = nullptr;
    QLabel* CutNote = nullptr; // shown when some day lists more entries than calendars take
};

// The question of which years to expand imported rules for: two years, the document's by
// default, Enter taking them.
class YearRangeDialog : public QDialog
{
    Q_OBJECT
public:
    YearRangeDialog(QWidget* owner, int events, std::pair<int, int> years);
    YearRange range() const;

    QSpinBox* firstYear() const { return FirstYear; }
    QSpinBox* lastYear() const { return LastYear; }

private:
    QSpinBox* FirstYear = nullptr;
    QSpinBox* LastYear = nullptr;
};

// Imports the iCalendar file at `path` for `current` (the list it joins), asking the years
// through `ui` when rules need expanding: the new entries, or nothing when the file cannot
// be used (the message was shown) or the user cancelled. `report` gets the summary line.
std::optional<OwnDayList> ImportOwnDays(QWidget* parent, ModalUi& ui, const QString& path,
                                        qsizetype current, std::pair<int, int> years,
                                        QString* report);
