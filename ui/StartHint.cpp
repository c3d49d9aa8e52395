/*
 * Builds a panel of command buttons and recent documents, centred over the area it covers. The
 * commands arrive as functions held in Run, and a click calls the matching one, so the widget
 * itself knows nothing of documents. setRecentFiles rebuilds the lower list at each call, while a
 * filter on the area and the show and key handlers keep the size, the focus and the Enter key in
 * order.
 */
#include "ui/StartHint.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartHint::StartHint(QWidget* area, Commands commands) : QWidget(area), Run(std::move(commands))
{
    setObjectName(QStringLiteral("StartHint"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("StartHintPanel"));
    auto* label = new QLabel(hintText(), panel);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(false); // two lines of their own; wrapping would clip them
    QFont big = label->font();
    // pixelSize() is -1 for a font set in points, which gives max(14, 1) = 14. A 12-pixel font
    // also becomes 14, a 16-pixel one 18.
    big.setPixelSize(std::max(14, big.pixelSize() + 2));
    label->setFont(big);

    auto* buttons = new QHBoxLayout;
    // The quickest way to a whole year comes first and is the default: Enter presses it.
    MakeCalendar = new QPushButton(QStringLiteral("ｶﾚﾝﾀﾞｰを作る"), panel);
    MakeCalendar->setObjectName(QStringLiteral("StartMakeCalendar"));
    MakeCalendar->setIcon(QIcon(QStringLiteral(":/icons/make-calendar.png")));
    QFont strong = MakeCalendar->font();
    strong.setBold(true);
    MakeCalendar->setFont(strong);
    auto* create = new QPushButton(QStringLiteral("新規作成"), panel);
    create->setObjectName(QStringLiteral("StartNew"));
    auto* open = new QPushButton(QStringLiteral("開く"), panel);
    open->setObjectName(QStringLiteral("StartOpen"));
    for (QPushButton* b : {MakeCalendar, create, open}) {
        b->setMinimumSize(120, 32);
        b->setAutoDefault(true); // Enter presses the button that has the focus
        buttons->addWidget(b);
    }
    MakeCalendar->setDefault(true);
    // Focus given to the hint as a whole lands on this button.
    setFocusProxy(MakeCalendar);
    // Calling an empty std::function throws, so each handler tests its command first.
    connect(MakeCalendar, &QPushButton::clicked, this, [this] {
        if (Run.makeCalendar) Run.makeCalendar();
    });
    connect(create, &QPushButton::clicked, this, [this] {
        if (Run.newDocument) Run.newDocument();
    });
    connect(open, &QPushButton::clicked, this, [this] {
        if (Run.open) Run.open();
    });

    RecentBox = new QWidget(panel);
    RecentList = new QVBoxLayout(RecentBox);
    RecentList->setContentsMargins(0, 8, 0, 0);

    auto* column = new QVBoxLayout(panel);
    column->addWidget(label);
    column->addSpacing(8);
    column->addLayout(buttons);
    column->addWidget(RecentBox);

    // Equal stretches above and below, with the centred alignment, keep the panel at its own size
    // in the middle.
    auto* centre = new QVBoxLayout(this);
    centre->addStretch();
    centre->addWidget(panel, 0, Qt::AlignHCenter);
    centre->addStretch();

    // The empty list hides RecentBox until real paths are supplied.
    setRecentFiles({});
    setGeometry(area->rect());
    area->installEventFilter(this);
}

QString StartHint::hintText()
{
    return QStringLiteral("1年分のｶﾚﾝﾀﾞｰをすぐに作るには「ｶﾚﾝﾀﾞｰを作る」を、\n"
                          "白紙のﾍﾟｰｼﾞから始めるには「新規作成」を、\n"
                          "保存したｶﾚﾝﾀﾞｰを直すには「開く」を押して下さい。");
}

void StartHint::setRecentFiles(const QStringList& paths)
{
    // takeAt hands over the layout item but leaves its widget alive under RecentBox, so both are
    // deleted, or old buttons would remain behind the new ones.
    while (QLayoutItem* item = RecentList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (paths.isEmpty()) {
        RecentBox->hide();
        return;
    }
    RecentList->addWidget(new QLabel(QStringLiteral("最近使ったﾌｧｲﾙ:"), RecentBox));
    // With six paths only indexes 0 to 3 get a button. The click passes on the index in `paths`,
    // not the path, so the receiver's list must keep the same order; the object names count from
    // 1.
    for (int i = 0; i < std::min<int>(kShownRecent, paths.size()); ++i) {
        auto* b = new QPushButton(QFileInfo(paths[i]).fileName(), RecentBox);
        b->setObjectName(QStringLiteral("StartRecent%1").arg(i + 1));
        // The caption has the file name only; the full path here tells apart files of the same
        // name.
        b->setToolTip(paths[i]);
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left; color: palette(link);"));
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (Run.openRecent) Run.openRecent(i);
        });
        RecentList->addWidget(b);
    }
    RecentBox->show();
}

void StartHint::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The default button takes the keys unless another of the hint's buttons has them.
    if (!isAncestorOf(QApplication::focusWidget())) MakeCalendar->setFocus(Qt::OtherFocusReason);
}

// A focused button with autoDefault set takes Enter itself, so the key comes here only when the
// focused widget let it pass.
void StartHint::keyPressEvent(QKeyEvent* event)
{
    // Enter anywhere on the hint presses the default button, as in a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        MakeCalendar->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The area already has its new size when its Resize event arrives here. The base class's answer
// lets the event go on to the area.
bool StartHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
