#pragma once

// The preparation checklist: per rack, a table with a box to tick on every line, for the gear to
// load, the blanking panels, the cables to bring, the mains cords the plan leaves out and the
// power feeds.

#include "model/model.h"

#include <QByteArray>
#include <QStringList>
#include <vector>

class QWidget;

namespace zr::Preparation {

struct Cord {
    Signal signal = Signal::sdi;
    double length = 0;
    friend bool operator==(const Cord&, const Cord&) = default;
};

struct GearGroup {
    int count = 0;
    QString name;
    QStringList labels;
    friend bool operator==(const GearGroup&, const GearGroup&) = default;
};

struct CableGroup {
    int count = 0;
    Cord cord;
    friend bool operator==(const CableGroup&, const CableGroup&) = default;
};

// Devices grouped by display name, groups in the locale's natural order (Cam 2 before Cam 10).
QList<GearGroup> gear(const Rack& rack);
// Cables grouped by signal and exact length, in signal order then length.
QList<CableGroup> cables(const Rack& rack);
// Mains inputs of non-power devices that no cable uses.
int looseCords(const Rack& rack);
// The four texts of every line of the checklist ("Fait", "Qté", "Désignation", "Détail").
std::vector<QStringList> rows(const Rack& rack);
// "Rack — Préparation — 3 appareils, 12,5 kg".
QString title(const Rack& rack);

} // namespace zr::Preparation

namespace zr::Export {
// The checklist document; sets Export::info() to the project's information. Empty on failure.
QByteArray checklistData(const Project& project);
// Asks for a file ("Préparation.pdf") and writes the checklist there.
void checklist(const Project& project, QWidget* parent = nullptr);
} // namespace zr::Export
