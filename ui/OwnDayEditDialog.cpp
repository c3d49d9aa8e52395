/*
 * Turns an own-day entry into form fields and the fields back into an entry. The constructor fills
 * the widgets from the entry, showRepeat() enables those that suit the chosen repeat, and day()
 * builds a new entry from what they hold. accept() runs day() too and closes the dialog only if
 * the result passes, so a caller should read day() after an accepted run. Combo box indices and
 * check box positions stand directly for the stored numbers and bits, so the order of the items
 * matters.
 */
#include "ui/OwnDayEditDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

namespace
{

// A date field can't be empty, so an invalid date shows as today. The field alone therefore can't
// say that a date is unset; for the first and last dates the check box beside it does.
QDateEdit* dateEdit(QWidget* parent, const QDate& date)
{
    auto* edit = new QDateEdit(parent);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    edit->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    edit->setDate(date.isValid() ? date : QDate::currentDate());
    return edit;
}

} // namespace

OwnDayEditDialog::OwnDayEditDialog(QWidget* owner, const OwnDay& day) : QDialog(owner), Kept(day)
{
    setWindowTitle(QStringLiteral("予定と記念日"));
    auto* form = new QFormLayout(this);

    Text = new QLineEdit(day.text, this);
    Text->setMaxLength(2 * kMaxDayText); // characters beyond the BMP take two
    form->addRow(QStringLiteral("文字"), Text);

    Colour = new QComboBox(this);
    // The loop includes DayColourCount() itself, since item 0 is the entry without a mark and is
    // left in the normal text colour. Item index and colour number stay equal, which day() relies
    // on.
    for (int c = 0; c <= DayColourCount(); ++c) {
        Colour->addItem(DayColourName(c));
        if (c > 0) Colour->setItemData(c, DayColour(c), Qt::ForegroundRole);
    }
    Colour->setCurrentIndex(day.colour);
    form->addRow(QStringLiteral("色"), Colour);
    Off = new QCheckBox(QStringLiteral("休みの日（休日は赤で赤く表示）"), this);
    Off->setChecked(day.off);
    form->addRow(QString(), Off);

    Repeat = new QComboBox(this);
    // These items must stay in DayRepeat order, because the index is cast to the enum and back.
    Repeat->addItems({QStringLiteral("一度だけ"), QStringLiteral("毎年"), QStringLiteral("毎月"),
                      QStringLiteral("毎週"), QStringLiteral("第何曜日")});
    Repeat->setCurrentIndex(int(day.repeat));
    form->addRow(QStringLiteral("繰り返し"), Repeat);

    Date = dateEdit(this, day.date);
    form->addRow(QStringLiteral("日付"), Date);
    LeapOnly = new QCheckBox(QStringLiteral("2月29日は閏年だけ（しないと平年は2月28日）"), this);
    LeapOnly->setChecked(day.leapOnly);
    form->addRow(QString(), LeapOnly);
    MonthDay = new QSpinBox(this);
    // The range comes before the value, so a stored day outside 1 to 31 is pulled to the nearer
    // end: 0 would show as 1.
    MonthDay->setRange(1, 31);
    MonthDay->setValue(day.monthDay);
    MonthDay->setSuffix(QStringLiteral("日"));
    form->addRow(QStringLiteral("毎月の日"), MonthDay);

    auto* weekdayRow = new QHBoxLayout;
    const char* const names[] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int w = 0; w < 7; ++w) {
        Weekdays[w] = new QCheckBox(QString::fromUtf8(names[w]), this);
        // Bit w stands for weekday w with Sunday as bit 0, so a value of 5 (1 + 4) ticks 日 and 火.
        Weekdays[w]->setChecked(day.weekdays & (1 << w));
        weekdayRow->addWidget(Weekdays[w]);
    }
    form->addRow(QStringLiteral("曜日"), weekdayRow);
    auto* weekRow = new QHBoxLayout;
    for (int b = 0; b <= kLastWeek; ++b) {
        // Bits 0 to 4 are the first to fifth week and bit kLastWeek is the last one, so 33 (1 +
        // 32) ticks 第1 and 最終.
        Weeks[b] = new QCheckBox(
            b == kLastWeek ? QStringLiteral("最終") : QStringLiteral("第%1").arg(b + 1), this);
        Weeks[b]->setChecked(day.weeks & (1 << b));
        weekRow->addWidget(Weeks[b]);
    }
    form->addRow(QStringLiteral("週"), weekRow);
    Month = new QComboBox(this);
    // With 毎月 at index 0, the index is the month number itself, and 0 means every month.
    Month->addItem(QStringLiteral("毎月"));
    for (int m = 1; m <= 12; ++m)
        Month->addItem(QStringLiteral("%1月").arg(m));
    Month->setCurrentIndex(day.month);
    form->addRow(QStringLiteral("月"), Month);

    Span = new QSpinBox(this);
    Span->setRange(1, kMaxDaySpan);
    Span->setValue(day.span);
    Span->setSuffix(QStringLiteral("日間"));
    form->addRow(QStringLiteral("日数"), Span);
    auto* firstRow = new QHBoxLayout;
    HasFirst = new QCheckBox(QStringLiteral("から"), this);
    First = dateEdit(this, day.first);
    HasFirst->setChecked(day.first.isValid());
    firstRow->addWidget(First);
    firstRow->addWidget(HasFirst);
    form->addRow(QStringLiteral("始め"), firstRow);
    auto* lastRow = new QHBoxLayout;
    HasLast = new QCheckBox(QStringLiteral("まで"), this);
    Last = dateEdit(this, day.last);
    HasLast->setChecked(day.last.isValid());
    lastRow->addWidget(Last);
    lastRow->addWidget(HasLast);
    form->addRow(QStringLiteral("終わり"), lastRow);
    QStringList except;
    for (const QDate& d : day.except)
        except << d.toString(Qt::ISODate);
    Except = new QLineEdit(except.join(QLatin1Char(' ')), this);
    Except->setPlaceholderText(QStringLiteral("2027-01-01 2027-05-05"));
    form->addRow(QStringLiteral("除く日"), Except);

    Problem = new QLabel(this);
    Problem->setStyleSheet(QStringLiteral("color: #c00000"));
    form->addRow(Problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("決定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("中止"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    connect(Repeat, &QComboBox::currentIndexChanged, this, [this] { showRepeat(); });
    connect(HasFirst, &QCheckBox::toggled, First, &QWidget::setEnabled);
    connect(HasLast, &QCheckBox::toggled, Last, &QWidget::setEnabled);
    // The boxes were ticked before the signals were connected, so the starting state has to be set
    // by hand here and in the next lines.
    First->setEnabled(HasFirst->isChecked());
    Last->setEnabled(HasLast->isChecked());
    showRepeat();
}

// Only the fields the chosen repeat uses can be edited.
void OwnDayEditDialog::showRepeat()
{
    const auto repeat = DayRepeat(Repeat->currentIndex());
    // A disabled field keeps its value, so switching the repeat back and forth loses nothing while
    // the dialog is open. day() tests the repeat itself and doesn't look at the enabled state; a
    // change to these conditions has to be made there too.
    Date->setEnabled(repeat == DayRepeat::Once || repeat == DayRepeat::Yearly);
    LeapOnly->setEnabled(repeat == DayRepeat::Yearly);
    MonthDay->setEnabled(repeat == DayRepeat::Monthly);
    for (QCheckBox* box : Weekdays)
        box->setEnabled(repeat == DayRepeat::Weekly || repeat == DayRepeat::NthWeekday);
    for (QCheckBox* box : Weeks)
        box->setEnabled(repeat == DayRepeat::NthWeekday);
    Month->setEnabled(repeat == DayRepeat::NthWeekday);
}

// Starts from a default entry and takes over the date, day, weekday, week and month fields only
// where the chosen repeat uses them. Values left in disabled fields thus never reach the entry.
OwnDay OwnDayEditDialog::day() const
{
    OwnDay d;
    // The form has no field for these values, so they are carried over from the entry passed in;
    // without this line an edit would drop them.
    d.unknown = Kept.unknown;
    d.text = Text->text().trimmed();
    d.colour = Colour->currentIndex();
    d.off = Off->isChecked();
    d.repeat = DayRepeat(Repeat->currentIndex());
    if (d.repeat == DayRepeat::Once || d.repeat == DayRepeat::Yearly) d.date = Date->date();
    d.leapOnly = d.repeat == DayRepeat::Yearly && LeapOnly->isChecked();
    if (d.repeat == DayRepeat::Monthly) d.monthDay = MonthDay->value();
    if (d.repeat == DayRepeat::Weekly || d.repeat == DayRepeat::NthWeekday)
        for (int w = 0; w < 7; ++w)
            if (Weekdays[w]->isChecked()) d.weekdays |= 1 << w;
    if (d.repeat == DayRepeat::NthWeekday) {
        for (int b = 0; b <= kLastWeek; ++b)
            if (Weeks[b]->isChecked()) d.weeks |= 1 << b;
        d.month = Month->currentIndex();
    }
    d.span = Span->value();
    if (HasFirst->isChecked()) d.first = First->date();
    if (HasLast->isChecked()) d.last = Last->date();
    // Blanks, commas and 、 all separate dates, and runs of them count once. A piece that is no ISO
    // date becomes an invalid QDate and stays in the list: "2027-01-01、2027-13-05" gives one valid
    // and one invalid date. accept() looks for the invalid one.
    for (const QString& s :
         Except->text().split(QRegularExpression(QStringLiteral("[\\s,、]+")), Qt::SkipEmptyParts))
        d.except << QDate::fromString(s, Qt::ISODate);
    return d;
}

// The entry's own problem comes first, then unreadable left-out dates. If either is found, its
// text goes into the red label and the base accept() isn't called, so the dialog stays open with
// the input intact.
void OwnDayEditDialog::accept()
{
    const OwnDay d = day();
    QString problem = d.problem();
    if (problem.isEmpty() && d.except.contains(QDate()))
        problem = QStringLiteral("除く日は 2027-01-01 の形で書いてください。");
    if (!problem.isEmpty()) {
        Problem->setText(problem);
        return;
    }
    QDialog::accept();
}
