/*
 * Writes and reads the block that follows the fixed part of a document file and carries the extras
 * of parts and document. Writing gathers the extras into one CBOR map, with part values in an
 * array under kPartsKey, and puts a header with version, length and checksum before it. Reading
 * checks header, checksum, CBOR and shape in that order and returns before touching the document
 * if one fails; after that, a bad part entry costs only itself. The records must be decoded first,
 * since each part entry is matched to its record by slot and fingerprint.
 */
#include "model/document/ExtensionBlock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QCborArray>
#include <QCborValue>
#include <QCryptographicHash>

#include "model/document/BoundedCbor.h"
#include "model/document/LittleEndian.h"
#include "model/document/PartFields.h"
#include "model/document/PartStrings.h"

namespace
{

// These three keys share one map with the part's own values, so an extra with the same name cannot
// be stored beside them.
const QString kPage = QStringLiteral("page");
const QString kSlot = QStringLiteral("slot");
const QString kFingerprint = QStringLiteral("fp");
constexpr int kFingerprintSize = 8;

// Used on writing to leave out extras that would repeat an entry's own keys; the reader refuses a
// map with duplicate keys, which would lose the whole block.
bool reservedPartKey(const QCborValue& key)
{
    static const QCborValue page(kPage), slot(kSlot), fingerprint(kFingerprint);
    return key == page || key == slot || key == fingerprint;
}

// Lines for the user: what could not be used, and why.
QString blockLost(const QString& why)
{
    return QStringLiteral("拡張ﾃﾞｰﾀを読めません（%1）。元の表記の文字や画像のﾌｧｲﾙ名など、"
                          "固定の形に入らない内容はすべて使わずに開きました。")
        .arg(why);
}

QString keyName(const QCborValue& key)
{
    if (key == QCborValue(QLatin1String(kTextKey))) return QStringLiteral("元の表記の文字");
    if (key == QCborValue(QLatin1String(kPathKey))) return QStringLiteral("画像のﾌｧｲﾙ名");
    if (key == QCborValue(QLatin1String(kAnchorKey))) return QStringLiteral("文字の中央合わせ");
    return key.isString() ? key.toString() : key.toDiagnosticNotation();
}

// The page is counted from 1 for the user but the slot is not shifted, as slot 0 is the frame:
// page 0, slot 3 reads as page 1, part 3.
QString partLost(int page, int slot, const QCborMap& values, const QString& why)
{
    QStringList names;
    for (auto it = values.begin(); it != values.end(); ++it)
        names << keyName(it.key());
    const QString where = slot == 0
                              ? QStringLiteral("%1ﾍﾟｰｼﾞの台紙").arg(page + 1)
                              : QStringLiteral("%1ﾍﾟｰｼﾞの%2番目の部品").arg(page + 1).arg(slot);
    // All three texts go in through a single arg call, so a key name that happens to contain "%3"
    // is not itself filled in.
    return QStringLiteral("%1の%2を使わずに開きました（%3）。")
        .arg(where, names.join(QStringLiteral("、")), why);
}

// The slots actually in use on a page: a damaged count never reaches past forty.
int usedSlots(int32_t count)
{
    return std::clamp<int32_t>(count, 0, kSlotsPerPage);
}

// A part entry's values: everything but its place and fingerprint (taken out of a copy:
// inserting the values one by one into a new map would search it for each).
QCborMap valuesOf(const QCborMap& entry)
{
    QCborMap values = entry;
    values.remove(kPage);
    values.remove(kSlot);
    values.remove(kFingerprint);
    return values;
}

// Gives each entry's values to the record it names. Entries that cannot be placed are only
// counted, since there is no part to name in a message; the others get a line of their own.
void applyParts(const QCborValue& parts, Document& doc, QStringList& lost)
{
    if (!parts.isArray()) {
        lost << QStringLiteral("部品ごとの拡張ﾃﾞｰﾀの形が違うため、すべて使わずに開きました。");
        return;
    }
    // Marks slots already named by an entry, whether or not its values were used: after a first
    // entry with a wrong fingerprint, a second one for that slot is still refused as a duplicate.
    std::array<std::array<bool, kSlotsPerPage>, kPageCount> seen{};
    int broken = 0;
    for (const QCborValue& e : parts.toArray()) {
        const QCborMap entry = e.toMap();
        const QCborValue page = entry.value(kPage);
        const QCborValue slot = entry.value(kSlot);
        const QCborValue fp = entry.value(kFingerprint);
        // The page range is tested before the page indexes partCount, and both numbers are
        // compared at full width before they are narrowed to int. With a count of 3, slots 0 to 2
        // are accepted, the frame included.
        const bool placed = e.isMap() && page.isInteger() && slot.isInteger() &&
                            page.toInteger() >= 0 && page.toInteger() < kPageCount &&
                            slot.toInteger() >= 0 &&
                            slot.toInteger() < usedSlots(doc.partCount[page.toInteger()]);
        if (!placed || !fp.isByteArray()) {
            ++broken;
            continue;
        }
        const int p = int(page.toInteger());
        const int s = int(slot.toInteger());
        QCborMap values = valuesOf(entry);
        PartRecord& rec = doc.records[p][s];
        if (seen[p][s]) {
            lost << partLost(p, s, values, QStringLiteral("同じ部品の情報が二つあります"));
        } else if (fp.toByteArray() != PartFingerprint(rec)) {
            lost << partLost(p, s, values,
                             QStringLiteral("部品が別のﾌﾟﾛｸﾞﾗﾑで書き換えられています"));
        } else {
            // Only the strings with a NUL are lost; the entry's remaining values are still taken.
            const QCborMap withNul = TakeNulStrings(values);
            if (!withNul.isEmpty())
                lost << partLost(p, s, withNul, QStringLiteral("NUL文字が入っています"));
            rec.Extras = values;
        }
        seen[p][s] = true;
    }
    if (broken > 0) lost << QStringLiteral("壊れた部品情報%1件を使わずに開きました。").arg(broken);
}

} // namespace

// Moves the offending strings out of `values` and returns them, so the caller can name what was
// dropped. Only the values under kTextKey and kPathKey are examined.
QCborMap TakeNulStrings(QCborMap& values)
{
    QCborMap taken;
    for (const char* key : {kTextKey, kPathKey}) {
        const QCborValue v = values.value(QLatin1String(key));
        if (v.isString() && v.toString().contains(QChar(0))) {
            taken.insert(QLatin1String(key), v);
            values.remove(QLatin1String(key));
        }
    }
    return taken;
}

// The common reflected CRC-32, as zlib computes it: the ASCII digits "123456789" give 0xCBF43926,
// and empty input gives 0.
quint32 Crc32(const QByteArray& bytes)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Hashes the record's encoded bytes, so a record altered without its entry no longer matches. The
// writer calls this with Extras filled and the reader before they are set, so EncodeRecord's
// result must not depend on Extras.
QByteArray PartFingerprint(const PartRecord& rec)
{
    return QCryptographicHash::hash(EncodeRecord(rec), QCryptographicHash::Sha256)
        .left(kFingerprintSize);
}

// Counts first and writes second, because a definite-length CBOR head states its size before the
// contents. Both passes must skip the same keys, or the heads would not match what follows them.
QByteArray EncodeExtensionBlock(const Document& doc)
{
    // The maps are written from their parts: the body is built in one pass over the values,
    // however many a part or the document holds.
    struct Entry {
        int page, slot;
        qsizetype values;
    };
    QList<Entry> entries;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < usedSlots(doc.partCount[p]); ++s) {
            const QCborMap& extras = doc.records[p][s].Extras;
            qsizetype values = 0;
            for (auto it = extras.begin(); it != extras.end(); ++it)
                values += reservedPartKey(it.key()) ? 0 : 1;
            if (values > 0) entries.append({p, s, values});
        }
    const QCborValue partsKey{QLatin1String(kPartsKey)};
    // An extra stored under the parts key is skipped, as that key belongs to the array built here.
    qsizetype docValues = 0;
    for (auto it = doc.extras.begin(); it != doc.extras.end(); ++it)
        docValues += it.key() == partsKey ? 0 : 1;
    // With nothing to store there is no block at all, not even a header, and the file keeps its
    // fixed size.
    if (entries.isEmpty() && docValues == 0) return QByteArray();

    CborWriter w;
    // The parts array counts as one pair however many entries it has: 2 document values and 3 part
    // entries make a map of 3 pairs.
    w.startMap(quint64(docValues + (entries.isEmpty() ? 0 : 1)));
    if (!entries.isEmpty()) {
        w.append(partsKey);
        w.startArray(quint64(entries.size()));
        for (const Entry& e : entries) {
            const PartRecord& rec = doc.records[e.page][e.slot];
            // The 3 are page, slot and fingerprint, so a part with 2 values gets a map of 5 pairs.
            w.startMap(quint64(3 + e.values));
            w.append(kPage);
            w.append(e.page);
            w.append(kSlot);
            w.append(e.slot);
            w.append(kFingerprint);
            w.append(PartFingerprint(rec));
            for (auto it = rec.Extras.begin(); it != rec.Extras.end(); ++it)
                if (!reservedPartKey(it.key())) {
                    w.append(it.key());
                    w.append(it.value());
                }
        }
    }
    for (auto it = doc.extras.begin(); it != doc.extras.end(); ++it)
        if (it.key() != partsKey) {
            w.append(it.key());
            w.append(it.value());
        }
    return ExtensionBlockOf(w.take());
}

// The checksum covers the body only, and header bytes not set here stay zero. The offsets must
// agree with those ApplyExtensionBlock reads.
QByteArray ExtensionBlockOf(const QByteArray& body)
{
    QByteArray block(kExtensionHeaderSize, '\0');
    std::memcpy(block.data(), kExtensionMagic, kExtensionMagicSize);
    PutU32(block.data() + 8, kExtensionVersion);
    PutU32(block.data() + 12, quint32(body.size()));
    PutU32(block.data() + 16, Crc32(body));
    return block + body;
}

QStringList ApplyExtensionBlock(const QByteArray& tail, Document& doc)
{
    if (tail.isEmpty()) return {};
    if (tail.size() < kExtensionHeaderSize)
        return {blockLost(QStringLiteral("ﾌｧｲﾙの終わりが途中で切れています"))};
    const char* h = tail.constData();
    if (std::memcmp(h, kExtensionMagic, kExtensionMagicSize) != 0)
        return {blockLost(QStringLiteral("識別子が違います"))};
    const quint32 version = GetU32(h + 8);
    if (version != kExtensionVersion)
        return {blockLost(QStringLiteral("版%1には対応していません").arg(version))};
    const quint32 length = GetU32(h + 12);
    if (length > quint32(kExtensionMaxBody))
        return {blockLost(QStringLiteral("長さ%1ﾊﾞｲﾄは上限の16MiBを超えています").arg(length))};
    // The subtraction cannot go negative, since a tail shorter than the header has been turned
    // away. Bytes beyond the stated length are ignored.
    if (length > quint64(tail.size() - kExtensionHeaderSize))
        return {blockLost(QStringLiteral("ﾌｧｲﾙの終わりが途中で切れています"))};
    // Borrows the bytes of `tail` without copying them, so it is valid only as long as `tail` is.
    const QByteArray body = QByteArray::fromRawData(h + kExtensionHeaderSize, length);
    if (Crc32(body) != GetU32(h + 16)) return {blockLost(QStringLiteral("ﾁｪｯｸｻﾑが合いません"))};
    const CborRead read = ReadBoundedCbor(body);
    if (!read.value) return {blockLost(QStringLiteral("内容が壊れています: %1").arg(read.error))};
    if (!read.value->isMap()) return {blockLost(QStringLiteral("内容の形が違います"))};

    QStringList lost;
    QCborMap top = read.value->toMap();
    // Taking the parts out leaves just the document's own values for doc.extras. A missing key
    // gives an undefined value, which is no loss to report.
    const QCborValue parts = top.take(QLatin1String(kPartsKey));
    if (!parts.isUndefined()) applyParts(parts, doc, lost);
    doc.extras = top;
    return lost;
}
