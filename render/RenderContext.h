#pragma once

#include <QString>

// What a picture maker needs besides the part record: the resolution that turns point
// sizes into pixels, and the folder holding the holiday table.
struct RenderContext {
    double dpiX = 96.0;
    double dpiY = 96.0;
    QString tableFolder; // folder of "祭日設定.tbl" (the program folder)

    QString holidayTablePath() const;
};
