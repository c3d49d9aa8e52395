#pragma once

#include <cstdint>

#include <QColor>

// Stored colours are 0x00BBGGRR, or 0x80000000 plus a system colour index which is
// resolved through the application palette (0x80000008, window text, is black on a
// default desktop).
QColor ResolveColor(uint32_t value);
uint32_t PackColor(const QColor& colour);
