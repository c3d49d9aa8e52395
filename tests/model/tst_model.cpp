/*
 * Checks the model's low-level conversions against fixed bytes and worked numbers. Record and page
 * setup tests place values at literal offsets, decode or encode them and compare the result, which
 * pins the stored layout. The remaining tests cover CP932 text fields, splitting a table into
 * rows, fields and numbers, millimetres to pixels, and file name rules. The class has no fields,
 * so the tests share no state and can run in any order.
 */
#include <cstring>

#include <QtTest>

#include "model/files/Cp932.h"
#include "model/files/FileNames.h"
#include "model/document/LittleEndian.h"
#include "model/document/PageGeometry.h"
#include "model/document/PartRecord.h"
#include "model/files/TableText.h"

namespace
{
// Dereferences the result at once, so the text must be one that CP932 can hold.
QByteArray sjis(const char* utf8)
{
    return *ToCp932(QString::fromUtf8(utf8));
}

// Overwrites four bytes at offset at. Nothing checks the range, so b must already reach at + 4.
void putI32(QByteArray& b, int at, int32_t v)
{
    PutI32(b.data() + at, v);
}
} // namespace

class TestModel : public QObject
{
    Q_OBJECT
private slots:
    void recordFieldsAtTheirOffsets();
    void imagePathAreaSurvivesCopies();
    void pageSetupAtItsOffsets();
    void getField_data();
    void getField();
    void tableNumbers_data();
    void tableNumbers();
    void splitRows_data();
    void splitRows();
    void cp932Fields();
    void pageSizePixels_data();
    void pageSizePixels();
    void millimetresTruncate();
    void fileNameRules_data();
    void fileNameRules();
};

// Pins the record's layout: Left, Top, Width and Height from 0, Text at 16, Font1 at 200, Font2 at
// 276, six parameters from 352 and Kind at 384. Each font takes 76 bytes: 64 of name, four of
// size, one of style, three of padding and four of color. An offset that moves here means that
// stored records would be read differently.
void TestModel::recordFieldsAtTheirOffsets()
{
    // The zero fill also supplies the NUL after each text and the zero padding that the comparison
    // with EncodeRecord expects.
    QByteArray b(kRecordSize, '\0');
    putI32(b, 0, -5);
    putI32(b, 4, 7);
    putI32(b, 8, 136);
    putI32(b, 12, 120);
    const QByteArray text = sjis("新しい文字");
    // Replaces as many bytes as it inserts, so the array keeps its length and the later offsets
    // still hold.
    b.replace(16, text.size(), text);
    const QByteArray face = sjis("ＭＳ Ｐゴシック");
    b.replace(200, face.size(), face);
    putI32(b, 264, 9);
    b[268] = char(fsBold | fsItalic);
    // The top bit is set, so the value passes through a signed cast to be written and must come
    // back as the same unsigned color.
    putI32(b, 272, int32_t(0x80000008u));
    b.replace(276, face.size(), face);
    putI32(b, 340, 12);
    b[344] = char(fsUnderline | fsStrikeOut);
    putI32(b, 348, 0x0000FF);
    // Param1 to Param6 get 100 to 105, the last at offset 372.
    for (int i = 0; i < 6; ++i)
        putI32(b, 352 + 4 * i, 100 + i);
    putI32(b, 376, 0);
    putI32(b, 380, 0);
    putI32(b, 384, pkCalendar);

    const PartRecord r = DecodeRecord(b.constData());
    QCOMPARE(r.Left, -5);
    QCOMPARE(r.Top, 7);
    QCOMPARE(r.Width, 136);
    QCOMPARE(r.Height, 120);
    QCOMPARE(ReadCp932Field(r.Text, kTextSize), QStringLiteral("新しい文字"));
    QCOMPARE(ReadCp932Field(r.Font1.Name, kFontNameSize), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(r.Font1.Size, 9);
    QCOMPARE(r.Font1.Style, uint8_t(fsBold | fsItalic));
    QCOMPARE(r.Font1.Color, 0x80000008u);
    QCOMPARE(r.Font2.Size, 12);
    QCOMPARE(r.Font2.Style, uint8_t(fsUnderline | fsStrikeOut));
    QCOMPARE(r.Font2.Color, 0x0000FFu);
    QCOMPARE(r.Param1, 100);
    QCOMPARE(r.Param6, 105);
    QCOMPARE(r.Kind, int32_t(pkCalendar));
    // Encoding must restore every byte, including those no field comparison above looked at.
    QCOMPARE(EncodeRecord(r), b);

    // Padding bytes in a record are never copied and always written as zero.
    PartRecord dirty = r;
    dirty.Font1.Padding[0] = 0x55;
    dirty.Font2.Padding[2] = 0x66;
    QCOMPARE(EncodeRecord(dirty), b);
    PartRecord copy;
    CopyRecordFields(dirty, copy);
    QCOMPARE(copy.Font1.Padding[0], uint8_t(0));
    // Font1's first padding byte is 0 in one record and 0x55 in the other, yet the two count as
    // the same: padding is not part of the comparison.
    QVERIFY(SameRecord(copy, dirty));
}

// An image's path overlays other fields: 184 bytes of Text, 64 of Font1's name, four of its size
// and one of its style make 253, or 252 for the path and one for its NUL.
void TestModel::imagePathAreaSurvivesCopies()
{
    // A 252-byte path runs from Text through Font1's name, size and style byte.
    QByteArray area(kPathAreaSize, '\0');
    // A repeating alphabet instead of one letter, so a shifted or swapped stretch would show.
    for (int i = 0; i < 252; ++i)
        area[i] = char('a' + i % 26);
    area[252] = '\0';
    PartRecord r;
    SetPathAreaBytes(r, area);
    r.Kind = pkImage;
    QCOMPARE(StoredPathBytes(r).size(), 252);
    const QByteArray encoded = EncodeRecord(r);
    // The area starts where Text does, at 16, and ends with the style byte at 268.
    QCOMPARE(encoded.mid(16, 253), area);
    QCOMPARE(encoded.mid(269, 3), QByteArray(3, '\0')); // padding is not path

    // Bytes after the NUL inside the path area are carried along unchanged.
    QByteArray shortPath = QByteArray("/photos/a.jpg") + '\0' + QByteArray("tail bytes");
    PartRecord s;
    SetPathAreaBytes(s, shortPath);
    // The copy has to take the whole area. Copying it as a string would stop at the NUL after 13
    // bytes and lose the tail.
    PartRecord copy;
    CopyRecordFields(s, copy);
    QCOMPARE(PathAreaBytes(copy).left(shortPath.size()), shortPath);
    QCOMPARE(StoredPathBytes(copy), QByteArray("/photos/a.jpg"));
    // Compares the full area, tail and unused bytes included, after copying, encoding and
    // decoding.
    QCOMPARE(PathAreaBytes(DecodeRecord(EncodeRecord(copy).constData())), PathAreaBytes(s));
}

void TestModel::pageSetupAtItsOffsets()
{
    // The defaults are checked before anything is set: paper index 1 and 210 by 297 mm, which is
    // A4 upright.
    PageSetup s;
    QCOMPARE(s.PaperIndex, 1u);
    QCOMPARE(s.Width, 210.0);
    QCOMPARE(s.Height, 297.0);
    s.PaperIndex = 4;
    s.Width = 182.0;
    s.Height = 257.0;
    s.TopMargin = 10.5;
    // Negative and very small margins must come through as they are; neither is clamped or
    // rounded.
    s.BottomMargin = -5;
    s.LeftMargin = 7.25;
    s.RightMargin = 1e-3;
    // Filled with 0x7f, so bytes the encoder did not write would not pass for zeros.
    QByteArray b(kPageSetupSize, '\x7f');
    EncodePageSetup(s, b.data());
    QCOMPARE(uint8_t(b[0]), uint8_t(4));
    double d;
    // The doubles begin at offset 4 and are therefore not aligned to eight bytes. memcpy reads
    // them without needing alignment: Width at 4, TopMargin at 20, RightMargin at 44.
    std::memcpy(&d, b.constData() + 4, 8); // little-endian host
    QCOMPARE(d, 182.0);
    std::memcpy(&d, b.constData() + 20, 8);
    QCOMPARE(d, 10.5);
    std::memcpy(&d, b.constData() + 44, 8);
    QCOMPARE(d, 1e-3);
    QCOMPARE(DecodePageSetup(b.constData()), s);
}

// Rows for the field rules: a comma or a run of blanks separates, blanks around a comma add no
// field, quotes keep blanks and commas, and a doubled quote stands for one. Where exists is false
// the field column is not looked at.
void TestModel::getField_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("field");
    // The leading blanks make no empty field, and each comma with its following blank is a single
    // separator, so the name is field 4 and not 8.
    const QByteArray def = sjis("  1, 1, 0, 0,元旦");
    QTest::newRow("default row month") << def << 0 << true << QByteArray("1");
    QTest::newRow("default row day") << def << 1 << true << QByteArray("1");
    QTest::newRow("default row name") << def << 4 << true << sjis("元旦");
    QTest::newRow("beyond the last") << def << 5 << false << QByteArray();
    const QByteArray blanks = sjis("1 1 0 0 元旦");
    QTest::newRow("blanks only 4") << blanks << 4 << true << sjis("元旦");
    QTest::newRow("blanks only 3") << blanks << 3 << true << QByteArray("0");
    QTest::newRow("quoted with blank")
        << QByteArray("\"Letter size\",215.9,279.4") << 0 << true << QByteArray("Letter size");
    QTest::newRow("after quoted") << QByteArray("\"Letter size\",215.9,279.4") << 1 << true
                                  << QByteArray("215.9");
    QTest::newRow("doubled quotes")
        << QByteArray("\"say \"\"hi\"\"\",x") << 0 << true << QByteArray("say \"hi\"");
    // Two commas in a row enclose an empty field that exists; a comma at the end of the row, two
    // rows below, starts none.
    QTest::newRow("empty field") << QByteArray("a,,b") << 1 << true << QByteArray();
    QTest::newRow("after empty") << QByteArray("a,,b") << 2 << true << QByteArray("b");
    QTest::newRow("trailing comma no field") << QByteArray("a,b,") << 2 << false << QByteArray();
    QTest::newRow("empty row") << QByteArray() << 0 << false << QByteArray();
    QTest::newRow("blank row") << QByteArray("   ") << 0 << false << QByteArray();
    QTest::newRow("unquoted two words")
        << QByteArray("Letter size,215.9") << 1 << true << QByteArray("size");
    QTest::newRow("tab is a blank") << QByteArray("a\tb") << 1 << true << QByteArray("b");
    QTest::newRow("unclosed quote runs to the end")
        << QByteArray("x,\"a, b") << 1 << true << QByteArray("a, b");
    // The closing quote ends field 0 by itself, so b becomes field 1 with no separator between
    // them.
    QTest::newRow("text right after a closing quote")
        << QByteArray("\"a\"b,c") << 1 << true << QByteArray("b");
}

// A value of 0 can mean a missing field, a field that is no number, or one out of range. The
// present and tooLarge columns tell these apart.
void TestModel::tableNumbers_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("x,12") << true << false << 12;
    QTest::newRow("plus") << QByteArray("x,+7") << true << false << 7;
    QTest::newRow("minus") << QByteArray("x,-7") << true << false << -7;
    QTest::newRow("leading zeros") << QByteArray("x,0009") << true << false << 9;
    QTest::newRow("largest") << QByteArray("x,2147483647") << true << false << 2147483647;
    // The cast gives the cell the column's type, int, which Qt Test requires of each value
    // streamed into a row.
    QTest::newRow("smallest") << QByteArray("x,-2147483648") << true << false << int(-2147483648LL);
    QTest::newRow("one too large") << QByteArray("x,2147483648") << true << true << 0;
    QTest::newRow("one too small") << QByteArray("x,-2147483649") << true << true << 0;
    // 23 digits overflow 64 bits as well, so reading into a wider integer and then comparing would
    // not be enough to report this as too large.
    QTest::newRow("far too large") << QByteArray("x,99999999999999999999999") << true << true << 0;
    QTest::newRow("word") << QByteArray("x,abc") << true << false << 0;
    QTest::newRow("digits then word") << QByteArray("x,5x") << true << false << 0;
    QTest::newRow("sign alone") << QByteArray("x,-") << true << false << 0;
    QTest::newRow("two signs") << QByteArray("x,+-5") << true << false << 0;
    QTest::newRow("empty field") << QByteArray("x,,y") << true << false << 0;
    QTest::newRow("quoted") << QByteArray("x,\"42\"") << true << false << 42;
    QTest::newRow("quoted too large") << QByteArray("x,\"3000000000\"") << true << true << 0;
    QTest::newRow("missing") << QByteArray("x") << false << false << 0;
    // The number does not end at a NUL: the field is no number at all.
    QTest::newRow("NUL after digits") << QByteArray("x,12\0", 5) << true << false << 0;
    // The explicit length, 7, keeps the NUL and the closing quote; a QByteArray made from the
    // literal alone would end at the NUL.
    QTest::newRow("quoted NUL after digits") << QByteArray("x,\"12\0\"", 7) << true << false << 0;
}

void TestModel::tableNumbers()
{
    QFETCH(QByteArray, row);
    QFETCH(bool, present);
    QFETCH(bool, tooLarge);
    QFETCH(int, value);
    const TableNumberField f = ReadTableNumber(row, 1);
    QCOMPARE(f.present, present);
    QCOMPARE(f.tooLarge, tooLarge);
    QCOMPARE(f.value, value);
    // Both ways to a number must agree: ReadTableNumber on the row, and TableNumber on the bytes
    // GetField returns. The present test guards the dereference; out-of-range fields are left out
    // of this comparison.
    if (present && !tooLarge) QCOMPARE(f.value, TableNumber(*GetField(row, 1)));
}

void TestModel::getField()
{
    QFETCH(QByteArray, row);
    QFETCH(int, index);
    QFETCH(bool, exists);
    QFETCH(QByteArray, field);
    const auto got = GetField(row, index);
    // QCOMPARE leaves the function on a mismatch, so the dereference below is not reached with an
    // empty result.
    QCOMPARE(got.has_value(), exists);
    if (exists) QCOMPARE(*got, field);
}

// CR LF, CR and LF each end a row, and an ending at the very end of the text adds no empty row
// after it.
void TestModel::splitRows_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QByteArray>>("rows");
    using L = QList<QByteArray>;
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
    QTest::newRow("cr") << QByteArray("a\rb") << L{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << L{"a", "b"};
    // CR LF ends "a", the lone CR then ends an empty row, and LF ends "b". Counting CR LF as two
    // endings would give one empty row too many.
    QTest::newRow("mixed") << QByteArray("a\r\n\rb\nc") << L{"a", "", "b", "c"};
    QTest::newRow("empty middle") << QByteArray("a\n\nb") << L{"a", "", "b"};
    // A NUL stays in its row (the reader calls that row faulty); what follows still counts.
    QTest::newRow("nul kept") << QByteArray("a\nb\0c\nd", 7) << L{"a", QByteArray("b\0c", 3), "d"};
    QTest::newRow("nul first") << QByteArray("\0\na", 3) << L{QByteArray("\0", 1), "a"};
    QTest::newRow("empty") << QByteArray() << L{};
    // One ending with nothing before it is one empty row, unlike empty text, which has no rows.
    QTest::newRow("only newline") << QByteArray("\n") << L{""};
}

void TestModel::splitRows()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, rows);
    QCOMPARE(SplitTableRows(text), rows);
}

// The same buffer is used from call to call, and the NotCp932 check further down relies on the
// text left by the write before it, so the order of the steps matters.
void TestModel::cp932Fields()
{
    char field[8];
    // Seven bytes of room: "あいう" is six, "あいうえ" would split the fourth character.
    QCOMPARE(WriteCp932Field(field, 8, QStringLiteral("あいう")), FieldFit::Fits);
    QCOMPARE(ReadCp932Field(field, 8), QStringLiteral("あいう"));
    // Four kana at two bytes each need eight, one more than the room. The cut falls between
    // characters, leaving six bytes with the NUL at index 6.
    QCOMPARE(WriteCp932Field(field, 8, QStringLiteral("あいうえ")), FieldFit::Truncated);
    QCOMPARE(ReadCp932Field(field, 8), QStringLiteral("あいう"));
    QCOMPARE(field[6], '\0');
    // The one-byte "a" plus three kana fill all seven bytes, so the NUL takes the last place in
    // the field.
    QCOMPARE(WriteCp932Field(field, 8, QStringLiteral("aあいうえ")), FieldFit::Truncated);
    QCOMPARE(ReadCp932Field(field, 8), QStringLiteral("aあいう"));
    // Half-width katakana are single bytes and round-trip.
    QCOMPARE(Cp932Length(QStringLiteral("ﾍﾟｰｼﾞ")), 5);
    // Mixes five one-byte katakana with two kanji of two bytes each, nine bytes in all.
    QCOMPARE(FromCp932(*ToCp932(QStringLiteral("ﾍﾟｰｼﾞ設定"))), QStringLiteral("ﾍﾟｰｼﾞ設定"));
    // Text cp932 cannot hold is reported and leaves the field alone.
    QCOMPARE(WriteCp932Field(field, 8, QStringLiteral("é")), FieldFit::NotCp932);
    QCOMPARE(ReadCp932Field(field, 8), QStringLiteral("aあいう"));
    // One character outside CP932 makes the whole length -1, not the 3 bytes before it.
    QCOMPARE(Cp932Length(QStringLiteral("café")), -1);
    // A field without its NUL is read no further than the field.
    const char full[4] = {'a', 'b', 'c', 'd'};
    QCOMPARE(ReadCp932Field(full, 4), QStringLiteral("abcd"));
}

// Sizes at 96 dpi, mm * 96 / 25.4 with the fraction dropped. A4 gives 793.70 by 1122.52, so 793 by
// 1122; rounding would give 794 by 1123.
void TestModel::pageSizePixels_data()
{
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("A4") << 210.0 << 297.0 << QSize(793, 1122);
    QTest::newRow("A5") << 148.5 << 210.0 << QSize(561, 793);
    QTest::newRow("hagaki") << 100.0 << 148.0 << QSize(377, 559);
    QTest::newRow("B5") << 182.0 << 257.0 << QSize(687, 971);
    // -3.78 becomes -3; rounding down would give -4.
    QTest::newRow("negative truncates toward zero") << -1.0 << 0.0 << QSize(-3, 0);
}

void TestModel::pageSizePixels()
{
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(QSize, pixels);
    PageSetup s;
    s.Width = w;
    s.Height = h;
    QCOMPARE(PageSizePixels(s, 96, 96), pixels);
}

// The first argument is dots per inch, the second millimetres: 10 mm at 600 dpi is 236.22, hence
// 236.
void TestModel::millimetresTruncate()
{
    QCOMPARE(MmToPixels(600, 10), 236);
    QCOMPARE(MmToPixels(300, 10), 118);
    QCOMPARE(MmToPixels(300, 0.08), 0); // 0.94 is dropped, not rounded
}

// Both slashes separate folders whatever system the test runs on, and BMP is recognised in any mix
// of case. The char literals reach the QString columns because Qt Test converts them from UTF-8.
void TestModel::fileNameRules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("bmp");
    QTest::newRow("unix") << "/home/u/2002.pmr"
                          << "2002"
                          << "/home/u" << false;
    QTest::newRow("windows") << "C:\\cal\\photo.BMP"
                             << "photo"
                             << "C:\\cal" << true;
    // The root keeps its backslash: on Windows "C:" alone names the drive's current folder, not
    // its root.
    QTest::newRow("drive root") << "C:\\a.Bmp"
                                << "a"
                                << "C:\\" << true;
    // The dot belongs to the folder, so the name has no extension to cut.
    QTest::newRow("dotted folder") << "/x.y/name"
                                   << "name"
                                   << "/x.y" << false;
    // Only the last extension is dropped, and only the last one decides whether it is a BMP.
    // Without a separator the folder is empty.
    QTest::newRow("double ext") << "page.bmp.txt"
                                << "page.bmp"
                                << "" << false;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << false;
}

void TestModel::fileNameRules()
{
    QFETCH(QString, path);
    QFETCH(QString, bare);
    QFETCH(QString, folder);
    QFETCH(bool, bmp);
    QCOMPARE(BareName(path), bare);
    QCOMPARE(FolderOf(path), folder);
    QCOMPARE(HasBmpExtension(path), bmp);
}

QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
