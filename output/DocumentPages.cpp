/*
 * Composes document pages into images, decodes photos on worker threads and describes a document
 * as JSON. Both ways of composing make the same checks first and leave the drawing to PaintPage:
 * one works at the size of the frame picture, the other through a scaled painter. DecodePhotos
 * finishes its whole batch before PhotoLoaderOf serves images from it, whereas PagePhotosAhead
 * keeps threads preparing photos in a shared PictureCache for pages still to come. DocumentInfo
 * draws nothing and builds its result from the JSON helpers at the top.
 */
#include "output/DocumentPages.h"
#include "model/document/PartFields.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QPainter>

#include "model/files/Cp932.h"
#include "model/document/PartStrings.h"
#include "model/document/PageGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureLoader.h"

namespace
{

// NaN and the infinities have no JSON number; they are listed as strings so that no
// stored value is lost.
QJsonValue millimetres(double value)
{
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return value;
}

QString colourText(int32_t value)
{
    // The cast makes a negative value print as its 32-bit pattern: -1 gives 0xFFFFFFFF, while 255
    // is padded to 0x0000FF. Only the digits are put in capitals, not the prefix.
    return QStringLiteral("0x") + QString::number(static_cast<uint32_t>(value), 16)
                                      .toUpper()
                                      .rightJustified(6, QLatin1Char('0'));
}

QJsonObject fontInfo(const PartFont& font)
{
    return QJsonObject{
        {QStringLiteral("name"), ReadCp932Field(font.Name, kFontNameSize)},
        {QStringLiteral("size"), font.Size},
        {QStringLiteral("style"), font.Style},
        {QStringLiteral("color"), colourText(static_cast<int32_t>(font.Color))},
    };
}

// Declared ahead because jsonObjectOf and jsonOf call each other to descend through nested maps
// and arrays.
QJsonValue jsonOf(const QCborValue& value);

// A map key as QCborMap::toJsonObject writes it.
QString jsonKey(const QCborValue& key)
{
    if (key.isString()) return key.toString();
    if (key.isInteger()) return QString::number(key.toInteger());
    // For the remaining key types Qt itself converts a map of one entry and the key is taken from
    // the result. Strings and integers are handled above without building such a map.
    const QJsonObject one = QCborMap{{key, QCborValue()}}.toJsonObject();
    return one.isEmpty() ? QString() : one.begin().key();
}

// The map as QCborMap::toJsonObject gives it, in time n log n: that inserts the keys in the
// map's order into an object that keeps them sorted, so a map whose keys come in another
// order (integer keys as text do) costs the square of its size (1.5 s for 65,536 keys).
// Sorted first, each key lands at the object's end; of keys that read alike, the last
// stays, as there.
QJsonObject jsonObjectOf(const QCborMap& map)
{
    std::vector<std::pair<QString, QCborValue>> pairs;
    pairs.reserve(size_t(map.size()));
    for (auto it = map.begin(); it != map.end(); ++it)
        pairs.emplace_back(jsonKey(it.key()), it.value());
    // The sort must be stable: the integer 1 and the text "1" both read "1", and insert
    // overwrites, so their order decides which value stays.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonObject object;
    for (const auto& [key, value] : pairs)
        object.insert(key, jsonOf(value));
    return object;
}

QJsonValue jsonOf(const QCborValue& value)
{
    // Containers are walked here instead of being left to toJsonValue, so that maps nested at any
    // depth also get the sorted insertion.
    if (value.isMap()) return jsonObjectOf(value.toMap());
    if (value.isArray()) {
        QJsonArray array;
        for (const QCborValue& v : value.toArray())
            array.append(jsonOf(v));
        return array;
    }
    return value.toJsonValue();
}

QJsonObject partInfo(const PartRecord& rec, int slot)
{
    QJsonObject part{
        {QStringLiteral("slot"), slot},       {QStringLiteral("kind"), PartKindName(rec.Kind)},
        {QStringLiteral("left"), rec.Left},   {QStringLiteral("top"), rec.Top},
        {QStringLiteral("width"), rec.Width}, {QStringLiteral("height"), rec.Height},
    };
    switch (rec.Kind) {
    case pkText:
        part.insert(QStringLiteral("text"), PartText(rec));
        part.insert(QStringLiteral("font"), fontInfo(rec.Font1));
        part.insert(QStringLiteral("transparent"), TextTransparent(rec));
        part.insert(QStringLiteral("background"), colourText(TextBackground(rec)));
        break;
    case pkImage:
        part.insert(QStringLiteral("path"), ImagePath(rec));
        break;
    case pkCalendar:
        part.insert(QStringLiteral("year"), CalendarYear(rec));
        part.insert(QStringLiteral("month"), CalendarMonth(rec));
        part.insert(QStringLiteral("grid"), CalendarGrid(rec));
        part.insert(QStringLiteral("english"), CalendarEnglish(rec));
        part.insert(QStringLiteral("red"), CalendarRed(rec));
        part.insert(QStringLiteral("blue"), CalendarBlue(rec));
        part.insert(QStringLiteral("dayFont"), fontInfo(rec.Font1));
        part.insert(QStringLiteral("weekdayFont"), fontInfo(rec.Font2));
        break;
    case pkFrame:
        part.insert(QStringLiteral("fill"), colourText(FrameFill(rec)));
        part.insert(QStringLiteral("outline"), colourText(FrameOutline(rec)));
        break;
    default:
        // The raw number is kept for a kind without a case here, so that the listing still tells
        // such kinds apart.
        part.insert(QStringLiteral("kindValue"), rec.Kind);
        break;
    }
    // Every value of the extension block, the exact text and path among them; byte
    // strings come out in base64url, as CBOR's JSON form has them.
    if (!rec.Extras.isEmpty()) part.insert(QStringLiteral("extras"), jsonObjectOf(rec.Extras));
    return part;
}

} // namespace

// A count of 1 is the frame alone, in slot 0, so a page has parts from 2 on. The range is tested
// before the array is read, so `page` may be any number.
bool PageHasParts(const Document& doc, int page)
{
    return page >= 0 && page < kPageCount && doc.partCount[page] > 1;
}

bool PageSetupDrawable(const PageSetup& setup, const RenderContext& ctx)
{
    // The setup is checked first, so that no pixel size is worked out from an unusable one.
    return IsUsablePageSetup(setup) && !PageSizePixels(setup, ctx.dpiX, ctx.dpiY).isEmpty();
}

// False means there is nothing to draw, and `dest` is untouched. True with a null `dest` means the
// frame picture could not be made, so a caller has to look at both.
bool ComposeDocumentPage(const Document& doc, int page, const RenderContext& ctx, QImage& dest,
                         QStringList* errors, QStringList* unloadedPictures, qint64 pageBudget,
                         PictureCache* cache)
{
    if (!PageHasParts(doc, page) || !PageSetupDrawable(doc.setup, ctx)) return false;
    const PartPicture frame = PageFramePicture(doc, page, ctx, cache);
    if (frame.image.isNull()) {
        dest = QImage();
        return true;
    }
    // Printing composes page after page into one bitmap: keep dest's memory when it fits.
    if (dest.size() != frame.size() || dest.format() != QImage::Format_RGB32)
        dest = QImage(frame.size(), QImage::Format_RGB32);
    // `dest` is not cleared here, and a reused one still holds the previous page. Covering it is
    // left to PaintPage, which is given a frame picture of the same size.
    QPainter painter(&dest);
    PagePaint options;
    options.cache = cache;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    options.pageBudget = pageBudget;
    // Only a pointer is passed on, so `frame` has to live until PaintPage returns.
    options.frame = &frame;
    PaintPage(painter, doc, page, ctx, options);
    return true;
}

QSize PageSizeAtDpi(const PageSetup& setup, const RenderContext& ctx, int dpi)
{
    const QSize page = PageSizePixels(setup, ctx.dpiX, ctx.dpiY);
    const auto scaled = [dpi](int side) {
        // Rounds halves up: at one and a half times kMinPageDpi a side of 1001 pixels becomes
        // 1501.5 and so 1502.
        return int(std::floor(double(side) * dpi / double(kMinPageDpi) + 0.5));
    };
    return QSize(scaled(page.width()), scaled(page.height()));
}

bool ComposeDocumentPageAt(const Document& doc, int page, const RenderContext& ctx, int dpi,
                           QImage& dest, QStringList* errors, QStringList* unloadedPictures)
{
    if (dpi == kMinPageDpi)
        return ComposeDocumentPage(doc, page, ctx, dest, errors, unloadedPictures);
    if (!PageHasParts(doc, page) || !PageSetupDrawable(doc.setup, ctx)) return false;
    const QSize size = PageSizeAtDpi(doc.setup, ctx, dpi);
    // Dropped before the size test, so a page too large for one picture returns true with a null
    // image, as ComposeDocumentPage does on failure. It also frees the old pixels before the new
    // ones are allocated.
    dest = QImage();
    if (!PictureFits(size.width(), size.height(), kSinglePictureBytes)) return true;
    PagePaint options;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    // The scale is the exact ratio of the resolutions, not the rounded size divided by the page's,
    // so both axes are scaled alike.
    dest = DrawPageScaled(doc, page, ctx, size, double(dpi) / kMinPageDpi, options);
    return true;
}

// `options` is taken by value because its deviceScale is set here for this one drawing; the
// caller's copy keeps its own.
QImage DrawPageScaled(const Document& doc, int page, const RenderContext& ctx, QSize size,
                      double scale, PagePaint options)
{
    QImage dest(size, QImage::Format_RGB32);
    if (dest.isNull()) return dest;
    // A new QImage has undefined pixels, so whatever PaintPage leaves uncovered would otherwise
    // show noise.
    dest.fill(Qt::white);
    QPainter painter(&dest);
    painter.scale(scale, scale);
    options.deviceScale = scale;
    PaintPage(painter, doc, page, ctx, options);
    return dest;
}

DecodedPhotos DecodePhotos(const QList<PhotoRequest>& requests, int threads)
{
    QList<PhotoRequest> distinct;
    QStringList keys;
    for (const PhotoRequest& r : requests) {
        const QString key = PhotoRequestKey(r);
        // Requests with the same key are decoded once. `keys` and `distinct` grow together, so one
        // index serves both, and `images` as well.
        if (keys.contains(key)) continue;
        keys.append(key);
        distinct.append(r);
    }
    // Each worker takes the next photo not yet taken.
    std::vector<QImage> images(size_t(distinct.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // The atomic increment hands each index to one thread only, so no two write the same
        // image. The vector has its full size beforehand and never moves under them.
        for (qsizetype i = next++; i < distinct.size(); i = next++)
            images[size_t(i)] = LoadPartPicture(distinct[i].path, kPagePictureBytes,
                                                distinct[i].atMost, distinct[i].region);
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread works too: 4 threads and 10 photos start 3 workers, 4
    // threads and 2 photos start 1. With `threads` at 1 or less, the caller decodes everything.
    for (qsizetype i = 1; i < std::min<qsizetype>(threads, distinct.size()); ++i)
        workers.emplace_back(work);
    work();
    // The workers use locals of this function by reference, so they must end before the images are
    // read and before it returns.
    for (std::thread& worker : workers)
        worker.join();
    DecodedPhotos photos;
    for (qsizetype i = 0; i < distinct.size(); ++i)
        photos.insert(keys[i], images[size_t(i)]);
    return photos;
}

// The returned function holds `photos` by reference, so the batch must outlive it.
std::function<QImage(const PhotoRequest&, qint64)> PhotoLoaderOf(const DecodedPhotos& photos)
{
    return [&photos](const PhotoRequest& photo, qint64 budget) {
        // A key not in the batch gives a null image, just as a null entry does; either way the
        // photo is loaded now. So is one that was decoded but exceeds the budget of this call.
        const QImage found = photos.value(PhotoRequestKey(photo));
        if (!found.isNull() && PictureBytes(found.width(), found.height()) <= budget) return found;
        return LoadPartPicture(photo.path, budget, photo.atMost, photo.region);
    };
}

// The workers form a ring: page i of the list uses slot i modulo their number. At least one slot
// is kept, as the modulo would otherwise divide by zero. The threads hold `this`, so the object
// must stay in place while they run.
PagePhotosAhead::PagePhotosAhead(const Document& doc, const QList<int>& pages,
                                 const RenderContext& ctx, PictureCache& cache, double photoScale,
                                 int ahead)
    : doc(doc), pages(pages), ctx(ctx), cache(cache), photoScale(photoScale),
      workers(size_t(std::max(1, ahead)))
{
    for (qsizetype i = 0; i < qsizetype(workers.size()); ++i)
        start(i);
}

// Destroying a std::thread that is still joinable ends the program. Slots for which no page was
// left hold no thread and are passed over.
PagePhotosAhead::~PagePhotosAhead()
{
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

// To be called with i rising by one from 0, before page i is drawn: it waits for that page's
// photos, then gives the freed slot to a later page. With 2 workers, pages 0 and 1 start at once;
// before(0) waits for 0 and starts 2, before(1) waits for 1 and starts 3.
void PagePhotosAhead::before(qsizetype i)
{
    std::thread& worker = workers[size_t(i) % workers.size()];
    if (worker.joinable()) worker.join();
    start(i + qsizetype(workers.size()));
}

void PagePhotosAhead::start(qsizetype i)
{
    // Near the end of the list there is no further page, and the slot stays empty.
    if (i < 0 || i >= pages.size()) return;
    const int page = pages[i];
    workers[size_t(i) % workers.size()] =
        std::thread([this, page] { PreparePagePhotos(doc, page, ctx, photoScale, cache); });
}

QJsonObject DocumentInfo(const Document& doc)
{
    const PageSetup& s = doc.setup;
    const QJsonObject setup{
        {QStringLiteral("paperIndex"), static_cast<qint64>(s.PaperIndex)},
        {QStringLiteral("width"), millimetres(s.Width)},
        {QStringLiteral("height"), millimetres(s.Height)},
        {QStringLiteral("topMargin"), millimetres(s.TopMargin)},
        {QStringLiteral("bottomMargin"), millimetres(s.BottomMargin)},
        {QStringLiteral("leftMargin"), millimetres(s.LeftMargin)},
        {QStringLiteral("rightMargin"), millimetres(s.RightMargin)},
    };
    QJsonArray pages;
    for (int p = 0; p < kPageCount; ++p) {
        // The clamped count bounds the loop, so a negative or oversized stored count cannot lead
        // outside the records. The "partCount" entry below still reports the stored number.
        const int count = std::clamp<int>(doc.partCount[p], 0, kSlotsPerPage);
        QJsonArray parts;
        for (int slot = 0; slot < count; ++slot)
            parts.append(partInfo(doc.records[p][slot], slot));
        pages.append(QJsonObject{
            {QStringLiteral("page"), p + 1},
            {QStringLiteral("partCount"), doc.partCount[p]},
            {QStringLiteral("parts"), parts},
        });
    }
    QJsonObject info{{QStringLiteral("pageSetup"), setup}, {QStringLiteral("pages"), pages}};
    if (!doc.extras.isEmpty()) info.insert(QStringLiteral("extras"), jsonObjectOf(doc.extras));
    return info;
}
