/*
 * Builds the holiday table's path, leaving the choice to FindTableFile when userTables is set.
 */
#include "render/RenderContext.h"

#include <QDir>

#include "model/files/UserTables.h"

QString RenderContext::holidayTablePath() const
{
    const QString name = QStringLiteral("祭日設定.tbl");
    return userTables ? FindTableFile(name, tableFolder) : QDir(tableFolder).filePath(name);
}
