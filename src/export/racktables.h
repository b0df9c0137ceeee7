#pragma once

// A rack as three tables (its devices, its power balance by circuit, its cables) and as one CSV
// file for spreadsheets.

#include "model/model.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class QWidget;

namespace zr::Export {

// Bay ascending, then bottom unit descending; devices at the same place keep their rack order.
QList<Device> sortedDevices(const Rack& rack);
// The nine texts of a device in the PDF's bill of materials.
QStringList nomenclatureRow(const Device& device);
// The power balance: per circuit a total row and its consumers, then the unassigned consumers.
std::vector<QStringList> powerRows(const Rack& rack);
// One row per cable, numbered from 1.
std::vector<QStringList> cableRows(const Rack& rack);

// The load column of a circuit's total row: "SURCHARGE" above 100 %, else the rounded percentage.
// A circuit rated 0 A carrying nothing reads "0 %"; any load on it is "SURCHARGE".
QString loadText(double watts, double amps);

// A text that a spreadsheet would read as a formula (=, +, -, @, tab or carriage return first)
// gets a leading "'".
QString spreadsheetSafe(const QString& text);

// The CSV text: byte-order mark, every field quoted, ";" between fields, CR LF between lines and
// none after the last. User texts are guarded against formula injection.
QString csvText(const Rack& rack);
QByteArray csvBytes(const Rack& rack);

// Asks for a file (the rack's name + ".csv") and writes the CSV there.
void csv(const Rack& rack, QWidget* parent = nullptr);

} // namespace zr::Export
