#pragma once

#include <QColor>
#include <QDialog>

#include "model/PartRecord.h"

class QFontDialog;
class QCheckBox;
class QPushButton;

// The font dialog of the part editors: face, size and style from Qt's font chooser plus
// a colour button, since part fonts carry their colour, and bold and italic boxes, since
// the Japanese fonts come in one style and are slanted or thickened when drawn. Works on record fonts at the
// screen's resolution.
class FontColourDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontColourDialog(const TPartFont& initial, QWidget* parent = nullptr);
    TPartFont selectedFont() const;

private:
    void showColour();

    QFontDialog* Fonts;
    QPushButton* ColourButton;
    QCheckBox* Bold;
    QCheckBox* Italic;
    uint32_t Colour;
    TPartFont Initial;
    double Dpi;
};
