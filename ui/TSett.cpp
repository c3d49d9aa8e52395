/*
 * Builds the page setup dialog at fixed pixel positions and moves texts and choices between its
 * controls and a PageSetupForm. The form does not exist until the first show, when FormShow loads
 * the paper rows and fills the controls; the handlers return early while it is null. From then on,
 * a new paper entry or orientation updates the form and brings its width and height back into the
 * edits. Confirming copies all six texts into the form and passes it to ConfirmPageSetup; if that
 * fails, a warning names the field and the dialog stays open.
 */
#include "ui/TSett.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "output/PaperTable.h"
#include "ui/ModalUi.h"

namespace
{
QLabel* label(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->move(x, y - 2);
    // No layout manages these labels, so each must be given the size of its own text.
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

// Ui and Setup are held by reference and must outlive the dialog. The folder is kept as a member
// because the paper rows are not loaded until the first show.
TSett::TSett(QWidget* owner, ModalUi& ui, TPageSetup& setup, const QString& programFolder)
    : KeyPreviewDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Ui(ui),
      Setup(setup), ProgramFolder(programFolder)
{
    setObjectName(QStringLiteral("Sett"));
    setWindowTitle(QStringLiteral("ﾍﾟｰｼﾞ設定"));
    QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
    // A size in pixels keeps the text in proportion to the pixel coordinates used below, whatever
    // the screen's DPI.
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(305, 191);

    auto* g1 = new QGroupBox(QStringLiteral("画面設定"), this);
    g1->setGeometry(8, 8, 141, 117);
    const auto caption = [](PageSetupField field) { return PageSetupFieldLabel(field) + u':'; };
    label(g1, caption(PageSetupField::Size), 12, 20);
    Siz = new QComboBox(g1);
    Siz->setObjectName(QStringLiteral("Siz"));
    Siz->setGeometry(48, 16, 85, 20);
    bevel(g1, QRect(12, 48, 121, 2));
    label(g1, caption(PageSetupField::Width), 12, 68);
    Wid = edit(g1, "Wid", 1, QRect(48, 64, 53, 20));
    label(g1, QStringLiteral("mm"), 104, 68);
    label(g1, caption(PageSetupField::Height), 12, 92);
    Hei = edit(g1, "Hei", 2, QRect(48, 88, 53, 20));
    label(g1, QStringLiteral("mm"), 104, 92);

    auto* g2 = new QGroupBox(QStringLiteral("用紙設定"), this);
    g2->setGeometry(156, 8, 137, 117);
    // Each row holds the address of a member pointer, so the loop both creates the edit and stores
    // it in Top, Bot, Lef or Rig.
    const struct {
        PageSetupField field;
        const char* name;
        int tag;
        int y;
        QLineEdit** edit;
    } margins[] = {{PageSetupField::TopMargin, "Top", 3, 20, &Top},
                   {PageSetupField::BottomMargin, "Bot", 4, 44, &Bot},
                   {PageSetupField::LeftMargin, "Lef", 5, 68, &Lef},
                   {PageSetupField::RightMargin, "Rig", 6, 92, &Rig}};
    for (const auto& m : margins) {
        // For the top margin y is 20: label() takes off 2 and puts the caption at 18, while the
        // edit starts at 16.
        label(g2, caption(m.field), 12, m.y);
        *m.edit = edit(g2, m.name, m.tag, QRect(56, m.y - 4, 49, 20));
        label(g2, QStringLiteral("mm"), 108, m.y);
    }
    label(this, QStringLiteral("向き:"), 20, 138);
    Portrait = new QRadioButton(QStringLiteral("縦"), this);
    Portrait->setObjectName(QStringLiteral("Portrait"));
    Portrait->setGeometry(56, 132, 48, 20);
    // Nothing is connected yet, so this runs no handler. Both radio buttons share the dialog as
    // parent, which makes them exclude each other.
    Portrait->setChecked(true);
    Landscape = new QRadioButton(QStringLiteral("横"), this);
    Landscape->setObjectName(QStringLiteral("Landscape"));
    Landscape->setGeometry(108, 132, 48, 20);
    bevel(this, QRect(8, 156, 285, 2));
    BitBtn1 = new QPushButton(QStringLiteral("決定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 164, 69, 21);
    BitBtn2 = new QPushButton(QStringLiteral("中止"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(80, 164, 69, 21);
    // QDialog would otherwise let Enter in an edit click one of these buttons.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(Siz, Wid);
    setTabOrder(Wid, Hei);
    setTabOrder(Hei, Top);
    setTabOrder(Top, Bot);
    setTabOrder(Bot, Lef);
    setTabOrder(Lef, Rig);
    setTabOrder(Rig, Portrait);
    setTabOrder(Portrait, Landscape);
    setTabOrder(Landscape, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    previewKeys();
    connect(Siz, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
    // Turning either way toggles Landscape, so Portrait needs no connection of its own.
    connect(Landscape, &QRadioButton::toggled, this, [this] { OrientationChange(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtnClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TSett::~TSett() = default;

void TSett::showEvent(QShowEvent* event)
{
    KeyPreviewDialog::showEvent(event);
    FormShow();
}

void TSett::FormShow()
{
    // A dialog that is hidden and shown again keeps its form and what was typed.
    if (Filled) return;
    Filled = true;
    Form = std::make_unique<PageSetupForm>(PaperTable(LoadPaperRows(ProgramFolder)), Setup);
    // Clearing and filling the box changes its current index; without the block, ComboBoxChange
    // would select the first entry in the form before selectedEntry() is read.
    const QSignalBlocker block(Siz);
    Siz->clear();
    Siz->addItems(Form->table().names());
    Siz->setCurrentIndex(Form->selectedEntry());
    Top->setText(Form->Top);
    Bot->setText(Form->Bot);
    Lef->setText(Form->Lef);
    Rig->setText(Form->Rig);
    {
        // Wid and Hei are still empty here. A toggled signal would run OrientationChange, which
        // would copy those empty texts over the form's size.
        const QSignalBlocker turn(Landscape);
        (Form->landscape() ? Landscape : Portrait)->setChecked(true);
    }
    // The box's signal is still blocked, so the call is made directly; it fills Wid and Hei and
    // sets whether they can be edited.
    ComboBoxChange();
}

void TSett::OrientationChange()
{
    // The order matters: the form takes the typed texts first, then turns, and its resulting width
    // and height go back to the edits.
    if (!Form) return;
    // A size being typed turns with the paper.
    Form->Wid = Wid->text();
    Form->Hei = Hei->text();
    Form->setLandscape(Landscape->isChecked());
    Wid->setText(Form->Wid);
    Hei->setText(Form->Hei);
}

// The entry's size replaces whatever stood in Wid and Hei, and the two edits are open for typing
// only if the form says the size is editable.
void TSett::ComboBoxChange()
{
    if (!Form) return;
    Form->selectEntry(Siz->currentIndex());
    Wid->setText(Form->Wid);
    Hei->setText(Form->Hei);
    Wid->setEnabled(Form->sizeEditable());
    Hei->setEnabled(Form->sizeEditable());
}

// Only width and height have a leaving step in the form. A margin edit falls through here and is
// read by takeTexts on confirmation.
void TSett::EditExit(QLineEdit* edit)
{
    if (!Form) return;
    if (edit == Wid) {
        Form->Wid = Wid->text();
        Form->leaveWidth();
    } else if (edit == Hei) {
        Form->Hei = Hei->text();
        Form->leaveHeight();
    }
}

// Needs an existing form; BitBtnClick checks that before calling.
void TSett::takeTexts()
{
    Form->Wid = Wid->text();
    Form->Hei = Hei->text();
    Form->Top = Top->text();
    Form->Bot = Bot->text();
    Form->Lef = Lef->text();
    Form->Rig = Rig->text();
}

void TSett::BitBtnClick()
{
    if (!Form) return;
    // A focused size edit is left by the click, as it would be on any desktop.
    if (QWidget* f = focusWidget(); f == Wid || f == Hei) EditExit(static_cast<QLineEdit*>(f));
    // Margins have not reached the form until now, so this must come before the check.
    takeTexts();
    PageSetupField failed = PageSetupField::None;
    if (!ConfirmPageSetup(*Form, Setup, &failed)) {
        Ui.showWarning(this, BadPageSetupMessage(failed));
        return;
    }
    accept();
}

// Losing focus also happens when another window or a popup takes over, so EditExit can run many
// times for one edit. The event still goes on to the base class and the edit itself.
bool TSett::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) EditExit(e);
    return KeyPreviewDialog::eventFilter(watched, event);
}
