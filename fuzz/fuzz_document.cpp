// Fuzzes the document decoder. Every accepted input must re-encode to its own bytes with
// only the parts the format ignores cleared, and decode again to the same document.
// The input is a short list of patches laid over a valid document (three bytes of offset,
// a length byte, the bytes), so the fuzzer works on any record or page-setup field with
// small inputs rather than mutating whole 186440-byte files; short raw inputs are also
// decoded as they are, to check their refusal. The input is also put after the template as
// an extension block, once as it is and once as the body behind a valid header (so the
// CBOR reader and the part entries are reached past the checksum): the fixed part must
// always open, and what it is saved as must open again without a warning. As CBOR alone,
// whatever the reader accepts is written back as it came: byte for byte, or shorter only
// where a container's head was longer than needed, and read again to the same value.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QByteArray>
#include <QJsonDocument>

#include "model/document/BoundedCbor.h"
#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/document/ExtensionBlock.h"
#include "model/document/LittleEndian.h"
#include "output/cli/DocumentInfo.h"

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
// Written into one buffer kept across runs: large fresh allocations cost more than the
// decoder itself under the sanitizers.
const QByteArray& normalised(const QByteArray& input)
{
    static QByteArray b(kDocumentSize, '\0');
    std::memcpy(b.data(), input.constData(), kDocumentSize);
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

// A document with parts of every kind on every page, as the base for the patches. Few
// parts keep each run quick; a patch can raise a page's count to forty.
QByteArray templateDocument()
{
    QByteArray b(kDocumentSize, '\0');
    for (int p = 0; p < kPageCount; ++p) {
        const int block = p * kPageBlockSize;
        const int count = 1 + p % 4;
        putI32(b, block + kPartCountOffset, count);
        putI32(b, block + 384, pkFrame);
        for (int s = 1; s < count; ++s) {
            const int rec = block + s * kRecordSize;
            putI32(b, rec + 384, 1 + (p + s) % 3);
            putI32(b, rec + 8, 10 * s);
            putI32(b, rec + 12, 5 * s);
            std::memcpy(b.data() + rec + 16, "/tmp/\x8e\xca\x90\x5e.jpg", 13);
        }
    }
    return b;
}

// `listed` has a bit for each page whose strings are checked and whose parts go into the
// JSON listing: pages no patch touched would only repeat the template at a high cost.
void exercise(const QByteArray& input, uint32_t listed = 0xFFF)
{
    // Kept across runs: large fresh allocations cost more than the decoder itself under the
    // sanitizers.
    static Document doc;
    static QByteArray encoded;
    const QString error = DecodeDocumentInto(input, doc);
    if (!error.isEmpty()) {
        check(!DecodeDocument(input).doc);
        return;
    }
    EncodeDocumentInto(doc, encoded);
    check(encoded.size() == kDocumentSize);
    // Decoding the normalised bytes again would give them back: normalising is idempotent,
    // so this one comparison also covers the second round.
    check(encoded == normalised(input));

    // Every string is read within its field (on the pages the patches reached; the others
    // hold the template's strings).
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; (listed & (1u << p)) != 0 && s < doc.partCount[p]; ++s) {
            const PartRecord& r = doc.records[p][s];
            check(FieldBytes(r.Text, kTextSize).size() <= kTextSize);
            check(StoredPathBytes(r).size() <= kPathAreaSize);
            check(FieldBytes(r.Font2.Name, kFontNameSize).size() <= kFontNameSize);
        }
    static Document listing;
    listing = doc;
    // Only the parts of one page are listed (the first a patch reached), up to its fourth
    // slot; the other pages are listed empty. A listing allocates for every field, and the
    // untouched pages' frames alone would dominate the run.
    const uint32_t first = listed & (~listed + 1);
    for (int p = 0; p < kPageCount; ++p)
        listing.partCount[p] = (first & (1u << p)) == 0 ? 0 : std::min(doc.partCount[p], 4);
    check(!QJsonDocument(DocumentInfo(listing)).toJson().isEmpty());
}

// The template's fixed part followed by `tail` always opens; what it is saved as opens
// again, to the same document and without a warning.
void exerciseBlock(const QByteArray& fixed, const QByteArray& tail)
{
    static Document doc;
    static Document again;
    static QByteArray file;
    static QByteArray encoded;
    file = fixed;
    file += tail;
    QStringList warnings;
    check(DecodeDocumentInto(file, doc, &warnings).isEmpty());
    EncodeDocumentInto(doc, encoded);
    check(encoded.left(kDocumentSize) == normalised(file));
    check(DecodeDocumentInto(encoded, again, &warnings).isEmpty());
    check(warnings.isEmpty());
    check(again == doc);
    for (int p = 0; p < kPageCount; ++p)
        for (int s = 0; s < doc.partCount[p]; ++s)
            if (!doc.records[p][s].Extras.isEmpty())
                check(!QJsonDocument(doc.records[p][s].Extras.toJsonObject()).isNull());
}

void exerciseCbor(const QByteArray& input)
{
    const CborRead read = ReadBoundedCbor(input);
    if (!read.value) {
        check(!read.error.isEmpty());
        return;
    }
    const QByteArray written = WriteCbor(*read.value);
    check(written == input || written.size() < input.size());
    const CborRead again = ReadBoundedCbor(written);
    check(again.value && *again.value == *read.value && WriteCbor(*again.value) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    exercise(input);
    static const QByteArray base = templateDocument();
    static QByteArray overlaid = templateDocument(); // restored from base after each run
    QList<QPair<uint32_t, size_t>> patched;
    uint32_t touched = 0;
    for (size_t at = 0; at + 4 <= size;) {
        const uint32_t offset =
            (uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16) %
            uint32_t(kDocumentSize);
        const size_t length =
            std::min<size_t>({data[at + 3], size - at - 4, size_t(kDocumentSize) - offset});
        std::memcpy(overlaid.data() + offset, data + at + 4, length);
        patched.append({offset, length});
        for (uint32_t page = offset / kPageBlockSize;
             page < uint32_t(kPageCount) && page * kPageBlockSize < offset + length; ++page)
            touched |= 1u << page;
        at += 4 + length;
    }
    exercise(overlaid, touched);
    exerciseBlock(base, input);
    exerciseBlock(base, ExtensionBlockOf(input));
    exerciseCbor(input);
    for (const auto& [offset, length] : patched)
        std::memcpy(overlaid.data() + offset, base.constData() + offset, length);
    return 0;
}
