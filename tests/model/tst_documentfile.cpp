/*
 * Checks the document file format in both directions and the reading and writing of such files on
 * disk. The sample function builds one document twice, as a Document through the record helpers
 * and as bytes placed by hand, and the encoder and decoder are each held against the other half.
 * Further cases damage or resize those bytes to find what the decoder accepts. The last ones go
 * through WriteDocumentFile and ReadDocumentFile, including writes that are hindered by folder
 * permissions or a size limit.
 */
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "PartRecords.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"

// The expected bytes are laid out by hand at the file's absolute offsets, independently of
// the record codec, so a shifted or swapped field shows up as a byte mismatch.

namespace
{

// Writes the lowest byte first, whatever the machine's own byte order. A negative number is passed
// as its unsigned pattern: -5 becomes FFFFFFFB and is stored as FB FF FF FF.
void poke32(QByteArray& buf, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf[offset + i] = char((v >> (8 * i)) & 0xFF);
}

// Takes the bit pattern of the double and stores its low half first, so the eight bytes are
// little-endian as a whole. For 7.5, which is 401E0000 00000000, the first four bytes are zero.
void pokeF64(QByteArray& buf, int offset, double d)
{
    uint64_t v;
    std::memcpy(&v, &d, 8);
    poke32(buf, offset, uint32_t(v));
    poke32(buf, offset + 4, uint32_t(v >> 32));
}

void pokeBytes(QByteArray& buf, int offset, const QByteArray& bytes)
{
    // Replaces as many bytes as it puts in, so the buffer keeps its length and later offsets stay
    // right. The bytes have to fit between the offset and the end.
    buf.replace(offset, bytes.size(), bytes);
}

QByteArray cp932(const QString& s)
{
    // The text has to be representable in CP932, as value() needs a result to return.
    return ToCp932(s).value();
}

int recordAt(int page, int slot)
{
    // A page takes 15532 bytes: 40 records of 388 bytes make 15520, and the part count stands at
    // 15528. Slot 1 of page 0 is thus at 388 and slot 39 of page 11 at 170852 + 15132 = 185984.
    return page * 15532 + slot * 388;
}

// Names the first offset at which the two differ, which leads straight to the field that is wrong.
// When one is the beginning of the other, it gives the two sizes instead.
QString firstDifference(const QByteArray& a, const QByteArray& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return QStringLiteral("first difference at offset %1: %2 vs %3")
                .arg(i)
                .arg(uchar(a[i]))
                .arg(uchar(b[i]));
    return QStringLiteral("sizes %1 vs %2").arg(a.size()).arg(b.size());
}

// A 252-byte path: fills Text, Font1.Name and Font1.Size and ends at Font1.Style.
QByteArray longPath()
{
    // The start takes 11 bytes in CP932, as each of the two kanji needs two. The letters that
    // follow depend on their position, so a shifted copy does not match.
    QByteArray path = cp932(QStringLiteral("/home/写真/"));
    while (path.size() < 252)
        path.append(char('a' + path.size() % 26));
    return path;
}

// Path area of a short path followed by left-over bytes of an older, longer path.
QByteArray shortPathArea()
{
    QByteArray area = cp932(QStringLiteral("C:\\絵\\a.jpg"));
    // The path is 11 bytes long, so the NUL is at index 11 and the filler runs from 12 to 252. The
    // filler must survive as well, as the area is stored whole.
    area.append('\0');
    while (area.size() < 253)
        area.append(char(0x41 + area.size() % 20));
    return area;
}

// The two members describe the same document, so a change to one in sample() needs the matching
// change in the other.
struct Sample {
    Document doc;
    QByteArray bytes;
};

Sample sample()
{
    Sample s;
    Document& d = s.doc;
    d = BlankDocument();
    SetFrameFill(d.records[0][0], 0x00FF8040);
    SetFrameOutline(d.records[0][0], 0x000000FF);

    PartRecord text = TextPartRecord(QStringLiteral("謹賀新年 ｶﾚﾝﾀﾞｰ"),
                                     {.place = {-5, 7, 100, 20},
                                      .font = MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), 12,
                                                       kWindowTextColor, fsBold | fsItalic),
                                      .transparent = true,
                                      .background = 0x00ABCDEF});
    // The expected bytes after the style byte stay zero, so an encoder that copied the padding
    // would fail the comparison.
    text.Font1.Padding[0] = 0xAA; // never reaches the file
    PutPart(d, 0, text);

    PartRecord image = PlacedPartRecord(pkImage, {300, 400, 200, 150});
    SetPathAreaBytes(image, longPath());
    PutPart(d, 0, image);

    PartRecord image2 = PlacedPartRecord(pkImage, {1, 2, 3, 4});
    SetPathAreaBytes(image2, shortPathArea());
    PutPart(d, 0, image2);
    // A stale record above the count is not part of the document.
    d.records[0][4] = PlacedPartRecord(pkText, {99, 0, 0, 0});

    // The last page is full; its top slot holds a calendar.
    for (int s = 1; s < 40; ++s) {
        // Position varies with the slot, so records written in the wrong order within the page
        // show up.
        PartRecord cal = CalendarPartRecord(
            2024, 12,
            {.place = {s, 2 * s, 210, 180},
             .dayFont =
                 MakeFont(QStringLiteral("ＭＳ 明朝"), 10, 0x00112233, fsUnderline | fsStrikeOut),
             .weekdayFont = MakeFont(QStringLiteral("ＭＳ ゴシック"), 9, 0x00445566, fsBold),
             .grid = true,
             .red = true,
             .blue = true});
        cal.Font2.Padding[2] = 0x55;
        PutPart(d, 11, cal);
    }
    // The negative margin and 0.08, which has no exact binary form, show that the values are
    // stored as raw doubles, without rounding or clamping.
    d.setup = PageSetup{5, 100.0, 148.0, 7.5, -5.0, 0.08, 12.25};

    // The same document, by hand.
    QByteArray& b = s.bytes;
    // Starting from zeros fixes the expected content of everything not set below: padding, unused
    // fields and the slots above each count, among them the stale record in slot 4.
    b = QByteArray(186440, '\0');
    for (int p = 0; p < 12; ++p) {
        const int f = recordAt(p, 0);
        // The frame has no position of its own to store, so its left and top stay zero and only
        // width and height are set.
        poke32(b, f + 8, 793);
        poke32(b, f + 12, 1122);
        poke32(b, f + 352, p == 0 ? 0x00FF8040 : 0xFFFFFF);
        poke32(b, f + 356, p == 0 ? 0x000000FF : 0xFFFFFF);
        poke32(b, f + 384, 4);
        // The count stands behind the page's records and includes the frame: three parts on the
        // first page make 4, and 39 on the last make 40.
        poke32(b, p * 15532 + 15528, p == 0 ? 4 : p == 11 ? 40 : 1);
    }
    const int t = recordAt(0, 1);
    poke32(b, t + 0, uint32_t(-5));
    poke32(b, t + 4, 7);
    poke32(b, t + 8, 100);
    poke32(b, t + 12, 20);
    pokeBytes(b, t + 16, cp932(QStringLiteral("謹賀新年 ｶﾚﾝﾀﾞｰ")));
    pokeBytes(b, t + 200, cp932(QStringLiteral("ＭＳ Ｐゴシック")));
    poke32(b, t + 264, 12);
    // The style is a single byte; the next field starts at 272, so the three bytes between them
    // are padding.
    b[t + 268] = char(fsBold | fsItalic);
    poke32(b, t + 272, 0x80000008);
    // The fields from 352 on depend on the kind stored at 384. The same four bytes hold the
    // transparent flag of a text, the fill colour of a frame and the month of a calendar.
    poke32(b, t + 352, 1);
    poke32(b, t + 356, 0x00ABCDEF);
    poke32(b, t + 384, 1);

    const int i = recordAt(0, 2);
    poke32(b, i + 0, 300);
    poke32(b, i + 4, 400);
    poke32(b, i + 8, 200);
    poke32(b, i + 12, 150);
    pokeBytes(b, i + 16, longPath()); // 16..267, NUL at 268
    poke32(b, i + 384, 2);

    const int i2 = recordAt(0, 3);
    poke32(b, i2 + 0, 1);
    poke32(b, i2 + 4, 2);
    poke32(b, i2 + 8, 3);
    poke32(b, i2 + 12, 4);
    // All 253 bytes are expected in the file, including those behind the NUL, and reach up to
    // offset 268 of the record.
    pokeBytes(b, i2 + 16, shortPathArea());
    poke32(b, i2 + 384, 2);

    for (int s2 = 1; s2 < 40; ++s2) {
        const int c = recordAt(11, s2);
        poke32(b, c + 0, s2);
        poke32(b, c + 4, 2 * s2);
        poke32(b, c + 8, 210);
        poke32(b, c + 12, 180);
        pokeBytes(b, c + 200, cp932(QStringLiteral("ＭＳ 明朝")));
        poke32(b, c + 264, 10);
        b[c + 268] = char(fsUnderline | fsStrikeOut);
        poke32(b, c + 272, 0x00112233);
        // The second font repeats the layout of the first 76 bytes further on: name at 276, size
        // at 340, style at 344 and colour at 348.
        pokeBytes(b, c + 276, cp932(QStringLiteral("ＭＳ ゴシック")));
        poke32(b, c + 340, 9);
        b[c + 344] = char(fsBold);
        poke32(b, c + 348, 0x00445566);
        poke32(b, c + 352, 12);
        poke32(b, c + 356, 1);
        poke32(b, c + 364, 1);
        poke32(b, c + 368, 1);
        poke32(b, c + 372, 2024);
        poke32(b, c + 384, 3);
    }
    // The setup follows the twelve pages, 12 * 15532 = 186384. One integer and six doubles end at
    // 186436, and the last four bytes of the file stay zero.
    poke32(b, 186384, 5);
    pokeF64(b, 186388, 100.0);
    pokeF64(b, 186396, 148.0);
    pokeF64(b, 186404, 7.5);
    pokeF64(b, 186412, -5.0);
    pokeF64(b, 186420, 0.08);
    pokeF64(b, 186428, 12.25);
    return s;
}

QByteArray withPartCount(int page, int32_t count)
{
    // Changes the count alone and leaves the records as they are, so whatever the decoder decides
    // depends on this number.
    QByteArray b = sample().bytes;
    poke32(b, page * 15532 + 15528, uint32_t(count));
    return b;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, which fails the comparison with a full
    // document in the callers.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void encodesAtDocumentedOffsets()
    {
        const Sample s = sample();
        const QByteArray encoded = EncodeDocument(s.doc);
        QVERIFY2(encoded == s.bytes, qPrintable(firstDifference(encoded, s.bytes)));
    }

    // Starts from the bytes laid out by hand and not from the encoder's output, so an error made
    // alike in encoder and decoder cannot cancel out.
    void decodesWhatWasLaidOut()
    {
        const Sample s = sample();
        const DecodedDocument decoded = DecodeDocument(s.bytes);
        QVERIFY2(decoded.doc, qPrintable(decoded.error));
        const Document& d = *decoded.doc;
        QCOMPARE(d.setup, s.doc.setup);
        for (int p = 0; p < 12; ++p) {
            QCOMPARE(d.partCount[p], s.doc.partCount[p]);
            for (int slot = 0; slot < d.partCount[p]; ++slot)
                QVERIFY2(SameRecord(d.records[p][slot], s.doc.records[p][slot]),
                         qPrintable(QStringLiteral("page %1 slot %2").arg(p).arg(slot)));
        }
        // StoredPathBytes stops at the NUL or the end of the area, while PathAreaBytes returns the
        // whole area with what lies behind the NUL.
        QCOMPARE(StoredPathBytes(d.records[0][2]), longPath());
        QCOMPARE(PathAreaBytes(d.records[0][3]), shortPathArea());
        QCOMPARE(FromCp932(StoredPathBytes(d.records[0][3])), QStringLiteral("C:\\絵\\a.jpg"));
        // Slots above the count come back empty.
        QVERIFY(SameRecord(d.records[0][4], PartRecord{}));
    }

    void roundTripIsByteIdentical()
    {
        const QByteArray first = EncodeDocument(sample().doc);
        const DecodedDocument decoded = DecodeDocument(first);
        QVERIFY(decoded.doc);
        QCOMPARE(EncodeDocument(*decoded.doc), first);
    }

    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << 0 << false;
        QTest::newRow("one short") << 186439 << false;
        QTest::newRow("exact") << 186440 << true;
        // Bytes after the document are accepted and ignored, whereas a single missing byte is an
        // error.
        QTest::newRow("one more") << 186441 << true;
        QTest::newRow("much more") << 400000 << true;
    }

    void sizes()
    {
        QFETCH(int, size);
        QFETCH(bool, accepted);
        const QByteArray base = sample().bytes;
        QByteArray bytes = base.left(size);
        // For sizes up to the document's own, left() has already cut the data and nothing is
        // appended. For 400000 it returns all 186440 bytes, and 213560 bytes of FF follow.
        bytes.append(QByteArray(size - bytes.size(), char(0xFF))); // trailing junk
        const DecodedDocument decoded = DecodeDocument(bytes);
        QCOMPARE(bool(decoded.doc), accepted);
        if (accepted)
            QCOMPARE(EncodeDocument(*decoded.doc), base);
        else
            QVERIFY(!decoded.error.isEmpty());
    }

    void partCounts_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("accepted");
        // The frame is part of the count, so 1 is the smallest valid value and 40, the number of
        // slots, the largest. The row names count pages from 1, the column from 0.
        QTest::newRow("0 on page 1") << 0 << 0 << false;
        QTest::newRow("41 on page 1") << 0 << 41 << false;
        QTest::newRow("-1 on page 12") << 11 << -1 << false;
        QTest::newRow("41 on page 7") << 6 << 41 << false;
        QTest::newRow("huge") << 3 << 0x7FFFFFFF << false;
        QTest::newRow("1") << 0 << 1 << true;
        // Page 5 of the sample has only its frame, so this also shows that a count may cover slots
        // whose records are all zero.
        QTest::newRow("40") << 5 << 40 << true;
    }

    void partCounts()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(bool, accepted);
        const DecodedDocument decoded = DecodeDocument(withPartCount(page, count));
        QCOMPARE(bool(decoded.doc), accepted);
        if (accepted) QCOMPARE(decoded.doc->partCount[page], count);
    }

    void damagedStringsStayInTheirFields()
    {
        QByteArray b = sample().bytes;
        const int t = recordAt(0, 1);
        // Fills the field to its last byte and leaves no NUL. Reading has to stop at the field's
        // width, or the text would run on into the font name.
        b.replace(t + 16, 184, QByteArray(184, 'x'));
        b.replace(t + 200, 64, QByteArray(64, 'y'));
        const int i = recordAt(0, 2);
        // The path area overlaps the first font, so 253 bytes from offset 16 also cover the font's
        // name, size and style byte.
        b.replace(i + 16, 253, QByteArray(253, 'z'));
        const DecodedDocument decoded = DecodeDocument(b);
        QVERIFY(decoded.doc);
        const PartRecord& text = decoded.doc->records[0][1];
        QCOMPARE(ReadCp932Field(text.Text, kTextSize), QString(184, u'x'));
        QCOMPARE(ReadCp932Field(text.Font1.Name, kFontNameSize), QString(64, u'y'));
        QCOMPARE(StoredPathBytes(decoded.doc->records[0][2]), QByteArray(253, 'z'));
    }

    void messagesAreTheProgramsBytes()
    {
        // Comparing the CP932 bytes fixes the messages character by character; a change of wording
        // has to be made here too.
        QCOMPARE(ToCp932(DocumentReadMessage())->toHex(),
                 QByteArray("cca7b2d982cc93c782dd8d9e82dd82aa8f6f978882dc82b982f181420acca8d982aa"
                            "89f382ea82c482a282e982a9814150656c6d6f7261cca7b2d982c582cd82a082e882"
                            "dc82b982f18142"));
        QCOMPARE(ToCp932(DocumentWriteMessage())->toHex(),
                 QByteArray("cca7b2d982c98f918d9e82dd82aa8f6f978882dc82b982f181420a8f918d9e82dd90"
                            "e6c3dea8bdb882f08a6d944682b582c489ba82b382a28142"));
    }

    void fileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("カレンダー.pmr"));
        const QByteArray bytes = EncodeDocument(sample().doc);
        QVERIFY(WriteDocumentFile(path, bytes));
        QCOMPARE(readAll(path), bytes);
        const DecodedDocument decoded = ReadDocumentFile(path);
        QVERIFY(decoded.doc);
        QCOMPARE(EncodeDocument(*decoded.doc), bytes);

        // Replacing a longer file leaves exactly the new document.
        QFile f(path);
        // Makes the file 1000 bytes longer than a document. As the decoder ignores trailing bytes,
        // only the comparison of the raw content can show that the rest was dropped.
        QVERIFY(f.open(QIODevice::Append));
        f.write(QByteArray(1000, 'q'));
        f.close();
        QVERIFY(WriteDocumentFile(path, bytes));
        QCOMPARE(readAll(path), bytes);
    }

    void readFailures()
    {
        QTemporaryDir dir;
        QVERIFY(!ReadDocumentFile(dir.filePath(QStringLiteral("missing.pmr"))).doc);
        QVERIFY(!ReadDocumentFile(dir.path()).doc); // a folder
        const QString shortFile = dir.filePath(QStringLiteral("short.pmr"));
        QFile f(shortFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(EncodeDocument(sample().doc).left(186439));
        f.close();
        QVERIFY(!ReadDocumentFile(shortFile).doc);
    }

    void writeToMissingFolderFails()
    {
        QTemporaryDir dir;
        QVERIFY(!WriteDocumentFile(dir.filePath(QStringLiteral("no/such/a.pmr")),
                                   EncodeDocument(sample().doc)));
    }

    void writeToReadOnlyFolderRewritesInPlace()
    {
        if (geteuid() == 0)
            QSKIP("permissions do not stop root; tst_safewrite covers this as another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pmr"));
        const QByteArray old(186440, 'o');
        QVERIFY(WriteDocumentFile(path, old));
        // Without write permission on the folder no new file can be created in it, while the
        // existing file keeps its own permissions and can still be opened for writing.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray bytes = EncodeDocument(sample().doc);
        const bool written = WriteDocumentFile(path, bytes);
        // Restored before the first check, because a failed QVERIFY leaves the test at once and
        // the temporary folder could then not be emptied.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder takes no temporary file, but the document itself may be rewritten.
        QVERIFY(written);
        QCOMPARE(readAll(path), bytes);
    }

    void interruptedWriteKeepsOldFile()
    {
        // A file size limit makes the write stop part way, like a full disk.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.pmr"));
        const QByteArray old(186440, 'o');
        QVERIFY(WriteDocumentFile(path, old));

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write call returns an error that WriteDocumentFile can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Lowers the soft limit alone, so the process may raise it again afterwards. A document of
        // 186440 bytes is far above 4096, so the write cannot finish.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = WriteDocumentFile(path, EncodeDocument(sample().doc));
        // The limit holds for the whole process, including the test's own output, so it and the
        // signal handler are put back before anything is checked.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!written);
        // The old content must be there in full, so the existing file may not be cut short or
        // overwritten before the new bytes are known to fit.
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.pmr")});
    }
};

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
