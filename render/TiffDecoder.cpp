#include "render/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

#include "render/JpegDecoder.h"
#include "render/PictureBudget.h"

namespace
{

// No single allocation of libtiff's may be larger: a strip or tile it reads, a directory's
// arrays. A scanner's strips are far smaller; a forged header asking for more is damage.
constexpr tmsize_t kMaxTiffAllocation = tmsize_t(256) << 20;

// Rows of an RGBA band read through libtiff's converters are at most this many bytes.
constexpr qint64 kMaxBandBytes = qint64(32) << 20;

// The file's bytes as libtiff reads them: from the mapping, never copied whole.
struct MemoryFile {
    const char* data;
    toff_t size;
    toff_t at = 0;
    char problem[512] = {}; // the first error libtiff reported
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size)
{
    auto* f = static_cast<MemoryFile*>(h);
    if (size <= 0 || f->at >= f->size) return 0;
    const toff_t n = std::min<toff_t>(toff_t(size), f->size - f->at);
    std::memcpy(buffer, f->data + f->at, size_t(n));
    f->at += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto* f = static_cast<MemoryFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = f->at;
    else if (whence == SEEK_END)
        base = f->size;
    // Offsets come from the file: one past any size is kept there, and reads then find
    // nothing.
    const toff_t to = base + offset < base ? ~toff_t(0) : base + offset;
    f->at = to;
    return to;
}

int closeProc(thandle_t)
{
    return 0;
}
toff_t sizeProc(thandle_t h)
{
    return static_cast<MemoryFile*>(h)->size;
}

int mapProc(thandle_t h, void** base, toff_t* size)
{
    auto* f = static_cast<MemoryFile*>(h);
    *base = const_cast<char*>(f->data);
    *size = f->size;
    return 1;
}

void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* f = static_cast<MemoryFile*>(user);
    if (f->problem[0] == '\0') {
        char text[400];
        std::vsnprintf(text, sizeof text, format, args);
        std::snprintf(f->problem, sizeof f->problem, "%s%s%s", module ? module : "",
                      module ? ": " : "", text);
    }
    return 1; // handled: nothing goes to the process's own handler
}

int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openTiff(MemoryFile& file)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &file);
    TIFF* tif = TIFFClientOpenExt("photo", "r", &file, readProc, writeProc, seekProc, closeProc,
                                  sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    return TiffHandle(tif);
}

// Only a date in the camera's form sorts correctly; blanks and others are no date.
QString dateOf(const char* text)
{
    constexpr int kLength = 19; // "YYYY:MM:DD HH:MM:SS"
    if (!text || std::strlen(text) < size_t(kLength)) return {};
    for (int i = 0; i < kLength; ++i) {
        const char c = text[i];
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        if (separator ? !(c == ':' || c == ' ') : !(c >= '0' && c <= '9')) return {};
    }
    return QString::fromLatin1(text, kLength);
}

RasterHeader headerOf(TIFF* tif, bool withDate)
{
    RasterHeader header;
    uint32_t w = 0, h = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) ||
        w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return header;
    header.stored = QSize(int(w), int(h));
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    header.orientation = OrientationOfTag(orientation);
    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0 &&
        qsizetype(iccLength) <= kMaxIccProfileBytes)
        header.icc = QByteArray(static_cast<const char*>(icc), qsizetype(iccLength));
    if (withDate) {
        toff_t exif = 0;
        if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif) && exif != 0 &&
            TIFFReadEXIFDirectory(tif, exif)) {
            char* taken = nullptr;
            if (TIFFGetField(tif, EXIFTAG_DATETIMEORIGINAL, &taken)) header.taken = dateOf(taken);
        }
    }
    return header;
}

// Rows of the stored picture brought down to a smaller one as they come: each picture pixel
// is the average of the stored pixels it covers (the stored columns and rows are shared out
// in proportion). Only one row of sums is held.
class Shrinker
{
public:
    Shrinker(QSize stored, QImage& out) : stored(stored), out(out), sums(size_t(out.width()) * 3)
    {
        const int w = out.width();
        columnOf.resize(size_t(stored.width()));
        columnCount.assign(size_t(w), 0);
        for (int x = 0; x < stored.width(); ++x) {
            columnOf[size_t(x)] = int(qint64(x) * w / stored.width());
            ++columnCount[size_t(columnOf[size_t(x)])];
        }
    }

    // The next stored row, opaque RGB (0xffRRGGBB).
    void add(const QRgb* row)
    {
        const int target = int(qint64(y) * out.height() / stored.height());
        if (target != currentRow) flush(target);
        for (int x = 0; x < stored.width(); ++x) {
            quint64* s = &sums[size_t(columnOf[size_t(x)]) * 3];
            s[0] += qRed(row[x]);
            s[1] += qGreen(row[x]);
            s[2] += qBlue(row[x]);
        }
        ++rowsInSum;
        ++y;
    }

    void finish() { flush(-1); }

private:
    void flush(int next)
    {
        if (currentRow >= 0 && rowsInSum > 0) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(currentRow));
            for (int x = 0; x < out.width(); ++x) {
                const quint64 n = quint64(columnCount[size_t(x)]) * quint64(rowsInSum);
                const quint64* s = &sums[size_t(x) * 3];
                line[x] =
                    qRgb(int((s[0] + n / 2) / n), int((s[1] + n / 2) / n), int((s[2] + n / 2) / n));
            }
        }
        std::fill(sums.begin(), sums.end(), 0);
        rowsInSum = 0;
        currentRow = next;
    }

    QSize stored;
    QImage& out;
    std::vector<quint64> sums;
    std::vector<int> columnOf;
    std::vector<int> columnCount;
    int y = 0;
    int currentRow = -1;
    int rowsInSum = 0;
};

// On white, for a colour `c` already multiplied by its alpha `a`.
inline int onWhite(int c, int a)
{
    return std::min(255, c + 255 - a);
}

// The layouts read a scanline at a time (the rows come in order, each decoded once): strips
// of 8- or 16-bit unsigned grey, RGB or 8-bit palette samples, interleaved.
struct ScanlineLayout {
    uint16_t photometric = 0, bits = 0, samples = 0;
    bool alpha = false, associated = false;
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
};

bool scanlineLayout(TIFF* tif, ScanlineLayout& l)
{
    if (TIFFIsTiled(tif)) return false;
    uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return false;
    if (planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT) return false;
    int colours;
    switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        colours = 1;
        if (l.bits != 8 && l.bits != 16) return false;
        break;
    case PHOTOMETRIC_RGB:
        colours = 3;
        if (l.bits != 8 && l.bits != 16) return false;
        break;
    case PHOTOMETRIC_PALETTE:
        colours = 1;
        if (l.bits != 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &l.red, &l.green, &l.blue))
            return false;
        break;
    default:
        return false;
    }
    if (l.samples < colours) return false;
    if (l.samples > colours) {
        uint16_t count = 0;
        uint16_t* kinds = nullptr;
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds);
        if (count > 0 && kinds && l.photometric != PHOTOMETRIC_PALETTE) {
            l.alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
            l.associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
        }
    }
    return true;
}

// One scanline of `l` as opaque RGB on white.
void scanlineToRgb(const ScanlineLayout& l, const void* line, int width, QRgb* out)
{
    const auto* b8 = static_cast<const uint8_t*>(line);
    const auto* b16 = static_cast<const uint16_t*>(line);
    const auto sample = [&](qsizetype i) -> int { return l.bits == 8 ? b8[i] : b16[i] >> 8; };
    const int colours = l.photometric == PHOTOMETRIC_RGB ? 3 : 1;
    for (int x = 0; x < width; ++x) {
        const qsizetype at = qsizetype(x) * l.samples;
        int r, g, b;
        if (l.photometric == PHOTOMETRIC_PALETTE) {
            const int i = b8[at];
            r = l.red[i] >> 8;
            g = l.green[i] >> 8;
            b = l.blue[i] >> 8;
        } else if (colours == 3) {
            r = sample(at);
            g = sample(at + 1);
            b = sample(at + 2);
        } else {
            r = g = b = l.photometric == PHOTOMETRIC_MINISWHITE ? 255 - sample(at) : sample(at);
        }
        if (l.alpha) {
            const int a = sample(at + colours);
            if (!l.associated) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            r = onWhite(r, a);
            g = onWhite(g, a);
            b = onWhite(b, a);
        }
        out[x] = qRgb(r, g, b);
    }
}

bool readScanlines(TIFF* tif, const ScanlineLayout& l, QSize stored, Shrinker& shrink)
{
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    const qint64 needed = qint64(stored.width()) * l.samples * (l.bits / 8);
    if (lineBytes <= 0 || lineBytes < needed) return false;
    std::vector<uint8_t> buffer(size_t(lineBytes) + 16);
    std::vector<QRgb> rgb(size_t(stored.width()));
    for (int y = 0; y < stored.height(); ++y) {
        if (TIFFReadScanline(tif, buffer.data(), uint32_t(y), 0) < 0) return false;
        scanlineToRgb(l, buffer.data(), stored.width(), rgb.data());
        shrink.add(rgb.data());
    }
    return true;
}

// Every other layout through libtiff's own converters, a band of whole strips or tiles at a
// time (fewer rows where those are very large), top row first.
bool readRgbaBands(TIFF* tif, MemoryFile& file, QSize stored, Shrinker& shrink)
{
    // The picture comes as stored: the orientation is applied to the picture brought down.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
        if (file.problem[0] == '\0')
            std::snprintf(file.problem, sizeof file.problem, "%s", message);
        return false;
    }
    TIFFRGBAImage img;
    if (!TIFFRGBAImageBegin(&img, tif, 1, message)) {
        if (file.problem[0] == '\0')
            std::snprintf(file.problem, sizeof file.problem, "%s", message);
        return false;
    }
    img.req_orientation = ORIENTATION_TOPLEFT;
    uint32_t band = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    const qint64 rowBytes = qint64(stored.width()) * 4;
    const uint32_t most = uint32_t(std::max<qint64>(1, kMaxBandBytes / rowBytes));
    band = std::clamp<uint32_t>(band, 1, std::min<uint32_t>(most, uint32_t(stored.height())));
    std::vector<uint32_t> raster;
    raster.resize(size_t(stored.width()) * band);
    std::vector<QRgb> rgb(size_t(stored.width()));
    bool ok = true;
    for (uint32_t y = 0; ok && y < uint32_t(stored.height()); y += band) {
        const uint32_t rows = std::min<uint32_t>(band, uint32_t(stored.height()) - y);
        img.row_offset = int(y);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), uint32_t(stored.width()), rows)) {
            ok = false;
            break;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* in = raster.data() + size_t(r) * size_t(stored.width());
            for (int x = 0; x < stored.width(); ++x) {
                const uint32_t p = in[x];
                const int a = int(TIFFGetA(p));
                rgb[size_t(x)] = qRgb(onWhite(int(TIFFGetR(p)), a), onWhite(int(TIFFGetG(p)), a),
                                      onWhite(int(TIFFGetB(p)), a));
            }
            shrink.add(rgb.data());
        }
    }
    TIFFRGBAImageEnd(&img);
    return ok;
}

} // namespace

RasterHeader ReadTiffHeader(const QByteArray& data)
{
    MemoryFile file{data.constData(), toff_t(data.size())};
    const TiffHandle tif = openTiff(file);
    if (!tif) return RasterHeader();
    return headerOf(tif.get(), true);
}

RasterDecoded DecodeTiff(const QByteArray& data, const RasterPlanner& plan)
{
    RasterDecoded out;
    MemoryFile file{data.constData(), toff_t(data.size())};
    const TiffHandle tif = openTiff(file);
    if (tif) out.header = headerOf(tif.get(), false);
    if (!out.header.isValid()) {
        out.problem = file.problem[0] ? QString::fromLocal8Bit(file.problem)
                                      : QStringLiteral("No TIFF header");
        return out;
    }
    QSize size;
    if (!PlanRasterSize(plan, out, &size)) return out;
    const QSize stored = out.header.stored;
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        out.problem = QStringLiteral("Out of memory");
        return out;
    }
    Shrinker shrink(stored, image);
    ScanlineLayout layout;
    uint16_t photometric = 0;
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    const bool ok = scanlineLayout(tif.get(), layout)
                        ? readScanlines(tif.get(), layout, stored, shrink)
                        : readRgbaBands(tif.get(), file, stored, shrink);
    if (!ok || file.problem[0] != '\0') {
        out.problem = file.problem[0] ? QString::fromLocal8Bit(file.problem)
                                      : QStringLiteral("TIFF data could not be read");
        return out;
    }
    shrink.finish();
    // Only an RGB picture's profile converts it (libtiff makes YCbCr RGB too); a grey or CMYK
    // profile does not describe the RGB it is read as.
    if (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR)
        image = ConvertedToSrgb(std::move(image), PhotoColorSpace(out.header.icc));
    out.image = std::move(image);
    return out;
}
