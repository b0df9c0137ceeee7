#pragma once

// What the sibling applications of the family take from a project: the flight-case sizes, the
// device catalogue and the rack cases as CSV files, and pictures on the clipboard.

#include "model/model.h"

namespace zr::Bridge {

// The outer size of one bay's flight case, in millimetres.
struct CaseSize {
    double l = 0; // length: front to back
    double w = 0; // width
    double h = 0; // height
    friend bool operator==(const CaseSize&, const CaseSize&) = default;
};

// The flight case of a bay: its depth plus 190 mm, the width of a 19-inch case, and its height in U
// plus 4 mm of rails and 26 mm of lids. Bays past the per-bay lists take the rack's own height and
// depth.
CaseSize caseSize(const Rack& rack, int bay);

} // namespace zr::Bridge

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

namespace zr::Bridge {

// The weight of a bay's case: its devices plus 1.6 kg per unit of the bay's height.
double bayWeight(const Rack& rack, int bay);

// The category word of the diagram application for a model.
QString pellodanCategory(const DeviceSpec& spec);
// The port groups of a model for one direction (groups of both directions in each), "; " apart.
QString groups(const DeviceSpec& spec, PortDirection direction);
// A number for the catalogue: whole values as integers, others with one decimal and a point.
QString n(double value);
// A number with one decimal, as "%.1f" writes it in the C locale, whatever the system's locale.
QString oneDecimal(double value);

// The catalogue for Zelvar Pellodan: one line per model of the project, at its first occurrence.
QString pellodanCatalogCSV(const Project& project);
// The rack cases for Zelvar Tovrinn: one line per bay.
QString tovrinnCSV(const Project& project);

// Ask for a file and write the two files; a failed write is said in an alert.
void savePellodanCatalog(const Project& project, QWidget* parent = nullptr);
void saveTovrinn(const Project& project, QWidget* parent = nullptr);

// Puts PNG bytes on the clipboard, with `picture` (its pixels, when had) as the image; empty bytes
// leave the clipboard as it was. False when nothing was put.
bool copyPNG(const QByteArray& png, const QImage& picture = QImage());

// The synoptic of the rack on the clipboard as its PNG, painted and encoded on worker threads while
// a progress window waits; the clipboard is filled on the window's thread once it is made. Its
// "Annuler", or a picture that could not be made, leaves the clipboard as it was. True when put.
bool copySynoptique(const Rack& rack, QWidget* parent = nullptr);

} // namespace zr::Bridge
