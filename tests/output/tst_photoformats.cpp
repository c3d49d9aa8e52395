#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ExifFiles.h"
#include "PartRecords.h"
#include "PhotoEncoders.h"
#include "PhotoColours.h"
#include "PictureFiles.h"
#include "ProgramRun.h"
#include "maker/CalendarMaker.h"
#include "model/document/DocumentFile.h"
#include "model/document/PartStrings.h"
#include "output/Exporter.h"
#include "render/PhotoThumbnail.h"
#include "render/PictureLoader.h"

// Every photo format through every path that takes a photo, from small files written here
// with the formats' own libraries: each comes out the size it is drawn at and turned as its
// orientation says; damaged and truncated ones give the error picture and say why; an
// embedded Adobe RGB or Display P3 profile converts to the sRGB values Little CMS gives.

namespace
{

const QString kExporter = QStringLiteral(PELMORA_PROGRAM_DIR "/pelmora-export");

enum class Format {
    Jpeg,
    Png,
    Bmp,
    WebpLossy,
    WebpLossless,
    TiffStrips,
    TiffGrey16,
    TiffTiles,
    TiffOneStrip
};

struct FormatRow {
    Format format;
    const char* name;
    const char* extension;
    bool orientable; // carries an orientation
    bool exact;      // keeps the colours written (lossless, 8 bits or more)
};

const FormatRow kFormats[] = {
    {Format::Jpeg, "JPEG", ".jpg", true, false},
    {Format::Png, "PNG", ".png", false, true},
    {Format::Bmp, "BMP", ".bmp", false, true},
    {Format::WebpLossy, "WebP lossy", ".webp", true, false},
    {Format::WebpLossless, "WebP lossless", ".webp", true, true},
    {Format::TiffStrips, "TIFF LZW strips", ".tif", true, true},
    {Format::TiffGrey16, "TIFF 16-bit grey", ".tiff", true, true},
    {Format::TiffTiles, "TIFF RGBA tiles", ".tif", true, true},
    {Format::TiffOneStrip, "TIFF one strip", ".TIF", true, true},
};

const FormatRow& rowOf(Format f)
{
    for (const FormatRow& row : kFormats)
        if (row.format == f) return row;
    return kFormats[0];
}

// The stored picture: 4 x 2 blocks of 16 pixels, each its own colour far from the others.
constexpr int kBlock = 16;
constexpr int kColumns = 4, kRows = 2;
const QRgb kColours[kRows][kColumns] = {
    {qRgb(220, 30, 40), qRgb(30, 60, 200), qRgb(20, 180, 40), qRgb(240, 220, 40)},
    {qRgb(240, 240, 240), qRgb(20, 20, 20), qRgb(200, 60, 200), qRgb(40, 200, 210)}};
const int kGreys[kRows][kColumns] = {{10, 60, 110, 160}, {210, 250, 35, 185}};

QRgb blockColour(int column, int row, bool grey)
{
    if (!grey) return kColours[row][column];
    const int v = kGreys[row][column];
    return qRgb(v, v, v);
}

QImage blocks(bool grey)
{
    QImage image(kColumns * kBlock, kRows * kBlock, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, blockColour(x / kBlock, y / kBlock, grey));
    return image;
}

// The stored block shown at (column, row) of a photo whose Exif orientation is `o`, on a
// stored grid of w x h blocks (the tag's own definitions, independent of the decoders').
QPoint storedBlock(int o, int column, int row, int w, int h)
{
    switch (o) {
    case 2:
        return {w - 1 - column, row};
    case 3:
        return {w - 1 - column, h - 1 - row};
    case 4:
        return {column, h - 1 - row};
    case 5:
        return {row, column};
    case 6:
        return {row, h - 1 - column};
    case 7:
        return {w - 1 - row, h - 1 - column};
    case 8:
        return {w - 1 - row, column};
    default:
        return {column, row};
    }
}

// Where a picture of the shown photo (`shown` blocks across and down) differs from what the
// orientation gives: empty when every block's centre has its colour.
QString blockMismatch(const QImage& picture, const QRect& on, Format f, int orientation)
{
    const bool turned = orientation >= 5;
    const int across = turned ? kRows : kColumns;
    const int down = turned ? kColumns : kRows;
    const int within = rowOf(f).exact ? 6 : 28;
    for (int row = 0; row < down; ++row)
        for (int column = 0; column < across; ++column) {
            const QPoint s = storedBlock(orientation, column, row, kColumns, kRows);
            const QRgb want = blockColour(s.x(), s.y(), f == Format::TiffGrey16);
            const QPoint at(on.x() + (2 * column + 1) * on.width() / (2 * across),
                            on.y() + (2 * row + 1) * on.height() / (2 * down));
            const QRgb got = picture.pixel(at) | 0xFF000000;
            if (!ColoursNear(got, want, within))
                return QStringLiteral("block %1,%2: %3, wanted %4")
                    .arg(column)
                    .arg(row)
                    .arg(RgbText(got), RgbText(want));
        }
    return {};
}

struct PhotoExtras {
    int orientation = 1;
    QByteArray icc;
    QString taken;
};

// The file bytes of `image` as `f` (TIFF is written by libtiff straight to `path`); whether
// it was written.
bool writePhoto(const QString& path, Format f, const QImage& image, const PhotoExtras& e = {})
{
    QByteArray bytes;
    switch (f) {
    case Format::Jpeg:
        bytes = EncodedPicture(image, "JPEG", 95);
        if (e.orientation != 1 || !e.taken.isEmpty())
            bytes = WithExif(bytes, {.taken = e.taken, .orientation = e.orientation});
        break;
    case Format::Png:
        bytes = EncodedPicture(image, "PNG");
        break;
    case Format::Bmp:
        bytes = EncodedPicture(image, "BMP");
        break;
    case Format::WebpLossy:
    case Format::WebpLossless: {
        WebpOptions o;
        o.lossless = f == Format::WebpLossless;
        o.icc = e.icc;
        if (e.orientation != 1 || !e.taken.isEmpty())
            o.exif = ExifTiffBlock(e.orientation, e.taken.toLatin1());
        bytes = WebpFile(image, o);
        break;
    }
    case Format::TiffStrips:
    case Format::TiffGrey16:
    case Format::TiffTiles:
    case Format::TiffOneStrip: {
        TiffOptions o;
        o.layout = f == Format::TiffGrey16     ? TiffLayout::Grey16
                   : f == Format::TiffTiles    ? TiffLayout::RgbaTiles
                   : f == Format::TiffOneStrip ? TiffLayout::RgbOneStrip
                                               : TiffLayout::RgbStrips;
        o.orientation = e.orientation;
        o.icc = e.icc;
        o.taken = e.taken.toLatin1();
        return WriteTiffFile(path, image, o);
    }
    }
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

enum class Path { Loader, Thumbnail, Export, Pdf };

RenderContext contextIn(const QTemporaryDir& dir)
{
    RenderContext ctx;
    ctx.documentFolder = dir.path();
    return ctx;
}

int runExporter(const QStringList& args, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(kExporter, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return -1;
    if (output) *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitCode();
}

// Points the first strip or tile offset of a little-endian TIFF's first directory past the
// end of the file; whether it found one.
bool spoilFirstDataOffset(QByteArray& tiff)
{
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(tiff.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(tiff.constData() + at);
    };
    if (!tiff.startsWith("II")) return false;
    const qsizetype ifd = u32(4);
    if (ifd + 2 > tiff.size()) return false;
    for (int i = 0; i < u16(ifd); ++i) {
        const qsizetype entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiff.size()) return false;
        const quint16 tag = u16(entry);
        if (tag != 273 && tag != 324) continue; // StripOffsets, TileOffsets
        const bool inline1 = u32(entry + 4) == 1;
        const qsizetype at = inline1 ? entry + 8 : qsizetype(u32(entry + 8));
        if (u16(entry + 2) != 4 || at + 4 > tiff.size()) return false; // LONG
        qToLittleEndian(quint32(tiff.size() + 4096), tiff.data() + at);
        return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(Path)

class TestPhotoFormats : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    int written = 0;

    QString freshPath(Format f)
    {
        return dir.filePath(
            QStringLiteral("photo%1%2").arg(++written).arg(QLatin1String(rowOf(f).extension)));
    }

    // A page with the photo as its one part, at `place`, exported to `name`.
    ExportResult exportPage(const QString& photo, const QRect& place, const QString& out)
    {
        Document doc = BlankDocument();
        PutPart(doc, 0,
                ImagePartRecord(photo, place.x(), place.y(), place.width(), place.height()));
        ExportSettings settings;
        settings.pages = {0};
        QFile::remove(out);
        return ExportDocument(doc, contextIn(dir), out, settings);
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    // Each format, turned by each orientation it can carry, through the loader (at half its
    // size), the list's thumbnail (the picture dialog's preview too), a PNG page and the PDF:
    // the size drawn, the blocks where the orientation puts them.
    void decodesTurnedAtTheDrawnSize_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<Path>("path");
        const std::pair<Path, const char*> paths[] = {{Path::Loader, "loader"},
                                                      {Path::Thumbnail, "thumbnail"},
                                                      {Path::Export, "export"},
                                                      {Path::Pdf, "PDF"}};
        for (const FormatRow& row : kFormats)
            for (const int o : {1, 2, 3, 6, 8})
                for (const auto& [path, name] : paths) {
                    if (o != 1 && !row.orientable) continue;
                    QTest::addRow("%s, orientation %d, %s", row.name, o, name)
                        << row.format << o << path;
                }
    }
    void decodesTurnedAtTheDrawnSize()
    {
        QFETCH(Format, format);
        QFETCH(int, orientation);
        QFETCH(Path, path);
        const QString photo = freshPath(format);
        QVERIFY(writePhoto(photo, format, blocks(format == Format::TiffGrey16),
                           {.orientation = orientation}));
        const QSize stored(kColumns * kBlock, kRows * kBlock);
        const QSize shown = orientation >= 5 ? stored.transposed() : stored;

        const PhotoHeader header = ReadPhotoHeader(photo);
        QCOMPARE(header.stored, stored);
        QCOMPARE(header.shown(), shown);

        QImage picture;
        QRect on;
        switch (path) {
        case Path::Loader:
            picture = LoadPartPicture(photo, kPagePictureBytes,
                                      PhotoDecodeSize(header, QSizeF(shown) / 2));
            QCOMPARE(picture.size(), shown / 2);
            on = picture.rect();
            break;
        case Path::Thumbnail:
            picture = PhotoThumbnail(photo, 32);
            QCOMPARE(picture.size(), shown.scaled(32, 32, Qt::KeepAspectRatio));
            on = picture.rect();
            break;
        case Path::Export:
        case Path::Pdf: {
            on = QRect(QPoint(40, 50), shown * 2);
            const QString out = dir.filePath(path == Path::Pdf ? QStringLiteral("page.pdf")
                                                               : QStringLiteral("page.png"));
            const ExportResult result = exportPage(photo, on, out);
            QVERIFY(result.ok());
            QVERIFY2(
                result.problems.isEmpty(),
                qPrintable(result.problems.isEmpty() ? QString() : result.problems.first().text));
            picture = path == Path::Pdf
                          ? RasterisedPdf(out, dir.filePath(QStringLiteral("raster")), 96)
                          : QImage(out);
            QVERIFY(!picture.isNull());
            break;
        }
        }
        const QString mismatch = blockMismatch(picture, on, format, orientation);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // A truncated or damaged file of each format: no picture from the loader, the error
    // picture on the page and the file named among the export's problems; the WebP and TIFF
    // decoders say what was wrong.
    void damagedFilesGiveTheErrorPicture_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("truncated");
        for (const FormatRow& row : kFormats)
            for (const bool truncated : {true, false}) {
                // An uncompressed BMP has no damage to find short of its end.
                if (row.format == Format::Bmp && !truncated) continue;
                QTest::addRow("%s, %s", row.name, truncated ? "truncated" : "damaged")
                    << row.format << truncated;
            }
    }
    void damagedFilesGiveTheErrorPicture()
    {
        QFETCH(Format, format);
        QFETCH(bool, truncated);
        const QString photo = freshPath(format);
        // Large enough that its data spans many strips, rows and blocks.
        QImage big = blocks(false).scaled(512, 256);
        QVERIFY(writePhoto(photo, format, big));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const bool tiff = QByteArray(rowOf(format).name).startsWith("TIFF");
        const bool webp = QByteArray(rowOf(format).name).startsWith("WebP");
        if (truncated) {
            // The end never reached the disk (a TIFF's directory, written last, with it).
            bytes.truncate(bytes.size() * 6 / 10);
        } else if (tiff) {
            // A directory whose first strip or tile lies past the file's end.
            QVERIFY(spoilFirstDataOffset(bytes));
        } else {
            // Bytes spoiled where the picture's data starts.
            qsizetype at = bytes.size() / 3;
            if (webp) at = bytes.indexOf(rowOf(format).exact ? "VP8L" : "VP8 ") + 8;
            for (int i = 0; i < 48; ++i)
                bytes[at + i] = char(0xFF - i);
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        QVERIFY(LoadPartPicture(photo).isNull());
        if (tiff || webp) {
            QString problem;
            QVERIFY(DecodeRasterPicture(bytes, tiff, kPagePictureBytes, QSize(), QRectF(), &problem)
                        .isNull());
            QVERIFY2(!problem.isEmpty(), "the problem is named");
        }
        const QString out = dir.filePath(QStringLiteral("damaged.png"));
        const ExportResult result = exportPage(photo, QRect(40, 50, 128, 64), out);
        QVERIFY(result.ok());
        QCOMPARE(result.problems.size(), 1);
        QCOMPARE(result.problems.first().kind, ExportProblem::Kind::MissingPhoto);
        QCOMPARE(result.problems.first().text, photo);
    }

    // A folder of every format, some with an Exif date (a JPEG's segment, a WebP's chunk, a
    // TIFF's Exif directory): the wizard and --new list them all, those with a date first in
    // the order they were taken, the rest by name; the new document's first page shows the
    // earliest photo, and --thumbnail draws it.
    void folderOfEveryFormatOrderedByDate()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        struct Photo {
            const char* name;
            Format format;
            const char* taken;
        };
        const Photo photos[] = {
            {"a.jpg", Format::Jpeg, "2026:05:01 10:00:00"},
            {"b.webp", Format::WebpLossy, "2026:03:01 09:00:00"},
            {"c.tif", Format::TiffStrips, "2026:04:01 08:00:00"},
            {"d.png", Format::Png, ""},
            {"e.bmp", Format::Bmp, ""},
            {"f.webp", Format::WebpLossless, ""},
            {"g.TIFF", Format::TiffTiles, "2026:01:15 12:00:00"},
        };
        // Each photo a colour of its own, to be told apart on the page.
        for (const Photo& p : photos) {
            QImage image(96, 64, QImage::Format_RGB32);
            image.fill(qRgb(30, 60, 200));
            QVERIFY(writePhoto(folder.filePath(QLatin1String(p.name)), p.format, image,
                               {.taken = QLatin1String(p.taken)}));
        }
        QFile other(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();

        const QStringList listed = PhotosInFolder(folder.path());
        QCOMPARE(listed.size(), qsizetype(std::size(photos)));
        QStringList names;
        for (const QString& path : OrderPhotosByDate(listed))
            names.append(QFileInfo(path).fileName());
        const QStringList expected = {"g.TIFF", "b.webp", "c.tif", "a.jpg",
                                      "d.png",  "e.bmp",  "f.webp"};
        QCOMPARE(names, expected);

        const QString doc = dir.filePath(QStringLiteral("mixed.pmr"));
        QCOMPARE(runExporter(
                     {"--new", "2027", "--template", "full-photo", "--photos", folder.path(), doc}),
                 0);
        const DecodedDocument read = ReadDocumentFile(doc);
        QVERIFY(read.doc);
        QString first;
        for (int s = 0; s < read.doc->count(0) && first.isEmpty(); ++s)
            if (read.doc->part(0, s).Kind == pkImage) first = ImagePath(read.doc->part(0, s));
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("g.TIFF"));

        const QString thumbnail = dir.filePath(QStringLiteral("mixed.png"));
        QByteArray said;
        QCOMPARE(runExporter({"--thumbnail", "256", doc, thumbnail}, &said), 0);
        QVERIFY2(!said.contains("cannot load"), said.constData());
        const QImage page(thumbnail);
        QVERIFY(!page.isNull());
        // The photo fills most of the page: its colour is at the page's middle.
        QVERIFY(
            ColoursNear(page.pixel(page.width() / 2, page.height() / 3), qRgb(30, 60, 200), 12));
    }

    // A lossless WebP and TIFFs of two layouts carrying an Adobe RGB or a Display P3 profile:
    // the exported page has the sRGB values Little CMS computes for the patches (within two
    // levels); the same files without the profile keep the values written.
    void profilesConvertToSrgb_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("space");
        for (const Format f : {Format::WebpLossless, Format::TiffStrips, Format::TiffTiles})
            for (const auto& [space, name] : {std::pair(int(QColorSpace::AdobeRgb), "Adobe RGB"),
                                              std::pair(int(QColorSpace::DisplayP3), "Display P3")})
                QTest::addRow("%s, %s", rowOf(f).name, name) << f << space;
    }
    void profilesConvertToSrgb()
    {
        QFETCH(Format, format);
        QFETCH(int, space);
        const QByteArray icc = QColorSpace(QColorSpace::NamedColorSpace(space)).iccProfile();
        QVERIFY(!icc.isEmpty());
        const QImage image = blocks(false);
        const QString plain = freshPath(format);
        const QString tagged = freshPath(format);
        QVERIFY(writePhoto(plain, format, image));
        QVERIFY(writePhoto(tagged, format, image, {.icc = icc}));
        const QRect on(40, 50, image.width(), image.height());
        const auto patches = [&](const QString& photo) {
            QList<QRgb> colours;
            const QString out = dir.filePath(QStringLiteral("colour.png"));
            if (!exportPage(photo, on, out).ok()) return colours;
            const QImage page(out);
            for (int row = 0; row < kRows; ++row)
                for (int column = 0; column < kColumns; ++column)
                    colours.append(page.pixel(on.topLeft() + QPoint(column * kBlock + kBlock / 2,
                                                                    row * kBlock + kBlock / 2)) |
                                   0xFF000000);
            return colours;
        };
        QList<QRgb> written;
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
                written.append(kColours[row][column]);
        const QList<QRgb> raw = patches(plain);
        QCOMPARE(raw, written);
        const QList<QRgb> expected = LittleCmsSrgb(icc, written);
        const QList<QRgb> got = patches(tagged);
        QCOMPARE(got.size(), expected.size());
        bool moved = false;
        for (int i = 0; i < got.size(); ++i) {
            QVERIFY2(ColoursNear(got[i], expected[i], 2),
                     qPrintable(QStringLiteral("patch %1: %2, Little CMS %3")
                                    .arg(i)
                                    .arg(RgbText(got[i]), RgbText(expected[i]))));
            moved |= !ColoursNear(expected[i], written[i], 10);
        }
        QVERIFY2(moved, "the profile is far enough from sRGB to show a missing conversion");
    }

    // A WebP's EXIF chunk and a TIFF's Exif directory give the date taken, as a JPEG's
    // segment does; a chunk with "Exif\0\0" before its TIFF structure (as some writers put
    // it) too.
    void dateTakenOfEveryFormat_data()
    {
        QTest::addColumn<Format>("format");
        for (const Format f : {Format::Jpeg, Format::WebpLossy, Format::WebpLossless,
                               Format::TiffStrips, Format::TiffGrey16})
            QTest::newRow(rowOf(f).name) << f;
    }
    void dateTakenOfEveryFormat()
    {
        QFETCH(Format, format);
        const QString photo = freshPath(format);
        QVERIFY(writePhoto(photo, format, blocks(false), {.taken = "2025:12:24 18:30:00"}));
        QCOMPARE(PhotoDateTaken(photo), QStringLiteral("2025:12:24 18:30:00"));
        const QString without = freshPath(format);
        QVERIFY(writePhoto(without, format, blocks(false)));
        QCOMPARE(PhotoDateTaken(without), QString());
    }
    void webpExifWithItsJpegPrefix()
    {
        const QString photo = dir.filePath(QStringLiteral("prefixed.webp"));
        WebpOptions o;
        o.exif = QByteArray("Exif\0\0", 6) + ExifTiffBlock(6, "2024:02:03 04:05:06");
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WebpFile(blocks(false), o));
        file.close();
        QCOMPARE(PhotoDateTaken(photo), QStringLiteral("2024:02:03 04:05:06"));
        QCOMPARE(ReadPhotoHeader(photo).shown(), QSize(kRows * kBlock, kColumns * kBlock));
    }

    // A header declaring more pixels than a picture may have is refused from the header,
    // before anything is allocated, however small it is drawn.
    void oversizedHeadersAreRefused_data()
    {
        QTest::addColumn<bool>("tiff");
        QTest::newRow("WebP") << false;
        QTest::newRow("TIFF") << true;
    }
    void oversizedHeadersAreRefused()
    {
        QFETCH(bool, tiff);
        QByteArray bytes;
        if (tiff) {
            const QString path = dir.filePath(QStringLiteral("huge.tif"));
            QVERIFY(writePhoto(path, Format::TiffOneStrip, blocks(false)));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
            // ImageWidth and ImageLength made 60000 each; the strip stays as it was.
            const qsizetype ifd = qFromLittleEndian<quint32>(bytes.constData() + 4);
            for (int i = 0; i < qFromLittleEndian<quint16>(bytes.constData() + ifd); ++i) {
                const qsizetype entry = ifd + 2 + 12 * i;
                const quint16 tag = qFromLittleEndian<quint16>(bytes.constData() + entry);
                if (tag == 256 || tag == 257) {
                    const bool shortType =
                        qFromLittleEndian<quint16>(bytes.constData() + entry + 2) == 3;
                    if (shortType)
                        qToLittleEndian(quint16(60000), bytes.data() + entry + 8);
                    else
                        qToLittleEndian(quint32(60000), bytes.data() + entry + 8);
                }
            }
        } else {
            // A lossless WebP's header holds its size as 14-bit fields: 16384 x 16384.
            bytes = WebpFile(blocks(false), {.lossless = true});
            const qsizetype at = bytes.indexOf("VP8L") + 9;
            const quint32 sizes = (16383u) | (16383u << 14);
            quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + at);
            bits = (bits & 0xF0000000u) | sizes;
            qToLittleEndian(bits, bytes.data() + at);
        }
        QString problem;
        QVERIFY(
            DecodeRasterPicture(bytes, tiff, kPagePictureBytes, QSize(64, 64), QRectF(), &problem)
                .isNull());
        QCOMPARE(problem, QStringLiteral("Picture too large"));
    }
};

QTEST_MAIN(TestPhotoFormats)
#include "tst_photoformats.moc"
