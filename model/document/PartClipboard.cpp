#include "model/document/PartClipboard.h"

#include <cstdint>

#include "model/document/BoundedCbor.h"
#include "model/document/ExtensionBlock.h"
#include "model/document/PartFields.h"
#include "model/document/PartKinds.h"
#include "model/document/PartStrings.h"

namespace
{

const QByteArray kTag = QByteArrayLiteral("PelmoraPart1\n");

// The same part apart from where it is.
bool sameButPlace(PartRecord a, const PartRecord& b)
{
    a.Left = b.Left;
    a.Top = b.Top;
    return SameRecord(a, b);
}

} // namespace

QByteArray PartClipboardBytes(const PartRecord& rec)
{
    QByteArray bytes = kTag + EncodeRecord(rec);
    if (!rec.Extras.isEmpty()) bytes += WriteCbor(QCborValue(rec.Extras));
    return bytes;
}

std::optional<PartRecord> PartFromClipboardBytes(const QByteArray& bytes)
{
    const qsizetype fixed = kTag.size() + kRecordSize;
    if (bytes.size() < fixed || !bytes.startsWith(kTag)) return std::nullopt;
    PartRecord rec = DecodeRecord(bytes.constData() + kTag.size());
    // The part's extras follow its record as one CBOR map, read within the file's limits.
    if (bytes.size() > fixed) {
        const CborRead extras = ReadBoundedCbor(bytes.mid(fixed));
        if (!extras.value || !extras.value->isMap()) return std::nullopt;
        rec.Extras = extras.value->toMap();
        // A text or path holding a NUL is refused as a document's reader refuses it.
        if (!TakeNulStrings(rec.Extras).isEmpty()) return std::nullopt;
    }
    if (!CopiedKind(rec.Kind)) return std::nullopt;
    if (rec.Width < 0 || rec.Height < 0) return std::nullopt;
    return rec;
}

QString PartDescription(const PartRecord& rec)
{
    const QString place =
        QStringLiteral("(%1, %2) %3×%4").arg(rec.Left).arg(rec.Top).arg(rec.Width).arg(rec.Height);
    const PartKindInfo* kind = FindPartKind(rec.Kind);
    if (!kind || kind->noun.isEmpty()) return place;
    if (!kind->detail) return QStringLiteral("%1 %2").arg(kind->noun, place);
    return QStringLiteral("%1 %2 %3").arg(kind->noun, kind->detail(rec), place);
}

QPoint PastePosition(const Document& doc, int page, const PartRecord& rec)
{
    QPoint at(rec.Left, rec.Top);
    if (page < 0 || page >= kPageCount) return at;
    // Each step can only be taken because some part sits at the previous position, so
    // the walk ends after at most one step per part.
    for (bool taken = true; taken;) {
        taken = false;
        for (int s = 1; s < doc.count(page) && !taken; ++s) {
            const PartRecord& there = doc.part(page, s);
            if (there.Left == at.x() && there.Top == at.y() && sameButPlace(there, rec) &&
                at.x() <= INT32_MAX - 10 && at.y() <= INT32_MAX - 10) {
                at += QPoint(10, 10);
                taken = true;
            }
        }
    }
    return at;
}
