#pragma once

#include <cstdint>

#include <QJsonObject>
#include <QString>

#include "model/document/Document.h"
#include "model/document/PartKinds.h" // PartKindName, the kinds' names in listings

// What pelmora-export --info prints: the document as JSON, every stored field as it is.

// A listing of the page setup and of every page's parts, strings decoded from cp932;
// non-finite millimetres are the strings "NaN", "Infinity" and "-Infinity".
QJsonObject DocumentInfo(const Document& doc);
