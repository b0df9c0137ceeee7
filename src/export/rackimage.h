#pragma once

// A rack's front, rear or both faces as one PNG picture, with its name and a summary line; its
// colours follow the light-exports setting. No logos, no footer.

#include "model/model.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace zr::Export {


// The picture's natural size in points for the faces (false = front, true = rear).
QSizeF rackImageSize(const Rack& rack, const QList<bool>& rear);
// Paints the picture at its natural size from (0, 0); light: the light-exports setting.
void paintRackImage(QPainter& painter, const Rack& rack, const QList<bool>& rear, bool light);
// Pixels per point: 3, or less so that the picture is not much wider than 8000 pixels.
double rackImageScale(const Rack& rack, int faces);
// "3 appareils · 12,5 kg · 450 W".
QString rackImageSummary(const Rack& rack);
// The rack's name + " — " + "avant et arrière", "avant" or "arrière" + ".png", made safe.
QString rackImageFileName(const Rack& rack, const QList<bool>& rear);

// PNG bytes; empty when no picture could be made.
QByteArray imageData(const Rack& rack, const QList<bool>& rear);
// Asks for a file and writes the PNG there.
void image(const Rack& rack, const QList<bool>& rear, QWidget* parent = nullptr);

} // namespace zr::Export
