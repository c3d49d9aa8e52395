#include "render/RenderContext.h"

#include <QDir>

QString RenderContext::holidayTablePath() const
{
    return QDir(tableFolder).filePath(QStringLiteral("祭日設定.tbl"));
}
