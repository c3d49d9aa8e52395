#pragma once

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

    QLineEdit* Text;
    QComboBox* Colour;
    QCheckBox* Off;
    QComboBox* Repeat; // in DayRepeat order
    QDateEdit* Date;
    QCheckBox* LeapOnly;
    QSpinBox* MonthDay;
    QCheckBox* Weekdays[7]; // Sunday first
    QCheckBox* Weeks[6];    // 1st..5th, the last
    QComboBox* Month;       // 毎月, 1月..12月
    QSpinBox* Span;
    QCheckBox* HasFirst;
    QDateEdit* First;
    QCheckBox* HasLast;
    QDateEdit* Last;
    QLineEdit* Except; // yyyy-MM-dd, separated by blanks or commas
    QLabel* Problem;

private:
    void showRepeat();
    OwnDay Kept; // values of later versions ride along
};
