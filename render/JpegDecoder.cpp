#include "render/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QIODevice>
#include <QTransform>

#include "render/RasterPhoto.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

// Each step that calls into libjpeg sets its own std::setjmp, and its frame holds no object
// with a destructor: a libjpeg error leaves it by std::longjmp. Everything that needs
// cleaning up (the decompressor, the picture) lives in the caller's frame.

namespace
{

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    bool refuseDamage;
    char problem[JMSG_LENGTH_MAX]; // the first damage or the fatal error, empty when none
};

ErrorManager* errorsOf(j_common_ptr info)
{
    return reinterpret_cast<ErrorManager*>(info->err);
}

void remember(j_common_ptr info)
{
    ErrorManager* errors = errorsOf(info);
    if (errors->problem[0] == '\0') (*info->err->format_message)(info, errors->problem);
}

bool isDamage(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void onError(j_common_ptr info)
{
    remember(info);
    std::longjmp(errorsOf(info)->escape, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning; trace messages (level 0 and up) say nothing about damage.
    if (level >= 0 || !isDamage(info->err->msg_code)) return;
    remember(info);
    if (errorsOf(info)->refuseDamage) std::longjmp(errorsOf(info)->escape, 1);
}

// libjpeg calls this as it consumes the input: a progressive file is stopped at its scan
// after the last one allowed.
void onProgress(j_common_ptr info)
{
    if (!info->is_decompressor) return;
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxJpegScans) return;
    ErrorManager* errors = errorsOf(info);
    std::snprintf(errors->problem, sizeof errors->problem, "Progressive JPEG of more than %d scans",
                  kMaxJpegScans);
    std::longjmp(errors->escape, 1);
}

// libjpeg reads a device through this source: a buffer of its own pool, filled as the
// decoder asks, so a file is never held whole. Its end reads as an end-of-image marker with
// the warning libjpeg's own sources give, which onMessage takes for damage.
constexpr size_t kSourceBufferBytes = 64 * 1024;

// Once every row is decoded only the end-of-image marker is still to come: a file has at
// most this many bytes of anything before it (libjpeg would skip any number, reading on to
// the end of a file of a gigabyte), else its data ends without its marker, as damage does.
constexpr qint64 kMaxTailBytes = qint64(1) << 20;

struct DeviceSource {
    jpeg_source_mgr pub;
    QIODevice* device;
    qint64 delivered; // bytes handed to the decoder so far
    qint64 endBy;     // no more than this many in all; -1: no bound
    JOCTET buffer[kSourceBufferBytes];
};

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    qint64 want = qint64(kSourceBufferBytes);
    if (source->endBy >= 0) want = std::min(want, source->endBy - source->delivered);
    qint64 got = want > 0 ? source->device->read(reinterpret_cast<char*>(source->buffer), want) : 0;
    if (got > 0) source->delivered += got;
    if (got <= 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = JOCTET(0xFF);
        source->buffer[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    auto* source = reinterpret_cast<DeviceSource*>(info->src);
    if (size_t(count) <= source->pub.bytes_in_buffer) {
        source->pub.next_input_byte += count;
        source->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    // Past the buffer the device skips (a file seeks); what it cannot skip is its end.
    const qint64 beyond = qint64(count) - qint64(source->pub.bytes_in_buffer);
    source->pub.bytes_in_buffer = 0;
    const qint64 skipped = source->device->skip(beyond);
    source->delivered += std::max<qint64>(0, skipped);
    if (skipped < beyond) fillInputBuffer(info);
}

void termSource(j_decompress_ptr) {}

// The decompressor and its managers, destroyed however the decoding ends.
struct Decompressor {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    jpeg_progress_mgr progress{};

    explicit Decompressor(JpegDamage damage)
    {
        info.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = onError;
        errors.pub.emit_message = onMessage;
        errors.refuseDamage = damage == JpegDamage::Refuse;
        progress.progress_monitor = onProgress;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); } // safe on one never created
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    DeviceSource* source() { return reinterpret_cast<DeviceSource*>(info.src); }
    QString problem() const { return QString::fromLocal8Bit(errors.problem); }
};

// The ICC profile of the APP2 segments libjpeg kept: empty when there is none, its segments
// are broken (libjpeg warns, which is no damage) or together they are too large.
QByteArray iccProfile(j_decompress_ptr info)
{
    constexpr size_t kIccTag = 14; // "ICC_PROFILE\0", the segment's number and the count
    size_t total = 0;
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 2 && marker->data_length >= kIccTag &&
            std::memcmp(marker->data, "ICC_PROFILE\0", 12) == 0)
            total += marker->data_length - kIccTag;
    if (total == 0 || total > size_t(kMaxIccProfileBytes)) return QByteArray();
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(info, &data, &length) || !data) return QByteArray();
    QByteArray icc(reinterpret_cast<const char*>(data), qsizetype(length));
    std::free(data); // libjpeg hands it over from malloc
    return icc;
}

// Reads the header up to the first scan, with the APP1 segments kept for the orientation and
// the APP2 ones for the ICC profile, which is read into `icc`.
bool readHeader(Decompressor& d, QIODevice& device, QByteArray& icc)
{
    if (setjmp(d.errors.escape)) return false;
    jpeg_create_decompress(&d.info);
    d.info.progress = &d.progress;
    auto* source = static_cast<DeviceSource*>((*d.info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&d.info), JPOOL_PERMANENT, sizeof(DeviceSource)));
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInputBuffer;
    source->pub.skip_input_data = skipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.bytes_in_buffer = 0;
    source->pub.next_input_byte = nullptr;
    source->device = &device;
    source->delivered = 0;
    source->endBy = -1;
    d.info.src = &source->pub;
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
    icc = iccProfile(&d.info);
    return true;
}

JpegHeader headerOf(const jpeg_decompress_struct& info)
{
    JpegHeader header;
    header.stored = QSize(int(std::min<JDIMENSION>(info.image_width, 0x7FFFFFFF)),
                          int(std::min<JDIMENSION>(info.image_height, 0x7FFFFFFF)));
    header.components = info.num_components;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 6 ||
            std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        header.exif =
            QByteArray(reinterpret_cast<const char*>(marker->data), qsizetype(marker->data_length));
        header.orientation = ExifOrientation(marker->data, qsizetype(marker->data_length));
        break;
    }
    return header;
}

// The rows and columns of the decoded picture that are read: the window's, once libjpeg has
// widened its left edge to a block column.
struct Rows {
    JDIMENSION left = 0, width = 0; // decoded columns
    JDIMENSION top = 0, bottom = 0; // decoded rows [top, bottom)
};

bool cmykOf(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Starts the decoder at 1/`scale` for `window` (decoded pixels; empty: all of them).
bool start(Decompressor& d, int scale, QRect window, Rows& rows)
{
    if (setjmp(d.errors.escape)) return false;
    jpeg_decompress_struct& info = d.info;
    info.scale_num = 1;
    info.scale_denom = unsigned(scale);
    // As Qt's reader decodes a photo: the accurate transform and smooth chroma.
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    // Straight into a QImage's RGB32 rows (0xAARRGGBB in native order), with alpha 0xFF.
    // CMYK comes as it is stored and is made RGB as Qt does it.
    info.out_color_space = cmykOf(info)                      ? JCS_CMYK
                           : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA
                                                             : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    rows.left = 0;
    rows.width = info.output_width;
    rows.top = 0;
    rows.bottom = info.output_height;
    if (!window.isEmpty()) {
        const QRect on =
            window.intersected(QRect(0, 0, int(info.output_width), int(info.output_height)));
        if (on.isEmpty()) return false;
        rows.left = JDIMENSION(on.left());
        rows.width = JDIMENSION(on.width());
        rows.top = JDIMENSION(on.top());
        rows.bottom = JDIMENSION(on.bottom() + 1);
        if (rows.width < info.output_width) jpeg_crop_scanline(&info, &rows.left, &rows.width);
    }
    return true;
}

// Qt's reader takes CMYK as Adobe's programs write it, inverted: this is what it makes.
void cmykToRgb(uchar* line, JDIMENSION width)
{
    auto* out = reinterpret_cast<QRgb*>(line);
    for (JDIMENSION i = 0; i < width; ++i) {
        const uchar* in = line + 4 * i;
        const int k = in[3];
        out[i] = qRgb(k * in[0] / 255, k * in[1] / 255, k * in[2] / 255);
    }
}

// Decodes `rows` into `bits`; with `judge`, goes on to the end of the file, entropy-decoding
// the rows below without making pixels of them, so that damage anywhere is found.
bool readRows(Decompressor& d, const Rows& rows, uchar* bits, qsizetype stride, bool judge)
{
    if (setjmp(d.errors.escape)) return false;
    jpeg_decompress_struct& info = d.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    if (rows.top > 0) jpeg_skip_scanlines(&info, rows.top);
    constexpr int kBatch = 16;
    JSAMPROW lines[kBatch];
    while (info.output_scanline < rows.bottom) {
        const JDIMENSION at = info.output_scanline;
        const int n = int(std::min<JDIMENSION>(kBatch, rows.bottom - at));
        for (int i = 0; i < n; ++i)
            lines[i] = bits + (qsizetype(at - rows.top) + i) * stride;
        const JDIMENSION read = jpeg_read_scanlines(&info, lines, JDIMENSION(n));
        if (cmyk)
            for (JDIMENSION i = 0; i < read; ++i)
                cmykToRgb(lines[i], rows.width);
    }
    if (!judge) return true;
    // Skipping to the very end would not read the data at all: the rows down to the last
    // are skipped (entropy-decoded), the last one decoded.
    if (info.output_scanline < info.output_height) {
        if (info.output_height - info.output_scanline > 1)
            jpeg_skip_scanlines(&info, info.output_height - 1 - info.output_scanline);
        JSAMPARRAY last = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                    JPOOL_IMAGE, rows.width * 4, 1);
        jpeg_read_scanlines(&info, last, 1);
    }
    DeviceSource* source = d.source();
    source->endBy = source->delivered + kMaxTailBytes;
    jpeg_finish_decompress(&info);
    return true;
}

// 1/8, 1/4, 1/2 or 1: the smallest picture that has at least `atLeast` pixels each way.
int scaleFor(QSize stored, QSize atLeast)
{
    if (!atLeast.isValid()) return 1;
    for (const int s : {8, 4, 2}) {
        const qint64 w = (qint64(stored.width()) + s - 1) / s;
        const qint64 h = (qint64(stored.height()) + s - 1) / s;
        if (w >= atLeast.width() && h >= atLeast.height()) return s;
    }
    return 1;
}

// `window` (stored pixels) as the decoded pixels that cover it at 1/`scale`.
QRect scaledWindow(QRect window, int scale)
{
    if (window.isNull()) return QRect();
    const int left = window.left() / scale;
    const int top = window.top() / scale;
    const int right = (window.right() + scale) / scale; // exclusive
    const int bottom = (window.bottom() + scale) / scale;
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

} // namespace

QImageIOHandler::Transformations ExifOrientation(const uchar* data, qsizetype size)
{
    constexpr qsizetype kTiff = 6; // after "Exif\0\0"
    const auto none = QImageIOHandler::TransformationNone;
    if (!data || size < kTiff + 8 || std::memcmp(data, "Exif\0\0", 6) != 0) return none;
    const uchar* tiff = data + kTiff;
    const qsizetype length = size - kTiff;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return none;
    const auto u16 = [&](qsizetype at) -> quint32 {
        return little ? quint32(tiff[at] | tiff[at + 1] << 8)
                      : quint32(tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    if (u16(2) != 42) return none;
    // The image directories in their chain, each further on than the last (never back, so a
    // loop of directories ends), as many as Exif could have and a few more.
    qsizetype at = qsizetype(u32(4));
    qsizetype after = 8;
    for (int directory = 0; directory < 10 && at >= after && at + 2 <= length; ++directory) {
        const qsizetype count = qsizetype(u16(at));
        qsizetype entry = at + 2;
        for (qsizetype i = 0; i < count && entry + 12 <= length; ++i, entry += 12) {
            if (u16(entry) != 0x0112) continue;
            // One SHORT, its value in the entry's first two bytes.
            const quint32 value = u16(entry + 8);
            if (u16(entry + 2) != 3 || u32(entry + 4) != 1 || value < 1 || value > 8) return none;
            return OrientationOfTag(int(value));
        }
        if (entry + 4 > length) break;
        after = entry + 4;
        at = qsizetype(u32(entry));
        if (at == 0) break;
    }
    return none;
}

QImage Oriented(const QImage& image, QImageIOHandler::Transformations orientation)
{
    if (image.isNull() || orientation == QImageIOHandler::TransformationNone) return image;
    QImage out = image.mirrored(orientation.testFlag(QImageIOHandler::TransformationMirror),
                                orientation.testFlag(QImageIOHandler::TransformationFlip));
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        out = out.transformed(QTransform().rotate(90));
    return out;
}

QColorSpace PhotoColorSpace(const QByteArray& icc)
{
    if (icc.isEmpty()) return QColorSpace();
    const QColorSpace space = QColorSpace::fromIccProfile(icc);
    // Qt reads RGB matrix-and-curve profiles, the kind cameras and phones embed; others come
    // back invalid and the photo is taken as sRGB.
    if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return QColorSpace();
    return space;
}

QImage ConvertedToSrgb(QImage image, const QColorSpace& space)
{
    if (image.isNull() || !space.isValid()) return image;
    image.setColorSpace(space);
    image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    // Painted like any other photo: the pixels are sRGB now and carry no tag.
    image.setColorSpace(QColorSpace());
    return image;
}

JpegHeader ReadJpegHeader(QIODevice& device)
{
    Decompressor d(JpegDamage::Refuse);
    QByteArray icc;
    if (!readHeader(d, device, icc)) return JpegHeader();
    JpegHeader header = headerOf(d.info);
    header.icc = icc;
    return header;
}

JpegDecoded DecodeJpeg(QIODevice& device, const JpegPlanner& plan, JpegDamage damage)
{
    JpegDecoded out;
    Decompressor d(damage);
    QByteArray icc;
    if (!readHeader(d, device, icc)) {
        out.problem = d.problem();
        if (out.problem.isEmpty()) out.problem = QStringLiteral("No JPEG header");
        return out;
    }
    out.header = headerOf(d.info);
    out.header.icc = icc;
    const std::optional<JpegPlan> chosen = plan ? plan(out.header) : JpegPlan{};
    if (!out.header.isValid() || !chosen) {
        out.problem = QStringLiteral("Picture too large");
        return out;
    }
    out.scale = scaleFor(out.header.stored, chosen->atLeast);
    Rows rows;
    const QRect window = chosen->window.intersected(QRect(QPoint(0, 0), out.header.stored));
    if (!chosen->window.isNull() && window.isEmpty()) {
        out.problem = QStringLiteral("Window off the picture");
        return out;
    }
    if (!start(d, out.scale, scaledWindow(window, out.scale), rows)) {
        out.problem = d.problem();
        return out;
    }
    QImage image(int(rows.width), int(rows.bottom - rows.top), QImage::Format_RGB32);
    if (image.isNull()) {
        out.problem = QStringLiteral("Out of memory");
        return out;
    }
    if (!readRows(d, rows, image.bits(), image.bytesPerLine(), damage == JpegDamage::Refuse) ||
        (damage == JpegDamage::Refuse && !d.problem().isEmpty())) {
        out.problem = d.problem();
        return out;
    }
    out.problem = d.problem(); // what was shown of a damaged file
    const QSize stored = out.header.stored;
    const int s = out.scale;
    const int right = std::min(stored.width(), int(rows.left + rows.width) * s);
    const int bottom = std::min(stored.height(), int(rows.bottom) * s);
    out.covers =
        QRect(QPoint(int(rows.left) * s, int(rows.top) * s), QPoint(right - 1, bottom - 1));
    // CMYK is made RGB without its profile, as Qt does; a grey photo has no RGB profile.
    if (out.header.components == 3)
        image = ConvertedToSrgb(std::move(image), PhotoColorSpace(out.header.icc));
    out.image = std::move(image);
    return out;
}
