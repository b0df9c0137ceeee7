#pragma once

// The racks PDF: for every rack of a project, its elevation page (front and rear), its bill of
// materials, its power balance and its cable list, with the logos and the project's footer.

#include "export/pdfpages.h"
#include "model/model.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

class QPainter;
class QWidget;

namespace zr::Export {

// The elevation page of a rack (842 × 595 points): title, summary, both faces scaled to fit,
// group legend, logos and footer.
void paintRackPage(QPainter& painter, const Rack& rack, const QSizeF& page);

// "12 U × 1 baie(s), profondeur 600 mm — 3 appareils — 12,5 kg — 450 W (2 A sous 230 V)".
QString rackPageSummary(const Rack& rack);
// The scale of the two faces on the elevation page: never above 1.
double rackPageScale(const Rack& rack);

// Titles of the three tables of a rack.
QString nomenclatureTitle(const Rack& rack);
QString powerTitle(const Rack& rack);
QString cablesTitle(const Rack& rack);

// The pages of one rack, in order, added to a document.
void addRackPages(PageAdder& adder, const Rack& rack);

// The whole document; sets Export::info() to the project's information first. Empty on failure.
QByteArray pdfData(const Project& project);
// Asks for a file ("Racks vidéo.pdf") and writes the document there.
void pdf(const Project& project, QWidget* parent = nullptr);

} // namespace zr::Export
