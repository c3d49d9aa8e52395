#pragma once

#include <array>

#include <QDialog>

#include "model/owndays/OwnDays.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

// Edits one entry of the own days: its text, colour mark, day off, and when it happens,
// with optional first and last dates, left-out dates and a length in days. It takes an
// entry in and hands the edited entry out; OwnDay::problem() judges it, and the dialog
// stays open with the problem shown until the entry can be kept.
class OwnDayEditDialog : public QDialog
{
    Q_OBJECT
public:
    OwnDayEditDialog(QWidget* owner, const OwnDay& day);

    OwnDay day() const;
    void accept() override;

    QLineEdit* text() const { return Text; }
    QComboBox* colour() const { return Colour; }
    QCheckBox* off() const { return Off; }
    QComboBox* repeat() const { return Repeat; } // in DayRepeat order
    QDateEdit* date() const { return Date; }
    QCheckBox* leapOnly() const { return LeapOnly; }
    QSpinBox* monthDay() const { return MonthDay; }
    QCheckBox* weekday(int day) const { return Weekdays.at(day); } // 0: Sunday
    QCheckBox* week(int week) const { return Weeks.at(week); }     // 0..4: 1st..5th, 5: the last
    QComboBox* month() const { return Month; }                     // 毎月, 1月..12月
    QSpinBox* span() const { return Span; }
    QCheckBox* hasFirst() const { return HasFirst; }
    QDateEdit* first() const { return First; }
    QCheckBox* hasLast() const { return HasLast; }
    QDateEdit* last() const { return Last; }
    QLineEdit* except() const { return Except; } // yyyy-MM-dd, separated by blanks or commas
    QLabel* problem() const { return Problem; }

private:
    std::array<QCheckBox*, 7> Weekdays{}; // Sunday first
    std::array<QCheckBox*, 6> Weeks{};    // 1st..5th, the last
    void showRepeat();
    OwnDay Kept; // values of later versions ride along
    QLineEdit* Text = nullptr;
    QComboBox* Colour = nullptr;
    QCheckBox* Off = nullptr;
    QComboBox* Repeat = nullptr; // in DayRepeat order
    QDateEdit* Date = nullptr;
    QCheckBox* LeapOnly = nullptr;
    QSpinBox* MonthDay = nullptr;
    QComboBox* Month = nullptr; // 毎月, 1月..12月
    QSpinBox* Span = nullptr;
    QCheckBox* HasFirst = nullptr;
    QDateEdit* First = nullptr;
    QCheckBox* HasLast = nullptr;
    QDateEdit* Last = nullptr;
    QLineEdit* Except = nullptr; // yyyy-MM-dd, separated by blanks or commas
    QLabel* Problem = nullptr;
};
