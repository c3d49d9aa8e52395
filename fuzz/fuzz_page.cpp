// Fuzzes drawing a page of a decoded document: a small structured input becomes the page
// setup and up to 39 part records of page 1 (positions, sizes, parameters, fonts, texts and
// a choice among a few picture files, some of them damaged or huge), which are composed
// as the exporter composes them, with a small page budget, and (one input in sixteen) drawn
// again into a PDF in memory as the PDF writer draws pages, photos decoded for the PDF
// within the same budget.
// The page must come out at the page setup's size or be refused for its page setup.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "model/files/Cp932.h"
#include "model/document/DocumentFile.h"
#include "model/document/PageGeometry.h"
#include "output/DocumentPages.h"
#include "output/DocumentPdf.h"
#include "render/PagePainter.h"
#include "render/PartFonts.h"

namespace
{

// Pages drawn at 6 pixels per inch stay small (1200 mm is 283 pixels) and the page budget
// is 256 KB, so a run is quick: every pixel loop is instrumented. The limits are the same
// code at any scale.
constexpr double kDpi = 6.0;
constexpr qint64 kPageBudget = qint64(256) << 10;
constexpr int kMaxCalendars = 3;
// The PDF's resolution: twice the page's, so parts are drawn again on a finer device.
constexpr int kPdfDpi = 12;
constexpr unsigned kPdfEvery = 16;

void check(bool ok)
{
    if (!ok) std::abort();
}

// Reads the input front to back; past its end every value is zero.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t i32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        return int32_t(v);
    }
    // Mostly small values, sometimes any 32-bit one, so both real layouts and the ends of
    // int's range come up.
    int32_t coordinate()
    {
        const uint8_t mode = byte();
        if (mode & 1) return i32();
        return int32_t(int8_t(byte())) * (mode >> 1);
    }
    double millimetres()
    {
        const uint8_t mode = byte();
        if (mode & 1) {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits |= uint64_t(byte()) << (8 * i);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        return 10.0 + byte() * (mode >> 1) / 4.0;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The picture files a part may name: good ones, a cut one, one whose header claims a
// picture far beyond the limits, and one that does not exist.
struct Pictures {
    QTemporaryDir dir;
    QStringList paths;
    Pictures()
    {
        QImage image(12, 9, QImage::Format_RGB32);
        image.fill(qRgb(20, 120, 220));
        const QByteArray bmp = encoded(image, "bmp");
        const QByteArray jpeg = encoded(image, "jpeg");
        QByteArray huge = jpeg;
        const qsizetype sof = huge.indexOf("\xFF\xC0");
        if (sof >= 0) huge.replace(sof + 5, 4, QByteArray("\x3E\x80\x3E\x80", 4));
        const QList<QPair<QString, QByteArray>> files{{"a.bmp", bmp},
                                                      {"b.jpg", jpeg},
                                                      {"cut.bmp", bmp.left(bmp.size() - 20)},
                                                      {"huge.jpg", huge}};
        for (const auto& [name, bytes] : files) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            paths.append(f.fileName());
        }
        paths.append(dir.filePath("missing.jpg"));
    }
};

PartRecord part(Input& in, const Pictures& pictures)
{
    PartRecord r;
    r.Kind = in.byte() % 5;
    r.Left = in.coordinate();
    r.Top = in.coordinate();
    r.Width = in.coordinate();
    r.Height = in.coordinate();
    r.Param1 = in.byte() % 14;           // month; transparency of a text
    r.Param2 = int32_t(in.byte()) << 16; // grid; a text's background
    r.Param3 = in.byte() & 1;
    r.Param4 = in.byte() & 1;
    r.Param5 = in.byte() & 1;
    r.Param6 = 1990 + in.byte(); // year
    r.Font1 = DefaultPartFont();
    r.Font2 = DefaultPartFont();
    r.Font1.Size = int32_t(int16_t(in.byte() | in.byte() << 8));
    r.Font1.Style = in.byte() & 0x0F;
    r.Font2.Size = int8_t(in.byte());
    char text[9] = {};
    for (int i = 0; i < 8; ++i)
        text[i] = char(in.byte());
    if (r.Kind == pkImage) {
        const QString& path = pictures.paths[in.byte() % pictures.paths.size()];
        SetPathAreaBytes(r, ToCp932(path).value_or(QByteArray()));
    } else {
        std::memcpy(r.Text, text, sizeof text);
    }
    return r;
}

// The page drawn into a PDF as the PDF writer draws it: parts drawn again at the finer
// resolution, photos decoded for it and sharing the page's budget.
void drawPdf(const Document& doc, const RenderContext& ctx)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kPdfDpi);
    writer.setPageLayout(PdfPageLayout(doc.setup));
    QPainter painter;
    if (!painter.begin(&writer)) return;
    const double scale = kPdfDpi / kDpi;
    painter.scale(scale, scale);
    PagePaint options;
    options.deviceScale = scale;
    options.pageBudget = kPageBudget;
    PaintPage(painter, doc, 0, ctx, options);
    check(painter.end());
    check(bytes.startsWith("%PDF"));
}

} // namespace

int drawPage(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    RegisterFontSubstitutions();
    // Fonts, the holiday rows and the picture plugins are set up once, here, rather than
    // inside the first input, where the leak check would count them.
    const uint8_t warmUp[] = {
        0, 40, 0, 40, 0,  0,  0, 0, 0, 0,   0,   0,   3,   0,    1,    0,   1, 0, 9, 0, 9, 5,
        1, 0,  1, 1,  34, 12, 0, 0, 9, 'P', 'e', 'l', 'm', 'o',  'r',  'a', 0, 1, 0, 1, 0, 0,
        9, 0,  9, 1,  0,  0,  0, 0, 0, 12,  0,   0,   9,   0x8a, 0xbf, 0,   0, 0, 0, 0, 0};
    drawPage(warmUp, sizeof warmUp);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return drawPage(data, size);
}

int drawPage(const uint8_t* data, size_t size)
{
    static const Pictures pictures;
    static const auto blank = [] {
        auto doc = std::make_unique<Document>();
        for (int p = 0; p < kPageCount; ++p) {
            doc->partCount[p] = 1;
            doc->records[p][0].Kind = pkFrame;
        }
        return doc;
    }();

    Input in(data, size);
    Document doc = *blank;
    doc.setup.Width = in.millimetres();
    doc.setup.Height = in.millimetres();
    doc.records[0][0].Param1 = in.i32();
    doc.records[0][0].Param2 = in.i32();
    int calendars = 0;
    while (in.more() && doc.partCount[0] < kSlotsPerPage) {
        PartRecord& r = doc.records[0][doc.partCount[0]++];
        r = part(in, pictures);
        // A calendar shapes some fifty texts, which is most of a run; past the third on a
        // page they become texts, so a run stays quick and still stacks many parts.
        if (r.Kind == pkCalendar && ++calendars > kMaxCalendars) r.Kind = pkText;
    }

    RenderContext ctx;
    ctx.dpiX = ctx.dpiY = kDpi;
    ctx.tableFolder = pictures.dir.path(); // no holiday table: the built-in rows
    QImage page;
    QStringList errors;
    const bool drawn = ComposeDocumentPage(doc, 0, ctx, page, &errors, nullptr, kPageBudget);
    const bool drawable = PageSetupDrawable(doc.setup, ctx);
    check(drawn == (drawable && doc.partCount[0] > 1));
    if (drawn) check(page.size() == PageSizePixels(doc.setup, kDpi, kDpi));
    // A PDF (its fonts embedded at the end) costs a hundred pages' drawing: one input in
    // sixteen, chosen by its bytes, also goes to one.
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    if (drawn && sum % kPdfEvery == 0) drawPdf(doc, ctx);
    return 0;
}
