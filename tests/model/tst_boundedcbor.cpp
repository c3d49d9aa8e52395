/*
 * Tests the bounded CBOR reader and writer together and apart. Bytes that are read must come out
 * of WriteCbor unchanged, values built in code must be written just as QCborValue::toCbor writes
 * them, and malformed or oversized input must give no value and a reason. The rows are mostly
 * small items spelled in hex; manyKeys builds the maps that sit at or just over the size limit.
 */
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QtTest>

#include "model/document/BoundedCbor.h"

namespace
{

// fromHex skips characters that are not hex digits, so a space in a row only parts the bytes for
// the eye.
QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// A map of `keys` integer keys 0, 1, … each holding 0, with `last` as its last key.
QByteArray manyKeys(int keys, qint64 last)
{
    QByteArray b;
    QCborStreamWriter w(&b);
    w.startMap(keys);
    // Writes the keys 0 to keys - 2, and `last` follows. With last = keys - 1 all keys differ;
    // with last = 0 the first key comes back at the far end. `keys` must be at least 1 to match
    // the count given to startMap.
    for (int k = 0; k < keys - 1; ++k) {
        w.append(k);
        w.append(0);
    }
    w.append(last);
    w.append(0);
    w.endMap();
    return b;
}

} // namespace

class TestBoundedCbor : public QObject
{
    Q_OBJECT

private slots:
    // Whatever is read is written back as it came; items QCborValue would write in another
    // form come back as kept values.
    void writtenBackAsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Tells of the outermost value alone: the nested row is false although its map holds items
        // that are kept when they stand alone.
        QTest::addColumn<bool>("kept"); // the value read is a kept value
        QTest::newRow("integer") << hex("1864") << false;
        QTest::newRow("lowest integer") << hex("3b7fffffffffffffff") << false;
        // The literal is split because "\x65caf" would be read as one long hex escape. The 6 bytes
        // are the head, for a text of 5 bytes, and "café" in UTF-8.
        QTest::newRow("text") << QByteArray("\x65"
                                            "caf\xc3\xa9",
                                            6)
                              << false;
        QTest::newRow("double") << hex("fbbfd0000000000000") << false;
        QTest::newRow("simple value 99") << hex("f863") << false;
        QTest::newRow("null") << hex("f6") << false;
        // QCborValue turns a time in seconds into date text, so c101 would not come back as it
        // was.
        QTest::newRow("epoch time (tag 1)") << hex("c101") << true;
        QTest::newRow("date text (tag 0)")
            << hex("c074323031332d30332d32315432303a30343a30305a") << true;
        QTest::newRow("UUID of 2 bytes (tag 37)") << hex("d8254201 02") << true;
        QTest::newRow("URL (tag 32)") << hex("d8206b485454503a2f2f612f2e2e") << true;
        // This is 1.0 in three bytes; QCborValue holds a double, which toCbor writes in nine by
        // default.
        QTest::newRow("half float") << hex("f93c00") << true;
        QTest::newRow("single float") << hex("fa3fc00000") << true;
        // 5 fits in the single byte 05, the form a plain integer would be written in.
        QTest::newRow("integer in a longer head") << hex("1805") << true;
        QTest::newRow("text in a longer head") << hex("780161") << true;
        QTest::newRow("tag of a later version") << hex("d903e8f93c00") << true;
        QTest::newRow("tag 65535 of a file") << hex("d9ffff4100") << true;
        QTest::newRow("NaN with a payload") << hex("fb7ff8000000000001") << false;
        QTest::newRow("nested in arrays and maps")
            << hex("a2616182c101a16162f93c00616383fa3fc0000001d8254101") << false;
    }

    void writtenBackAsRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, kept);
        const CborRead read = ReadBoundedCbor(bytes);
        QVERIFY2(read.value, qPrintable(read.error));
        QCOMPARE(IsKeptCbor(*read.value), kept);
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(WriteCbor(*read.value).toHex(), bytes.toHex());
        // Read again, the written bytes give the same value.
        QCOMPARE(*ReadBoundedCbor(WriteCbor(*read.value)).value, *read.value);
    }

    // What the program makes is written as QCborValue writes it.
    void writesAsQt_data()
    {
        QTest::addColumn<QCborValue>("value");
        // The values stand on both sides of each change in head size: 23 is the single byte 17,
        // while 24 needs 1818. Negative numbers are stored as -1 - n, so the same step lies
        // between -24 and -25.
        QTest::newRow("integers") << QCborValue(
            QCborArray{0, 23, 24, 255, 256, 65535, 65536, -1, -24, -25, -257,
                       std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()});
        QTest::newRow("texts") << QCborValue(QCborArray{
            QString(), QStringLiteral("café 𠮷田 ☕"), QString(300, u'a'), QString(QChar(0xD800))});
        // 70000 bytes need a length of four bytes in the head.
        QTest::newRow("bytes") << QCborValue(QCborArray{QByteArray(), QByteArray(70000, 'x')});
        QTest::newRow("doubles") << QCborValue(QCborArray{0.0, -0.0, 0.5, 1e300, qInf()});
        QTest::newRow("simple values") << QCborValue(
            QCborArray{true, false, QCborValue(nullptr), QCborValue(),
                       QCborValue(QCborSimpleType(5)), QCborValue(QCborSimpleType(200))});
        QTest::newRow("map in a map") << QCborValue(QCborMap{
            {QStringLiteral("a"), QCborMap{{1, QStringLiteral("x")}}}, {-3, QCborArray{}}});
        QTest::newRow("tag") << QCborValue(QCborTag(1000), QCborValue(5));
        QTest::newRow("date") << QCborValue(QDateTime(QDate(2027, 1, 1), QTime(9, 0), Qt::UTC));
    }

    void writesAsQt()
    {
        QFETCH(QCborValue, value);
        QCOMPARE(WriteCbor(value).toHex(), value.toCbor().toHex());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // a piece of the reason
        QTest::newRow("stray break byte") << hex("a16161ff") << "a break byte (0xFF) at byte 3";
        QTest::newRow("break byte alone") << hex("ff") << "a break byte (0xFF) at byte 0";
        // The low five bits of a head give its length form: 28 to 30 are reserved and 31 means
        // open length. 0x1C, 0x5D and 0xFE hold 28, 29 and 30; 0x1F holds 31, which an integer
        // can't have.
        QTest::newRow("reserved byte") << hex("a161611c") << "the reserved byte 0x1C at byte 3";
        QTest::newRow("reserved byte of a string") << hex("5d") << "the reserved byte 0x5D";
        QTest::newRow("reserved float byte") << hex("81fe") << "the reserved byte 0xFE at byte 1";
        QTest::newRow("open-length integer") << hex("1f") << "the byte 0x1F at byte 0";
        QTest::newRow("open-length text") << hex("7f6161ff") << "a string of open length";
        QTest::newRow("open-length map") << hex("bfff") << "a container of open length";
        // The head 64 promises four bytes and three follow.
        QTest::newRow("string longer than the data") << hex("64616161") << "longer than the data";
        QTest::newRow("cut in a head") << hex("19ff") << "the data ends inside the item";
        // The outer array promises two items, but the data stops after the first, [1].
        QTest::newRow("cut in an array") << hex("828101") << "the data ends where an item";
        // C3 opens a two-byte character and 28 can't continue it.
        QTest::newRow("text that is not UTF-8") << hex("62c328") << "not UTF-8";
        QTest::newRow("simple value in two bytes") << hex("f814") << "the simple value 20";
        // CBOR's own range goes up to 2^64 - 1, but the value must fit a signed 64-bit integer.
        QTest::newRow("integer of 2^63") << hex("1b8000000000000000") << "beyond 64 bits";
        QTest::newRow("integer below -2^63") << hex("3b8000000000000000") << "beyond 64 bits";
        QTest::newRow("a key twice") << hex("a2616101616102") << "a map key twice";
        // 65536 pairs are within the limit, so it is the repeated key that is refused, however far
        // apart the two stand.
        QTest::newRow("a key twice, far apart") << manyKeys(65536, 0) << "a map key twice";
        // The content of a kept value is checked as well: here a tag around the map {1: 1, 1: 2}.
        QTest::newRow("a key twice in a kept tag") << hex("c1a201010102") << "a map key twice";
        // One pair over the limit, with all keys different, so the size alone is the reason.
        QTest::newRow("too many entries") << manyKeys(65537, 65536) << "a container of 65537";
        QTest::newRow("trailing bytes") << hex("0000") << "1 bytes after the value";
    }

    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const CborRead read = ReadBoundedCbor(bytes);
        QVERIFY(!read.value);
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
    }

    // A map of the most pairs a map may hold, its keys all different, is read whole and in
    // its order; the same keys as another encoding of the same number are other keys.
    void largestMap()
    {
        const QByteArray bytes = manyKeys(65536, 65535);
        const CborRead read = ReadBoundedCbor(bytes);
        QVERIFY2(read.value, qPrintable(read.error));
        const QCborMap map = read.value->toMap();
        QCOMPARE(map.size(), 65536);
        QCOMPARE(map.begin().key(), QCborValue(0));
        QCOMPARE((map.end() - 1).key(), QCborValue(65535));
        QCOMPARE(WriteCbor(*read.value), bytes);

        // Key 1 appears as 01 and in the longer form 1801. Both pairs are accepted and both forms
        // are written back.
        const CborRead twoForms = ReadBoundedCbor(hex("a201001801 00"));
        QVERIFY2(twoForms.value, qPrintable(twoForms.error));
        QCOMPARE(WriteCbor(*twoForms.value), hex("a201001801 00"));
    }
};

QTEST_GUILESS_MAIN(TestBoundedCbor)
#include "tst_boundedcbor.moc"
