/*
 * Lays out the page setup controls and carries values between them and a PageSetupForm. The form
 * is built on the first showing, from the paper table and the caller's setup. After that a paper
 * or orientation choice goes into the form and the resulting width and height are written back to
 * their edits, while margins are read only on confirmation. confirm gives the form to
 * ConfirmPageSetup and closes the dialog only when that succeeds. Until the form exists, the
 * handlers for changes and confirmation return at once.
 */
#include "ui/PageSetupDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/files/PaperTable.h"
#include "ui/ModalUi.h"

namespace
{
// Places the text two pixels above `y`, so a caption for row 20 lands at 18. No layout manages
// these labels, so adjustSize gives each the size its text needs.
QLabel* label(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y - 2);
    l->adjustSize();
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int tag, QRect geometry)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("tag", tag);
    e->setGeometry(geometry);
    return e;
}

QFrame* bevel(QWidget* parent, QRect geometry)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setGeometry(geometry);
    return f;
}
} // namespace

PageSetupDialog::PageSetupDialog(QWidget* owner, ModalUi& ui, PageSetup& setup,
                                 const QString& programFolder)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui),
      Setup(setup), ProgramFolder(programFolder)
{
    setObjectName(QStringLiteral("Sett"));
    setWindowTitle(QStringLiteral("ﾍﾟｰｼﾞ設定"));
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(305, 191);

    auto* g1 = new QGroupBox(QStringLiteral("画面設定"), this);
    g1->setGeometry(8, 8, 141, 117);
    const auto caption = [](PageSetupField field) { return PageSetupFieldLabel(field) + u':'; };
    label(g1, caption(PageSetupField::Size), 12, 20);
    PaperList = new QComboBox(g1);
    PaperList->setObjectName(QStringLiteral("Siz"));
    PaperList->setGeometry(48, 16, 85, 20);
    bevel(g1, QRect(12, 48, 121, 2));
    label(g1, caption(PageSetupField::Width), 12, 68);
    WidthEdit = edit(g1, "Wid", 1, QRect(48, 64, 53, 20));
    label(g1, QStringLiteral("mm"), 104, 68);
    label(g1, caption(PageSetupField::Height), 12, 92);
    HeightEdit = edit(g1, "Hei", 2, QRect(48, 88, 53, 20));
    label(g1, QStringLiteral("mm"), 104, 92);

    auto* g2 = new QGroupBox(QStringLiteral("用紙設定"), this);
    g2->setGeometry(156, 8, 137, 117);
    // Each row pairs a margin field with the address of the member that will hold its edit, so one
    // loop both creates the edits and stores them. The edit sits four pixels above its row: row 20
    // puts it at 16.
    const struct {
        PageSetupField field;
        const char* name;
        int tag;
        int y;
        QLineEdit** edit;
    } margins[] = {{PageSetupField::TopMargin, "Top", 3, 20, &TopEdit},
                   {PageSetupField::BottomMargin, "Bot", 4, 44, &BottomEdit},
                   {PageSetupField::LeftMargin, "Lef", 5, 68, &LeftEdit},
                   {PageSetupField::RightMargin, "Rig", 6, 92, &RightEdit}};
    for (const auto& m : margins) {
        label(g2, caption(m.field), 12, m.y);
        *m.edit = edit(g2, m.name, m.tag, QRect(56, m.y - 4, 49, 20));
        label(g2, QStringLiteral("mm"), 108, m.y);
    }
    label(this, QStringLiteral("向き:"), 20, 138);
    PortraitButton = new QRadioButton(QStringLiteral("縦"), this);
    PortraitButton->setObjectName(QStringLiteral("Portrait"));
    PortraitButton->setGeometry(56, 132, 48, 20);
    PortraitButton->setChecked(true);
    LandscapeButton = new QRadioButton(QStringLiteral("横"), this);
    LandscapeButton->setObjectName(QStringLiteral("Landscape"));
    LandscapeButton->setGeometry(108, 132, 48, 20);
    bevel(this, QRect(8, 156, 285, 2));
    OkButton = new QPushButton(QStringLiteral("決定"), this);
    OkButton->setObjectName(QStringLiteral("BitBtn1"));
    OkButton->setGeometry(8, 164, 69, 21);
    CancelButton = new QPushButton(QStringLiteral("中止"), this);
    CancelButton->setObjectName(QStringLiteral("BitBtn2"));
    CancelButton->setGeometry(80, 164, 69, 21);
    // Auto-default is turned off as well as default, since QDialog would otherwise make a push
    // button the default when it gets the focus and let Enter press it.
    for (QPushButton* b : {OkButton, CancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(PaperList, WidthEdit);
    setTabOrder(WidthEdit, HeightEdit);
    setTabOrder(HeightEdit, TopEdit);
    setTabOrder(TopEdit, BottomEdit);
    setTabOrder(BottomEdit, LeftEdit);
    setTabOrder(LeftEdit, RightEdit);
    setTabOrder(RightEdit, PortraitButton);
    setTabOrder(PortraitButton, LandscapeButton);
    setTabOrder(LandscapeButton, OkButton);
    setTabOrder(OkButton, CancelButton);

    previewKeys();
    connect(PaperList, &QComboBox::currentIndexChanged, this, [this] { paperChanged(); });
    // One connection covers both directions: the two radio buttons share a parent and exclude each
    // other, so choosing either one toggles 横.
    connect(LandscapeButton, &QRadioButton::toggled, this, [this] { orientationChanged(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

PageSetupDialog::~PageSetupDialog() = default;

void PageSetupDialog::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    prepareToShow();
}

void PageSetupDialog::prepareToShow()
{
    // Fills the controls once in the dialog's life. A show event can come again, for instance when
    // a hidden dialog is shown once more, and a second filling would throw away what the user
    // typed.
    if (Filled) return;
    Filled = true;
    Form = std::make_unique<PageSetupForm>(PaperTable(LoadPaperRows(ProgramFolder)), Setup);
    // Without the block, addItems would move the index from -1 to 0 and paperChanged would select
    // entry 0 in the form, before the form's own selectedEntry is read below.
    const QSignalBlocker block(PaperList);
    PaperList->clear();
    PaperList->addItems(Form->table().names());
    PaperList->setCurrentIndex(Form->selectedEntry());
    TopEdit->setText(Form->text(PageSetupField::TopMargin));
    BottomEdit->setText(Form->text(PageSetupField::BottomMargin));
    LeftEdit->setText(Form->text(PageSetupField::LeftMargin));
    RightEdit->setText(Form->text(PageSetupField::RightMargin));
    {
        // The width and height edits are still empty here. If the toggle got through,
        // orientationChanged would store those empty texts in the form over the sizes taken from
        // the setup.
        const QSignalBlocker turn(LandscapeButton);
        (Form->landscape() ? LandscapeButton : PortraitButton)->setChecked(true);
    }
    // Called directly because the list's signals are blocked; this is what first fills the width
    // and height and sets whether they can be edited.
    paperChanged();
}

void PageSetupDialog::paperChanged()
{
    if (!Form) return;
    // The entry is selected first, since the size texts and whether they may be edited are read
    // back from the form for that entry.
    Form->selectEntry(PaperList->currentIndex());
    WidthEdit->setText(Form->text(PageSetupField::Width));
    HeightEdit->setText(Form->text(PageSetupField::Height));
    WidthEdit->setEnabled(Form->sizeEditable());
    HeightEdit->setEnabled(Form->sizeEditable());
}

void PageSetupDialog::orientationChanged()
{
    if (!Form) return;
    // A size being typed turns with the paper.
    Form->setText(PageSetupField::Width, WidthEdit->text());
    Form->setText(PageSetupField::Height, HeightEdit->text());
    // Turned only after both typed texts are in the form, because the edits are then overwritten
    // from it and text not handed over would be lost.
    Form->setLandscape(LandscapeButton->isChecked());
    WidthEdit->setText(Form->text(PageSetupField::Width));
    HeightEdit->setText(Form->text(PageSetupField::Height));
}

// Hands a finished width or height to the form, the text first so that the leave call works on
// what was typed. Other edits are ignored: margins wait for takeTexts.
void PageSetupDialog::editLeft(QLineEdit* edit)
{
    if (!Form) return;
    if (edit == WidthEdit) {
        Form->setText(PageSetupField::Width, WidthEdit->text());
        Form->leaveWidth();
    } else if (edit == HeightEdit) {
        Form->setText(PageSetupField::Height, HeightEdit->text());
        Form->leaveHeight();
    }
}

// Needs the form to exist; confirm checks that before calling. This is the one place where the
// margin texts reach the form, so a margin edit left out here would never take effect.
void PageSetupDialog::takeTexts()
{
    Form->setText(PageSetupField::Width, WidthEdit->text());
    Form->setText(PageSetupField::Height, HeightEdit->text());
    Form->setText(PageSetupField::TopMargin, TopEdit->text());
    Form->setText(PageSetupField::BottomMargin, BottomEdit->text());
    Form->setText(PageSetupField::LeftMargin, LeftEdit->text());
    Form->setText(PageSetupField::RightMargin, RightEdit->text());
}

void PageSetupDialog::confirm()
{
    if (!Form) return;
    // A focused size edit is left by the click, as it would be on any desktop.
    if (QWidget* f = focusWidget(); f == WidthEdit || f == HeightEdit)
        editLeft(static_cast<QLineEdit*>(f));
    takeTexts();
    // Receives the field that was refused, so the warning can name it. On failure the dialog stays
    // open with the texts as typed, ready to be corrected.
    PageSetupField failed = PageSetupField::None;
    if (!ConfirmPageSetup(*Form, Setup, &failed)) {
        Ui.showWarning(this, BadPageSetupMessage(failed));
        return;
    }
    accept();
}

// Passes every line edit that loses the focus to editLeft, which picks out width and height. The
// event then goes on to the base class, so the edit still gets its own focus handling unless the
// base filter stops it.
bool PageSetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) editLeft(e);
    return KeyPreviewDialog::eventFilter(watched, event);
}
