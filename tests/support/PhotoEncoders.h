#pragma once

// WebP and TIFF files that tests and benchmarks write with the formats' own libraries:
// lossy or lossless WebP with ICCP and EXIF chunks, TIFF of several layouts with an
// Orientation tag, an ICC profile and an Exif date. Link libwebp, libwebpmux and libtiff-4.

#include <cstring>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

// An Exif block (TIFF structure, no "Exif\0\0" before it) holding an orientation (1 to 8,
// none when 0) and, when not empty, a DateTimeOriginal in an Exif directory.
inline QByteArray ExifTiffBlock(int orientation, const QByteArray& taken = {})
{
    QByteArray b("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](quint16 v) { b += char(v & 0xFF), b += char(v >> 8); };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            b += char((v >> (8 * i)) & 0xFF);
    };
    const int entries = (orientation ? 1 : 0) + (taken.isEmpty() ? 0 : 1);
    u16(quint16(entries));
    const quint32 exifIfd = 8 + 2 + 12 * entries + 4;
    if (orientation) {
        u16(0x0112), u16(3), u32(1), u16(quint16(orientation)), u16(0);
    }
    if (!taken.isEmpty()) {
        u16(0x8769), u16(4), u32(1), u32(exifIfd);
    }
    u32(0); // no next directory
    if (!taken.isEmpty()) {
        const quint32 text = exifIfd + 2 + 12 + 4;
        u16(1);
        u16(0x9003), u16(2), u32(20), u32(text);
        u32(0);
        b += taken.left(19);
        b += '\0';
    }
    return b;
}

struct WebpOptions {
    bool lossless = false;
    int quality = 90;
    QByteArray icc;  // an ICCP chunk
    QByteArray exif; // an EXIF chunk
};

// `image` as a WebP file (with alpha when the image has it).
inline QByteArray WebpFile(const QImage& image, const WebpOptions& o = {})
{
    const bool alpha = image.hasAlphaChannel();
    const QImage rgb =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    uint8_t* out = nullptr;
    size_t size = 0;
    const auto* px = rgb.constBits();
    const int stride = int(rgb.bytesPerLine());
    if (o.lossless)
        size = alpha ? WebPEncodeLosslessRGBA(px, rgb.width(), rgb.height(), stride, &out)
                     : WebPEncodeLosslessRGB(px, rgb.width(), rgb.height(), stride, &out);
    else
        size = alpha ? WebPEncodeRGBA(px, rgb.width(), rgb.height(), stride, float(o.quality), &out)
                     : WebPEncodeRGB(px, rgb.width(), rgb.height(), stride, float(o.quality), &out);
    QByteArray plain(reinterpret_cast<const char*>(out), qsizetype(size));
    WebPFree(out);
    if (o.icc.isEmpty() && o.exif.isEmpty()) return plain;
    WebPMux* mux = WebPMuxNew();
    const WebPData bitstream{reinterpret_cast<const uint8_t*>(plain.constData()),
                             size_t(plain.size())};
    WebPMuxSetImage(mux, &bitstream, 1);
    if (!o.icc.isEmpty()) {
        const WebPData icc{reinterpret_cast<const uint8_t*>(o.icc.constData()),
                           size_t(o.icc.size())};
        WebPMuxSetChunk(mux, "ICCP", &icc, 1);
    }
    if (!o.exif.isEmpty()) {
        const WebPData exif{reinterpret_cast<const uint8_t*>(o.exif.constData()),
                            size_t(o.exif.size())};
        WebPMuxSetChunk(mux, "EXIF", &exif, 1);
    }
    WebPData assembled{};
    QByteArray file;
    if (WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK)
        file =
            QByteArray(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return file;
}

enum class TiffLayout {
    RgbStrips,   // 8-bit RGB, LZW, 16 rows a strip (read a scanline at a time)
    Grey16,      // 16-bit grey, uncompressed
    RgbaTiles,   // 8-bit RGBA (unassociated alpha), 16 x 16 tiles (libtiff's converters)
    RgbOneStrip, // 8-bit RGB, uncompressed, the whole picture one strip
};

struct TiffOptions {
    TiffLayout layout = TiffLayout::RgbStrips;
    int orientation = 1;
    QByteArray icc;
    QByteArray taken; // an Exif directory's DateTimeOriginal
};

// `image` written to `path` as TIFF by libtiff; whether it was.
inline bool WriteTiffFile(const QString& path, const QImage& image, const TiffOptions& o = {})
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif) return false;
    const int w = image.width(), h = image.height();
    const bool grey = o.layout == TiffLayout::Grey16;
    const bool alpha = o.layout == TiffLayout::RgbaTiles;
    const int samples = grey ? 1 : alpha ? 4 : 3;
    const int bits = grey ? 16 : 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(o.orientation));
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 o.layout == TiffLayout::RgbStrips ? COMPRESSION_LZW : COMPRESSION_NONE);
    if (alpha) {
        const uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
    }
    if (!o.icc.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(o.icc.size()), o.icc.constData());
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const auto pixelsOfRow = [&](int y, std::vector<uint8_t>& row) {
        const uint8_t* in = rgba.constScanLine(y);
        row.assign(size_t(w) * samples * (bits / 8), 0);
        for (int x = 0; x < w; ++x) {
            if (grey) {
                const uint16_t v = uint16_t(in[4 * x] * 257);
                std::memcpy(&row[size_t(x) * 2], &v, 2);
            } else {
                for (int s = 0; s < samples; ++s)
                    row[size_t(x) * samples + s] = in[4 * x + s];
            }
        }
    };
    bool ok = true;
    std::vector<uint8_t> row;
    if (o.layout == TiffLayout::RgbaTiles) {
        constexpr int kTile = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(kTile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(kTile));
        std::vector<uint8_t> tile(size_t(kTile) * kTile * samples);
        for (int ty = 0; ok && ty < h; ty += kTile)
            for (int tx = 0; ok && tx < w; tx += kTile) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = ty; y < std::min(h, ty + kTile); ++y) {
                    pixelsOfRow(y, row);
                    for (int x = tx; x < std::min(w, tx + kTile); ++x)
                        std::memcpy(&tile[(size_t(y - ty) * kTile + (x - tx)) * samples],
                                    &row[size_t(x) * samples], size_t(samples));
                }
                ok = TIFFWriteTile(tif, tile.data(), uint32_t(tx), uint32_t(ty), 0, 0) >= 0;
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                     uint32_t(o.layout == TiffLayout::RgbOneStrip ? h : 16));
        for (int y = 0; ok && y < h; ++y) {
            pixelsOfRow(y, row);
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    if (ok) ok = TIFFWriteDirectory(tif);
    TIFFClose(tif);
    if (!ok || o.taken.isEmpty()) return ok;
    // The Exif directory is written after the picture's, which is then made to point at it.
    tif = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    if (!tif) return false;
    uint64_t exifAt = 0;
    ok = TIFFCreateEXIFDirectory(tif) == 0 &&
         TIFFSetField(tif, EXIFTAG_DATETIMEORIGINAL, o.taken.constData()) &&
         TIFFWriteCustomDirectory(tif, &exifAt) && TIFFSetDirectory(tif, 0) &&
         TIFFSetField(tif, TIFFTAG_EXIFIFD, exifAt) && TIFFRewriteDirectory(tif);
    TIFFClose(tif);
    return ok;
}
