#pragma once

#include <memory>

#include <QString>

#include "model/owndays/OwnDays.h"

// What a picture maker needs besides the part record: the resolution that turns point
// sizes into pixels, the folder holding the holiday table and the folder of the document
// whose photos are drawn, and the document's own days.
struct RenderContext {
    double dpiX = 96.0;
    double dpiY = 96.0;
    QString tableFolder;     // folder of "祭日設定.tbl" (the program folder)
    bool userTables = false; // a table in the user's configuration folder comes first
    QString documentFolder;  // where a photo whose stored path is gone is looked for
    // The document's own days, for calendars that draw them; the page painter fills it in
    // from the document when the caller has not.
    std::shared_ptr<const DocumentDays> days;

    QString holidayTablePath() const;
};
