#pragma once

#include <cstdint>

#include <QByteArray>
#include <QCborMap>

// The fixed-layout record that carries every stored property of one part, and the
// page setup of a document. Field order and widths are those of the document file;
// the structs are only ever copied into and out of files field by field. A record also
// carries its part's extras: values the fixed layout cannot hold (the exact text or photo
// path, options of later versions), kept by key and saved in the file's extension block,
// so they travel wherever the record goes (undo, page copy, the clipboard).

enum PartKind : int32_t {
    pkNone = 0,
    pkText = 1,
    pkImage = 2,
    pkCalendar = 3,
    pkFrame = 4,
};

enum FontStyleBit : uint8_t {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

inline constexpr int kFontNameSize = 64;
inline constexpr int kTextSize = 184;
inline constexpr int kRecordSize = 388;
inline constexpr int kPageSetupSize = 52;
inline constexpr int kPathAreaOffset = 16;
inline constexpr int kPathAreaSize =
    253; // offsets 16..268: Text, Font1.Name, Font1.Size, Font1.Style
inline constexpr uint32_t kWindowTextColor = 0x80000008u;
inline constexpr uint32_t kWhite = 0x00FFFFFFu;

struct PartFont {
    char Name[kFontNameSize] = {};
    int32_t Size = 0;
    uint8_t Style = 0;
    uint8_t Padding[3] = {}; // never copied between records, written as zero
    uint32_t Color = 0;
};

struct PartRecord {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    char Text[kTextSize] = {};
    PartFont Font1;
    PartFont Font2;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    int32_t Param3 = 0;
    int32_t Param4 = 0;
    int32_t Param5 = 0;
    int32_t Param6 = 0;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    int32_t Kind = pkNone;
    // Not part of the 388 bytes: the extension block keeps it (see ExtensionBlock.h).
    QCborMap Extras;
};

static_assert(sizeof(PartFont) == 76);

struct PageSetup {
    uint32_t PaperIndex = 1;
    double Width = 210.0;
    double Height = 297.0;
    double TopMargin = 0.0;
    double BottomMargin = 0.0;
    double LeftMargin = 0.0;
    double RightMargin = 0.0;

    bool operator==(const PageSetup&) const = default;
};

// Field-by-field little-endian codec. `dst`/`src` point at kRecordSize bytes.
void EncodeRecord(const PartRecord& rec, char* dst);
PartRecord DecodeRecord(const char* src);
QByteArray EncodeRecord(const PartRecord& rec);

// `dst`/`src` point at kPageSetupSize bytes.
void EncodePageSetup(const PageSetup& setup, char* dst);
PageSetup DecodePageSetup(const char* src);

// Copies every field of `from` into `to`, its extras included, except the padding bytes
// after the style bytes.
void CopyRecordFields(const PartRecord& from, PartRecord& to);

// Field-wise equality, extras included, padding ignored.
bool SameRecord(const PartRecord& a, const PartRecord& b);

// The image path area: the 253 bytes from offset 16 (Text through Font1.Style).
QByteArray PathAreaBytes(const PartRecord& rec);
void SetPathAreaBytes(PartRecord& rec, const QByteArray& area); // area is padded/cut to 253 bytes
// Raw cp932 bytes of the stored path: up to the first NUL inside the path area.
QByteArray StoredPathBytes(const PartRecord& rec);
