#include "model/document/DocumentFile.h"
#include "model/document/LittleEndian.h"

#include <algorithm>
#include <cstring>

#include "model/document/ExtensionBlock.h"
#include "model/files/RegularFile.h"
#include "model/files/SafeFile.h"

namespace
{

// Slots actually written or read for a page: a count outside 1..40 never reaches past
// the forty records of the block.
int usedSlots(int32_t partCount)
{
    return std::clamp<int32_t>(partCount, 0, kSlotsPerPage);
}

DecodedDocument refused(const QString& why)
{
    return DecodedDocument{nullptr, why, {}};
}

} // namespace

QByteArray EncodeDocument(const Document& doc)
{
    QByteArray out;
    EncodeDocumentInto(doc, out);
    return out;
}

void EncodeDocumentInto(const Document& doc, QByteArray& out)
{
    const QByteArray block = EncodeExtensionBlock(doc);
    if (out.size() != kDocumentSize + block.size()) out.resize(kDocumentSize + block.size());
    char* base = out.data();
    std::memset(base, 0, kDocumentSize);
    for (int p = 0; p < kPageCount; ++p) {
        char* block = base + p * kPageBlockSize;
        const int used = usedSlots(doc.partCount[p]);
        for (int s = 0; s < used; ++s)
            EncodeRecord(doc.records[p][s], block + s * kRecordSize);
        // The 8 reserved bytes before the count stay zero.
        PutI32(block + kPartCountOffset, doc.partCount[p]);
    }
    EncodePageSetup(doc.setup, base + kPageSetupOffset);
    // The 4 bytes after the page setup stay zero.
    if (!block.isEmpty()) std::memcpy(base + kDocumentSize, block.constData(), block.size());
}

// Why `bytes` are no document, or an empty text.
static QString refusalOf(const QByteArray& bytes)
{
    if (bytes.size() < kDocumentSize)
        return QStringLiteral("the file holds %1 bytes, fewer than the %2 of a document")
            .arg(bytes.size())
            .arg(kDocumentSize);
    for (int p = 0; p < kPageCount; ++p) {
        const int32_t count = GetI32(bytes.constData() + p * kPageBlockSize + kPartCountOffset);
        if (count < 1 || count > kSlotsPerPage)
            return QStringLiteral("page %1 claims %2 parts (1 to %3 are possible)")
                .arg(p + 1)
                .arg(count)
                .arg(kSlotsPerPage);
    }
    return QString();
}

static QStringList fill(const QByteArray& bytes, Document& doc)
{
    const char* base = bytes.constData();
    for (int p = 0; p < kPageCount; ++p) {
        const char* block = base + p * kPageBlockSize;
        const int32_t count = GetI32(block + kPartCountOffset);
        doc.partCount[p] = count;
        // Slots above the count are empty in the model, whatever a damaged file holds there.
        for (int s = 0; s < kSlotsPerPage; ++s)
            doc.records[p][s] = s < count ? DecodeRecord(block + s * kRecordSize) : PartRecord();
    }
    doc.setup = DecodePageSetup(base + kPageSetupOffset);
    doc.extras = QCborMap();
    // The records are complete without the block: whatever of it cannot be used is only
    // left out, and said.
    return ApplyExtensionBlock(
        QByteArray::fromRawData(base + kDocumentSize, bytes.size() - kDocumentSize), doc);
}

DecodedDocument DecodeDocument(const QByteArray& bytes)
{
    const QString error = refusalOf(bytes);
    if (!error.isEmpty()) return refused(error);
    auto doc = std::make_unique<Document>();
    QStringList warnings = fill(bytes, *doc);
    return DecodedDocument{std::move(doc), QString(), std::move(warnings)};
}

QString DecodeDocumentInto(const QByteArray& bytes, Document& doc, QStringList* warnings)
{
    const QString error = refusalOf(bytes);
    if (error.isEmpty()) {
        QStringList lost = fill(bytes, doc);
        if (warnings) *warnings = std::move(lost);
    }
    return error;
}

DecodedDocument ReadDocumentFile(const QString& path)
{
    // A file longer than a document with the largest block is cut there: its block's
    // length then points past the end, and the fixed part still opens.
    const RegularFileRead read = ReadRegularFile(path, kDocumentFileLimit, true);
    switch (read.status) {
    case RegularFileRead::Status::Read:
        return DecodeDocument(read.bytes);
    case RegularFileRead::Status::Missing:
        return refused(QStringLiteral("cannot open %1: no such file").arg(path));
    case RegularFileRead::Status::NotRegular:
        return refused(QStringLiteral("cannot open %1: not a regular file").arg(path));
    case RegularFileRead::Status::TooLarge:
    case RegularFileRead::Status::Failed:
        break;
    }
    return refused(QStringLiteral("cannot open %1: it cannot be read").arg(path));
}

QString DocumentWarningMessage(const QStringList& warnings)
{
    constexpr int kShown = 8;
    QStringList lines = warnings.mid(0, kShown);
    if (warnings.size() > kShown) lines << QStringLiteral("ほか%1件").arg(warnings.size() - kShown);
    return lines.join(QLatin1Char('\n'));
}

bool WriteDocumentFile(const QString& path, const QByteArray& bytes)
{
    return WriteFileSafely(path, bytes);
}

QString DocumentReadMessage()
{
    return QStringLiteral(
        "ﾌｧｲﾙの読み込みが出来ません。\nﾌｨﾙが壊れているか、Pelmoraﾌｧｲﾙではありません。");
}

QString DocumentWriteMessage()
{
    return QStringLiteral("ﾌｧｲﾙに書込みが出来ません。\n書込み先ﾃﾞｨｽｸを確認して下さい。");
}
