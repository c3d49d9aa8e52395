/*
 * Converts part records and page setups to and from fixed byte layouts whose numbers are stored
 * low byte first. The encoders and decoders each spell out the same offsets, so a field moved in
 * one must move in its partner. Numbers are built by shifting bytes rather than copying structs,
 * which keeps the layout independent of the machine's byte order and of struct padding. Copying
 * and comparing go field by field, while the path functions work on the encoded record, because
 * the path area is a byte range laid over it.
 */
#include "model/PartRecord.h"

#include <bit>
#include <cstring>

namespace {

// Low byte first: 0x12345678 is stored as 78 56 34 12.
void putU32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t getU32(const char* p)
{
    uint32_t v = 0;
    // The cast to unsigned char matters where char is signed: a byte of 0x80 would otherwise widen
    // to 0xFFFFFF80 and overwrite the higher bytes.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

void putI32(char* p, int32_t v) { putU32(p, static_cast<uint32_t>(v)); }
int32_t getI32(const char* p) { return static_cast<int32_t>(getU32(p)); }

// The double travels as its 64-bit pattern, low half first, so no rounding takes place.
void putF64(char* p, double d)
{
    const uint64_t v = std::bit_cast<uint64_t>(d);
    putU32(p, static_cast<uint32_t>(v));
    putU32(p + 4, static_cast<uint32_t>(v >> 32));
}

double getF64(const char* p)
{
    const uint64_t v = uint64_t(getU32(p)) | (uint64_t(getU32(p + 4)) << 32);
    return std::bit_cast<double>(v);
}

// A font takes 76 bytes, which is why Font2 starts at 276 when Font1 starts at 200.
void encodeFont(const TPartFont& f, char* p)
{
    std::memcpy(p, f.Name, kFontNameSize);
    putI32(p + 64, f.Size);
    p[68] = static_cast<char>(f.Style);
    // The three bytes between style and colour are zeroed so that equal fonts encode to equal
    // bytes; decodeFont skips them.
    p[69] = p[70] = p[71] = 0;
    putU32(p + 72, f.Color);
}

TPartFont decodeFont(const char* p)
{
    TPartFont f;
    std::memcpy(f.Name, p, kFontNameSize);
    f.Size = getI32(p + 64);
    f.Style = static_cast<uint8_t>(p[68]);
    f.Color = getU32(p + 72);
    return f;
}

void copyFontFields(const TPartFont& from, TPartFont& to)
{
    std::memcpy(to.Name, from.Name, kFontNameSize);
    to.Size = from.Size;
    to.Style = from.Style;
    to.Color = from.Color;
}

bool sameFont(const TPartFont& a, const TPartFont& b)
{
    return std::memcmp(a.Name, b.Name, kFontNameSize) == 0 && a.Size == b.Size &&
           a.Style == b.Style && a.Color == b.Color;
}

} // namespace

// The buffer must reach through byte 387, since Kind takes four bytes from 384.
void EncodeRecord(const TPartRecord& r, char* p)
{
    putI32(p + 0, r.Left);
    putI32(p + 4, r.Top);
    putI32(p + 8, r.Width);
    putI32(p + 12, r.Height);
    std::memcpy(p + 16, r.Text, kTextSize);
    encodeFont(r.Font1, p + 200);
    encodeFont(r.Font2, p + 276);
    putI32(p + 352, r.Param1);
    putI32(p + 356, r.Param2);
    putI32(p + 360, r.Param3);
    putI32(p + 364, r.Param4);
    putI32(p + 368, r.Param5);
    putI32(p + 372, r.Param6);
    putI32(p + 376, r.Reserved1);
    putI32(p + 380, r.Reserved2);
    putI32(p + 384, r.Kind);
}

QByteArray EncodeRecord(const TPartRecord& rec)
{
    QByteArray out(kRecordSize, '\0');
    EncodeRecord(rec, out.data());
    return out;
}

TPartRecord DecodeRecord(const char* p)
{
    TPartRecord r;
    r.Left = getI32(p + 0);
    r.Top = getI32(p + 4);
    r.Width = getI32(p + 8);
    r.Height = getI32(p + 12);
    std::memcpy(r.Text, p + 16, kTextSize);
    r.Font1 = decodeFont(p + 200);
    r.Font2 = decodeFont(p + 276);
    r.Param1 = getI32(p + 352);
    r.Param2 = getI32(p + 356);
    r.Param3 = getI32(p + 360);
    r.Param4 = getI32(p + 364);
    r.Param5 = getI32(p + 368);
    r.Param6 = getI32(p + 372);
    r.Reserved1 = getI32(p + 376);
    r.Reserved2 = getI32(p + 380);
    r.Kind = getI32(p + 384);
    return r;
}

// Needs 52 bytes: a four-byte index, then six doubles of eight bytes each.
void EncodePageSetup(const TPageSetup& s, char* p)
{
    putU32(p + 0, s.PaperIndex);
    putF64(p + 4, s.Width);
    putF64(p + 12, s.Height);
    putF64(p + 20, s.TopMargin);
    putF64(p + 28, s.BottomMargin);
    putF64(p + 36, s.LeftMargin);
    putF64(p + 44, s.RightMargin);
}

TPageSetup DecodePageSetup(const char* p)
{
    TPageSetup s;
    s.PaperIndex = getU32(p + 0);
    s.Width = getF64(p + 4);
    s.Height = getF64(p + 12);
    s.TopMargin = getF64(p + 20);
    s.BottomMargin = getF64(p + 28);
    s.LeftMargin = getF64(p + 36);
    s.RightMargin = getF64(p + 44);
    return s;
}

// A field added to the record needs a line here, in SameRecord and in both codec functions.
void CopyRecordFields(const TPartRecord& from, TPartRecord& to)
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
}

// Text and font names are compared over their whole buffers, so bytes after a terminating NUL
// count as a difference too.
bool SameRecord(const TPartRecord& a, const TPartRecord& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height &&
           std::memcmp(a.Text, b.Text, kTextSize) == 0 && sameFont(a.Font1, b.Font1) &&
           sameFont(a.Font2, b.Font2) && a.Param1 == b.Param1 && a.Param2 == b.Param2 &&
           a.Param3 == b.Param3 && a.Param4 == b.Param4 && a.Param5 == b.Param5 &&
           a.Param6 == b.Param6 && a.Reserved1 == b.Reserved1 && a.Reserved2 == b.Reserved2 &&
           a.Kind == b.Kind;
}

QByteArray PathAreaBytes(const TPartRecord& rec)
{
    return EncodeRecord(rec).mid(kPathAreaOffset, kPathAreaSize);
}

void SetPathAreaBytes(TPartRecord& rec, const QByteArray& area)
{
    QByteArray bytes = EncodeRecord(rec);
    // A longer area is cut and a shorter one padded with NULs, so no byte of the previous path
    // survives and the fields behind the area keep their offsets.
    QByteArray a = area.left(kPathAreaSize);
    a.append(QByteArray(kPathAreaSize - a.size(), '\0'));
    bytes.replace(kPathAreaOffset, kPathAreaSize, a);
    rec = DecodeRecord(bytes.constData());
}

QByteArray StoredPathBytes(const TPartRecord& rec)
{
    const QByteArray area = PathAreaBytes(rec);
    const qsizetype nul = area.indexOf('\0');
    // Without a NUL the path fills the whole area.
    return nul < 0 ? area : area.left(nul);
}
