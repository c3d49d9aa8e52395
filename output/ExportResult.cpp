/*
 * Gathers the paths of photos reported missing, each once, in first-reported order.
 */
#include "output/ExportResult.h"

QStringList ExportResult::missingPhotos() const
{
    QStringList paths;
    for (const ExportProblem& p : problems)
        if (p.kind == ExportProblem::Kind::MissingPhoto && !paths.contains(p.text))
            paths.append(p.text);
    return paths;
}
