#pragma once

#include <memory>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageIOHandler>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include "render/PictureBudget.h"

// Loading the picture file of an image part. The name decides the format (PhotoFormats.h):
// ".bmp" is read as BMP, ".png" as PNG (drawn on white where it is see-through), ".webp" as
// WebP, ".tif" and ".tiff" as TIFF, ".heic", ".heif" and ".avif" by libheif (HeifDecoder.h),
// every other name as JPEG whatever the content; JPEG, WebP and TIFF orientation tags are
// applied (HEIF's own rotation and mirroring by its decode). WebP and TIFF are decoded
// straight to the size they are drawn at (WebpDecoder.h, TiffDecoder.h), from a mapping of
// the file, and a window of one is cut from the photo so decoded. Only a regular
// file under 1 GiB is read (PhotoFile): a device, a FIFO or a folder fails at once. JPEG and
// PNG are read from the file as their decoders ask; a BMP through a mapping of the file.
// A JPEG is decoded by libjpeg-turbo in one pass at the size it is drawn at: its DCT scaling
// gives 1/2, 1/4 or 1/8 of the stored size for little more than the cost of reading the
// file, and the same pass judges whether the file is whole (JpegDecoder.h): a damaged JPEG
// fails. BMP and PNG are decoded whole (run-length BMPs a row at a time) and brought down to
// it at once, the whole decode held under a DecodingMemory.
// A filled frame shows only a window of its photo: given a region, only that part is kept,
// and a JPEG decodes only the rows and block columns down to it (the window mapped through
// the orientation tag onto the stored picture, in libjpeg's 8-pixel blocks so the DCT scaling
// still applies; the rows above and below are entropy-decoded, not drawn), so a window zoomed
// in on a large photo costs about the pixels it is drawn at, not the photo's.
// A JPEG's or PNG's embedded ICC profile (APP2 segments, an iCCP chunk) is honoured: the
// picture comes back converted to sRGB, as every path draws it (JpegDecoder.h); a photo without
// one is taken as sRGB and left as it is, and one whose profile cannot be used is drawn as sRGB.
// A picture larger than the limits of PictureBudget.h (at the bytes per pixel it decodes to)
// or than `budget` bytes as kept is refused from its header, before anything is decoded.
// Failure gives a null image; callers show ErrorPicture() instead.

// The largest photo file that is read.
inline constexpr qint64 kMaxPhotoFileBytes = qint64(1024) * 1024 * 1024;

// A photo file opened for its decoders: a regular file under kMaxPhotoFileBytes, opened
// without blocking (a FIFO never stalls the caller). The decoders read it as a stream, only
// as far as they need, so the memory a photo takes follows its decoded size, not its file's.
class PhotoFile
{
public:
    explicit PhotoFile(const QString& path);
    ~PhotoFile();
    PhotoFile(const PhotoFile&) = delete;
    PhotoFile& operator=(const PhotoFile&) = delete;

    bool isOpen() const { return file.isOpen(); }
    // The open file, for the decoders.
    QIODevice& device() { return file; }
    // The file's bytes as a read-only mapping, read from disk only where they are touched;
    // empty when the file is empty or cannot be mapped. Valid while this object lives.
    QByteArray mapped();

private:
    QFile file;
    uchar* mapping = nullptr;
};

// What a photo file's header says, read without decoding the picture.
struct PhotoHeader {
    QSize stored;        // as stored in the file
    bool turned = false; // the orientation tag turns it a quarter (orientations 5 to 8)
    // What a JPEG's orientation tag does to it (none for other formats).
    QImageIOHandler::Transformations orientation = QImageIOHandler::TransformationNone;
    bool jpeg = false; // read as JPEG (by its name), so it can be decoded scaled

    bool isValid() const { return stored.width() > 0 && stored.height() > 0; }
    // The size as shown, after the orientation tag.
    QSize shown() const { return turned ? stored.transposed() : stored; }
};

// The header of the photo at `path`, read by the format its name gives from the first bytes
// of a regular file; invalid when the file is missing, is no regular file, or its header
// cannot be read.
PhotoHeader ReadPhotoHeader(const QString& path);

// When the photo at `path` was taken, from its Exif date ("YYYY:MM:DD HH:MM:SS", which sorts
// by time): a JPEG's APP1 segment, a WebP's EXIF chunk, a TIFF's Exif directory; empty when
// it has none or is of a format that carries none.
QString PhotoDateTaken(const QString& path);

// A part of a photo in fractions of its width and height as shown (after the orientation
// tag): a filled frame's window. The null rectangle stands for the whole photo.
// Where `region` of the photo as shown lies on it as stored, for the orientation a reader
// reports (mirrored and turned ones alike); ShownRegion is the way back.
QRectF StoredRegion(const QRectF& region, QImageIOHandler::Transformations orientation);
QRectF ShownRegion(const QRectF& region, QImageIOHandler::Transformations orientation);

// The size of the picture a decode of `region` gives (in the shown orientation) when the
// whole photo is decoded at `decodeSize` (in its stored orientation): the region's pixels at
// that scale, each edge rounded to whole pixels. The whole photo for a null region.
QSize RegionPictureSize(const PhotoHeader& header, const QSize& decodeSize, const QRectF& region);

// The size to decode a photo at, in its stored orientation, so that it is shown at least
// `drawn` device pixels each way (`drawn` is in the shown orientation): for JPEG ⌈w/s⌉ ×
// ⌈h/s⌉ of the stored w × h for the largest s of 8, 4, 2 and 1 that still does so (a JPEG
// drawn at its own size or larger at the stored size); other formats at the drawn size
// rounded up, at most the stored size, as they are brought down to it once decoded.
QSize PhotoDecodeSize(const PhotoHeader& header, const QSizeF& drawn);

// The size to decode a photo at for a finer device (a printer, a PDF, a picture of more
// pixels per inch), in its stored orientation: `drawn` device pixels (in the shown
// orientation) times `reduce` (at most 1; what a page's budget allows), and never more than
// the photo has. The drawn size is turned back for a photo its tag turns a quarter, so the
// photo has the same resolution across and down whatever its orientation.
QSize DeviceDecodeSize(const PhotoHeader& header, const QSizeF& drawn, double reduce = 1.0);

// Loads the picture at `path`, decoded at `decodeSize` (in the stored orientation, as
// PhotoDecodeSize gives it; invalid: the stored size). Only JPEG is decoded scaled. With a
// `region`, only that part of the photo (as shown), at the scale of the whole photo decoded
// at `decodeSize`: a picture of RegionPictureSize. The budget counts the picture kept.
// `problem` (when given) says why a JPEG or HEIF picture failed.
QImage LoadPartPicture(const QString& path, qint64 budget = kPagePictureBytes,
                       const QSize& decodeSize = QSize(), const QRectF& region = QRectF(),
                       QString* problem = nullptr);

// The same for the bytes of a HEIC/HEIF or AVIF file (HeifDecoder.h): decoded whole, or from
// a thumbnail it carries that is large enough, and brought down to `decodeSize` (in the shown
// orientation, which is the only one such a photo has). A file that cannot be read or decoded
// gives a null picture and `problem` libheif's message.
QImage DecodeHeifPicture(const QByteArray& data, qint64 budget = kPagePictureBytes,
                         const QSize& decodeSize = QSize(), const QRectF& region = QRectF(),
                         QString* problem = nullptr);

// The same for the JPEG `device` reads from where it is (its name is not looked at). A
// damaged file gives a null picture, and `problem` (when given) libjpeg's word for the
// damage or why nothing was decoded.
QImage DecodeJpegPicture(QIODevice& device, qint64 budget = kPagePictureBytes,
                         const QSize& decodeSize = QSize(), const QRectF& region = QRectF(),
                         QString* problem = nullptr);

// The same for the WebP (or, with `tiff`, the TIFF) file `data` holds, decoded straight to
// `decodeSize` (WebpDecoder.h, TiffDecoder.h); `problem` says why a damaged or refused one
// gives nothing.
QImage DecodeRasterPicture(const QByteArray& data, bool tiff, qint64 budget = kPagePictureBytes,
                           const QSize& decodeSize = QSize(), const QRectF& region = QRectF(),
                           QString* problem = nullptr);

// The same for bytes already read.
QImage DecodePartPicture(QByteArray data, bool bmp, qint64 budget = kPagePictureBytes,
                         const QSize& decodeSize = QSize(), const QRectF& region = QRectF());

class AllocationLimit;
// Holds the decoder's allocation limit at what part pictures need while it lives, so that
// photos may be loaded on several threads at once (each read would otherwise raise and
// restore the process-wide limit). Make one on the thread that starts the readers, before
// they start, and keep it until they have finished.
class PictureDecodingScope
{
public:
    PictureDecodingScope();
    ~PictureDecodingScope();
    PictureDecodingScope(const PictureDecodingScope&) = delete;
    PictureDecodingScope& operator=(const PictureDecodingScope&) = delete;

private:
    std::unique_ptr<AllocationLimit> limit;
};

// The same for PNG bytes; a valid `atMost` brings the picture down to no more than that
// many pixels each way (the whole picture's; a `region` is then cut at that scale). A 16-bit
// PNG counts at the 8 bytes a pixel it decodes to.
QImage DecodePngPicture(QByteArray data, qint64 budget = kPagePictureBytes,
                        const QSize& atMost = QSize(), const QRectF& region = QRectF());

// The 32 x 32 placeholder: a red disc with a white diagonal cross on white.
QImage ErrorPicture();
