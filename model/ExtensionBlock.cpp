/*
 * Packs contents that do not fit the fixed document records into a checksummed block of CBOR, and
 * puts such a block back into a document. Each part's extras travel with their page, slot and a
 * fingerprint of the encoded record, and are restored only where the fingerprint still matches.
 * The document's records and part counts must therefore be in place before a block is applied. A
 * damaged header or body rejects the whole block, while a bad part entry costs only itself; both
 * are reported as lines for the user.
 */
#include "model/ExtensionBlock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QCborArray>
#include <QCborValue>
#include <QCryptographicHash>

#include "model/BoundedCbor.h"
#include "model/LittleEndian.h"
#include "model/PartFields.h"
#include "model/PartStrings.h"

namespace
{

const QString kPage = QStringLiteral("page");
const QString kSlot = QStringLiteral("slot");
const QString kFingerprint = QStringLiteral("fp");
constexpr int kFingerprintSize = 8;

// These keys say where an entry belongs. Encoding and decoding both filter them out of the extras,
// so an extra of the same name cannot overwrite the placement.
bool reservedPartKey(const QCborValue& key)
{
    return key == QCborValue(kPage) || key == QCborValue(kSlot) || key == QCborValue(kFingerprint);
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

QString partLost(int page, int slot, const QCborMap& values, const QString& why)
{
    QStringList names;
    for (auto it = values.begin(); it != values.end(); ++it)
        names << keyName(it.key());
    // Slot 0 is reported as the page's sheet, so the other slots keep their number while the
    // zero-based page gets one added: page 0, slot 3 reads as part 3 of page 1.
    const QString where = slot == 0
                              ? QStringLiteral("%1ﾍﾟｰｼﾞの台紙").arg(page + 1)
                              : QStringLiteral("%1ﾍﾟｰｼﾞの%2番目の部品").arg(page + 1).arg(slot);
    return QStringLiteral("%1の%2を使わずに開きました（%3）。")
        .arg(where, names.join(QStringLiteral("、")), why);
}

// The slots actually in use on a page: a damaged count never reaches past forty.
int usedSlots(int32_t count)
{
    return std::clamp<int32_t>(count, 0, kSlotsPerPage);
}

// A part entry's values: everything but its place and fingerprint.
QCborMap valuesOf(const QCborMap& entry)
{
    QCborMap values;
    for (auto it = entry.begin(); it != entry.end(); ++it)
        if (!reservedPartKey(it.key())) values.insert(it.key(), it.value());
    return values;
}

void applyParts(const QCborValue& parts, Document& doc, QStringList& lost)
{
    if (!parts.isArray()) {
        lost << QStringLiteral("部品ごとの拡張ﾃﾞｰﾀの形が違うため、すべて使わずに開きました。");
        return;
    }
    std::array<std::array<bool, kSlotsPerPage>, kPageCount> seen{};
    int broken = 0;
    for (const QCborValue& e : parts.toArray()) {
        const QCborMap entry = e.toMap();
        const QCborValue page = entry.value(kPage);
        const QCborValue slot = entry.value(kSlot);
        const QCborValue fp = entry.value(kFingerprint);
        // The order matters: the page range is tested before the page indexes partCount. An entry
        // for a slot at or above the page's count is counted as broken.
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
        const QCborMap values = valuesOf(entry);
        TPartRecord& rec = doc.records[p][s];
        if (seen[p][s]) {
            lost << partLost(p, s, values, QStringLiteral("同じ部品の情報が二つあります"));
        } else if (fp.toByteArray() != PartFingerprint(rec)) {
            lost << partLost(p, s, values,
                             QStringLiteral("部品が別のﾌﾟﾛｸﾞﾗﾑで書き換えられています"));
        } else {
            rec.Extras = values;
        }
        // Set after a fingerprint mismatch too, so a second entry for the slot is reported as a
        // duplicate even if its own fingerprint would match.
        seen[p][s] = true;
    }
    if (broken > 0) lost << QStringLiteral("壊れた部品情報%1件を使わずに開きました。").arg(broken);
}

} // namespace

// Table-driven CRC-32 with the reflected polynomial, as zip and PNG use it: the ASCII text
// "123456789" gives 0xCBF43926, and empty input gives 0.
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

// The first eight bytes of the SHA-256 of the encoded record. A change in what EncodeRecord writes
// for a part changes the result, and blocks stored earlier then no longer match that part.
QByteArray PartFingerprint(const TPartRecord& rec)
{
    return QCryptographicHash::hash(EncodeRecord(rec), QCryptographicHash::Sha256)
        .left(kFingerprintSize);
}

QByteArray EncodeExtensionBlock(const Document& doc)
{
    QCborArray parts;
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < usedSlots(doc.partCount[p]); ++s) {
            const TPartRecord& rec = doc.records[p][s];
            if (rec.Extras.isEmpty()) continue;
            QCborMap entry{{kPage, p}, {kSlot, s}, {kFingerprint, PartFingerprint(rec)}};
            for (auto it = rec.Extras.begin(); it != rec.Extras.end(); ++it)
                if (!reservedPartKey(it.key())) entry.insert(it.key(), it.value());
            // The three placement keys are present in each entry, so one with nothing more carries
            // no values and is not written.
            if (entry.size() > 3) parts.append(entry);
        }
    QCborMap top;
    if (!parts.isEmpty()) top.insert(QLatin1String(kPartsKey), parts);
    // The parts key belongs to the list built above; one found in the document's own extras is
    // skipped so that it cannot replace that list.
    for (auto it = doc.extras.begin(); it != doc.extras.end(); ++it)
        if (it.key() != QCborValue(QLatin1String(kPartsKey))) top.insert(it.key(), it.value());
    if (top.isEmpty()) return QByteArray();

    return ExtensionBlockOf(QCborValue(top).toCbor());
}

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
    // The subtraction cannot go negative, because the header size was checked above. Bytes beyond
    // the stated length are ignored.
    if (length > quint64(tail.size() - kExtensionHeaderSize))
        return {blockLost(QStringLiteral("ﾌｧｲﾙの終わりが途中で切れています"))};
    // Refers to the bytes of `tail` without copying them, so it must not outlive `tail`.
    const QByteArray body = QByteArray::fromRawData(h + kExtensionHeaderSize, length);
    if (Crc32(body) != GetU32(h + 16)) return {blockLost(QStringLiteral("ﾁｪｯｸｻﾑが合いません"))};
    const CborRead read = ReadBoundedCbor(body);
    if (!read.value) return {blockLost(QStringLiteral("内容が壊れています: %1").arg(read.error))};
    if (!read.value->isMap()) return {blockLost(QStringLiteral("内容の形が違います"))};

    QStringList lost;
    QCborMap top = read.value->toMap();
    // Taken out of the map, so that the document's extras receive only the remaining keys,
    // replacing what they held before. The returns above leave the document unchanged.
    const QCborValue parts = top.take(QLatin1String(kPartsKey));
    if (!parts.isUndefined()) applyParts(parts, doc, lost);
    doc.extras = top;
    return lost;
}
