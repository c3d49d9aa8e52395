#include "model/DocumentFile.h"
#include "model/LittleEndian.h"

#include <algorithm>
#include <cstring>

#include <QFile>

#include "model/SafeFile.h"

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
    return DecodedDocument{nullptr, why};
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
    if (out.size() != kDocumentSize) out.resize(kDocumentSize);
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

static void fill(const QByteArray& bytes, Document& doc)
{
    const char* base = bytes.constData();
    for (int p = 0; p < kPageCount; ++p) {
        const char* block = base + p * kPageBlockSize;
        const int32_t count = GetI32(block + kPartCountOffset);
        doc.partCount[p] = count;
        // Slots above the count are empty in the model, whatever a damaged file holds there.
        for (int s = 0; s < kSlotsPerPage; ++s)
            doc.records[p][s] = s < count ? DecodeRecord(block + s * kRecordSize) : TPartRecord();
    }
    doc.setup = DecodePageSetup(base + kPageSetupOffset);
}

DecodedDocument DecodeDocument(const QByteArray& bytes)
{
    const QString error = refusalOf(bytes);
    if (!error.isEmpty()) return refused(error);
    auto doc = std::make_unique<Document>();
    fill(bytes, *doc);
    return DecodedDocument{std::move(doc), QString()};
}

QString DecodeDocumentInto(const QByteArray& bytes, Document& doc)
{
    const QString error = refusalOf(bytes);
    if (error.isEmpty()) fill(bytes, doc);
    return error;
}

DecodedDocument ReadDocumentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    // Only the document's own bytes matter; anything after them is never read.
    const QByteArray bytes = file.read(kDocumentSize);
    if (file.error() != QFileDevice::NoError)
        return refused(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return DecodeDocument(bytes);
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
