/*
 * Checks that a PartFont given to FontColourDialog comes back unchanged from selectedFont, and
 * that a family, size and style set through its widgets replace the stored ones.
 */
#include <QtTest>

#include <QCheckBox>
#include <QFontDialog>

#include "model/files/Cp932.h"
#include "render/PartFonts.h"
#include "ui/FontColourDialog.h"

class TestFontColourDialog : public QObject
{
    Q_OBJECT
private slots:
    void keepsStoredFaceAndColour();
    void takesAnotherFamily();
};

void TestFontColourDialog::keepsStoredFaceAndColour()
{
    PartFont initial = DefaultPartFont();
    initial.Size = 20;
    initial.Style = fsItalic;
    initial.Color = 0x0000FF;
    FontColourDialog dlg(initial);
    const PartFont chosen = dlg.selectedFont();
    // Name is a CP932 field bounded by kFontNameSize, so it is decoded before the comparison.
    QCOMPARE(ReadCp932Field(chosen.Name, kFontNameSize), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(chosen.Size, 20);
    QCOMPARE(chosen.Style, uint8_t(fsItalic));
    QCOMPARE(chosen.Color, 0x0000FFu);
}

void TestFontColourDialog::takesAnotherFamily()
{
    FontColourDialog dlg(DefaultPartFont());
    auto* fonts = dlg.findChild<QFontDialog*>();
    QVERIFY(fonts);
    QFont mincho(QStringLiteral("IPAMincho"));
    mincho.setPointSize(14);
    fonts->setCurrentFont(mincho);
    const PartFont chosen = dlg.selectedFont();
    QCOMPARE(ReadCp932Field(chosen.Name, kFontNameSize), QStringLiteral("IPAMincho"));
    QCOMPARE(chosen.Size, 14);
    QCOMPARE(chosen.Style, uint8_t(0));
    // Ticks each checkbox the dialog holds and expects exactly the two flags, so a further
    // checkbox that set another style bit would fail here.
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
        box->setChecked(true); // bold and italic
    QCOMPARE(dlg.selectedFont().Style, uint8_t(fsBold | fsItalic));
}

QTEST_MAIN(TestFontColourDialog)
#include "tst_fontcolourdialog.moc"
