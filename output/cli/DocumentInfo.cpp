#include "output/cli/DocumentInfo.h"

#include <algorithm>
#include <cmath>

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>

#include "model/document/PartFields.h"
#include "model/files/Cp932.h"
#include "model/document/PartStrings.h"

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

QJsonValue jsonOf(const QCborValue& value);

// A map key as QCborMap::toJsonObject writes it.
QString jsonKey(const QCborValue& key)
{
    if (key.isString()) return key.toString();
    if (key.isInteger()) return QString::number(key.toInteger());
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
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonObject object;
    for (const auto& [key, value] : pairs)
        object.insert(key, jsonOf(value));
    return object;
}

QJsonValue jsonOf(const QCborValue& value)
{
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
        part.insert(QStringLiteral("kindValue"), rec.Kind);
        break;
    }
    // Every value of the extension block, the exact text and path among them; byte
    // strings come out in base64url, as CBOR's JSON form has them.
    if (!rec.Extras.isEmpty()) part.insert(QStringLiteral("extras"), jsonObjectOf(rec.Extras));
    return part;
}

} // namespace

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
