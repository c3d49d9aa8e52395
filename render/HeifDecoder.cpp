#include "render/HeifDecoder.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include <QColorSpace>
#include <QPainter>

#include <libheif/heif.h>

#include "model/files/ExifData.h"
#include "render/JpegDecoder.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

// The largest Exif block read: a phone's is a few kilobytes with its preview.
constexpr size_t kMaxExifBytes = size_t(4) << 20;

// Bytes a whole decode holds at once per coded pixel: the codec's planes (up to 16 bits a
// sample in 4:4:4) and libheif's interleaved 8-bit RGB(A) made from them.
constexpr qint64 kDecodeBytesPerPixel = 10;

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

QString messageOf(const heif_error& error)
{
    return QString::fromUtf8(error.message ? error.message : "");
}

struct HandleRelease {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsRelease {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

QSize codedSizeOf(const heif_image_handle* h)
{
    const QSize ispe(heif_image_handle_get_ispe_width(h), heif_image_handle_get_ispe_height(h));
    if (ispe.width() > 0 && ispe.height() > 0) return ispe;
    return QSize(heif_image_handle_get_width(h), heif_image_handle_get_height(h));
}

QByteArray iccOf(const heif_image_handle* h)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(h);
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
    const size_t size = heif_image_handle_get_raw_color_profile_size(h);
    if (size == 0 || size > size_t(kMaxIccProfileBytes)) return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_raw_color_profile(h, icc.data()).code != heif_error_Ok) return {};
    return icc;
}

// The colour space of a photo that names its primaries instead of carrying a profile
// (an nclx colr box): Display P3 as phones write it; anything else is taken as sRGB.
QColorSpace nclxSpaceOf(const heif_image_handle* h)
{
    if (heif_image_handle_get_color_profile_type(h) != heif_color_profile_type_nclx) return {};
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(h, &nclx).code != heif_error_Ok || !nclx)
        return {};
    const bool p3 = nclx->color_primaries == heif_color_primaries_SMPTE_EG_432_1 &&
                    nclx->transfer_characteristics == heif_transfer_characteristic_IEC_61966_2_1;
    heif_nclx_color_profile_free(nclx);
    if (!p3) return {};
    return QColorSpace(QColorSpace::Primaries::DciP3D65, QColorSpace::TransferFunction::SRgb);
}

QColorSpace colourSpaceOf(const heif_image_handle* h)
{
    const QByteArray icc = iccOf(h);
    if (!icc.isEmpty()) return PhotoColorSpace(icc);
    return nclxSpaceOf(h);
}

} // namespace

HeifPhoto::HeifPhoto(const QByteArray& data)
{
    initialiseOnce();
    context = heif_context_alloc();
    if (!context) {
        why = QStringLiteral("out of memory");
        return;
    }
    // No picture of a side over ours is ever decoded (libheif's own check, beside ours on the
    // sizes it reports; one over so that a side of exactly ours is not refused by it).
    heif_context_set_maximum_image_size_limit(context, kMaxPictureSide + 1);
    heif_error error = heif_context_read_from_memory_without_copy(context, data.constData(),
                                                                  size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok) {
        why = messageOf(error);
        return;
    }
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(context, &primary);
    if (error.code != heif_error_Ok || !primary) {
        why = messageOf(error);
        return;
    }
    size = QSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
    codedSize = codedSizeOf(primary);
    if (size.width() <= 0 || size.height() <= 0 || codedSize.width() <= 0 ||
        codedSize.height() <= 0) {
        heif_image_handle_release(primary);
        why = QStringLiteral("the picture has no size");
        return;
    }
    handle = primary;
}

HeifPhoto::~HeifPhoto()
{
    if (handle) heif_image_handle_release(handle);
    if (context) heif_context_free(context);
}

QByteArray HeifPhoto::exif() const
{
    if (!handle) return {};
    const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "Exif");
    if (count <= 0) return {};
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return {};
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > kMaxExifBytes) return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return {};
    // The block starts with the offset of the TIFF header from the end of those four bytes.
    const auto* b = reinterpret_cast<const uchar*>(block.constData());
    const quint64 offset = quint64(b[0]) << 24 | quint64(b[1]) << 16 | quint64(b[2]) << 8 | b[3];
    if (offset > size - 4) return {};
    return block.mid(qsizetype(4 + offset));
}

QByteArray HeifPhoto::icc() const
{
    return handle ? iccOf(handle) : QByteArray();
}

QImage HeifPhoto::decode(const QSize& atLeast, qint64 wholeBudget)
{
    if (!handle) return QImage();
    const QSize target = atLeast.isValid() && !atLeast.isEmpty()
                             ? atLeast.boundedTo(size).expandedTo(QSize(1, 1))
                             : size;
    // The smallest thumbnail that is large enough and of the photo's proportions (within a
    // pixel of the target each way once scaled) stands in for the photo.
    Handle source;
    const int thumbnails = heif_image_handle_get_number_of_thumbnails(handle);
    if (thumbnails > 0 && target != size) {
        std::vector<heif_item_id> ids(size_t(std::min(thumbnails, 64)));
        const int listed =
            heif_image_handle_get_list_of_thumbnail_IDs(handle, ids.data(), int(ids.size()));
        for (int i = 0; i < listed; ++i) {
            heif_image_handle* t = nullptr;
            if (heif_image_handle_get_thumbnail(handle, ids[size_t(i)], &t).code != heif_error_Ok ||
                !t)
                continue;
            Handle thumb(t);
            const QSize shown(heif_image_handle_get_width(t), heif_image_handle_get_height(t));
            const double across = double(shown.width()) / size.width();
            const double down = double(shown.height()) / size.height();
            const bool large = shown.width() >= target.width() && shown.height() >= target.height();
            const bool same = std::abs(across - down) <= 0.01 * std::max(across, down);
            if (!large || !same) continue;
            if (!source ||
                heif_image_handle_get_width(t) < heif_image_handle_get_width(source.get()))
                source = std::move(thumb);
        }
    }
    const heif_image_handle* from = source ? source.get() : handle;
    const QSize coded = source ? codedSizeOf(from) : codedSize;
    const bool alpha = heif_image_handle_has_alpha_channel(from) != 0;
    // Checked before anything is decoded: a photo too large to be decoded whole is refused
    // however small it is drawn, as a JPEG is.
    if (!PictureFits(coded.width(), coded.height(), std::min(wholeBudget, kPagePictureBytes))) {
        why = QStringLiteral("the picture is larger than the limits (%1 x %2)")
                  .arg(coded.width())
                  .arg(coded.height());
        return QImage();
    }
    const qint64 holds =
        std::min(kDecodingBytes, qint64(coded.width()) * coded.height() * kDecodeBytesPerPixel);
    const DecodingMemory decoding(holds + PictureBytes(target.width(), target.height()));

    std::unique_ptr<heif_decoding_options, OptionsRelease> options(heif_decoding_options_alloc());
    if (!options) {
        why = QStringLiteral("out of memory");
        return QImage();
    }
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(
        from, &decoded, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, ImageRelease> image(decoded);
    if (error.code != heif_error_Ok || !image) {
        why = messageOf(error);
        return QImage();
    }
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const QSize got(heif_image_get_width(image.get(), heif_channel_interleaved),
                    heif_image_get_height(image.get(), heif_channel_interleaved));
    if (!plane || got.width() <= 0 || got.height() <= 0 || stride <= 0) {
        why = QStringLiteral("the picture could not be decoded");
        return QImage();
    }
    // A coded picture of another size than the file's boxes give is damage: those sizes are
    // what the limits were checked against.
    const QSize expected(heif_image_handle_get_width(from), heif_image_handle_get_height(from));
    if (got != expected) {
        why = QStringLiteral("the coded picture is %1 x %2, not the %3 x %4 the file gives")
                  .arg(got.width())
                  .arg(got.height())
                  .arg(expected.width())
                  .arg(expected.height());
        return QImage();
    }
    // libheif's pixels are looked at where they are, and brought down to the size asked for
    // before they go.
    const QImage view(plane, got.width(), got.height(), stride,
                      alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QImage picture = got == target
                         ? view.copy()
                         : view.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.reset();
    if (picture.isNull()) {
        why = QStringLiteral("out of memory");
        return QImage();
    }
    QImage opaque(picture.size(), QImage::Format_RGB32);
    if (opaque.isNull()) {
        why = QStringLiteral("out of memory");
        return QImage();
    }
    if (alpha) {
        // A photo part is drawn opaque: see-through pixels show the white of paper.
        opaque.fill(Qt::white);
        QPainter p(&opaque);
        p.drawImage(0, 0, picture);
    } else {
        opaque = picture.convertToFormat(QImage::Format_RGB32);
    }
    // A thumbnail carries the photo's colours; its own profile when it has one.
    QColorSpace space = colourSpaceOf(from);
    if (!space.isValid() && source) space = colourSpaceOf(handle);
    why.clear();
    return ConvertedToSrgb(std::move(opaque), space);
}

QString HeifDateTaken(const QString& path)
{
    PhotoFile file(path);
    const QByteArray bytes = file.mapped();
    if (bytes.isEmpty()) return {};
    const HeifPhoto photo(bytes);
    return ReadExifBlock(photo.exif()).taken;
}

QString HeifVersion()
{
    return QString::fromLatin1(heif_get_version());
}
