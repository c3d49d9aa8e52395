#pragma once

// HEIC and AVIF files written by libheif in memory, for tests and benchmarks: a picture as
// stored, the rotation or mirroring the file asks for (irot/imir), an Exif block, an ICC
// profile in its colr box and a thumbnail of a picture of its own.

#include <QByteArray>
#include <QImage>

#include <libheif/heif.h>

enum class HeifCodec { Hevc, Av1 };

struct HeifBuild {
    HeifCodec codec = HeifCodec::Hevc;
    int quality = 90;
    bool lossless = false;
    // As an Exif orientation tag numbers it (1 as stored, 6 a quarter clockwise...).
    int orientation = 1;
    QByteArray exif;  // an Exif block ("Exif\0\0" and its TIFF structure), or empty
    QByteArray icc;   // an ICC profile for the colr box, or empty
    QImage thumbnail; // a thumbnail's picture, or null
    // The thumbnail is brought down to this many pixels on its longer side, which must be
    // fewer than its picture has (libheif scales it into that box).
    int thumbnailSide = 0;
};

namespace heiffiles
{
inline heif_error written(heif_context*, const void* data, size_t size, void* out)
{
    static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// `image` as libheif's 8-bit interleaved RGB; null on failure.
inline heif_image* heifImage(const QImage& image, const QByteArray& icc)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image* out = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &out)
            .code != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(out, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(out, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    if (!icc.isEmpty())
        heif_image_set_raw_color_profile(out, "prof", icc.constData(), size_t(icc.size()));
    return out;
}
} // namespace heiffiles

// `image` (as stored) written as a HEIC or AVIF file; empty when libheif could not.
inline QByteArray EncodedHeif(const QImage& image, const HeifBuild& b = {})
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    const heif_compression_format format =
        b.codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1;
    if (heif_context_get_encoder_for_format(ctx, format, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, b.quality);
        if (b.lossless) heif_encoder_set_lossless(encoder, 1);
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = heif_orientation(b.orientation);
        heif_image* picture = heiffiles::heifImage(image, b.icc);
        heif_image_handle* handle = nullptr;
        bool ok =
            picture && heif_context_encode_image(ctx, picture, encoder, options, &handle).code ==
                           heif_error_Ok;
        if (ok && !b.exif.isEmpty())
            ok = heif_context_add_exif_metadata(ctx, handle, b.exif.constData(), int(b.exif.size()))
                     .code == heif_error_Ok;
        if (ok && !b.thumbnail.isNull()) {
            heif_image* small = heiffiles::heifImage(b.thumbnail, b.icc);
            ok = small && heif_context_encode_thumbnail(ctx, small, handle, encoder, options,
                                                        b.thumbnailSide, nullptr)
                                  .code == heif_error_Ok;
            if (small) heif_image_release(small);
        }
        if (ok) {
            heif_writer writer{1, &heiffiles::written};
            if (heif_context_write(ctx, &writer, &out).code != heif_error_Ok) out.clear();
        }
        if (handle) heif_image_handle_release(handle);
        if (picture) heif_image_release(picture);
        heif_encoding_options_free(options);
        heif_encoder_release(encoder);
    }
    heif_context_free(ctx);
    return out;
}
