#pragma once

// Which devices of a rack the quick search finds.

#include "model/model.h"

#include <QList>
#include <QString>

namespace zr::QuickFind {

// The text a device is found by: name, product, IP address and note, one space apart.
QString searchedText(const Device& device);

// No word: every device, bay by bay, highest bottom unit first (ties keep the rack's order).
// Words: the devices whose text holds every word, accents and case ignored, in the rack's order.
QList<Device> devices(const Rack& rack, const QString& query);

// Whether the library offer is shown: something left once spaces and tabs are trimmed.
bool offersLibrary(const QString& query);

// The second line of a result: product · position, then · IP when there is one.
QString resultCaption(const Device& device);

// The most rows the sheet lists.
constexpr qsizetype kMaxRows = 40;

} // namespace zr::QuickFind
