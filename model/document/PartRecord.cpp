/*
 * Turns part records and page setups into their fixed little-endian bytes and back, and copies and
 * compares records field by field. Encoders and decoders each spell out the same offsets, so
 * moving a field means changing both sides together. The path area functions work on the encoded
 * bytes rather than on the struct, because the area runs over Text and into Font1. Extras are
 * outside the byte layout, so a trip through the bytes drops them unless the caller carries them
 * across.
 */
#include "model/document/PartRecord.h"
#include "model/document/LittleEndian.h"

#include <bit>
#include <cstring>

namespace
{

void putF64(char* p, double d)
{
    // The low half goes first, which keeps all eight bytes little-endian: 1.0 is
    // 0x3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
    const uint64_t v = std::bit_cast<uint64_t>(d);
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}

double getF64(const char* p)
{
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    const uint64_t v = uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32);
    return std::bit_cast<double>(v);
}

void encodeFont(const PartFont& f, char* p)
{
    std::memcpy(p, f.Name, kFontNameSize);
    PutI32(p + 64, f.Size);
    p[68] = static_cast<char>(f.Style);
    // Zeros are written here instead of f.Padding, so records with equal fields encode to equal
    // bytes whatever the buffer held before.
    p[69] = p[70] = p[71] = 0;
    PutU32(p + 72, f.Color);
}

PartFont decodeFont(const char* p)
{
    PartFont f;
    std::memcpy(f.Name, p, kFontNameSize);
    f.Size = GetI32(p + 64);
    f.Style = static_cast<uint8_t>(p[68]);
    f.Color = GetU32(p + 72);
    return f;
}

void copyFontFields(const PartFont& from, PartFont& to)
{
    std::memcpy(to.Name, from.Name, kFontNameSize);
    to.Size = from.Size;
    to.Style = from.Style;
    to.Color = from.Color;
}

bool sameFont(const PartFont& a, const PartFont& b)
{
    // All 64 name bytes count, so two names that differ only after their first NUL are different.
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}

} // namespace

void EncodeRecord(const PartRecord& r, char* p)
{
    PutI32(p + 0, r.Left);
    PutI32(p + 4, r.Top);
    PutI32(p + 8, r.Width);
    PutI32(p + 12, r.Height);
    std::memcpy(p + 16, r.Text, kTextSize);
    // A font takes 76 bytes: the first fills 200..275, the second 276..351, and Param1 follows at
    // 352.
    encodeFont(r.Font1, p + 200);
    encodeFont(r.Font2, p + 276);
    PutI32(p + 352, r.Param1);
    PutI32(p + 356, r.Param2);
    PutI32(p + 360, r.Param3);
    PutI32(p + 364, r.Param4);
    PutI32(p + 368, r.Param5);
    PutI32(p + 372, r.Param6);
    PutI32(p + 376, r.Reserved1);
    PutI32(p + 380, r.Reserved2);
    PutI32(p + 384, r.Kind);
}

QByteArray EncodeRecord(const PartRecord& rec)
{
    QByteArray out(kRecordSize, '\0');
    EncodeRecord(rec, out.data());
    return out;
}

PartRecord DecodeRecord(const char* p)
{
    // Extras stays empty in the result, since the bytes hold nothing for it.
    PartRecord r;
    r.Left = GetI32(p + 0);
    r.Top = GetI32(p + 4);
    r.Width = GetI32(p + 8);
    r.Height = GetI32(p + 12);
    std::memcpy(r.Text, p + 16, kTextSize);
    r.Font1 = decodeFont(p + 200);
    r.Font2 = decodeFont(p + 276);
    r.Param1 = GetI32(p + 352);
    r.Param2 = GetI32(p + 356);
    r.Param3 = GetI32(p + 360);
    r.Param4 = GetI32(p + 364);
    r.Param5 = GetI32(p + 368);
    r.Param6 = GetI32(p + 372);
    r.Reserved1 = GetI32(p + 376);
    r.Reserved2 = GetI32(p + 380);
    r.Kind = GetI32(p + 384);
    return r;
}

void EncodePageSetup(const PageSetup& s, char* p)
{
    // The 4-byte index leaves the doubles off 8-byte alignment, so they go through putF64. Six of
    // them after it end at 4 + 48 = 52, kPageSetupSize.
    PutU32(p + 0, s.PaperIndex);
    putF64(p + 4, s.Width);
    putF64(p + 12, s.Height);
    putF64(p + 20, s.TopMargin);
    putF64(p + 28, s.BottomMargin);
    putF64(p + 36, s.LeftMargin);
    putF64(p + 44, s.RightMargin);
}

PageSetup DecodePageSetup(const char* p)
{
    PageSetup s;
    s.PaperIndex = GetU32(p + 0);
    s.Width = getF64(p + 4);
    s.Height = getF64(p + 12);
    s.TopMargin = getF64(p + 20);
    s.BottomMargin = getF64(p + 28);
    s.LeftMargin = getF64(p + 36);
    s.RightMargin = getF64(p + 44);
    return s;
}

void CopyRecordFields(const PartRecord& from, PartRecord& to)
{
    to.Left = from.Left;
    to.Top = from.Top;
    to.Width = from.Width;
    to.Height = from.Height;
    std::memcpy(to.Text, from.Text, kTextSize);
    copyFontFields(from.Font1, to.Font1);
    copyFontFields(from.Font2, to.Font2);
    to.Param1 = from.Param1;
    to.Param2 = from.Param2;
    to.Param3 = from.Param3;
    to.Param4 = from.Param4;
    to.Param5 = from.Param5;
    to.Param6 = from.Param6;
    to.Reserved1 = from.Reserved1;
    to.Reserved2 = from.Reserved2;
    to.Kind = from.Kind;
    to.Extras = from.Extras;
}

bool SameRecord(const PartRecord& a, const PartRecord& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height &&
           std::memcmp(a.Text, b.Text, kTextSize) == 0 && sameFont(a.Font1, b.Font1) &&
           sameFont(a.Font2, b.Font2) && a.Param1 == b.Param1 && a.Param2 == b.Param2 &&
           a.Param3 == b.Param3 && a.Param4 == b.Param4 && a.Param5 == b.Param5 &&
           a.Param6 == b.Param6 && a.Reserved1 == b.Reserved1 && a.Reserved2 == b.Reserved2 &&
           a.Kind == b.Kind && a.Extras == b.Extras;
}

QByteArray PathAreaBytes(const PartRecord& rec)
{
    return EncodeRecord(rec).mid(kPathAreaOffset, kPathAreaSize);
}

void SetPathAreaBytes(PartRecord& rec, const QByteArray& area)
{
    QByteArray bytes = EncodeRecord(rec);
    QByteArray a = area.left(kPathAreaSize);
    // Cutting first keeps the padding count from going negative: 10 bytes gain 243 zeros, 300 are
    // cut to 253. The replacement then has the area's exact length and later fields keep their
    // offsets.
    a.append(QByteArray(kPathAreaSize - a.size(), '\0'));
    bytes.replace(kPathAreaOffset, kPathAreaSize, a);
    // The extras are no part of the bytes: a new path keeps the part's other values.
    QCborMap extras = std::move(rec.Extras);
    // This overwrites Font1's name, size and style with path bytes or zeros; Font1.Color, at 272,
    // survives.
    rec = DecodeRecord(bytes.constData());
    rec.Extras = std::move(extras);
}

QByteArray StoredPathBytes(const PartRecord& rec)
{
    const QByteArray area = PathAreaBytes(rec);
    // A path that fills the whole area has no NUL, and then all 253 bytes are the path.
    const qsizetype nul = area.indexOf('\0');
    return nul < 0 ? area : area.left(nul);
}
