/*
 * Lists the own days, lets the user change them, and reads and writes them as iCalendar files.
 * Each edit builds a new list and hands it to change(), which stores it, passes it to the owner's
 * callback with a step name and refills the table. An import parses the file on a worker thread
 * while the window's thread shows progress and asks questions; the two meet only in ImportState,
 * under its mutex. The modal dialogs and messages go through ModalUi.
 */
#include "ui/OwnDaysDialog.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "model/files/SafeFile.h"
#include "ui/ModalUi.h"
#include "ui/OwnDayEditDialog.h"

namespace
{

const QString kFilter = QStringLiteral("iCalendar (*.ics)|*.ics;*.ICS|すべてのﾌｧｲﾙ (*.*)|*");

} // namespace

// Asks which years to expand repeats into, for `events` events that don't fit the own days' form.
// `years` is only the starting proposal.
YearRangeDialog::YearRangeDialog(QWidget* owner, int events, std::pair<int, int> years)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("確認"));
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("%1件の予定の繰り返しは予定と記念日の形に入りません。\n"
                                           "次の年の日付に展開して読み込みます。")
                                .arg(events),
                            this));
    FirstYear = new QSpinBox(this);
    LastYear = new QSpinBox(this);
    for (QSpinBox* box : {FirstYear, LastYear}) {
        box->setRange(1, 9999);
        box->setSuffix(QStringLiteral("年"));
    }
    FirstYear->setValue(years.first);
    LastYear->setValue(years.second);
    auto* row = new QHBoxLayout;
    row->addWidget(FirstYear);
    row->addWidget(new QLabel(QStringLiteral("～"), this));
    row->addWidget(LastYear);
    form->addRow(QStringLiteral("年"), row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("展開"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("中止"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// The two boxes don't limit each other, so the values are put in order here: 2030 and 2027 give
// 2027 to 2030.
YearRange YearRangeDialog::range() const
{
    return YearRange{std::min(FirstYear->value(), LastYear->value()),
                     std::max(FirstYear->value(), LastYear->value())};
}

namespace
{

// What the window's thread and the import's share while a file is read.
struct ImportState {
    // Guards all the fields below while the worker runs; after the join they can be read without
    // it.
    std::mutex mutex;
    // Signalled when a question is asked, when it is answered and when the import has finished.
    std::condition_variable changed;
    int done = 0;
    // Starts at 1 because the window may work out a progress step before the import has reported
    // anything, and that divides by it.
    int total = 1;
    bool stop = false;         // the user pressed キャンセル
    std::optional<int> asking; // events to expand, while the import waits for the years
    // Kept apart from `answer`, since an empty answer is a valid reply: the user declined the
    // question.
    bool answered = false;
    std::optional<YearRange> answer;
    bool finished = false;
};

// Runs `import` on a thread of its own while this thread keeps the window painted, shows the
// progress with its キャンセル button and asks the years question when the import needs it.
ICalImport
RunImport(QWidget* parent, ModalUi& ui, const QString& label,
          const std::function<std::optional<YearRange>(int)>& askYears,
          const std::function<ICalImport(const AskYears&, const ImportProgress&)>& import)
{
    constexpr int kScale = 1000;
    ImportState state;
    ICalImport result;
    // The worker holds references to the locals of this function, so the function must not return
    // before the join below.
    std::thread worker([&] {
        const AskYears ask = [&](int events) -> std::optional<YearRange> {
            std::unique_lock lock(state.mutex);
            if (state.stop) return std::nullopt; // stopped already: nothing more to ask
            state.asking = events;
            state.answered = false;
            state.changed.notify_all();
            // The wait releases the mutex, so the window's thread can see the question and reply.
            // The worker sleeps until `answered` is set, however long the dialog stays open.
            state.changed.wait(lock, [&] { return state.answered; });
            state.asking.reset();
            return state.answer;
        };
        const ImportProgress progress = [&](int done, int total) {
            const std::lock_guard lock(state.mutex);
            state.done = done;
            state.total = std::max(1, total);
            // Returning false is how a pressed キャンセル reaches the import, so a stop takes effect at
            // its next progress report.
            return !state.stop;
        };
        // The import runs without the mutex held; `ask` and `progress` lock it themselves and
        // would deadlock otherwise.
        ICalImport out = import(ask, progress);
        const std::lock_guard lock(state.mutex);
        // The result is stored before `finished` is set, under the same lock, so a thread that
        // sees `finished` also sees the complete result.
        result = std::move(out);
        state.finished = true;
        state.changed.notify_all();
    });
    bool showing = true;
    // A false return means the user cancelled. From then on the progress isn't shown again, but
    // the loop below still runs until the worker ends.
    if (!ui.showProgress(parent, label, 0, kScale)) {
        showing = false;
        const std::lock_guard lock(state.mutex);
        state.stop = true;
    }
    for (;;) {
        std::unique_lock lock(state.mutex);
        // Wakes at once for a question or the end, and otherwise after 30 ms, so that the progress
        // is redrawn even when the worker signals nothing.
        state.changed.wait_for(lock, std::chrono::milliseconds(30),
                               [&] { return state.finished || (state.asking && !state.answered); });
        if (state.finished) break;
        if (state.asking && !state.answered) {
            const int events = *state.asking;
            // The question runs a dialog with an event loop of its own, so the mutex isn't held
            // across it. The worker stays in its wait meanwhile, because `answered` is still
            // false.
            lock.unlock();
            const std::optional<YearRange> answer = askYears(events);
            lock.lock();
            state.answer = answer;
            state.answered = true;
            state.changed.notify_all();
            continue;
        }
        // The product is taken in 64 bits so that a large `done` can't overflow. 50 of 200 gives
        // step 250. The result stays within 1 to 999, leaving 0 and 1000 to the calls before and
        // after the loop.
        const int step =
            int(std::clamp<qint64>(qint64(state.done) * kScale / state.total, 1, kScale - 1));
        // Drawing happens without the mutex, so the worker's progress reports don't have to wait
        // for the window.
        lock.unlock();
        if (showing && !ui.showProgress(parent, label, step, kScale)) {
            showing = false;
            lock.lock();
            // Only sets the flag; the worker can't be broken off from here, so the loop goes on
            // waiting for `finished`.
            state.stop = true;
            continue;
        }
        // Painting goes on; the window takes no input until the import is over.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    // `finished` is set just before the thread function returns, so this wait is short. It has to
    // come before `result` and `state` are read without the lock.
    worker.join();
    if (showing) ui.showProgress(parent, label, kScale, kScale);
    // キャンセル pressed as the import ended still leaves the list as it was.
    if (state.stop) {
        result = ICalImport();
        result.cancelled = true;
    }
    return result;
}

} // namespace

// Reads a calendar file and returns its entries without adding them to a list. An empty optional
// means the user cancelled or the error has already been shown, and `report` is then left
// untouched. A returned list can still be empty, with a report that says so.
std::optional<OwnDayList> ImportOwnDays(QWidget* parent, ModalUi& ui, const QString& path,
                                        qsizetype current, std::pair<int, int> years,
                                        QString* report)
{
    ICalLimits limits;
    // Only the room left is offered to the import: with 40 entries in the list, the limit is
    // kMaxDays - 40.
    limits.maxDays = int(kMaxDays - current);
    std::optional<YearRange> chosen;
    const ICalImport imported = RunImport(
        parent, ui, QStringLiteral("%1 を読み込んでいます…").arg(QFileInfo(path).fileName()),
        [&](int events) -> std::optional<YearRange> {
            YearRangeDialog question(parent, events, years);
            if (ui.runDialog(question) != QDialog::Accepted) return std::nullopt;
            chosen = question.range();
            return chosen;
        },
        [&](const AskYears& ask, const ImportProgress& progress) {
            return ImportICalendarFile(path, ask, limits, progress);
        });
    // Tested before ok(), so that a cancelled import ends without an error message.
    if (imported.cancelled) return std::nullopt;
    if (!imported.ok()) {
        ui.showError(parent, QStringLiteral("%1 を読み込めません。\n%2")
                                 .arg(QFileInfo(path).fileName(), imported.error));
        return std::nullopt;
    }
    QString line = QStringLiteral("%1件の予定から%2件を読み込みました。")
                       .arg(imported.events)
                       .arg(imported.days.size());
    // `chosen` is set only if the years question came up and was accepted, so the sentence about
    // expanded repeats is left out otherwise.
    if (chosen)
        line += QStringLiteral("繰り返しを%1年～%2年の日付%3件に展開しました。")
                    .arg(chosen->first)
                    .arg(chosen->last)
                    .arg(imported.expanded);
    if (imported.shortened)
        line += QStringLiteral("%1件の文字を%2字に縮めました。")
                    .arg(imported.shortened)
                    .arg(kMaxDayText);
    if (!imported.skipped.isEmpty())
        line += QStringLiteral("読めない項目を飛ばしました: %1。")
                    .arg(imported.skipped.join(QStringLiteral("、")));
    if (report) *report = line;
    return imported.days;
}

// Builds the table, the two notes and the buttons, then fills them from `days`. `apply` may be
// empty; changes then stay in the dialog's own list.
OwnDaysDialog::OwnDaysDialog(QWidget* owner, ModalUi& ui, const OwnDayList& days,
                             std::pair<int, int> years, Apply apply)
    : QDialog(owner), Ui(ui), Days(days), Years(years), ApplyChange(std::move(apply))
{
    setWindowTitle(QStringLiteral("予定と記念日"));
    auto* layout = new QVBoxLayout(this);
    Table = new QTableWidget(0, 4, this);
    Table->setHorizontalHeaderLabels({QStringLiteral("文字"), QStringLiteral("いつ"),
                                      QStringLiteral("色"), QStringLiteral("休み")});
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Table->verticalHeader()->hide();
    layout->addWidget(Table);
    Status = new QLabel(this);
    Status->setWordWrap(true);
    layout->addWidget(Status);
    CutNote = new QLabel(this);
    CutNote->setWordWrap(true);
    CutNote->hide();
    layout->addWidget(CutNote);
    auto* row = new QHBoxLayout;
    const auto button = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    AddButton = button(QStringLiteral("追加"));
    EditButton = button(QStringLiteral("変更"));
    DeleteButton = button(QStringLiteral("削除"));
    SortButton = button(QStringLiteral("並べ替え"));
    ImportButton = button(QStringLiteral("読み込み…"));
    ExportButton = button(QStringLiteral("書き出し…"));
    row->addStretch();
    CloseButton = button(QStringLiteral("閉じる"));
    layout->addLayout(row);
    resize(640, 420);

    connect(AddButton, &QPushButton::clicked, this, &OwnDaysDialog::addDay);
    connect(EditButton, &QPushButton::clicked, this, &OwnDaysDialog::editDay);
    connect(Table, &QTableWidget::cellDoubleClicked, this, &OwnDaysDialog::editDay);
    connect(DeleteButton, &QPushButton::clicked, this, &OwnDaysDialog::deleteDay);
    connect(SortButton, &QPushButton::clicked, this, &OwnDaysDialog::sortDays);
    connect(ImportButton, &QPushButton::clicked, this, &OwnDaysDialog::importFile);
    connect(ExportButton, &QPushButton::clicked, this, &OwnDaysDialog::exportFile);
    // There is nothing to hand over on closing, since each change was already applied when it was
    // made.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Covers selection changes made by the user; fill() works out the same state again after it
    // has rebuilt the rows.
    connect(Table, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool chosen = Table->currentRow() >= 0 && !Table->selectedItems().isEmpty();
        EditButton->setEnabled(chosen);
        DeleteButton->setEnabled(chosen);
    });
    fill();
}

// Rebuilds the whole table from Days and brings the buttons and the cut note into line with it. It
// has to run after every change of Days, because the edit and delete commands use the table's row
// as an index into the list.
void OwnDaysDialog::fill()
{
    // Read before the row count changes, which can move the current row. The selection is kept by
    // row number, not by entry: after row 2 is deleted, the entry that moves up into row 2 is
    // selected.
    const int keep = Table->currentRow();
    Table->setRowCount(int(Days.size()));
    for (int i = 0; i < Days.size(); ++i) {
        const OwnDay& d = Days[i];
        auto* colour = new QTableWidgetItem(DayColourName(d.colour));
        if (d.colour) colour->setForeground(DayColour(d.colour));
        // setItem() takes ownership of the new item and deletes the one it replaces, so refilling
        // doesn't pile up items.
        Table->setItem(i, 0, new QTableWidgetItem(d.text));
        Table->setItem(i, 1, new QTableWidgetItem(DescribeDay(d)));
        Table->setItem(i, 2, colour);
        Table->setItem(i, 3, new QTableWidgetItem(d.off ? QStringLiteral("休") : QString()));
    }
    Table->resizeColumnToContents(0);
    if (keep >= 0 && keep < Days.size()) Table->selectRow(keep);
    const bool chosen = Table->currentRow() >= 0 && !Table->selectedItems().isEmpty();
    EditButton->setEnabled(chosen);
    DeleteButton->setEnabled(chosen);
    SortButton->setEnabled(Days.size() > 1);
    ExportButton->setEnabled(!Days.isEmpty());
    AddButton->setEnabled(Days.size() < kMaxDays);
    // The document's first years (two at most: the months are worked out for each).
    int cut = 0;
    int cutDays = 0;
    // For the years 2027 to 2030 this runs for 2027 and 2028; for a single year it runs once.
    // Entries cut only in later years are therefore not counted in the note.
    for (int y = Years.first; y <= std::min(Years.second, Years.first + 1); ++y) {
        int lost = 0;
        int lostDays = 0;
        (void)DayOccurrencesIn(Days, y, &lost, &lostDays);
        cut += lost;
        cutDays += lostDays;
    }
    CutNote->setText(QStringLiteral("%1日は予定が%2件を超えるため、カレンダーと一覧には各日の"
                                    "最初の%2件だけが出ます（%3件が出ません）。")
                         .arg(cutDays)
                         .arg(kMaxDayLines)
                         .arg(cut));
    CutNote->setVisible(cut > 0);
}

// The one way the list changes while the dialog is open. Callers pass a list of their own, not
// Days edited in place, so they can still compare or give up before this call. Each call reaches
// the owner as one step named `step`.
void OwnDaysDialog::change(const OwnDayList& days, const QString& step)
{
    Days = days;
    if (ApplyChange) ApplyChange(Days, step);
    fill();
}

// Runs the edit dialog on an entry; an empty optional means the user cancelled. The list isn't
// touched here.
std::optional<OwnDay> OwnDaysDialog::editEntry(const OwnDay& day)
{
    OwnDayEditDialog dialog(this, day);
    if (Ui.runDialog(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.day();
}

void OwnDaysDialog::addDay()
{
    // The button is disabled at this limit too; the test keeps the rule for calls that don't come
    // from the button.
    if (Days.size() >= kMaxDays) return;
    OwnDay fresh;
    fresh.date = QDate::currentDate();
    // Qt counts Monday as 1 to Sunday as 7, while the bits start with Sunday as 0, hence the
    // remainder. A Wednesday gives 1 << 3 = 8 and a Sunday gives 1 << 0 = 1. With this and the
    // first week preset, a switch to a weekly or nth-weekday repeat starts with today's weekday
    // ticked.
    fresh.weekdays = 1 << (fresh.date.dayOfWeek() % 7);
    fresh.weeks = 1;
    const std::optional<OwnDay> day = editEntry(fresh);
    if (!day) return;
    OwnDayList days = Days;
    days << *day;
    change(days, QStringLiteral("予定の追加"));
    // The new entry was appended, so it is the last row, and change() has already refilled the
    // table.
    Table->selectRow(int(Days.size()) - 1);
    offerToShowDays();
}

void OwnDaysDialog::editDay()
{
    const int row = Table->currentRow();
    // The current row is -1 when no row is current.
    if (row < 0 || row >= Days.size()) return;
    const std::optional<OwnDay> day = editEntry(Days[row]);
    // An entry accepted without any difference makes no step.
    if (!day || *day == Days[row]) return;
    OwnDayList days = Days;
    days[row] = *day;
    change(days, QStringLiteral("予定の変更"));
}

void OwnDaysDialog::deleteDay()
{
    const int row = Table->currentRow();
    if (row < 0 || row >= Days.size()) return;
    if (!Ui.askYesNo(this, QStringLiteral("「%1」を削除しますか？").arg(Days[row].text))) return;
    OwnDayList days = Days;
    days.removeAt(row);
    change(days, QStringLiteral("予定の削除"));
}

void OwnDaysDialog::sortDays()
{
    // The first document year is the reference for the order. A list that is already sorted makes
    // no step.
    const OwnDayList sorted = SortedDays(Days, Years.first);
    if (sorted != Days) change(sorted, QStringLiteral("予定の並べ替え"));
}

void OwnDaysDialog::importFile()
{
    ModalUi::FileRequest request;
    request.title = QStringLiteral("予定の読み込み");
    request.filter = kFilter;
    const std::optional<QString> path = Ui.chooseFile(this, request);
    if (path) importPath(*path);
}

// Also the entrance for a file given from outside, without the file dialog. The report is shown
// even if the file held no entries, but an empty result makes no step.
void OwnDaysDialog::importPath(const QString& path)
{
    QString report;
    const std::optional<OwnDayList> added =
        ImportOwnDays(this, Ui, path, Days.size(), Years, &report);
    if (!added) return;
    Status->setText(report);
    if (added->isEmpty()) return;
    change(Days + *added, QStringLiteral("予定の読み込み"));
    offerToShowDays();
}

void OwnDaysDialog::offerToShowDays()
{
    // Both callbacks are optional, and without either one nothing is asked. DaysHidden is tested
    // for being set before it is called at the end of the condition.
    if (ShowOffered || !DaysHidden || !ShowDaysEverywhere || Days.isEmpty() || !DaysHidden())
        return;
    // Set before the question is shown, so that it comes at most once per dialog, whatever the
    // answer.
    ShowOffered = true;
    // Days that no calendar shows look lost; Yes (the default button) shows them everywhere.
    if (Ui.askYesNo(this, QStringLiteral("どのｶﾚﾝﾀﾞｰにも予定が表示されていません。\n"
                                         "すべてのｶﾚﾝﾀﾞｰに予定を表示しますか？")))
        ShowDaysEverywhere();
}

// Asks for a name, builds the file in memory and only then writes it, so a list that can't be
// exported leaves an existing file as it was.
void OwnDaysDialog::exportFile()
{
    ModalUi::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("予定の書き出し");
    request.filter = kFilter;
    request.defaultSuffix = QStringLiteral("ics");
    request.fileName = QStringLiteral("予定と記念日.ics");
    request.confirmOverwrite = true;
    const std::optional<QString> path = Ui.chooseFile(this, request);
    if (!path) return;
    QStringList refused;
    const QByteArray file = ExportICalendar(Days, Years.first, &refused);
    // Each entry was refused, so there is nothing to write. An empty list also ends here, as 0
    // equals 0.
    if (refused.size() == Days.size()) {
        Ui.showError(this, QStringLiteral("iCalendar に書ける予定がありません。\n%1")
                               .arg(refused.mid(0, 10).join(QLatin1Char('\n'))));
        return;
    }
    if (!WriteFileSafely(*path, file)) {
        Ui.showError(this, QStringLiteral("%1 に書き込めません。").arg(*path));
        return;
    }
    // Counts only what was written: 12 entries with 3 refused report 9.
    QString line = QStringLiteral("%1件を %2 に書き出しました。")
                       .arg(Days.size() - refused.size())
                       .arg(QFileInfo(*path).fileName());
    if (!refused.isEmpty()) {
        // Named, at most ten of them, so that the message stays on the screen.
        QString names = refused.mid(0, 10).join(QLatin1Char('\n'));
        // With 13 refused, the message names ten and adds ほか3件.
        if (refused.size() > 10) names += QStringLiteral("\nほか%1件").arg(refused.size() - 10);
        Ui.showWarning(
            this,
            QStringLiteral("次の%1件は書き出せませんでした。\n%2").arg(refused.size()).arg(names));
        line += QStringLiteral("%1件は書き出せませんでした。").arg(refused.size());
    }
    Status->setText(line);
}
