#pragma once

#include <QColor>
#include <QDialog>

#include "model/document/PartRecord.h"

class QFontDialog;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The font dialog of the part editors: face, size and style from Qt's font chooser plus
// a colour button, since part fonts carry their colour, and bold and italic boxes, since
// the Japanese fonts come in one style and are slanted or thickened when drawn. Works on record
// fonts at the screen's resolution.
class FontColourDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontColourDialog(const PartFont& initial, QWidget* parent = nullptr);
    PartFont selectedFont() const;
    // The chooser's sample line, showing kSampleText in the chosen style.
    QLineEdit* sample() const { return Sample; }

    static constexpr const char* kSampleText = "あア亜Aa";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColour();
    void showSampleStyle();

    QFontDialog* Fonts;
    QPushButton* ColourButton;
    QCheckBox* Bold;
    QCheckBox* Italic;
    QLineEdit* Sample = nullptr;
    uint32_t Colour;
    PartFont Initial;
    double Dpi;
};
