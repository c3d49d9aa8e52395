/*
 * Puts document pages on paper or into a PDF: one route paints a page with a painter for a given
 * print device, the other writes a list of pages as one file. Both first fit the page on the
 * device, then run the page painter under that placement. For a PDF the writer's bytes stream into
 * the file until the pages are drawn; the closing bytes are held in memory instead. There the
 * fonts' text maps are mended first and an sRGB output intent is appended second, both by way of
 * the cross-reference table. The commit comes last, so a cancelled run ends before it.
 */
#include "output/DocumentPdf.h"

#include <algorithm>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <vector>

#include <QColorSpace>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include "model/document/PageGeometry.h"
#include "output/DocumentPages.h"
#include "output/PrintGeometry.h"
#include "render/PagePainter.h"
#include "render/PictureBudget.h"
#include "render/PictureLoader.h"

namespace
{

// Where a page lands on a device and how finely its photos are decoded. Both follow from the page
// setup and the device alone, so one value serves a whole run of pages.
struct Placed {
    PagePlacement placement;
    double photoScale = 0; // photo pixels per page pixel
};

// Fits the page into the device's target rectangle and derives the photo scale from the result.
// The placement can come back empty when there is no room, so callers test placement.isEmpty()
// before painting.
Placed placeOnDevice(const Document& doc, const RenderContext& ctx, const PrintDevice& device)
{
    const PrintTarget target = PrintTargetRect(device.printable.width(), device.printable.height(),
                                               device.dpiX, device.dpiY, doc.setup);
    Placed placed;
    placed.placement =
        PlacePage(target, PageSizePixels(doc.setup, ctx.dpiX, ctx.dpiY), device.dpiX, device.dpiY);
    // Photos follow the device's resolution across their printed size, or the cap.
    placed.photoScale = std::min(placed.placement.scaleX, placed.placement.scaleY);
    // The lower resolution goes with the smaller scale taken above, so photos are not decoded
    // finer than the coarser axis can show.
    const double deviceDpi = std::min(device.dpiX, device.dpiY);
    // The cap only ever lowers the scale. With a scale of 12.5 at 1200 dpi and a cap of 300,
    // photos get 12.5 * 300 / 1200 = 3.125 pixels per page pixel; a cap of 0 means none.
    if (device.photoDpi > 0 && deviceDpi > device.photoDpi)
        placed.photoScale *= device.photoDpi / deviceDpi;
    return placed;
}

// Paints one page under a placement. `options` is a copy, so setting the scale here does not reach
// the caller's options.
void paintPlaced(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                 const Placed& placed, PagePaint options)
{
    // The transform is combined with what the painter already has and taken back afterwards.
    // Without the restore, the next page on the same painter would be scaled and shifted twice.
    painter.save();
    painter.setTransform(placed.placement.transform(), true);
    options.deviceScale = placed.photoScale;
    PaintPage(painter, doc, page, ctx, options);
    painter.restore();
}

// Passes a writer's bytes on to the file until told to hold them, then keeps them: the end
// of a PDF, where QPdfWriter puts its fonts, is mended before it is written.
class HoldingDevice final : public QIODevice
{
public:
    // Opened on construction so that a writer can use it at once. The target is held by reference
    // and must outlive this device.
    explicit HoldingDevice(QIODevice& target) : target(target) { open(QIODevice::WriteOnly); }
    // Sequential means no seeking: bytes arrive strictly in order, which is what makes passed()
    // plus an index into held() a file offset.
    bool isSequential() const override { return true; }
    // One way only: from here on nothing reaches the target through this device, and the owner has
    // to write held() itself.
    void hold() { holding = true; }
    // Bytes passed on before holding: the file offset of the first byte held.
    qint64 passed() const { return passedBytes; }
    // Given out as a changeable reference so that the end of the file can be edited in place.
    QByteArray& held() { return kept; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (holding) {
            // Held bytes do not count towards passedBytes, which therefore stays the offset of the
            // first one.
            kept.append(data, size);
            return size;
        }
        // Counted as the writer counts them, even when the file refuses some (the file then
        // reports the failure when it is committed).
        passedBytes += size;
        return target.write(data, size);
    }

private:
    QIODevice& target;
    bool holding = false;
    qint64 passedBytes = 0;
    QByteArray kept;
};

// Reads one decimal number after optional blanks and line breaks and leaves `at` just past its
// digits, so calls can follow each other: on "0 12" the first gives 0 and the second 12. Without a
// digit it gives nothing, though `at` has moved past the blanks. The limit of 15 digits keeps the
// value within a qint64.
std::optional<qint64> numberAt(QByteArrayView bytes, qsizetype& at)
{
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r'))
        ++at;
    const qsizetype from = at;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && at - from < 15)
        ++at;
    if (at == from) return std::nullopt;
    return bytes.sliced(from, at - from).toLongLong();
}

// At least four upper-case digits: 0x2F becomes 002F. A value above FFFF is not cut but comes out
// longer.
QByteArray hex4(uint value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// A character as a CMap's target: its UTF-16 units in hexadecimal.
QString utf16Hex(char32_t c)
{
    QString out;
    // A character beyond the BMP becomes a surrogate pair, so eight digits: U+20BB7 gives
    // D842DFB7.
    for (const QChar unit : QString::fromUcs4(&c, 1))
        out += QString::fromLatin1(hex4(unit.unicode()));
    return out;
}

// The number of glyphs of a CID font, from its widths array (/W [c [w ...] c1 c2 w ...]).
qint64 cidCount(QStringView widths)
{
    static const QRegularExpression token(QStringLiteral(R"(\[|\]|[-+.\d]+)"));
    // The result is the highest code plus one, so gaps count too. For [3 [500 600] 10 12 700] the
    // inner array covers codes 3 and 4 and gives 5, then the triple 10 12 700 covers 10 to 12 and
    // raises it to 13.
    qint64 count = 0;
    QList<QString> run; // numbers since the last array
    int depth = 0;
    auto tokens = token.globalMatch(widths);
    while (tokens.hasNext()) {
        const QString t = tokens.next().captured();
        if (t == QLatin1String("[")) {
            ++depth;
            if (depth == 2) {
                // An inner array needs a first code before it. The -1 makes mendedCMap leave the
                // unnamed glyphs alone, as its loop over codes then never runs.
                if (run.isEmpty()) return -1;
                run = {run.back()}; // the first code of the array
            }
            continue;
        }
        if (t == QLatin1String("]")) {
            if (depth == 2) {
                // "c [w1 ... wn]": codes c .. c + n - 1
                count = std::max(count, run.front().toLongLong() + qint64(run.size()) - 1);
                run.clear();
            }
            --depth;
            continue;
        }
        run.append(t);
        // Only outside an inner array do three numbers form a range; inside one they are widths
        // and keep collecting until the bracket closes.
        if (depth == 1 && run.size() == 3) {
            // "c1 c2 w": codes c1 .. c2
            count = std::max(count, run[1].toLongLong() + 1);
            run.clear();
        }
    }
    return count;
}

// A ToUnicode CMap mended for `face`: every target it renames renamed, and the glyphs no BMP
// code point names given their characters where the codes without a target (of the
// `glyphs` the font has) are exactly as many as the glyphs noted; empty when nothing
// changes. Its bfrange and bfchar blocks are written again as bfchar entries, a hundred a
// block.
QByteArray mendedCMap(QByteArrayView cmap, const PdfFaceText& face, qint64 glyphs)
{
    static const QRegularExpression rangeEntry(QStringLiteral(
        R"(<([0-9A-Fa-f]{1,8})>\s*<([0-9A-Fa-f]{1,8})>\s*(<[0-9A-Fa-f]*>|\[[^\]]*\]))"));
    static const QRegularExpression charEntry(
        QStringLiteral(R"(<([0-9A-Fa-f]{1,8})>\s*<([0-9A-Fa-f]*)>)"));
    static const QRegularExpression hexString(QStringLiteral(R"(<([0-9A-Fa-f]*)>)"));
    static const QRegularExpression block(
        QStringLiteral(R"(\d+\s+begin(bfrange|bfchar)\s(.*?)end\1)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromLatin1(cmap);
    // Kept sorted by code: both the pairing of codes without a target and the blocks written at
    // the end rely on ascending order.
    std::map<uint, QString> targets; // code -> UTF-16BE hex
    // The span from the start of the first block to the end of the last. It is replaced as a
    // whole, while the text before and after it is kept byte for byte.
    qsizetype first = -1, last = -1;
    auto blocks = block.globalMatch(text);
    while (blocks.hasNext()) {
        const QRegularExpressionMatch b = blocks.next();
        if (first < 0) first = b.capturedStart();
        last = b.capturedEnd();
        const QString body = b.captured(2);
        if (b.captured(1) == QLatin1String("bfchar")) {
            auto entries = charEntry.globalMatch(body);
            while (entries.hasNext()) {
                const QRegularExpressionMatch e = entries.next();
                targets[e.captured(1).toUInt(nullptr, 16)] = e.captured(2).toUpper();
            }
            continue;
        }
        auto entries = rangeEntry.globalMatch(body);
        while (entries.hasNext()) {
            const QRegularExpressionMatch e = entries.next();
            const uint low = e.captured(1).toUInt(nullptr, 16);
            const uint high = e.captured(2).toUInt(nullptr, 16);
            // A reversed or overly wide range gives up on the whole map, which leaves the font's
            // stream as it was.
            if (high < low || high - low > 0xFFFF) return {};
            const QString to = e.captured(3);
            if (to.startsWith(QLatin1Char('['))) {
                auto items = hexString.globalMatch(to);
                // The bracketed form lists one target per code. If the list is shorter than the
                // range, the remaining codes stay without a target.
                for (uint code = low; code <= high && items.hasNext(); ++code)
                    targets[code] = items.next().captured(1).toUpper();
            } else {
                // Consecutive codes name consecutive characters: the last unit counts up.
                const QString start = to.mid(1, to.size() - 2).toUpper();
                // The target must be whole UTF-16 units of four digits, since the last unit is
                // split off and counted up.
                if (start.size() < 4 || start.size() % 4 != 0) return {};
                const QString head = start.left(start.size() - 4);
                const uint unit = start.right(4).toUInt(nullptr, 16);
                // For example <0005> <0007> <0041> gives 5 the target 0041, 6 gets 0042 and 7 gets
                // 0043. Units before the last one stay the same throughout the range.
                for (uint code = low; code <= high; ++code)
                    targets[code] = head + QString::fromLatin1(hex4((unit + code - low) & 0xFFFF));
            }
        }
    }
    if (first < 0) return {};
    bool changed = false;
    for (auto& [code, to] : targets) {
        // `renamed` is looked up by a single UTF-16 unit, so targets of several units, such as
        // ligatures or surrogate pairs, are passed over.
        if (to.size() != 4) continue;
        const char16_t named = char16_t(to.toUInt(nullptr, 16));
        const auto it = face.renamed.constFind(named);
        if (it == face.renamed.cend() || it.value() == named) continue;
        to = utf16Hex(it.value());
        changed = true;
    }
    // The writer numbers glyphs in the order they are first drawn, so the codes it left
    // without a target, in order, are the unnamed glyphs in the order they were noted.
    QList<uint> untold;
    // Code 0 is left out because it is the glyph for undefined characters in a CID font. An
    // unknown glyph count of -1 yields no codes at all.
    for (qint64 code = 1; code < glyphs && code <= 0xFFFF; ++code)
        if (!targets.contains(uint(code))) untold.append(uint(code));
    // The pairing goes by order alone, so the counts must agree exactly; one too many or too few
    // would shift characters onto the wrong glyphs. With 6 glyphs and targets for 1, 2 and 4, the
    // codes 3 and 5 take the first and second noted character.
    if (!untold.isEmpty() && untold.size() == face.unnamed.size()) {
        for (qsizetype i = 0; i < untold.size(); ++i)
            targets[untold[i]] = utf16Hex(face.unnamed[i].second);
        changed = true;
    }
    if (!changed) return {};
    QByteArray out = cmap.sliced(0, first).toByteArray();
    auto it = targets.cbegin();
    while (it != targets.cend()) {
        // Entries are gathered before their block is written because the count stands in front of
        // them: 250 targets make blocks of 100, 100 and 50.
        QByteArray entries;
        int count = 0;
        for (; it != targets.cend() && count < 100; ++it, ++count)
            entries += '<' + hex4(it->first) + "> <" + it->second.toLatin1() + ">\n";
        out += QByteArray::number(count) + " beginbfchar\n" + entries + "endbfchar\n";
    }
    out += cmap.sliced(last).toByteArray();
    return out;
}

// Photos decoded ahead of their page, by file and size.
} // namespace

// Finds the named fonts through the cross-reference table, rewrites their ToUnicode streams and
// then corrects the offsets that moved. `tailStart` is the file offset of the tail's first byte;
// table offsets count from the start of the file, so each is reduced by it to index the tail. The
// new bytes are built apart and assigned at the very end, so a false return leaves `tail`
// unchanged.
bool MendPdfTextMaps(QByteArray& tail, qint64 tailStart, const PdfTextNames& names)
{
    if (names.isEmpty()) return false;
    const QByteArrayView bytes(tail);
    // The cross-reference table QPdfWriter writes: one section "0 N" of 20-byte entries.
    qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0) return false;
    // Steps over the nine letters of "startxref" to the number behind it.
    at += 9;
    const qsizetype startxrefNumber = at;
    const std::optional<qint64> xref = numberAt(bytes, at);
    // The table itself has to lie in the held bytes. With a tail starting at 5000, an offset of
    // 5240 is index 240, while 4900 is already in the file and out of reach.
    if (!xref || *xref < tailStart || *xref - tailStart >= tail.size()) return false;
    qsizetype x = qsizetype(*xref - tailStart);
    if (!bytes.sliced(x).startsWith("xref")) return false;
    x += 4;
    const std::optional<qint64> firstObject = numberAt(bytes, x);
    const std::optional<qint64> count = numberAt(bytes, x);
    // A missing first number also compares unequal to 0, so this covers both a failed read and a
    // table that starts elsewhere.
    if (firstObject != 0 || !count || *count <= 0) return false;
    while (x < tail.size() && (bytes[x] == ' ' || bytes[x] == '\r' || bytes[x] == '\n'))
        ++x;
    const qsizetype entries = x;
    if (entries + *count * 20 > tail.size()) return false;
    // Free entries keep -1, which lies below `tailStart`, so later checks treat them like objects
    // outside the tail.
    std::vector<qint64> offsets(std::size_t(*count), -1);
    for (qint64 i = 0; i < *count; ++i) {
        const QByteArrayView entry = bytes.sliced(entries + i * 20, 20);
        // An entry is a 10-digit offset, a blank, a 5-digit generation and a blank, which puts the
        // n (in use) or f (free) at index 17.
        if (entry[17] == 'n') offsets[std::size_t(i)] = entry.sliced(0, 10).toLongLong();
    }
    // The range between an object's "N 0 obj" header and its "endobj", as indexes into the tail.
    // Objects already passed on to the file, free ones and ones whose header does not match give
    // -1 for both; a missing "endobj" gives -1 for the end alone, so callers check the two.
    const auto objectBody = [&](qint64 object) -> std::pair<qsizetype, qsizetype> {
        if (object <= 0 || object >= *count) return {-1, -1};
        const qint64 offset = offsets[std::size_t(object)];
        if (offset < tailStart || offset - tailStart >= tail.size()) return {-1, -1};
        const qsizetype from = qsizetype(offset - tailStart);
        const QByteArray header = QByteArray::number(object) + " 0 obj";
        if (!bytes.sliced(from).startsWith(header)) return {-1, -1};
        const qsizetype end = tail.indexOf("endobj", from);
        return {from + header.size(), end};
    };

    static const QRegularExpression baseFont(QStringLiteral(R"(/BaseFont\s*/([^\s/<>\[\]()]+))"));
    static const QRegularExpression descendantFont(
        QStringLiteral(R"(/DescendantFonts\s*\[\s*(\d+)\s+0\s+R\s*\])"));
    static const QRegularExpression widthsArray(
        QStringLiteral(R"(/W\s*(\[(?:[^\[\]]|\[[^\[\]]*\])*\]))"));
    static const QRegularExpression fontDescriptor(
        QStringLiteral(R"(/FontDescriptor\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression cidSet(QStringLiteral(R"(/CIDSet\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression toUnicode(QStringLiteral(R"(/ToUnicode\s+(\d+)\s+0\s+R)"));
    // Accepts only a dictionary that holds nothing but a direct /Length. A stream with a filter
    // does not match and is left alone, since its bytes could not be read as CMap text.
    static const QRegularExpression streamHead(
        QStringLiteral(R"(^\s*<<\s*/Length\s+(\d+)\s*>>\s*stream\r?\n)"));
    // A stretch of the old tail, `from` up to but not including `to`, and the bytes that take its
    // place.
    struct Change {
        qsizetype from;
        qsizetype to;
        QByteArray bytes;
    };
    std::vector<Change> changes;
    for (qint64 object = 1; object < *count; ++object) {
        const auto [from, end] = objectBody(object);
        if (from < 0 || end < 0) continue;
        const QString body = QString::fromLatin1(bytes.sliced(from, end - from));
        if (!body.contains(QLatin1String("/Subtype /Type0"))) continue;
        const QRegularExpressionMatch name = baseFont.match(body);
        const QRegularExpressionMatch map = toUnicode.match(body);
        if (!name.hasMatch() || !map.hasMatch()) continue;
        // `names` is keyed by the font name exactly as it stands in /BaseFont; a font not recorded
        // while painting is skipped.
        const auto found = names.constFind(name.captured(1).toLatin1());
        if (found == names.cend()) continue;
        const qint64 mapObject = map.captured(1).toLongLong();
        const auto [mapFrom, mapEnd] = objectBody(mapObject);
        if (mapFrom < 0 || mapEnd < 0) continue;
        // The dictionary is short, so its first 80 bytes are enough to match without converting
        // the whole stream.
        const QString head =
            QString::fromLatin1(bytes.sliced(mapFrom, std::min<qsizetype>(80, mapEnd - mapFrom)));
        const QRegularExpressionMatch stream = streamHead.match(head);
        if (!stream.hasMatch()) continue;
        const qsizetype dataFrom = mapFrom + stream.capturedLength();
        const qsizetype length = stream.captured(1).toLongLong();
        // The stated length must end before the object does, or the slice taken below would run
        // into other objects.
        if (dataFrom + length > mapEnd) continue;
        // The glyphs the font has: the set its descendant CID font's descriptor lists, else
        // the codes its widths are given for.
        qint64 glyphs = -1;
        if (const QRegularExpressionMatch descendant = descendantFont.match(body);
            descendant.hasMatch()) {
            const auto [cidFrom, cidEnd] = objectBody(descendant.captured(1).toLongLong());
            if (cidFrom >= 0 && cidEnd >= 0) {
                const QString cid = QString::fromLatin1(bytes.sliced(cidFrom, cidEnd - cidFrom));
                // The widths give a first count, which the descriptor's /CIDSet replaces when it
                // can be read. If neither is there, the count stays -1 and only renamed targets
                // are mended.
                if (const QRegularExpressionMatch w = widthsArray.match(cid); w.hasMatch())
                    glyphs = cidCount(w.captured(1));
                const QRegularExpressionMatch descriptor = fontDescriptor.match(cid);
                const auto [dFrom, dEnd] = descriptor.hasMatch()
                                               ? objectBody(descriptor.captured(1).toLongLong())
                                               : std::pair<qsizetype, qsizetype>{-1, -1};
                const QRegularExpressionMatch set =
                    dFrom >= 0 && dEnd >= 0
                        ? cidSet.match(QString::fromLatin1(bytes.sliced(dFrom, dEnd - dFrom)))
                        : QRegularExpressionMatch();
                const auto [sFrom, sEnd] = set.hasMatch() ? objectBody(set.captured(1).toLongLong())
                                                          : std::pair<qsizetype, qsizetype>{-1, -1};
                if (sFrom >= 0 && sEnd >= 0) {
                    const QByteArrayView stream = bytes.sliced(sFrom, sEnd - sFrom);
                    const QRegularExpressionMatch h = streamHead.match(
                        QString::fromLatin1(stream.first(std::min<qsizetype>(80, stream.size()))));
                    const qsizetype at = h.hasMatch() ? h.capturedLength() : -1;
                    const qsizetype bits = h.hasMatch() ? h.captured(1).toLongLong() : 0;
                    if (at >= 0 && at + bits <= stream.size()) {
                        // One bit per code, the first the highest bit of the first byte.
                        qint64 highest = -1;
                        // The last set bit wins as the scan goes upwards. Bytes F0 20 set codes 0
                        // to 3 and code 10, so the font has 11 glyphs.
                        for (qsizetype b = 0; b < bits; ++b)
                            for (int k = 0; k < 8; ++k)
                                if (quint8(stream[at + b]) & (0x80 >> k)) highest = b * 8 + k;
                        glyphs = highest + 1;
                    }
                }
            }
        }
        const QByteArray mended = mendedCMap(bytes.sliced(dataFrom, length), found.value(), glyphs);
        if (mended.isEmpty()) continue;
        // The change starts right after "N 0 obj" and ends with the stream's data, so dictionary
        // and data are replaced together with a matching /Length while the old "endstream" stays.
        changes.push_back(
            {mapFrom, dataFrom + length,
             "\n<< /Length " + QByteArray::number(mended.size()) + " >>\nstream\n" + mended});
    }
    if (changes.empty()) return false;
    // Changes were found in order of the fonts' object numbers, but the copying below walks the
    // tail once from front to back and needs them by position.
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.from < b.from; });
    // Where a byte of the old tail lies in the new one.
    const auto moved = [&](qint64 offset) {
        qint64 shift = 0;
        // Only changes that end at or before the offset shift it. If bytes 100 to 300 become 250
        // bytes, index 500 moves to 550 and index 50 stays.
        for (const Change& c : changes)
            if (offset - tailStart >= c.to) shift += c.bytes.size() - (c.to - c.from);
        return offset + shift;
    };
    QByteArray out;
    out.reserve(tail.size() + 4096);
    qsizetype copied = 0;
    for (const Change& c : changes) {
        out += bytes.sliced(copied, c.from - copied);
        out += c.bytes;
        copied = c.to;
    }
    out += bytes.sliced(copied);
    // The cross-reference entries and the offset of the table itself.
    const qsizetype newEntries = qsizetype(moved(tailStart + entries) - tailStart);
    for (qint64 i = 0; i < *count; ++i) {
        const qint64 offset = offsets[std::size_t(i)];
        // Objects before the tail did not move and free entries have no offset, so their digits
        // stay as copied.
        if (offset < tailStart) continue;
        const QByteArray digits = QByteArray::number(moved(offset)).rightJustified(10, '0');
        // An offset longer than ten digits would not fit the fixed entry width. `tail` is still
        // untouched here.
        if (digits.size() != 10) return false;
        // Ten digits replace ten digits, so positions further on in `out` remain valid.
        out.replace(newEntries + i * 20, 10, digits);
    }
    const qsizetype newNumber = qsizetype(moved(tailStart + startxrefNumber) - tailStart);
    qsizetype numberEnd = newNumber;
    // This call is for its effect on `numberEnd`, which ends up past the old digits; walking back
    // from there finds where they begin, behind the line break.
    const std::optional<qint64> oldXref = numberAt(QByteArrayView(out), numberEnd);
    if (!oldXref) return false;
    const QByteArray newXref = QByteArray::number(moved(*xref));
    qsizetype numberStart = numberEnd;
    while (numberStart > 0 && out[numberStart - 1] >= '0' && out[numberStart - 1] <= '9')
        --numberStart;
    // Done last because the new number may have more digits than the old one, which would move
    // whatever follows it.
    out.replace(numberStart, numberEnd - numberStart, newXref);
    tail = out;
    return true;
}

QPageLayout::Orientation PageOrientation(const PageSetup& setup)
{
    // A square page counts as portrait.
    return setup.Width > setup.Height ? QPageLayout::Landscape : QPageLayout::Portrait;
}

QPageLayout PdfPageLayout(const PageSetup& setup)
{
    // QPageSize is always given upright; the orientation turns it.
    const double shortSide = std::min(setup.Width, setup.Height);
    // A setup of 297 by 210 mm becomes an upright 210 by 297 page turned to landscape. The margins
    // are zero, so the whole sheet can be drawn on.
    const double longSide = std::max(setup.Width, setup.Height);
    const QPageSize size(QSizeF(shortSide, longSide), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, PageOrientation(setup), QMarginsF(0, 0, 0, 0));
}

// Takes pages from `first` up to but not including `end`, clipped to the document's pages, in
// ascending order. The list may be empty, for which WriteDocumentPdf writes no file.
QList<int> PagesWithParts(const Document& doc, int first, int end)
{
    QList<int> pages;
    for (int p = std::max(first, 0); p < std::min(end, kPageCount); ++p)
        if (PageHasParts(doc, p)) pages.append(p);
    return pages;
}

// Paints onto the painter's current page; beginning, page breaks and ending are the caller's.
// False means the page found no room on the device, and nothing was painted then.
bool PaintPrintedPage(QPainter& painter, const Document& doc, int page, const RenderContext& ctx,
                      const PrintDevice& device, QStringList* errors, QStringList* unloadedPictures,
                      PictureCache* cache)
{
    const Placed placed = placeOnDevice(doc, ctx, device);
    if (placed.placement.isEmpty()) return false;
    PagePaint options;
    options.cache = cache;
    options.errors = errors;
    options.unloadedPictures = unloadedPictures;
    paintPlaced(painter, doc, page, ctx, placed, options);
    return true;
}

// Draws the pages in the order of the list, one PDF page each, under a single placement. The
// status becomes Written only after the commit has succeeded; refusals for want of pages or room
// come before the file is opened.
ExportResult WriteDocumentPdf(const Document& doc, const QList<int>& pages,
                              const RenderContext& ctx, const QString& path,
                              const PdfProgress& progress, const WriteStage& stage,
                              QStringList* errors, QStringList* unloadedPictures)
{
    ExportResult result;
    result.format = ExportFormat::Pdf;
    const auto failed = [&] {
        result.fail(path);
        return result;
    };
    if (pages.isEmpty()) return result; // NothingToWrite
    const QPageLayout layout = PdfPageLayout(doc.setup);
    PrintDevice device;
    // The page is measured in pixels at the same resolution the writer is set to below, so that
    // placement and painter share one coordinate system.
    device.printable = layout.fullRectPixels(kPdfResolution).size();
    device.dpiX = device.dpiY = kPdfResolution;
    device.photoDpi = kPdfPhotoDpi;
    const Placed placed = placeOnDevice(doc, ctx, device);
    if (placed.placement.isEmpty()) {
        result.refuse(ExportRefusal::NoRoom);
        return result;
    }

    const int total = int(pages.size());
    SafeFile file(path);
    if (!file.open(stage)) return failed();
    // Decoding the photos is most of the work: the next page's photos are decoded on a
    // thread of its own while a page is drawn and compressed. Each page's photos keep to the
    // page's budget (brought down evenly when they would pass it), so the page drawn and the
    // page decoded ahead together hold at most two pages' budgets. Declared before `ahead`,
    // the scope outlives every decoding thread.
    const PictureDecodingScope decoding;
    std::deque<std::future<DecodedPhotos>> ahead; // waited for when left early
    const auto decodeAhead = [&](int i) {
        if (i >= total) return;
        // The list of requests is made here on the calling thread; only the decoding runs on the
        // new one.
        ahead.push_back(std::async(std::launch::async, DecodePhotos,
                                   PagePhotoRequests(doc, pages[i], ctx, placed.photoScale), 1));
    };
    decodeAhead(0);
    // Declared before the writer and so destroyed after it, as the writer sends its bytes here
    // until it is done.
    HoldingDevice output(file.device());
    // Stands outside the block because the names gathered while painting are needed after the
    // writer is gone.
    PdfTextNames textNames;
    {
        const PdfTextRecording recording(textNames);
        QPdfWriter writer(&output);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(layout);
        writer.setCreator(QStringLiteral("Pelmora"));
        writer.setTitle(QFileInfo(path).completeBaseName());
        QPainter painter;
        if (!painter.begin(&writer)) return failed();
        for (int i = 0; i < total; ++i) {
            // Told how many pages are finished; false cancels. The painter is ended first, and the
            // return comes before the commit.
            if (progress && !progress(i, total)) {
                painter.end();
                result.status = ExportStatus::Cancelled;
                return result;
            }
            // Beginning the painter already opens the first page, so a break is needed only before
            // the later ones.
            if (i > 0 && !writer.newPage()) return failed();
            // The front of the queue is the photos of page i, because one decode is queued per
            // page in order. Waits if they are not ready, and only then starts on the next page,
            // so a single decode runs while this page is painted.
            const DecodedPhotos photos = ahead.front().get();
            ahead.pop_front();
            decodeAhead(i + 1);
            PagePaint options;
            options.errors = errors;
            options.unloadedPictures = unloadedPictures;
            options.loadPhoto = PhotoLoaderOf(photos);
            paintPlaced(painter, doc, pages[i], ctx, placed, options);
        }
        // The fonts come last: they are held and their text maps mended before they go.
        output.hold();
        // Ending the painter makes the writer put out its fonts, catalog and cross-reference
        // table, which the device now keeps.
        if (!painter.end()) return failed();
    }
    // Mending must come before marking. Afterwards the last "startxref" would lead to the short
    // appended table, whose first section lists object 0 alone, and no font would be found. Either
    // step may return false and leave the bytes as they were; the PDF is written all the same.
    MendPdfTextMaps(output.held(), output.passed(), textNames);
    MarkPdfSrgb(output.held(), output.passed());
    // A short write counts as a failure too, since the file would lack its end.
    if (file.device().write(output.held()) != output.held().size()) return failed();
    if (progress) progress(total, total);
    if (!file.commit()) return failed();
    result.status = ExportStatus::Written;
    result.written.append(path);
    return result;
}

// Adds the output intent as an incremental update: a new catalog under the old number, the colour
// profile and the intent are appended with a table of their own. The existing bytes are not
// changed, and a false return leaves `tail` as it was.
bool MarkPdfSrgb(QByteArray& tail, qint64 tailStart)
{
    const qsizetype startxref = tail.lastIndexOf("startxref");
    if (startxref < 0) return false;
    qsizetype at = startxref + 9;
    const std::optional<qint64> xref = numberAt(tail, at);
    if (!xref || *xref < tailStart || *xref - tailStart >= tail.size()) return false;
    const qsizetype trailer = tail.indexOf("trailer", qsizetype(*xref - tailStart));
    // The trailer must stand between the table and the last "startxref", so that the keys read
    // next belong to this table.
    if (trailer < 0 || trailer > startxref) return false;
    const QString dictionary =
        QString::fromLatin1(QByteArrayView(tail).sliced(trailer, startxref - trailer));
    static const QRegularExpression sizeKey(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression rootKey(QStringLiteral(R"(/Root\s+(\d+)\s+0\s+R)"));
    static const QRegularExpression infoKey(QStringLiteral(R"(/Info\s+(\d+)\s+0\s+R)"));
    const QRegularExpressionMatch size = sizeKey.match(dictionary);
    const QRegularExpressionMatch root = rootKey.match(dictionary);
    const QRegularExpressionMatch info = infoKey.match(dictionary);
    // A /Prev means the file already carries an update, so calling this a second time on the same
    // bytes returns false.
    if (!size.hasMatch() || !root.hasMatch() || dictionary.contains(QLatin1String("/Prev")))
        return false;
    // QPdfWriter's catalog names nothing but its one tree of pages, which it writes last,
    // just before the cross-reference table: only the bytes there are looked at.
    static const QRegularExpression pagesTree(
        QStringLiteral(R"((\d+)\s+0\s+obj\s*<<\s*/Type\s*/Pages\b)"));
    const qsizetype treeAt = tail.lastIndexOf("/Type /Pages", trailer);
    const qsizetype objectAt = treeAt < 0 ? -1 : tail.lastIndexOf(" obj", treeAt);
    // Start of the line on which the page tree's object number stands; with no line break before
    // it, that is index 0 of the tail.
    const qsizetype lineAt = objectAt < 0 ? -1 : tail.lastIndexOf('\n', objectAt) + 1;
    const QRegularExpressionMatch pages =
        lineAt < 0 ? QRegularExpressionMatch()
                   : pagesTree.match(QString::fromLatin1(
                         QByteArrayView(tail).sliced(lineAt, trailer - lineAt)));
    if (!pages.hasMatch()) return false;
    // /Size is one more than the highest object number, hence the first free one. With a size of
    // 40 the profile becomes object 40, the intent 41 and the new size 42.
    const qint64 objects = size.captured(1).toLongLong();
    const qint64 catalog = root.captured(1).toLongLong();
    if (objects <= 0 || catalog <= 0 || catalog >= objects) return false;

    const QByteArray profile = QColorSpace(QColorSpace::SRgb).iccProfile();
    if (profile.isEmpty()) return false;
    const auto entry = [&](qsizetype offset) {
        // Table entries must be exactly 20 bytes long: the digits make ten, and the generation,
        // the n and the two-byte line end make the other ten.
        return QByteArray::number(tailStart + offset).rightJustified(10, '0') + " 00000 n \n";
    };
    QByteArray update = "\n";
    // `tail` does not grow until the end, so its size plus that of the update so far is where the
    // next object will begin. The leading line break is already counted, so the offset points at
    // the object number itself.
    const qsizetype catalogAt = tail.size() + update.size();
    update += QByteArray::number(catalog) + " 0 obj\n<<\n/Type /Catalog\n/Pages " +
              pages.captured(1).toLatin1() + " 0 R\n/OutputIntents [" +
              QByteArray::number(objects + 1) + " 0 R]\n>>\nendobj\n";
    const qsizetype profileAt = tail.size() + update.size();
    update += QByteArray::number(objects) + " 0 obj\n<<\n/N 3\n/Alternate /DeviceRGB\n/Length " +
              QByteArray::number(profile.size()) + "\n>>\nstream\n" + profile +
              "\nendstream\nendobj\n";
    const qsizetype intentAt = tail.size() + update.size();
    update += QByteArray::number(objects + 1) +
              " 0 obj\n<<\n/Type /OutputIntent\n/S /GTS_PDFA1\n"
              "/OutputConditionIdentifier (sRGB IEC61966-2.1)\n/Info (sRGB IEC61966-2.1)\n"
              "/RegistryName (http://www.color.org)\n/DestOutputProfile " +
              QByteArray::number(objects) + " 0 R\n>>\nendobj\n";
    const qsizetype xrefAt = tail.size() + update.size();
    // Three sections: the free object 0, the replaced catalog, and the two new objects, which
    // share a section because their numbers follow each other.
    update += "xref\n0 1\n0000000000 65535 f \n" + QByteArray::number(catalog) + " 1\n" +
              entry(catalogAt) + QByteArray::number(objects) + " 2\n" + entry(profileAt) +
              entry(intentAt) + "trailer\n<<\n/Size " + QByteArray::number(objects + 2) +
              "\n/Root " + QByteArray::number(catalog) + " 0 R\n";
    // A reader takes the newest trailer, so the document information has to be named again here or
    // the title and creator would no longer be found.
    if (info.hasMatch()) update += "/Info " + info.captured(1).toLatin1() + " 0 R\n";
    // /Prev leads to the old table, where the objects not replaced are still looked up. It holds
    // the offset as it stands in the tail now, so nothing before this point may move afterwards.
    update += "/Prev " + QByteArray::number(*xref) + "\n>>\nstartxref\n" +
              QByteArray::number(tailStart + xrefAt) + "\n%%EOF\n";
    tail += update;
    return true;
}

QString PdfFailureMessage()
{
    return QStringLiteral("PDFの保存が出来ません。\n保存先のﾃﾞｨｽｸを確認して下さい。");
}
