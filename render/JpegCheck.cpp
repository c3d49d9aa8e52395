#include "render/JpegCheck.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <QBuffer>
#include <QIODevice>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace
{

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};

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
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void onMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning; trace messages (level 0 and up) say nothing about damage.
    if (level < 0 && isDamage(info->err->msg_code)) onError(info);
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

void deviceSource(j_decompress_ptr info, QIODevice& device)
{
    auto* source = static_cast<DeviceSource*>((*info->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(DeviceSource)));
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
    info->src = &source->pub;
}

bool readsWhole(QIODevice& device)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    deviceSource(&info, device);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Only the entropy-coded data matters: the smallest scale, no smoothing, no colour work.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    // libjpeg's own pool holds the row: it is freed however the decoding ends.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    auto* source = reinterpret_cast<DeviceSource*>(info.src);
    source->endBy = source->delivered + kMaxTailBytes;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool JpegReadsWhole(const QByteArray& data)
{
    if (data.size() < 4) return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return JpegReadsWhole(buffer);
}

bool JpegReadsWhole(QIODevice& device)
{
    if (!device.isReadable() || !device.seek(0)) return false;
    return readsWhole(device);
}
