/*
 * Checks the path from a paper file to a confirmed page setup. LoadPaperRows or a literal list
 * gives raw CP932 rows, PaperTable turns them into names and size texts, PageSetupForm holds the
 * selection and the edits, and ConfirmPageSetup writes them into a PageSetup. Two numberings run
 * through it: an entry is a position in the list on offer, a row is a position in the table, and
 * PaperIndex stores the row. Confirmation writes field by field, so a refused one can leave the
 * setup partly changed, and several tests pin down how far it got.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "model/files/Cp932.h"
#include "model/document/PageGeometry.h"
#include "ui/PageSetupForm.h"
#include "model/files/PaperTable.h"
#include "SpecialFiles.h"

// The paper table and the page setup dialog's logic: what the size list offers, what the
// edits show, and what a confirmation writes into the page setup.

namespace
{

// The text has to be convertible to CP932, since value() throws when there is no result.
QByteArray cp932(const QString& s)
{
    return ToCp932(s).value();
}

// Builds table rows straight from text, with no file, line ends or padding involved. Callers put a
// user-defined row first, because row 0 is treated as such whatever it says.
QList<QByteArray> rowsOf(const QStringList& lines)
{
    QList<QByteArray> rows;
    for (const QString& l : lines)
        rows.append(cp932(l));
    return rows;
}

// The order is that of the built-in rows, so a position here is also the entry number the tests
// select: 1 is A4, 2 is A5, 4 is B5.
const QStringList kBuiltInNames = {QStringLiteral("ﾕｰｻﾞｰ定義"), QStringLiteral("A4"),
                                   QStringLiteral("A5"),        QStringLiteral("A6ｶｰﾄﾞ"),
                                   QStringLiteral("B5"),        QStringLiteral("はがき")};

// Compares sizes as numbers because the same size has two spellings: the user-defined entry shows
// 297 where a table row shows 297.0. A text that is no number gives -1.0, which matches no
// expected size.
double sizeOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : -1.0;
}

// With the default setup the form opens on A4, and its user size is 210 by 297.
PageSetupForm builtInForm(const PageSetup& setup = PageSetup{})
{
    return PageSetupForm(PaperTable(BuiltInPaperRows()), setup);
}

// The order matters: marginIndex in failedFieldIsNamed_data counts into this array, with 0 for
// top, 1 for bottom, 2 for left and 3 for right.
const PageSetupField kMargins[] = {PageSetupField::TopMargin, PageSetupField::BottomMargin,
                                   PageSetupField::LeftMargin, PageSetupField::RightMargin};

} // namespace

class TestPaperTable : public QObject
{
    Q_OBJECT

private slots:
    void builtInRowsWithoutFile()
    {
        QTemporaryDir dir;
        const QList<QByteArray> rows = LoadPaperRows(dir.path());
        QCOMPARE(rows, BuiltInPaperRows());
        QCOMPARE(rows.size(), 6);
        // 9 bytes of name, a comma, 5 of width, a comma and 5 of height make 21. The length is in
        // CP932 bytes, where a half-width kana takes one and a kanji two.
        for (const QByteArray& row : rows)
            QCOMPARE(row.size(), 21); // names padded to 9 bytes
        QCOMPARE(rows[3], QByteArray("A6\xB6\xB0\xC4\xDE   ,105.0,148.5"));
        const PaperTable table(rows);
        QCOMPARE(table.names(), kBuiltInNames);
        QCOMPARE(table.widthText(2), QStringLiteral("148.5"));
        QCOMPARE(table.heightText(5), QStringLiteral("148.0"));
    }

    void emptyFileFallsBackToBuiltInRows()
    {
        QTemporaryDir dir;
        // The file exists and opens but holds no rows, which has to count the same as no file at
        // all.
        QFile f(dir.filePath(QStringLiteral("用紙設定.tbl")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(LoadPaperRows(dir.path()), BuiltInPaperRows());
    }

    void specialFilesGiveBuiltInRows_data()
    {
        QTest::addColumn<QString>("kind");
        // One test row per kind, so a kind that hangs or fails is named in the output.
        for (const QString& kind : SpecialFileKinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void specialFilesGiveBuiltInRows()
    {
        // A FIFO would hang the dialog, /dev/zero would fill the memory.
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QVERIFY(MakeSpecialFile(kind, dir.filePath(QStringLiteral("用紙設定.tbl"))));
        QCOMPARE(LoadPaperRows(dir.path()), BuiltInPaperRows());
    }

    void rowsWithNulAreNotListed()
    {
        // The NUL no longer ends the table: the rows after it are listed, its own is not.
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("用紙設定.tbl")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The length is given because the literal holds NULs, at which a plain char pointer would
        // end: 11 + 12 + 10 + 14 = 47 bytes. The first row stays listed with its name cut to
        // "own", while the row "bad" has no entry.
        f.write(QByteArray("own\0x,1,2\r\nA4,210,297\r\nbad,1\0,2\r\nA5,148.5,210\r\n", 47));
        f.close();
        const PaperTable table(LoadPaperRows(dir.path()));
        QCOMPARE(table.rows().size(), 4);
        QCOMPARE(table.names(), (QStringList{"own", "A4", "A5"}));
        // The unlisted row still counts as a row: entry 2 is A5, which stands in row 3, and row 2
        // answers -1.
        QCOMPARE(table.rowOfEntry(2), 3);
        QCOMPARE(table.entryOfRow(2), -1);
    }

    void shippedTable()
    {
        const QList<QByteArray> rows =
            LoadPaperRows(QStringLiteral(PELMORA_SOURCE_DIR "/resources"));
        // The shipped file has to begin with the built-in rows byte for byte, so PaperIndex 0 to 5
        // means the same paper with or without the file. New papers belong after them.
        QCOMPARE(rows.mid(0, 6), BuiltInPaperRows());
        const PaperTable table(rows);
        QCOMPARE(table.names().mid(6), (QStringList{"A3", "B4", "Letter", "Legal"}));
        QCOMPARE(table.widthText(8), QStringLiteral("215.9"));
        QCOMPARE(table.heightText(9), QStringLiteral("355.6"));
        QCOMPARE(table.heightText(7), QStringLiteral("364.0"));
        QFile f(QStringLiteral(PELMORA_SOURCE_DIR "/resources/用紙設定.tbl"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Equal counts mean that each line feed belongs to a CR LF pair. Ten of them for ten rows
        // also means that the last row is terminated.
        QCOMPARE(bytes.count("\r\n"), 10);
        QCOMPARE(bytes.count('\n'), 10);
    }

    void freshDialogShowsA4()
    {
        const PageSetupForm form = builtInForm();
        // The size texts come from the table row as written, 210.0, while the margins are numbers
        // from the setup and show as 0. Only the user-defined row lets the size be edited.
        QCOMPARE(form.selectedEntry(), 1);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("210.0"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("297.0"));
        QVERIFY(!form.sizeEditable());
        for (PageSetupField margin : kMargins)
            QCOMPARE(form.text(margin), QStringLiteral("0"));
    }

    void userDefinedRowShowsAndKeepsUserSize()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(0);
        // Shows 210 and not the row's own 210.0: for row 0 the size comes from the setup and the
        // table's numbers are not used.
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("210"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("297"));
        QVERIFY(form.sizeEditable());
        form.setText(PageSetupField::Width, QStringLiteral(" 123.5 "));
        // Leaving the field is what turns its text into the user width. The A5 size shown in
        // between must not overwrite it, so 123.5 comes back, without the blanks.
        form.leaveWidth();
        form.selectEntry(2);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("148.5"));
        form.selectEntry(0);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("123.5"));
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, 0u);
        QCOMPARE(setup.Width, 123.5);
        QCOMPARE(setup.Height, 297.0);
    }

    void confirmA5()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(2);
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, 2u);
        QCOMPARE(setup.Width, 148.5);
        QCOMPARE(setup.Height, 210.0);
        // Millimetres to pixels with the fraction dropped: 148.5 * 96 / 25.4 = 561.26 gives 561,
        // and 210 * 96 / 25.4 = 793.7 gives 793.
        QCOMPARE(PageSizePixels(setup, 96, 96), QSize(561, 793));
    }

    void margins_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // A margin may be negative, unlike a paper size, and a lone point counts as 0. An empty
        // text does not, as failedFieldIsNamed_data shows.
        QTest::newRow("negative") << "-5" << -5.0;
        QTest::newRow("blank padded") << "  7.5  " << 7.5;
        QTest::newRow("point") << "." << 0.0;
    }

    void margins()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        PageSetupForm form = builtInForm();
        for (PageSetupField margin : kMargins)
            form.setText(margin, text);
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.TopMargin, value);
        QCOMPARE(setup.BottomMargin, value);
        QCOMPARE(setup.LeftMargin, value);
        QCOMPARE(setup.RightMargin, value);
    }

    void letterInMarginFailsAfterStoringSize()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(4); // B5
        form.setText(PageSetupField::BottomMargin, QStringLiteral("3"));
        // "1a" is refused as a whole, not read as 1. The bottom margin holds a good 3, but the top
        // one is checked first and ends the confirmation.
        form.setText(PageSetupField::TopMargin, QStringLiteral("1a"));
        PageSetup setup;
        // 9.0 differs from both the default and the typed 3, so finding it afterwards proves that
        // the field was not written.
        setup.BottomMargin = 9.0;
        QVERIFY(!ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, 4u);
        QCOMPARE(setup.Width, 182.0);
        QCOMPARE(setup.Height, 257.0);
        QCOMPARE(setup.BottomMargin, 9.0); // after the failing field: untouched
    }

    void lettersInUserWidthBecomeZeroAndAreRefused()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(0);
        form.setText(PageSetupField::Width, QStringLiteral("abc"));
        form.leaveWidth();
        // The unreadable text gives a user width of 0 but stays in the edit, so the user still
        // sees what was typed.
        QCOMPARE(form.userWidth(), 0.0);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("abc"));
        PageSetup setup;
        setup.Width = 111.0;
        QVERIFY(!ConfirmPageSetup(form, setup));
        // The paper index is written before the width is checked, so it changes even though the
        // confirmation fails; the refused width is not stored.
        QCOMPARE(setup.PaperIndex, 0u);
        QCOMPARE(setup.Width, 111.0);
    }

    void sizesMustFit_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("width");
        // The last column is the width left in the setup, which starts at 50. A refused width
        // leaves 50; a refused height comes after the width was stored, so "Neg" leaves 100 and
        // "Tall" leaves 210. The accepted 1189 and the refused 2100 and 2970 show that there is an
        // upper limit too.
        QTest::newRow("zero width") << "Zero,0,100" << false << 50.0;
        QTest::newRow("negative height") << "Neg,100,-1" << false << 100.0;
        QTest::newRow("tiny") << "Tiny,0.1,0.1" << true << 0.1;
        QTest::newRow("A0 long side") << "A0,841,1189" << true << 841.0;
        QTest::newRow("slip of the finger") << "Slip,2100,297" << false << 50.0;
        QTest::newRow("too tall") << "Tall,210,2970" << false << 210.0;
    }

    void sizesMustFit()
    {
        QFETCH(QString, row);
        QFETCH(bool, ok);
        QFETCH(double, width);
        PageSetupForm form(PaperTable(rowsOf({"User,1,1", row})), PageSetup{});
        form.selectEntry(1);
        PageSetup setup;
        setup.Width = setup.Height = 50.0;
        QCOMPARE(ConfirmPageSetup(form, setup), ok);
        QCOMPARE(setup.PaperIndex, 1u);
        QCOMPARE(setup.Width, width);
    }

    // The same form accepts -5 as a margin, but a height below zero must stop the confirmation.
    void negativeUserHeightRefused()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(0);
        form.setText(PageSetupField::Height, QStringLiteral("-297"));
        form.leaveHeight();
        PageSetup setup;
        QVERIFY(!ConfirmPageSetup(form, setup));
    }

    void twoWordNames_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // Blanks separate fields just as commas do, so this row splits into Letter, size, 215.9
        // and 279.4, and the word "size" lands in the width. Quotes keep the name in one piece
        // with either separator.
        QTest::newRow("unquoted") << "Letter size 215.9 279.4"
                                  << "Letter" << false;
        QTest::newRow("quoted") << "\"Letter size\" 215.9 279.4"
                                << "Letter size" << true;
        QTest::newRow("quoted, commas") << "\"Letter size\",215.9,279.4"
                                        << "Letter size" << true;
    }

    void twoWordNames()
    {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        const PaperTable table(rowsOf({QStringLiteral("ﾕｰｻﾞｰ定義,210.0,297.0"), row}));
        QCOMPARE(table.names().value(1), name);
        PageSetupForm form(table, PageSetup{});
        form.selectEntry(1);
        PageSetup setup;
        QCOMPARE(ConfirmPageSetup(form, setup), ok);
        QCOMPARE(setup.PaperIndex, 1u);
        if (ok) {
            QCOMPARE(setup.Width, 215.9);
            QCOMPARE(setup.Height, 279.4);
        } else {
            QCOMPARE(setup.Width, 210.0); // the width field was the word "size"
        }
    }

    void firstRowIsUserDefinedWhateverItsName()
    {
        // Row 0 is named A4 and has A4 sizes, yet the form shows the stored 100 by 150 and lets it
        // be edited. The position decides, not the name.
        const PaperTable table(rowsOf({"A4,210.0,297.0", "A5,148.5,210.0"}));
        PageSetup stored;
        stored.PaperIndex = 0;
        stored.Width = 100.0;
        stored.Height = 150.0;
        const PageSetupForm form(table, stored);
        QCOMPARE(form.table().names().value(0), QStringLiteral("A4"));
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("100"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("150"));
        QVERIFY(form.sizeEditable());
    }

    void namelessRowsAreLeftOutButKeepTheirPositions()
    {
        const PaperTable table(
            rowsOf({"User,1,1", "", "A4,210,297", "   ", "B5 182 257", ",100,100"}));
        // The empty row and the row of blanks have no entry, but ",100,100" does, with an empty
        // name. Entry 2 is therefore B5 in row 4, and 4 is what PaperIndex has to store; storing
        // the entry would pick A4 on reopening.
        QCOMPARE(table.names(), (QStringList{"User", "A4", "B5", ""}));
        QCOMPARE(table.rowOfEntry(2), 4);
        QCOMPARE(table.entryOfRow(1), -1);
        PageSetupForm form(table, PageSetup{});
        form.selectEntry(2);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("182"));
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, 4u);

        // Reopened with that setup, the same entry is selected again.
        QCOMPARE(PageSetupForm(table, setup).selectedEntry(), 2);
    }

    void storedIndexWithoutRowFallsBackToUserSize_data()
    {
        QTest::addColumn<uint>("paperIndex");
        QTest::newRow("beyond the table") << 17u;
        // As a signed 32-bit number this would be -1, the value that stands for no entry
        // elsewhere, so it must not slip through a conversion.
        QTest::newRow("huge") << 0xFFFFFFFFu;
        QTest::newRow("nameless row") << 1u;
    }

    void storedIndexWithoutRowFallsBackToUserSize()
    {
        QFETCH(uint, paperIndex);
        const PaperTable table(rowsOf({"User,1,1", "", "A4,210,297"}));
        PageSetup stored;
        stored.PaperIndex = paperIndex;
        stored.Width = 123.4;
        stored.Height = 200.0;
        const PageSetupForm form(table, stored);
        QCOMPARE(form.selectedRow(), 0);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("123.4"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("200"));
        // Starts from the stored setup with its unusable index, so the 0 below shows that
        // confirming replaced it. The stored size survives as the user size.
        PageSetup setup = stored;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, 0u);
        QCOMPARE(setup.Width, 123.4);
    }

    void rowWithoutSizeFieldsFailsToConfirm()
    {
        const PaperTable table(rowsOf({"User,1,1", "Short,100", "Name"}));
        PageSetupForm form(table, PageSetup{});
        form.selectEntry(1);
        QCOMPARE(form.text(PageSetupField::Height), QString());
        PageSetup setup;
        QVERIFY(!ConfirmPageSetup(form, setup));
        // The width 100 was good and is stored; the missing height then fails and keeps its
        // default 297.
        QCOMPARE(setup.Width, 100.0);
        QCOMPARE(setup.Height, 297.0);
        form.selectEntry(2);
        QCOMPARE(form.text(PageSetupField::Width), QString());
        QVERIFY(!ConfirmPageSetup(form, setup));
        // With neither size present the width already fails, but the index of the new row has been
        // written by then.
        QCOMPARE(setup.PaperIndex, 2u);
    }

    void sizeTextsAreTrimmed()
    {
        // The quotes carry blanks, a tab and a control byte into the fields. QString::trimmed()
        // alone would not remove the \x01, so the table has to strip more than white space.
        const PaperTable table({cp932("U,1,1"), QByteArray("X,\" 99.5\t\",\"\x01 120 \"")});
        QCOMPARE(table.widthText(1), QStringLiteral("99.5"));
        QCOMPARE(table.heightText(1), QStringLiteral("120"));
    }

    void failedFieldIsNamed_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<int>("marginIndex");
        QTest::addColumn<QString>("label");
        // The size rows also put an empty, and so bad, text into the top margin. The expected
        // label is still the size's, which pins the order of the checks: selection, width, height,
        // then the margins.
        QTest::newRow("no selection") << -1 << ""
                                      << "" << 0 << "ｻｲｽﾞ";
        QTest::newRow("user width") << 0 << "0"
                                    << "" << 0 << "横幅";
        QTest::newRow("user height") << 0 << ""
                                     << "" << 0 << "縦幅";
        QTest::newRow("table width") << 1 << ""
                                     << "" << 0 << "横幅";
        QTest::newRow("top") << 2 << ""
                             << "x" << 0 << "上余白";
        QTest::newRow("bottom") << 2 << ""
                                << "1e" << 1 << "下余白";
        QTest::newRow("left") << 2 << ""
                              << "" << 2 << "左余白";
        QTest::newRow("right") << 2 << ""
                               << "--1" << 3 << "右余白";
        QTest::newRow("all good") << 2 << ""
                                  << "5" << 3 << "";
    }

    void failedFieldIsNamed()
    {
        QFETCH(int, entry);
        QFETCH(QString, width);
        QFETCH(QString, margin);
        QFETCH(int, marginIndex);
        QFETCH(QString, label);
        PageSetupForm form(PaperTable(rowsOf({"User,1,1", "Bad,x,100", "Good,100,100"})),
                           PageSetup{});
        form.selectEntry(entry);
        if (entry == 0) {
            // The width column works as a switch here: "0" sets a user size of 0 by 100, so the
            // width fails, and an empty text sets 100 by 0, so the height does.
            form.setUserSize(width.isEmpty() ? 100.0 : 0.0, width.isEmpty() ? 0.0 : 100.0);
        }
        form.setText(kMargins[marginIndex], margin);
        PageSetup setup;
        // Starts at a field that has a label. In the "all good" row the label must come out empty,
        // so ConfirmPageSetup has to set this on success as well.
        PageSetupField failed = PageSetupField::Width;
        QCOMPARE(ConfirmPageSetup(form, setup, &failed), label.isEmpty());
        QCOMPARE(PageSetupFieldLabel(failed), label);
        const QString message = BadPageSetupMessage(failed);
        if (label.isEmpty()) {
            QCOMPARE(message, BadPageSetupMessage());
        } else {
            // The general message stays the first line and the named field is added on a second
            // one. Without a failed field there is no second line.
            QCOMPARE(message.split(u'\n'),
                     (QStringList{BadPageSetupMessage(),
                                  QStringLiteral("「%1」の値が正しくありません。").arg(label)}));
        }
    }

    // 横 turns every paper: the sizes swap, the paper keeps its name and row, and the
    // turned page opens in 横 again, so a second confirmation keeps it turned.
    void landscapeOnEachPaper_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The sizes are those expected after turning: A5 is 148.5 by 210 in the table and 210 by
        // 148.5 here. The user-defined entry turns the default 210 by 297.
        QTest::newRow("user-defined") << 0 << 297.0 << 210.0;
        QTest::newRow("A4") << 1 << 297.0 << 210.0;
        QTest::newRow("A5") << 2 << 210.0 << 148.5;
        QTest::newRow("A6 card") << 3 << 148.5 << 105.0;
        QTest::newRow("B5") << 4 << 257.0 << 182.0;
        QTest::newRow("postcard") << 5 << 148.0 << 100.0;
    }

    void landscapeOnEachPaper()
    {
        QFETCH(int, entry);
        QFETCH(double, width);
        QFETCH(double, height);
        PageSetupForm form = builtInForm();
        form.selectEntry(entry);
        QVERIFY(!form.landscape());
        form.setLandscape(true);
        QVERIFY(form.landscape());
        QCOMPARE(form.selectedEntry(), entry);
        QCOMPARE(sizeOf(form.text(PageSetupField::Width)), width);
        QCOMPARE(sizeOf(form.text(PageSetupField::Height)), height);
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.PaperIndex, uint32_t(entry));
        QCOMPARE(setup.Width, width);
        QCOMPARE(setup.Height, height);
        QCOMPARE(form.table().names().at(entry), kBuiltInNames.at(entry));

        // Opening a form on the confirmed setup must not turn the page a second time: it shows the
        // same entry, already in landscape, and confirms to the same sizes.
        PageSetupForm again = builtInForm(setup);
        QVERIFY(again.landscape());
        QCOMPARE(again.selectedEntry(), entry);
        PageSetup kept;
        QVERIFY(ConfirmPageSetup(again, kept));
        QCOMPARE(kept.Width, width);
        QCOMPARE(kept.Height, height);

        again.setLandscape(false);
        PageSetup upright;
        QVERIFY(ConfirmPageSetup(again, upright));
        // Width and height are crossed on purpose, since the expected columns hold the turned
        // sizes.
        QCOMPARE(upright.Width, height);
        QCOMPARE(upright.Height, width);
    }

    // A size typed into the user-defined row turns with the page and is kept upright
    // when another paper is chosen and the user-defined row comes back.
    void landscapeTurnsTypedUserSize()
    {
        PageSetupForm form = builtInForm();
        form.selectEntry(0);
        form.setText(PageSetupField::Width, QStringLiteral("100"));
        form.setText(PageSetupField::Height, QStringLiteral("300"));
        form.setLandscape(true); // the typed texts are taken before turning
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("300"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("100"));
        // Typed while turned, so 320 is the long side of the page: upright the size is now 100 by
        // 320. Going to A4 and back must show it turned again, as 320 by 100.
        form.setText(PageSetupField::Width, QStringLiteral("320"));
        form.leaveWidth();
        form.selectEntry(1);
        form.selectEntry(0);
        QCOMPARE(form.text(PageSetupField::Width), QStringLiteral("320"));
        QCOMPARE(form.text(PageSetupField::Height), QStringLiteral("100"));
        PageSetup setup;
        QVERIFY(ConfirmPageSetup(form, setup));
        QCOMPARE(setup.Width, 320.0);
        QCOMPARE(setup.Height, 100.0);
    }

    void warningText()
    {
        // Compared as CP932 bytes in hex, so any change of wording or conversion shows up.
        QCOMPARE(ToCp932(BadPageSetupMessage())->toHex(),
                 QByteArray("8ad488e182c182bd926c82aa90dd92e882b382ea82c482a282dc82b78142"));
    }
};

// Runs with a QCoreApplication and needs no display, so the form and the table have to stay free
// of widgets for these tests to run.
QTEST_GUILESS_MAIN(TestPaperTable)
#include "tst_papertable.moc"
