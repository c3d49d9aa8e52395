// Fuzzes the document decoder. Every accepted input must re-encode to its own bytes with
// only the parts the format ignores cleared, and decode again to the same document.
// Short inputs are also laid over a valid document at an offset they choose, so the
// fuzzer reaches the record fields without having to find a whole valid file first.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QJsonDocument>

#include "model/Cp932.h"
#include "model/DocumentFile.h"
#include "model/LittleEndian.h"
#include "output/DocumentPages.h"

namespace
{

void check(bool ok)
{
    if (!ok) std::abort();
}

int32_t getI32(const QByteArray& b, int at)
{
    return GetI32(b.constData() + at);
}
void putI32(QByteArray& b, int at, int32_t value)
{
    PutI32(b.data() + at, value);
}

// What an accepted file becomes when written again: its first kDocumentSize bytes with
// unused slots, font padding, reserved bytes and the tail after the page setup zeroed.
QByteArray normalised(const QByteArray& input)
{
    QByteArray b = input.left(kDocumentSize);
    for (int p = 0; p < kPageCount; ++p) {
        const int block = p * kPageBlockSize;
        const int count = getI32(b, block + kPartCountOffset);
        for (int s = 0; s < kSlotsPerPage; ++s) {
            const int rec = block + s * kRecordSize;
            if (s >= count) {
                std::memset(b.data() + rec, 0, kRecordSize);
                continue;
            }
            std::memset(b.data() + rec + 269, 0, 3);
            std::memset(b.data() + rec + 345, 0, 3);
        }
        std::memset(b.data() + block + 15520, 0, 8);
    }
    std::memset(b.data() + kPageSetupOffset + kPageSetupSize, 0, 4);
    return b;
}

// A document with parts of every kind, as a base for short inputs.
QByteArray templateDocument()
{
    QByteArray b(kDocumentSize, '\0');
    for (int p = 0; p < kPageCount; ++p) {
        const int block = p * kPageBlockSize;
        const int count = 1 + (p * 7) % kSlotsPerPage;
        putI32(b, block + kPartCountOffset, count);
        putI32(b, block + 384, pkFrame);
        for (int s = 1; s < count; ++s) {
            const int rec = block + s * kRecordSize;
            putI32(b, rec + 384, 1 + s % 3);
            putI32(b, rec + 8, 10 * s);
            putI32(b, rec + 12, 5 * s);
            std::memcpy(b.data() + rec + 16, "/tmp/\x8e\xca\x90\x5e.jpg", 13);
        }
    }
    return b;
}

void exercise(const QByteArray& input)
{
    const DecodedDocument decoded = DecodeDocument(input);
    if (!decoded.doc) {
        check(!decoded.error.isEmpty());
        return;
    }
    const Document& doc = *decoded.doc;
    const QByteArray encoded = EncodeDocument(doc);
    check(encoded.size() == kDocumentSize);
    check(encoded == normalised(input));
    const DecodedDocument again = DecodeDocument(encoded);
    check(again.doc && EncodeDocument(*again.doc) == encoded);

    // Every string is read within its field.
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < doc.partCount[p]; ++s) {
            const TPartRecord& r = doc.records[p][s];
            check(FieldBytes(r.Text, kTextSize).size() <= kTextSize);
            check(StoredPathBytes(r).size() <= kPathAreaSize);
            check(FieldBytes(r.Font2.Name, kFontNameSize).size() <= kFontNameSize);
        }
    check(!QJsonDocument(DocumentInfo(doc)).toJson().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    exercise(input);
    if (size >= 4 && size < size_t(kDocumentSize)) {
        static const QByteArray base = templateDocument();
        QByteArray overlaid = base;
        const int offset = int(uint32_t(getI32(input, 0)) % uint32_t(kDocumentSize));
        const QByteArray patch = input.mid(4).left(kDocumentSize - offset);
        overlaid.replace(offset, patch.size(), patch);
        exercise(overlaid);
    }
    return 0;
}
