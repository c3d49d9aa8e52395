/*
 * Reads and writes a part's text and photo path, pairing the cp932 bytes in the fixed record with
 * an exact string in the extras. The setters write both places together, and the getters use the
 * exact string only when the fixed bytes agree with it.
 */
#include "model/document/PartStrings.h"

#include <QCborValue>

#include "model/files/Cp932.h"

namespace
{

QString keptString(const PartRecord& rec, const char* key)
{
    const QCborValue v = rec.Extras.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

void keep(PartRecord& rec, const char* key, const QString& exact, bool needed)
{
    if (needed)
        rec.Extras.insert(QLatin1String(key), exact);
    else
        rec.Extras.remove(QLatin1String(key));
}

} // namespace

QString PartText(const PartRecord& rec)
{
    const QByteArray field = FieldBytes(rec.Text, kTextSize);
    const QString exact = keptString(rec, kTextKey);
    // The fallback is computed again to detect a field changed on its own: an exact "a😀" matches
    // only the bytes "a?".
    if (!exact.isEmpty() && Cp932Fallback(exact, kTextSize - 1) == field) return exact;
    return FromCp932(field);
}

void SetPartText(PartRecord& rec, const QString& text)
{
    const QByteArray fallback = Cp932Fallback(text, kTextSize - 1);
    std::fill(std::begin(rec.Text), std::end(rec.Text), '\0');
    std::copy(fallback.begin(), fallback.end(), rec.Text);
    keep(rec, kTextKey, text, FromCp932(fallback) != text);
}

QString ImagePath(const PartRecord& rec)
{
    const QByteArray stored = StoredPathBytes(rec);
    const QString exact = keptString(rec, kPathKey);
    // A path that fits is never kept in the extras: a stored one means the area was set
    // without them.
    if (!exact.isEmpty() && stored.isEmpty()) return exact;
    return FromCp932(stored);
}

void SetImagePath(PartRecord& rec, const QString& path)
{
    const auto bytes = ExactCp932(path);
    const bool fits = bytes && !bytes->contains('\0') && bytes->size() < kPathAreaSize;
    // A path that does not fit leaves the area empty, which is the state ImagePath requires before
    // it trusts the extras.
    SetPathAreaBytes(rec, fits ? *bytes : QByteArray());
    keep(rec, kPathKey, path, !fits);
}
