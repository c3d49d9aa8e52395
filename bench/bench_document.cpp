// Opening and saving documents whose extension block holds the largest maps its limits
// allow: 65,536 integer keys in one value of the document (a 448 KB file), 65,534 in each of
// two values (the most the item limit lets two hold), and 65,533 in one part's entry
// (beside its page, slot and fingerprint); and a list of own days whose one entry holds
// 65,530 keys of a later version, read as drawing a calendar or --days reads it. Each
// iteration decodes or encodes the whole file, as opening, a thumbnail, an export or a
// save does; the edited days are kept in the document as saving the days dialog keeps
// them, and the document of the largest value is listed as `pelmora-export --info` lists it.

#include <benchmark/benchmark.h>

#include <QCborStreamWriter>

#include "PartRecords.h"
#include "model/document/DocumentFile.h"
#include "model/document/ExtensionBlock.h"
#include "model/owndays/OwnDays.h"
#include "output/cli/DocumentInfo.h"

namespace
{

constexpr int kKeys = 65536;

// A map of `keys` integer keys, each holding 0.
void writeMap(QCborStreamWriter& w, int keys)
{
    w.startMap(keys);
    for (int k = 0; k < keys; ++k) {
        w.append(k);
        w.append(0);
    }
    w.endMap();
}

// The fixed part of a blank document with `body` as its block.
QByteArray withBody(const QByteArray& body)
{
    return EncodeDocument(BlankDocument()) + ExtensionBlockOf(body);
}

// The document's values: `maps` values each a map of `keys` integer keys.
QByteArray documentValues(int maps, int keys = kKeys)
{
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startMap(maps);
    for (int m = 0; m < maps; ++m) {
        w.append(QStringLiteral("later%1").arg(m));
        writeMap(w, keys);
    }
    w.endMap();
    return withBody(body);
}

// Page 1's frame with 65,533 values of integer keys beside its place and fingerprint.
QByteArray partValues()
{
    const Document blank = BlankDocument();
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startMap(1);
    w.append(QLatin1String(kPartsKey));
    w.startArray(1);
    w.startMap(kKeys);
    w.append(QLatin1String("page"));
    w.append(0);
    w.append(QLatin1String("slot"));
    w.append(0);
    w.append(QLatin1String("fp"));
    w.append(PartFingerprint(blank.records[0][0]));
    for (int k = 0; k < kKeys - 3; ++k) {
        w.append(k);
        w.append(0);
    }
    w.endMap();
    w.endArray();
    w.endMap();
    return withBody(body);
}

// One own day with 65,530 integer keys beside its text, repeat and date.
QByteArray dayValues()
{
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startMap(1);
    w.append(QLatin1String(kDaysKey));
    w.startArray(1);
    w.startMap(kKeys - 3);
    w.append(QLatin1String("text"));
    w.append(QLatin1String("x"));
    w.append(QLatin1String("repeat"));
    w.append(QLatin1String("once"));
    w.append(QLatin1String("date"));
    w.append(QLatin1String("2027-01-01"));
    for (int k = 0; k < kKeys - 6; ++k) {
        w.append(k);
        w.append(0);
    }
    w.endMap();
    w.endArray();
    w.endMap();
    return withBody(body);
}

void open(benchmark::State& state, const QByteArray& file)
{
    for (auto _ : state) {
        const DecodedDocument d = DecodeDocument(file);
        if (!d.doc || !d.warnings.isEmpty()) state.SkipWithError("the document did not open");
        benchmark::DoNotOptimize(d.doc.get());
    }
    state.counters["fileKB"] = double(file.size()) / 1024;
}

void save(benchmark::State& state, const QByteArray& file)
{
    const DecodedDocument d = DecodeDocument(file);
    if (!d.doc) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state) {
        const QByteArray bytes = EncodeDocument(*d.doc);
        if (bytes.size() != file.size()) state.SkipWithError("saved to another size");
        benchmark::DoNotOptimize(bytes.constData());
    }
}

void BM_OpenDocumentValueMap(benchmark::State& state)
{
    open(state, documentValues(1));
}
void BM_OpenTwoDocumentValueMaps(benchmark::State& state)
{
    open(state, documentValues(2, kKeys - 2));
}
void BM_OpenPartEntryMap(benchmark::State& state)
{
    open(state, partValues());
}
void BM_ReadDayEntryMap(benchmark::State& state)
{
    const QByteArray file = dayValues();
    for (auto _ : state) {
        const DecodedDocument d = DecodeDocument(file);
        if (!d.doc || DaysOf(*d.doc).size() != 1) state.SkipWithError("the day was not read");
    }
}
void BM_KeepEditedDayEntryMap(benchmark::State& state)
{
    const DecodedDocument d = DecodeDocument(dayValues());
    OwnDayList days = d.doc ? DaysOf(*d.doc) : OwnDayList();
    if (days.size() != 1) {
        state.SkipWithError("the day was not read");
        return;
    }
    days[0].text = QStringLiteral("y");
    for (auto _ : state) {
        Document doc = *d.doc;
        SetDays(doc, days);
        benchmark::DoNotOptimize(doc.extras);
    }
}
void BM_InfoDocumentValueMap(benchmark::State& state)
{
    const DecodedDocument d = DecodeDocument(documentValues(1));
    if (!d.doc) {
        state.SkipWithError("the document did not open");
        return;
    }
    for (auto _ : state) {
        const QJsonObject info = DocumentInfo(*d.doc);
        if (info.value(QLatin1String("extras"))
                .toObject()
                .value(QLatin1String("later0"))
                .toObject()
                .size() != kKeys)
            state.SkipWithError("the listing lost keys");
    }
}
void BM_SaveDocumentValueMap(benchmark::State& state)
{
    save(state, documentValues(1));
}
void BM_SavePartEntryMap(benchmark::State& state)
{
    save(state, partValues());
}

} // namespace

BENCHMARK(BM_OpenDocumentValueMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTwoDocumentValueMaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPartEntryMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDayEntryMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeepEditedDayEntryMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InfoDocumentValueMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocumentValueMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePartEntryMap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
