#include "ui/FontColourDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "render/Colors.h"
#include "render/PartFonts.h"

FontColourDialog::FontColourDialog(const TPartFont& initial, QWidget* parent)
    : QDialog(parent), Colour(initial.Color), Dpi(96.0)
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        Dpi = s->logicalDotsPerInchY();
    setWindowTitle(QStringLiteral("ﾌｫﾝﾄ"));
    Fonts = new QFontDialog(this);
    Fonts->setWindowFlags(Qt::Widget);
    Fonts->setOption(QFontDialog::NoButtons);
    Fonts->setCurrentFont(MakePartFont(initial, Dpi));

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

    auto* colourRow = new QHBoxLayout;
    colourRow->addWidget(new QLabel(QStringLiteral("色:"), this));
    colourRow->addWidget(ColourButton);
    colourRow->addStretch();
    colourRow->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Fonts);
    layout->addLayout(colourRow);
}

void FontColourDialog::showColour()
{
    const QColor c = ResolveColor(Colour);
    ColourButton->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

TPartFont FontColourDialog::selectedFont() const
{
    return PartFontFromQFont(Fonts->currentFont(), Colour, Dpi);
}
