#pragma once

// The 3D cover page of a rack in the racks PDF: the project information, the rack's name and
// summary, and its flight cases open and closed side by side, with the page logos and footer.
// Added only when both pictures exist (snapshot() gives none without a GPU).

#include "model/model.h"

#include <QImage>
#include <QSizeF>

class QPainter;

namespace zr {

class PageAdder;

// Paints on any device whose units are PDF points (a PDF page, or a QImage of 842 × 595).
void paintRack3DPage(QPainter& painter, const QSizeF& page, const Rack& rack, const QImage& open,
                     const QImage& closed);

// The racks PDF's cover step for one rack: the open snapshot, then the closed one (1400 × 1000), and
// the page (842 × 595) only when both were made. False when there is no cover (no GPU).
bool addRack3DPage(PageAdder& adder, const Rack& rack);

// "2 baies · 12 U · 13 appareils · 2350 W".
QString rack3DSummary(const Rack& rack);

} // namespace zr
