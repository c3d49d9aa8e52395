// 左右中央 and 上下中央 of a part: the part moves to the middle of its page.

#include "model/NewPartDefaults.h"
#include "render/PartRenderers.h"
#include "ui/RenderPart.h"
#include "ui/TMain.h"

void TMain::CentrePart(int s, bool across)
{
    const int page = activePage();
    if (!Doc.isPart(page, s)) return;
    const TPartRecord& rec = Doc.part(page, s);
    // A text part is as large as its text is drawn; the others take their stored size.
    const QSize size =
        rec.Kind == pkText ? MeasureText(rec, OutputContext()) : QSize(rec.Width, rec.Height);
    // The whole page prints: printing fits the page into the paper less the margins.
    const TPartRecord& frame = Doc.frame(page);
    const QRect area(frame.Left, frame.Top, frame.Width, frame.Height);
    const QPoint to = CentredIn(QRect(QPoint(rec.Left, rec.Top), size), area, across);
    Edit(
        [&](Document& doc) {
            return doc.setGeometry(page, s, QRect(to, QSize(rec.Width, rec.Height)));
        },
        Step{across ? QStringLiteral("左右中央") : QStringLiteral("上下中央")});
}
