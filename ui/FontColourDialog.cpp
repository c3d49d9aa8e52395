#include "ui/FontColourDialog.h"

#include <cstring>

#include <QCheckBox>
#include <QColorDialog>
#include <QFontInfo>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "render/Colors.h"
#include "render/PartFonts.h"

FontColourDialog::FontColourDialog(const PartFont& initial, QWidget* parent)
    : QDialog(parent), Colour(initial.Color), Initial(initial), Dpi(96.0)
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) Dpi = s->logicalDotsPerInchY();
    setWindowTitle(QStringLiteral("ﾌｫﾝﾄ"));
    Fonts = new QFontDialog(this);
    Fonts->setWindowFlags(Qt::Widget);
    Fonts->setOption(QFontDialog::NoButtons);
    // Embedded, the chooser would take Esc as its own cancel and hide itself: Esc cancels
    // this dialog instead.
    Fonts->installEventFilter(this);
    // The chooser lists installed families: show the one that stands in for the stored name.
    QFont shown = MakePartFont(initial, Dpi);
    shown.setFamily(QFontInfo(shown).family());
    Fonts->setCurrentFont(shown);

    ColourButton = new QPushButton(this);
    ColourButton->setFixedWidth(60);
    connect(ColourButton, &QPushButton::clicked, this, [this] {
        QColorDialog dlg(ResolveColor(Colour), this);
        if (dlg.exec() == QDialog::Accepted) {
            Colour = PackColor(dlg.selectedColor());
            showColour();
        }
    });
    showColour();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Bold = new QCheckBox(QStringLiteral("太字"), this);
    Bold->setChecked(initial.Style & fsBold);
    Italic = new QCheckBox(QStringLiteral("斜体"), this);
    Italic->setChecked(initial.Style & fsItalic);

    // The chooser's sample is Latin text in the face's plain style; parts are mostly
    // Japanese and take their bold and italic from the boxes here.
    for (QGroupBox* box : Fonts->findChildren<QGroupBox*>())
        if (auto* edit = box->findChild<QLineEdit*>()) Sample = edit;
    if (Sample) Sample->setText(QString::fromUtf8(kSampleText));
    // A bold or italic style picked in the chooser ticks its box: the boxes are what the
    // part keeps.
    connect(Fonts, &QFontDialog::currentFontChanged, this, [this](const QFont& chosen) {
        if (chosen.bold()) Bold->setChecked(true);
        if (chosen.italic()) Italic->setChecked(true);
        showSampleStyle();
    });
    connect(Bold, &QCheckBox::toggled, this, &FontColourDialog::showSampleStyle);
    connect(Italic, &QCheckBox::toggled, this, &FontColourDialog::showSampleStyle);
    showSampleStyle();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fonts);
    auto* colourRow = new QHBoxLayout;
    layout->addLayout(colourRow); // the dialog's layout owns the row from here
    colourRow->addWidget(Bold);
    colourRow->addWidget(Italic);
    colourRow->addWidget(new QLabel(QStringLiteral("色:"), this));
    colourRow->addWidget(ColourButton);
    colourRow->addStretch();
    colourRow->addWidget(buttons);
}

bool FontColourDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Fonts && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FontColourDialog::showSampleStyle()
{
    if (!Sample) return;
    QFont f = Sample->font();
    f.setFamily(Fonts->currentFont().family());
    f.setBold(Bold->isChecked());
    f.setItalic(Italic->isChecked());
    // Bold as the parts draw it.
    if (const QString standIn = BoldStandIn(f); !standIn.isEmpty()) f.setFamily(standIn);
    Sample->setFont(f);
}

void FontColourDialog::showColour()
{
    const QColor c = ResolveColor(Colour);
    ColourButton->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

PartFont FontColourDialog::selectedFont() const
{
    const QFont chosen = Fonts->currentFont();
    PartFont font = PartFontFromQFont(chosen, Colour, Dpi);
    font.Style &= uint8_t(~(fsBold | fsItalic));
    font.Style |= (Bold->isChecked() ? fsBold : 0) | (Italic->isChecked() ? fsItalic : 0);
    // The dialog shows the installed family standing in for a stored face name; keep the
    // stored name unless the user picked another family.
    const QFont initial = MakePartFont(Initial, Dpi);
    if (QFontInfo(initial).family() == chosen.family())
        std::memcpy(font.Name, Initial.Name, kFontNameSize);
    return font;
}
