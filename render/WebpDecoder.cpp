/*
 * Reads the header of a WebP file and decodes its picture with libwebp. Both entry points wrap the
 * caller's bytes in a Demuxed and hand it to headerOf; decoding goes on once the header is valid
 * and the planner has settled a size. The bitstream is then the whole file or, for an animation,
 * the first frame's part of the same bytes, so those bytes must stay in place until the decode
 * ends. libwebp writes directly into a QImage, which is laid on white if it has alpha and then
 * converted to sRGB.
 */
#include "render/WebpDecoder.h"

#include <QPainter>

#include <webp/decode.h>
#include <webp/demux.h>

#include "model/files/ExifData.h"
#include "render/JpegDecoder.h"
#include "render/PictureBudget.h"

namespace
{

// Meant for a failed status: VP8_STATUS_OK would fall to the default and read as a failure.
QString statusText(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
        return QStringLiteral("Out of memory");
    case VP8_STATUS_INVALID_PARAM:
        return QStringLiteral("Invalid decoding parameters");
    case VP8_STATUS_BITSTREAM_ERROR:
        return QStringLiteral("Damaged WebP data");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return QStringLiteral("Unsupported WebP feature");
    case VP8_STATUS_NOT_ENOUGH_DATA:
        return QStringLiteral("WebP data ends before the picture does");
    default:
        return QStringLiteral("WebP decoding failed");
    }
}

// The container as far as it can be read: a truncated file still gives its canvas and the
// chunks before the cut, so its header is known and its decode names the damage.
struct Demuxed {
    WebPDemuxer* demux = nullptr;
    explicit Demuxed(const QByteArray& data)
    {
        const WebPData whole{reinterpret_cast<const uint8_t*>(data.constData()),
                             size_t(data.size())};
        WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
        demux = WebPDemuxPartial(&whole, &state);
        // The states rise from parse error (-1) and parsing header (0) to parsed header (1) and
        // done (2), so the comparison drops a demuxer that has no canvas yet. A null demux then
        // stands for "no header".
        if (demux && state < WEBP_DEMUX_PARSED_HEADER) {
            WebPDemuxDelete(demux);
            demux = nullptr;
        }
    }
    ~Demuxed() { WebPDemuxDelete(demux); }
    // A copy would delete the same demuxer a second time.
    Demuxed(const Demuxed&) = delete;
    Demuxed& operator=(const Demuxed&) = delete;

    // Gives the first chunk of that name (chunks count from 1), or an empty array if there is
    // none. The bytes are copied, so the result outlives the iterator and the demuxer.
    QByteArray chunk(const char* fourcc) const
    {
        WebPChunkIterator it;
        if (!WebPDemuxGetChunk(demux, fourcc, 1, &it)) return QByteArray();
        QByteArray bytes(reinterpret_cast<const char*>(it.chunk.bytes), qsizetype(it.chunk.size));
        WebPDemuxReleaseChunkIterator(&it);
        return bytes;
    }
};

RasterHeader headerOf(const Demuxed& d)
{
    RasterHeader header;
    if (!d.demux) return header;
    const uint32_t w = WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_WIDTH);
    const uint32_t h = WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_HEIGHT);
    // WebP's canvas is at most 2^24 a side; anything past int is no picture.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return header;
    header.stored = QSize(int(w), int(h));
    const uint32_t flags = WebPDemuxGetI(d.demux, WEBP_FF_FORMAT_FLAGS);
    if (flags & ICCP_FLAG) {
        const QByteArray icc = d.chunk("ICCP");
        // An oversized profile is left out without failing the file: icc stays as it was and the
        // picture is still decoded.
        if (icc.size() <= kMaxIccProfileBytes) header.icc = icc;
    }
    if (flags & EXIF_FLAG) {
        const QByteArray exif = ExifBlockOf(d.chunk("EXIF"));
        header.orientation =
            ExifOrientation(reinterpret_cast<const uchar*>(exif.constData()), exif.size());
        header.taken = ReadExifBlock(exif).taken;
    }
    return header;
}

} // namespace

RasterHeader ReadWebpHeader(const QByteArray& data)
{
    const Demuxed d(data);
    return headerOf(d);
}

// A failure returns what is known so far: the header stays filled and `problem` says why no image
// came. The orientation is reported in the header; the picture is not turned here.
RasterDecoded DecodeWebp(const QByteArray& data, const RasterPlanner& plan)
{
    RasterDecoded out;
    const Demuxed d(data);
    out.header = headerOf(d);
    if (!out.header.isValid()) {
        out.problem = QStringLiteral("No WebP header");
        return out;
    }
    QSize size;
    if (!PlanRasterSize(plan, out, &size)) return out;
    const QSize stored = out.header.stored;

    // The bitstream of the still picture, or of an animation's first frame when it covers the
    // canvas (the rest of an animation is not shown).
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    size_t length = size_t(data.size());
    WebPIterator frame;
    bool haveFrame = false;
    if (WebPDemuxGetI(d.demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) {
        haveFrame = WebPDemuxGetFrame(d.demux, 1, &frame);
        // The output is sized for the canvas, so a smaller first frame would be stretched over it:
        // on a 400x300 canvas a 200x300 frame is refused. `complete` is false when the file ends
        // inside the frame.
        if (!haveFrame || !frame.complete || frame.x_offset != 0 || frame.y_offset != 0 ||
            frame.width != stored.width() || frame.height != stored.height()) {
            if (haveFrame) WebPDemuxReleaseIterator(&frame);
            out.problem = QStringLiteral("Animated WebP whose first frame is not whole");
            return out;
        }
        // These bytes belong to the iterator's fragment, so the iterator is held until after
        // WebPDecode.
        bytes = frame.fragment.bytes;
        length = frame.fragment.size;
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        if (haveFrame) WebPDemuxReleaseIterator(&frame);
        out.problem = QStringLiteral("libwebp version mismatch");
        return out;
    }
    VP8StatusCode status = WebPGetFeatures(bytes, length, &config.input);
    QImage image;
    if (status == VP8_STATUS_OK) {
        const bool alpha = config.input.has_alpha;
        // An opaque photo gets RGB32 and so skips the flattening below.
        image = QImage(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image.isNull()) {
            status = VP8_STATUS_OUT_OF_MEMORY;
        } else {
            if (size != stored) {
                config.options.use_scaling = 1;
                config.options.scaled_width = size.width();
                config.options.scaled_height = size.height();
            }
            // Straight into the picture's rows: 0xAARRGGBB in native order.
            config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
            // Marks the pixels as the caller's, so WebPFreeDecBuffer leaves the QImage's memory
            // alone.
            config.output.is_external_memory = 1;
            config.output.u.RGBA.rgba = image.bits();
            config.output.u.RGBA.stride = int(image.bytesPerLine());
            config.output.u.RGBA.size = size_t(image.sizeInBytes());
            status = WebPDecode(bytes, length, &config);
            WebPFreeDecBuffer(&config.output);
        }
    }
    if (haveFrame) WebPDemuxReleaseIterator(&frame);
    if (status != VP8_STATUS_OK) {
        out.problem = statusText(status);
        return out;
    }
    if (image.format() == QImage::Format_ARGB32) {
        // A photo part is drawn opaque: see-through pixels show the white of paper.
        QImage opaque(image.size(), QImage::Format_RGB32);
        if (opaque.isNull()) {
            out.problem = QStringLiteral("Out of memory");
            return out;
        }
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, image);
        p.end();
        image = std::move(opaque);
    }
    // The profile is applied last, after any blending with white, so blending works on the photo's
    // stored colour values.
    out.image = ConvertedToSrgb(std::move(image), PhotoColorSpace(out.header.icc));
    return out;
}
