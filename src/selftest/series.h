#pragma once

// The self-test's series of named checks, run one after the other on shared fixtures.

#include "model/model.h"

#include <QList>
#include <QString>

namespace zr::SelfTest {

// What the series share: the output folder, the sample rack (cabled by series 1 and reused by every
// later series) and the catalogue, read once.
struct Fixtures {
    QString folder;
    Rack sample;
    QList<DeviceSpec> catalogue;

    // The first catalogue model of that model name, or nothing.
    const DeviceSpec* model(const QString& name) const;

    // Series 3: the half-width rack "Demi" (12 U, one bay, 600 mm) holding "TX", the Lightware
    // HDMI20-OPTC-TX220-Pro at U5 on the front, lane 0; series 4 adds "RX" beside it.
    Rack demi;

    // Series 5: the demonstration project whose first rack is the sample rack (the project of the
    // window pictures), and the zone rack (the sample rack with the zones "Scène" and "Régie" and one
    // box placed by hand) that series 6 starts from and series 9 uses.
    Project demo;
    Rack zoneRack;

    // Series 6: the all-ports rack (the default rack at 6 U with "Source" at U5 and "Moniteur" at
    // U2, no cable), the model of "Moniteur", and the first hdmi port of "Source" that is not an
    // input; the drops of series 9 run on them inside series 6.
    Rack allPortsRack;
    DeviceSpec monitorModel;
    PortRef sourcePort;

    // Series 7: the two-row rack, whose synoptic series 8 pictures first.
    Rack twoRowRack;

    // Series 5: the folder of shipped photos its own photo bank falls back on; empty means the
    // program's (beside it). Tests give one of their own.
    QString bundleFolder;
};

// Each series in run order; each one's checks are named after what they check.
void series1(Fixtures& run); // set-up, sample rack, product change, power, audit, templates
void series2(Fixtures& run); // links, rates, picture formats, versions, label colours, rack image, 3D
// Patch bar, photo retouching, half-width placement. False when one of its two guards failed: the
// run then ends at once.
bool series3(Fixtures& run);
void series4(Fixtures& run); // half-width lanes, catalogue entries, bay heights, exploded view, holes
void series5(Fixtures& run); // estimates, filter, preparation, project file, photos, windows, synoptic
void series6(Fixtures& run); // annotations, bridges, bays, depths, rack formats (and the drops)
void series7(Fixtures& run); // legibility, automatic copies, file format, models to verify, archives, rows
void series8(Fixtures& run); // heat, project information and notes, blanking panels, UPS
void series9(Fixtures& run); // replacement, synoptic page formats, undo and redo, zones

// The whole suite, in order; the folder is created first. Main thread only.
void runAll(const QString& folder);
// The same run on another catalogue (the tests' way of removing a model a guard needs).
void runAll(const QString& folder, const QList<DeviceSpec>& catalogue);

} // namespace zr::SelfTest
