/*
 * Checks the extension block that follows the fixed-size document and carries what the CP932
 * fields cannot: exact texts, paths, anchors and values of a later version. Documents are built in
 * memory, encoded, and read back whole, cut or changed. The helpers keep the fixed bytes and swap
 * the body behind them, or overwrite single numbers in the header. Two rules run through the
 * tests: a bad block does not stop the fixed part from opening, and a value that is not understood
 * is written back as it came. Later tests follow the extras through edits, undo and the clipboard.
 */
#include <limits>

#include <sys/stat.h>

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/document/DocumentHistory.h"
#include "model/document/ExtensionBlock.h"
#include "model/document/LittleEndian.h"
#include "model/owndays/OwnDays.h"
#include "model/document/PartClipboard.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"
#include "model/yearpages/YearPages.h"

namespace
{

// é, 𠮷 (one character in two UTF-16 units) and ☕ have no CP932 form but 田 has, so the fixed field
// reads "caf? ?田 ?" and only the extras can hold this text.
const QString kExactText = QStringLiteral("café 𠮷田 ☕");
const QString kPhotoFolder = QStringLiteral("/home/kazu/Café 写真 ☕");
const QString kPhotoPath = kPhotoFolder + QStringLiteral("/IMG_0001.jpg");

// CP932 can write each character here; the 300 letters alone go over the 252 bytes the path area
// takes, so length is what sends this path to the extras.
QString longPath()
{
    return QStringLiteral("/home/写真/") + QString(300, u'a') + QStringLiteral(".jpg");
}

PartRecord textPart(const QString& text, int left)
{
    return TextPartRecord(text, {.place = {left, 0, 120, 16}, .stored = Stored::Exact});
}

PartRecord photoPart(const QString& path, int left)
{
    return ImagePartRecord(path, {left, 0, 64, 48}, Stored::Exact);
}

// Page 1: a plain text, the exact text, the photo in the Unicode folder; page 3: a photo
// of a long path; page 4's frame and the document carry values of a later version.
Document sample()
{
    // Slot 0 of a page is its frame and parts count from 1, so page 1 has count 4 for its three
    // parts, and the exact text sits at part(0, 2).
    Document d = BlankDocument();
    d.add(0, textPart(QStringLiteral("謹賀新年"), 10));
    d.add(0, textPart(kExactText, 20));
    d.add(0, photoPart(kPhotoPath, 30));
    d.add(2, photoPart(longPath(), 40));
    d.records[3][0].Extras.insert(QStringLiteral("pageOption"), 7);
    d.extras.insert(QStringLiteral("personalDays"),
                    QCborArray{QCborMap{{QStringLiteral("date"), QStringLiteral("2027-05-03")},
                                        {QStringLiteral("name"), QStringLiteral("結婚記念日")}}});
    return d;
}

QByteArray withBody(const QByteArray& fixed, const QByteArray& body)
{
    // ExtensionBlockOf makes a header that fits the new body, so a bad body passes the length and
    // checksum tests and is judged by its content.
    return fixed.left(kDocumentSize) + ExtensionBlockOf(body);
}

QByteArray bodyOf(const QByteArray& file)
{
    return file.mid(kDocumentSize + kExtensionHeaderSize);
}

QByteArray patched(QByteArray file, int at, quint32 value)
{
    PutU32(file.data() + at, value);
    return file;
}

int partsWithExtras(const Document& d)
{
    // Slots are walked from 0, so a frame with extras counts too: sample() gives 4, from the exact
    // text, the two photos and page 4's frame.
    int n = 0;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < d.count(p); ++s)
            n += d.part(p, s).Extras.isEmpty() ? 0 : 1;
    return n;
}

QByteArray cborText(const char* text)
{
    return QCborValue(QString::fromUtf8(text)).toCbor();
}

// A document with a text part on page 1 whose entry (`inPart`), or else the document's
// values, hold "later": the CBOR item `value` as its bytes are.
QByteArray withLaterValue(const QByteArray& value, bool inPart)
{
    Document d = BlankDocument();
    d.add(0, textPart(QStringLiteral("abc"), 5));
    // Put together by hand, as a QCborValue could write `value` in another form. 0xa1 opens a map
    // of one pair, 0x81 an array of one entry and 0xa4 that entry's map of four pairs: page 0,
    // slot 1, fp and later. 0x48 heads a byte string of 8 bytes, which is the length the
    // fingerprint must have.
    QByteArray body;
    if (inPart)
        body = "\xa1" + cborText("parts") + "\x81\xa4" + cborText("page") + '\0' +
               cborText("slot") + '\x01' + cborText("fp") + '\x48' + PartFingerprint(d.part(0, 1)) +
               cborText("later") + value;
    else
        body = "\xa1" + cborText("later") + value;
    return EncodeDocument(d) + ExtensionBlockOf(body);
}

QByteArray nested(int depth)
{
    QByteArray b(depth, char(0x81)); // arrays of one element
    b.append(char(0x01));
    return b;
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data runs first and fills
// the table that its namesake reads with QFETCH, once per row.
class TestExtensionBlock : public QObject
{
    Q_OBJECT

private slots:
    void exactStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field"); // what a reader of the fixed layout sees
        QTest::addColumn<bool>("extra");
        QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray("abc") << false;
        QTest::newRow("cp932") << QStringLiteral("謹賀新年 Ⅹ")
                               << ToCp932(QStringLiteral("謹賀新年 Ⅹ")).value() << false;
        QTest::newRow("accent") << QStringLiteral("café") << QByteArray("caf?") << true;
        QTest::newRow("surrogate pair is one character")
            << QStringLiteral("𠮷田") << QByteArray("?") + ToCp932(QStringLiteral("田")).value()
            << true;
        QTest::newRow("emoji and hangul") << QStringLiteral("☕김") << QByteArray("??") << true;
        // The codec writes U+301C with the bytes of U+FF5E: not the same text back.
        QTest::newRow("look-alike") << QStringLiteral("〜") << QByteArray("?") << true;
        // Each あ takes 2 bytes: 91 of them fill 182 of the field's 183 bytes, and the last byte is
        // left free, as half a character would not read back. The full text of 100 goes to the
        // extras.
        QTest::newRow("cut at a character")
            << QString(100, u'あ') << ToCp932(QString(91, u'あ')).value() << true;
    }

    void exactStrings()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QFETCH(bool, extra);
        const PartRecord r = textPart(text, 0);
        QCOMPARE(FieldBytes(r.Text, kTextSize), field);
        QCOMPARE(r.Extras.contains(QLatin1String(kTextKey)), extra);
        QCOMPARE(PartText(r), text);

        // A program that rewrites the field alone wins over the stale exact text.
        PartRecord changed = r;
        // Only the field is rewritten, so in the rows with an extra the old text is still in
        // Extras; PartText has to notice that the two no longer agree.
        WriteCp932Field(changed.Text, kTextSize, QStringLiteral("別"));
        QCOMPARE(PartText(changed), QStringLiteral("別"));
    }

    void exactPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("area");
        QTest::newRow("cp932") << QStringLiteral("/home/写真/a.jpg")
                               << ToCp932(QStringLiteral("/home/写真/a.jpg")).value();
        QTest::newRow("unicode folder") << kPhotoPath << QByteArray();
        QTest::newRow("longer than the area") << longPath() << QByteArray();
        // The limit is exact: 252 bytes still fit the area, while 253 leave it empty and move the
        // path to the extras. Unlike a text, a path is not cut to fit.
        QTest::newRow("252 bytes") << QString(252, u'b') << QByteArray(252, 'b');
        QTest::newRow("253 bytes") << QString(253, u'b') << QByteArray();
    }

    void exactPaths()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, area);
        const PartRecord r = photoPart(path, 0);
        QCOMPARE(StoredPathBytes(r), area);
        QCOMPARE(r.Extras.contains(QLatin1String(kPathKey)), area.isEmpty());
        QCOMPARE(ImagePath(r), path);
    }

    void documentWithoutExtrasKeepsTheFixedSize()
    {
        Document d = BlankDocument();
        d.add(0, textPart(QStringLiteral("謹賀新年 Ⅹ"), 1));
        d.add(0, photoPart(QStringLiteral("/home/写真/a.jpg"), 2));
        // With both strings exact in CP932 there are no extras, and then no block is added, not
        // even an empty one.
        QCOMPARE(EncodeDocument(d).size(), kDocumentSize);
    }

    void roundTrip()
    {
        const Document d = sample();
        const QByteArray bytes = EncodeDocument(d);
        QVERIFY(bytes.size() > kDocumentSize);
        QCOMPARE(bytes.mid(kDocumentSize, kExtensionMagicSize), QByteArray(kExtensionMagic));
        const DecodedDocument decoded = DecodeDocument(bytes);
        QVERIFY(decoded.doc);
        QCOMPARE(decoded.warnings, QStringList());
        QVERIFY(*decoded.doc == d);
        QCOMPARE(PartText(decoded.doc->part(0, 2)), kExactText);
        QCOMPARE(ImagePath(decoded.doc->part(0, 3)), kPhotoPath);
        QCOMPARE(ImagePath(decoded.doc->part(2, 1)), longPath());
        QCOMPARE(decoded.doc->extras, d.extras);
        // Saving what was just read gives the same bytes, so opening and saving leaves a file
        // unchanged.
        QCOMPARE(EncodeDocument(*decoded.doc), bytes);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Café 写真 ☕.pmr"));
        QVERIFY(WriteDocumentFile(path, bytes));
        const DecodedDocument read = ReadDocumentFile(path);
        QVERIFY2(read.doc, qPrintable(read.error));
        QVERIFY(*read.doc == d);
    }

    // A month title's centre anchor is its part's "anchor" value in the block: saved, read
    // back and saved again the same; a value this version does not know reads as the left
    // edge and is still written back as it was.
    void anchorRoundTrip_data()
    {
        QTest::addColumn<QCborValue>("stored");
        QTest::addColumn<int>("anchor");
        QTest::newRow("centre") << QCborValue(1) << int(TextAnchor::Centre);
        QTest::newRow("a later anchor") << QCborValue(2) << int(TextAnchor::Left);
        QTest::newRow("not a number")
            << QCborValue(QStringLiteral("centre")) << int(TextAnchor::Left);
    }
    void anchorRoundTrip()
    {
        QFETCH(QCborValue, stored);
        QFETCH(int, anchor);
        Document d = BlankDocument();
        PartRecord title = textPart(QStringLiteral("2027年2月"), 300);
        // Set straight in Extras, so that the rows can store values that TextAnchorOf does not
        // know.
        title.Extras.insert(QLatin1String(kAnchorKey), stored);
        d.add(0, textPart(QStringLiteral("メモ"), 10));
        d.add(0, title);
        const QByteArray bytes = EncodeDocument(d);
        const QCborArray parts =
            QCborValue::fromCbor(bodyOf(bytes)).toMap().value(QLatin1String(kPartsKey)).toArray();
        // Only parts with extras get an entry: the plain メモ in slot 1 has none, so the one entry
        // is the title's, in slot 2.
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.at(0).toMap().value(QStringLiteral("slot")).toInteger(), 2);
        QCOMPARE(parts.at(0).toMap().value(QStringLiteral("anchor")), stored);
        const DecodedDocument decoded = DecodeDocument(bytes);
        QVERIFY(decoded.doc);
        QCOMPARE(decoded.warnings, QStringList());
        QCOMPARE(int(TextAnchorOf(decoded.doc->part(0, 2))), anchor);
        QCOMPARE(TextAnchorOf(decoded.doc->part(0, 1)), TextAnchor::Left);
        QCOMPARE(EncodeDocument(*decoded.doc), bytes);
    }

    // The first 186440 bytes alone are the whole document for a reader of the fixed layout.
    void fixedPartAlone()
    {
        const QByteArray fixed = EncodeDocument(sample()).left(kDocumentSize);
        const DecodedDocument decoded = DecodeDocument(fixed);
        QVERIFY(decoded.doc);
        QCOMPARE(decoded.warnings, QStringList());
        const Document& d = *decoded.doc;
        QCOMPARE(partsWithExtras(d), 0);
        QCOMPARE(d.count(0), 4);
        QCOMPARE(PartText(d.part(0, 1)), QStringLiteral("謹賀新年"));
        QCOMPARE(FieldBytes(d.part(0, 2).Text, kTextSize),
                 QByteArray("caf? ?") + ToCp932(QStringLiteral("田 ?")).value());
        // The paths were kept in the block alone, so the photos stay as parts with their place and
        // size but without a file name.
        QCOMPARE(StoredPathBytes(d.part(0, 3)), QByteArray());
        QCOMPARE(StoredPathBytes(d.part(2, 1)), QByteArray());
        QCOMPARE(d.part(0, 3).Kind, pkImage);
        QCOMPARE(d.part(0, 3).Width, 64);
    }

    void damagedBlock_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("warning"); // a piece of the warning; empty: none
        QTest::addColumn<int>("partsKept");   // parts that keep their extras
        QTest::addColumn<bool>("documentKept");

        const QByteArray good = EncodeDocument(sample());
        // The header begins at h with the magic; the version is at h + 8, the body's length at h +
        // 12 and its checksum at h + 16, these three as 32-bit numbers.
        const int h = kDocumentSize;
        const QByteArray body = bodyOf(good);
        QByteArray magic = good;
        magic[h + 3] = 'Y';
        QTest::newRow("magic") << magic << QStringLiteral("識別子") << 0 << false;
        QTest::newRow("version") << patched(good, h + 8, 2) << QStringLiteral("版2") << 0 << false;
        QTest::newRow("length past the end") << patched(good, h + 12, quint32(body.size() + 1))
                                             << QStringLiteral("途中で切れて") << 0 << false;
        // 0x7FFFFFF0 is past the end of the data as well, so the expected 16MiB warning also
        // settles the order: the size limit is tested before the length.
        QTest::newRow("oversized length")
            << patched(good, h + 12, 0x7FFFFFF0u) << QStringLiteral("16MiB") << 0 << false;
        QTest::newRow("checksum") << patched(good, h + 16, Crc32(body) ^ 1)
                                  << QStringLiteral("ﾁｪｯｸｻﾑ") << 0 << false;
        QTest::newRow("truncated body")
            << good.left(good.size() - 5) << QStringLiteral("途中で切れて") << 0 << false;
        QTest::newRow("truncated header")
            << good.left(h + 10) << QStringLiteral("途中で切れて") << 0 << false;
        QTest::newRow("body of the wrong type")
            << withBody(good, QCborValue(QCborArray{1, 2}).toCbor()) << QStringLiteral("内容の形")
            << 0 << false;
        QTest::newRow("body not cbor") << withBody(good, QByteArray("\xff\xff", 2))
                                       << QStringLiteral("内容が壊れて") << 0 << false;
        QTest::newRow("bytes after the body") << withBody(good, body + QByteArray(1, '\0'))
                                              << QStringLiteral("内容が壊れて") << 0 << false;
        QTest::newRow("nested too deeply")
            << withBody(good, nested(40)) << QStringLiteral("nested too deeply") << 0 << false;
        // A map key that claims 0x7FFFFFFF bytes of text (7a has a 4-byte length) with none behind
        // it.
        QTest::newRow("string longer than the data")
            << withBody(good, QByteArray("\xa1\x7a\x7f\xff\xff\xff", 6))
            << QStringLiteral("a string of") << 0 << false;
        // 9b has an 8-byte count, here 0x100000000 or 4294967296 elements. Cut to 32 bits it would
        // be 0 and pass for an empty array, so the count has to be compared in full.
        QTest::newRow("array longer than the data")
            << withBody(good, QByteArray("\x9b\x00\x00\x00\x01\x00\x00\x00\x00", 9))
            << QStringLiteral("a container of") << 0 << false;
        QTest::newRow("open length") << withBody(good, QByteArray("\xbf\xff", 2))
                                     << QStringLiteral("open length") << 0 << false;
        QTest::newRow("a key twice") << withBody(good, QByteArray("\xa2\x61x\x01\x61x\x02", 7))
                                     << QStringLiteral("a map key twice") << 0 << false;
        // a1 61 61 is a map of one pair with the key "a", so byte 3 is where its value should
        // begin; 0xFF may only close an item of open length.
        QTest::newRow("stray break byte")
            << withBody(good, QByteArray::fromHex("a16161ff"))
            << QStringLiteral("a break byte (0xFF) at byte 3") << 0 << false;
        QTest::newRow("reserved byte")
            << withBody(good, QByteArray::fromHex("a161611c"))
            << QStringLiteral("the reserved byte 0x1C at byte 3") << 0 << false;
        QTest::newRow("parts not an array")
            << withBody(good, QCborValue(QCborMap{{QStringLiteral("parts"), 5}}).toCbor())
            << QStringLiteral("部品ごと") << 0 << false;

        // The first text part's record changed by a program that kept the tail.
        QByteArray moved = good;
        // The exact text was placed at 20. At 21 its record no longer fits the fingerprint in its
        // entry, so this part alone loses its extras and 3 of 4 keep theirs.
        PutI32(moved.data() + 2 * kRecordSize, 21); // page 1, slot 2: Left
        QTest::newRow("fingerprint mismatch")
            << moved << QStringLiteral("1ﾍﾟｰｼﾞの2番目の部品の元の表記の文字") << 3 << true;

        QCborMap top = QCborValue::fromCbor(body).toMap();
        QCborArray parts = top.value(QStringLiteral("parts")).toArray();
        QCborMap beyond = parts.at(0).toMap();
        // No page of the sample reaches slot 9: the fullest, page 1, ends at 3. The added entry is
        // dropped and the four real ones still count.
        beyond.insert(QStringLiteral("slot"), 9);
        QCborArray withBeyond = parts;
        withBeyond.append(beyond);
        top.insert(QStringLiteral("parts"), withBeyond);
        QTest::newRow("slot beyond the count") << withBody(good, QCborValue(top).toCbor())
                                               << QStringLiteral("壊れた部品情報1件") << 4 << true;
        QCborArray twice = parts;
        // The second entry for the same part is reported, but the part keeps its extras, so all 4
        // remain.
        twice.append(parts.at(0));
        top.insert(QStringLiteral("parts"), twice);
        QTest::newRow("entry twice")
            << withBody(good, QCborValue(top).toCbor()) << QStringLiteral("二つ") << 4 << true;

        // Values of a later version are kept as they are, without a word.
        QCborMap later = parts.at(0).toMap();
        // CBOR writes a negative number as -1 - n, so -5 is n = 4 and the lowest qint64 is n =
        // 9223372036854775807, the last value that fits. A reader that negates first would
        // overflow.
        later.insert(QStringLiteral("cellLayout"),
                     QCborMap{{QStringLiteral("rows"), 6},
                              {QStringLiteral("shift"), -5},
                              {QStringLiteral("lowest"), std::numeric_limits<qint64>::min()},
                              {QStringLiteral("scale"), -0.25}});
        QCborArray laterParts = parts;
        laterParts[0] = later;
        top.insert(QStringLiteral("parts"), laterParts);
        top.insert(QStringLiteral("future"), QByteArray("\x01\x02", 2));
        QTest::newRow("unknown keys")
            << withBody(good, QCborValue(top).toCbor()) << QString() << 4 << true;
    }

    void damagedBlock()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, warning);
        QFETCH(int, partsKept);
        QFETCH(bool, documentKept);
        const DecodedDocument fixedOnly = DecodeDocument(file.left(kDocumentSize));
        const DecodedDocument decoded = DecodeDocument(file);
        QVERIFY2(decoded.doc, qPrintable(decoded.error));
        const Document& d = *decoded.doc;

        // The fixed part opens as it is; nothing wrong is applied to it.
        for (int p = 0; p < kPageCount; ++p) {
            QCOMPARE(d.count(p), fixedOnly.doc->count(p));
            // EncodeRecord gives the fixed bytes without Extras, so parts that kept their extras
            // compare equal too.
            for (int s = 0; s < d.count(p); ++s)
                QCOMPARE(EncodeRecord(d.part(p, s)), EncodeRecord(fixedOnly.doc->part(p, s)));
        }
        QCOMPARE(partsWithExtras(d), partsKept);
        QCOMPARE(d.extras.isEmpty(), !documentKept);
        // With its extras gone the part falls back on the field, where each character without a
        // CP932 form is a "?".
        if (partsKept == 0) QCOMPARE(PartText(d.part(0, 2)), QStringLiteral("caf? ?田 ?"));

        const QString said = decoded.warnings.join(u'\n');
        if (warning.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(warning), qPrintable(said));

        // The next save writes a block that opens without a word, and keeps unknown values.
        const QByteArray saved = EncodeDocument(d);
        const DecodedDocument again = DecodeDocument(saved);
        QCOMPARE(again.warnings, QStringList());
        QVERIFY(*again.doc == d);
        // Only a block read without a warning must come back byte for byte; otherwise what was
        // left out or put right makes the files differ.
        if (warning.isEmpty()) QCOMPARE(saved, file);
    }

    // Values of a later version come back as their bytes were, after an edit and through
    // the clipboard too, whatever QCborValue would make of them.
    void unknownValuesComeBackExactly_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("inPart");
        // Valid CBOR that a plain decode and encode could change: 1a00000005 is the integer 5 in a
        // 5-byte form where the single byte 05 would do, f93c00 is 1.0 as a half float, and tags 1
        // and 37 are ones QCborValue turns into its own date and UUID types.
        const QList<std::pair<const char*, QByteArray>> values{
            {"epoch time (tag 1)", QByteArray::fromHex("c101")},
            {"UUID of 2 bytes (tag 37)", QByteArray::fromHex("d825420102")},
            {"half float", QByteArray::fromHex("f93c00")},
            {"single float", QByteArray::fromHex("fa3fc00000")},
            {"date text (tag 0)", QByteArray::fromHex("c074") + "2013-03-21T20:04:00Z"},
            {"integer in a longer head", QByteArray::fromHex("1a00000005")},
            {"floats in a map", QByteArray::fromHex("a20af93c000bfa3fc00000")},
        };
        for (const auto& [name, value] : values) {
            QTest::addRow("%s of the document", name) << value << false;
            QTest::addRow("%s of a part", name) << value << true;
        }
    }

    void unknownValuesComeBackExactly()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, inPart);
        const QByteArray file = withLaterValue(value, inPart);
        const DecodedDocument decoded = DecodeDocument(file);
        QVERIFY(decoded.doc);
        QCOMPARE(decoded.warnings, QStringList());
        const QByteArray saved = EncodeDocument(*decoded.doc);
        QCOMPARE(saved.left(kDocumentSize), file.left(kDocumentSize));
        QCOMPARE(bodyOf(saved).toHex(), bodyOf(file).toHex());

        Document edited = *decoded.doc;
        // The new part's text is plain ASCII and needs no entry, so the edit must leave the body
        // as it was, on a page the later value does not belong to.
        QVERIFY(edited.add(1, textPart(QStringLiteral("xyz"), 9)).ok());
        QCOMPARE(bodyOf(EncodeDocument(edited)).toHex(), bodyOf(file).toHex());

        const PartRecord& part = decoded.doc->part(0, 1);
        const auto pasted = PartFromClipboardBytes(PartClipboardBytes(part));
        QVERIFY(pasted);
        QCOMPARE(pasted->Extras, part.Extras);
    }

    // A text, a path or a day's text holding a NUL is left out when read, and said so.
    void nulIsNoText_data()
    {
        QTest::addColumn<int>("kind"); // 0 photo path, 1 exact text, 2 own day's text
        QTest::addColumn<QString>("warning");
        QTest::newRow("photo path") << 0 << QStringLiteral("1ﾍﾟｰｼﾞの1番目の部品の画像のﾌｧｲﾙ名");
        QTest::newRow("exact text") << 1 << QStringLiteral("1ﾍﾟｰｼﾞの1番目の部品の元の表記の文字");
        // No warning is expected from decoding: a day's entry stays in the document's values, and
        // DaysOf is what skips and counts it.
        QTest::newRow("own day's text") << 2 << QString();
    }

    void nulIsNoText()
    {
        QFETCH(int, kind);
        QFETCH(QString, warning);
        // ☕ here and é in the text below have no CP932 form, so both strings travel in the extras.
        // Read as a C string this path would end at a.jpg, while a QString keeps what follows the
        // NUL.
        const QString withNul =
            QStringLiteral("/home/kazu/写真☕/a.jpg") + QChar(0) + QStringLiteral("/etc/passwd");
        Document d = BlankDocument();
        if (kind == 0) d.add(0, photoPart(withNul, 5));
        if (kind == 1)
            d.add(0, textPart(QStringLiteral("café") + QChar(0) + QStringLiteral("x"), 5));
        if (kind == 2)
            d.extras.insert(
                QStringLiteral("days"),
                QCborArray{QCborMap{
                    {QStringLiteral("text"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
                    {QStringLiteral("repeat"), QStringLiteral("once")},
                    {QStringLiteral("date"), QStringLiteral("2027-01-01")}}});
        const DecodedDocument decoded = DecodeDocument(EncodeDocument(d));
        QVERIFY(decoded.doc);
        if (kind == 2) {
            int skipped = 0;
            QCOMPARE(DaysOf(*decoded.doc, &skipped).size(), 0);
            QCOMPARE(skipped, 1);
            // Returns here, as this document has no part for the checks below.
            return;
        }
        const QString said = decoded.warnings.join(u'\n');
        QVERIFY2(said.contains(warning) && said.contains(QStringLiteral("NUL")), qPrintable(said));
        const PartRecord& part = decoded.doc->part(0, 1);
        QVERIFY(!part.Extras.contains(QLatin1String(kind == 0 ? kPathKey : kTextKey)));
        QVERIFY(!(kind == 0 ? ImagePath(part) : PartText(part)).contains(QChar(0)));
    }

    // Every way a part travels keeps its extras with it.
    void operationsCarryExtras_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("slot");
        // page and slot tell where the exact text must end up. It starts in slot 2 of page index
        // 0, above the plain text and under the photo: deleting slot 1 or sending it to the back
        // gives 1, bringing it to the front 3, and a paste is added on top as slot 4.
        QTest::newRow("delete below") << 0 << 0 << 1;
        QTest::newRow("front") << 1 << 0 << 3;
        QTest::newRow("back") << 2 << 0 << 1;
        QTest::newRow("page copy") << 3 << 5 << 2;
        QTest::newRow("undo of a clear") << 4 << 0 << 2;
        QTest::newRow("clipboard") << 5 << 0 << 4;
    }

    void operationsCarryExtras()
    {
        QFETCH(int, operation);
        QFETCH(int, page);
        QFETCH(int, slot);
        Document d = sample(); // the exact text is on page 1, slot 2, under the photo
        switch (operation) {
        case 0:
            QVERIFY(d.remove(0, 1).ok());
            break;
        case 1:
            QVERIFY(d.bringToFront(0, 2).ok());
            break;
        case 2:
            QVERIFY(d.sendToBack(0, 2).ok());
            break;
        case 3:
            QVERIFY(d.copyPage(0, 5).ok());
            break;
        case 4: {
            DocumentHistory history;
            const Document before = d;
            QVERIFY(d.clearPage(0).ok());
            QVERIFY(history.record(before, d, PageSet().set(0), QStringLiteral("clear")));
            history.undo(d);
            break;
        }
        case 5: {
            const auto pasted = PartFromClipboardBytes(PartClipboardBytes(d.part(0, 2)));
            QVERIFY(pasted);
            QVERIFY(d.add(0, *pasted).ok());
            break;
        }
        }
        QCOMPARE(PartText(d.part(page, slot)), kExactText);
    }

    // A step that changes only what the fixed record cannot show is still a step.
    void historyKeepsExactValues()
    {
        DocumentHistory history;
        Document d = sample();
        const Document before = d;
        PartRecord heart = d.part(0, 2);
        SetPartText(heart, QStringLiteral("café 𠮷田 ♥")); // the same cp932 form
        // ☕ and ♥ both become "?", so the record's bytes are the same before and after and only
        // Extras tells the two apart.
        QVERIFY(d.replace(0, 2, heart).ok());
        d.extras.insert(QStringLiteral("personalDays"), QCborArray());
        // The set names page 0 alone, yet personalDays belongs to the whole document; undo has to
        // restore it too, which the comparison with before checks.
        QVERIFY(history.record(before, d, PageSet().set(0), QStringLiteral("change")));
        history.undo(d);
        QCOMPARE(PartText(d.part(0, 2)), kExactText);
        QVERIFY(d == before);
        history.redo(d);
        QCOMPARE(PartText(d.part(0, 2)), QStringLiteral("café 𠮷田 ♥"));
        QCOMPARE(d.extras.value(QStringLiteral("personalDays")).toArray().size(), 0);
    }

    void clipboardBytes_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("accepted");
        // A clipboard with the record alone is valid: the extras behind it are optional.
        QTest::newRow("record only") << QByteArray() << true;
        QTest::newRow("extras")
            << QCborValue(QCborMap{{QStringLiteral("text"), kExactText}}).toCbor() << true;
        QTest::newRow("not a map") << QCborValue(QCborArray{1}).toCbor() << false;
        QTest::newRow("damaged") << QByteArray("\xa1\x7a\x7f\xff\xff\xff", 6) << false;
    }

    void clipboardBytes()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, accepted);
        // The field is what kExactText becomes in CP932, so the text in the tail agrees with it
        // and is used. It needs no extras of its own, so PartClipboardBytes ends with the record
        // and the tail takes the place of the extras.
        PartRecord r = textPart(QStringLiteral("caf? ?田 ?"), 5);
        const QByteArray bytes = PartClipboardBytes(r) + tail;
        const auto back = PartFromClipboardBytes(bytes);
        QCOMPARE(back.has_value(), accepted);
        if (accepted && !tail.isEmpty()) QCOMPARE(PartText(*back), kExactText);
    }

    void yearTitlesFromExactText()
    {
        Document d = BlankDocument();
        d.add(0, CalendarPartRecord(2027, 1));
        // Blanks before the title push it past the fixed field's 183 bytes: only the exact
        // text still names the month.
        const QString blanks(100, u'　');
        // 100 wide blanks at 2 bytes each make 200 bytes, so the field holds blanks only.
        d.add(0, textPart(blanks + QStringLiteral("2027年1月"), 0));
        QVERIFY(d.part(0, 2).Extras.contains(QLatin1String(kTextKey)));
        QVERIFY(MakeYearFromPage(d, 0).ok());
        // Page index 4 is the fifth page, so January moves on four months to May, with the blanks
        // in front kept.
        QCOMPARE(PartText(d.part(4, 2)), blanks + QStringLiteral("2027年5月"));
    }

    void unsafeFilesAreRefused()
    {
        // /dev/zero never ends, so reading it to the end would never finish.
        QVERIFY(!ReadDocumentFile(QStringLiteral("/dev/zero")).doc);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.pmr"));
        // Opening a pipe for reading normally waits until a writer comes, and none ever does here,
        // so a plain open would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const DecodedDocument read = ReadDocumentFile(fifo); // must not wait for a writer
        QVERIFY(!read.doc);
        QVERIFY(read.error.startsWith(QStringLiteral("cannot open")));
    }
};

QTEST_GUILESS_MAIN(TestExtensionBlock)
#include "tst_extensionblock.moc"
