/*
 * Checks rack notes, the CSV files made for sibling applications, the synoptic with its ports
 * shown, bays with their own depths, and rack formats with their store of favourites. series6 runs
 * these groups in turn on the shared Fixtures object. annotationChecks starts from run.zoneRack,
 * so the zone checks of series5 must have run before; allPortsChecks stores its rack, monitor
 * model and source port in the fixtures and passes a layout on to dropChecks. Most other racks are
 * built on the spot, and the favourites use a file in the run's folder.
 */
#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/rackformats.h"
#include "app/settings.h"
#include "cabling/linkdiagram.h"
#include "cabling/linklayout.h"
#include "elevation/rackdrawing.h"
#include "export/bridge.h"
#include "export/rackimage.h"
#include "model/coding.h"
#include "selftest/builders.h"
#include "selftest/drops.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSet>

#include <cmath>

namespace zr::SelfTest {

namespace {

// Empty parts are dropped, so a newline at the end adds no line: "a", "b" and a final newline give
// two.
QStringList lines(const QString& text) {
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Looks at the groups of ports, which is enough to know that a model has such a port. The
// direction must match exactly.
bool hasGroup(const DeviceSpec& spec, Signal signal, PortDirection direction) {
    for (const PortGroup& g : spec.ports)
        if (g.signal == signal && g.direction == direction) return true;
    return false;
}

// The first hdmi port of the device that is not of the excluded direction.
std::optional<PortRef> hdmiPort(const Device& d, PortDirection excluded) {
    // The caller names the direction it does not want: leaving out inputs gives a port that can
    // send, leaving out outputs one that can receive.
    for (const Port& p : d.spec.allPorts())
        if (p.signal == Signal::hdmi && p.direction != excluded) return PortRef{d.id, p.id};
    return std::nullopt;
}

// The project must come back with exactly one rack, so this suits the projects made by projectOf.
std::optional<Rack> throughFile(const Project& project) {
    const Result<QByteArray> bytes = encodeProject(project, false);
    if (!bytes) return std::nullopt;
    const Result<Project> back = decodeProject(bytes.value());
    if (!back || back->racks.size() != 1) return std::nullopt;
    return back->racks.first();
}

Project projectOf(const Rack& rack) {
    Project p;
    p.racks = {rack};
    return p;
}

void annotationChecks(const Fixtures& run) {
    // Notes are added to a copy, so run.zoneRack stays as the same rack without notes for the
    // comparisons below.
    Rack annotated = run.zoneRack;
    RackNote postit = RackNote::postit(false);
    postit.text = QStringLiteral("Attention ventilation");
    // The argument tells the face, true being the rear: two notes go to the front and one to the
    // rear, the 2 and 1 checked further down.
    annotated.annotations = QList<RackNote>{postit, RackNote::arrow(false), RackNote::postit(true)};

    const std::optional<Rack> back = throughFile(projectOf(annotated));
    check(back && back->annotations == annotated.annotations,
          QStringLiteral("annotations : sauvegarde et relecture"));
    check(annotated.notesRear(false).size() == 2 && annotated.notesRear(true).size() == 1,
          QStringLiteral("annotations : une liste par face"));
    // The same rack is exported with and without its notes. Equal bytes would mean that the notes
    // were not drawn; each face is tried on its own.
    check(Export::imageData(annotated, {false}) != Export::imageData(run.zoneRack, {false}),
          QStringLiteral("annotations : visibles dans l'image exportée"));
    check(Export::imageData(annotated, {true}) != Export::imageData(run.zoneRack, {true}),
          QStringLiteral("annotations : face arrière aussi"));

    {
        RackDrawing drawing;
        drawing.rack = annotated;
        drawing.metrics.zoom = 1.0;
        drawing.options = DisplayOptions{true, true, true};
        DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
        // Set once more after the settings have been read, so the picture is dark whatever they
        // gave.
        style.scheme = ColorScheme::dark;
        shot([&](QPainter& p) { Elevation::paint(p, drawing, style); }, drawing.size(), run.folder,
             QStringLiteral("annotations-avant"));
    }

    // A file written before annotations existed: its rack has no "annotations" key at all.
    const Result<QByteArray> bytes = encodeProject(projectOf(run.zoneRack), false);
    if (bytes) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes.value(), &error);
        const QJsonArray stored = doc.object().value(QStringLiteral("racks")).toArray();
        // The file is taken apart only if it reads as an object whose first rack is an object too;
        // otherwise the removal below would have nothing to work on.
        if (doc.isObject() && !stored.isEmpty() && stored.first().isObject()) {
            // Qt hands out JSON arrays and objects as copies. Each level has to be put back into
            // the one above it, rack into racks and racks into file, or the removal would be lost.
            QJsonObject file = doc.object();
            QJsonArray racks = file.value(QStringLiteral("racks")).toArray();
            QJsonObject rack = racks.first().toObject();
            rack.remove(QStringLiteral("annotations"));
            racks.replace(0, rack);
            file.insert(QStringLiteral("racks"), racks);
            const Result<Project> old = decodeProject(QJsonDocument(file).toJson(QJsonDocument::Compact));
            // The missing key must leave the optional unset, and asking for the notes must still
            // give an empty list.
            const bool absent = old && old->racks.size() == 1 && !old->racks.first().annotations &&
                                old->racks.first().notesRear(false).isEmpty();
            check(absent, QStringLiteral("annotations : projet ancien sans annotations"));
        }
    }

    // The sibling applications' files.
    const Project bridge = projectOf(annotated);
    const QStringList catalogue = lines(Bridge::pellodanCatalogCSV(bridge));
    QSet<QString> models;
    for (const Device& d : annotated.devices)
        models.insert(d.spec.id);
    // One header line, then one line for each distinct model: five devices of three models give
    // four lines. The size is compared first, so first() is not reached on an empty list.
    check(catalogue.size() == models.size() + 1 &&
              catalogue.first().contains(QStringLiteral("profondeur_mm")),
          QStringLiteral("pont Pellodan : une ligne par modèle"));
    bool wide = true;
    // The header is skipped. Empty cells are kept by this split, so a blank value still counts as
    // a column, and more than 14 columns are accepted.
    for (const QString& line : catalogue.mid(1))
        if (line.split(QLatin1Char(';')).size() < 14) wide = false;
    check(wide, QStringLiteral("pont Pellodan : 14 colonnes"));

    const QStringList cases = lines(Bridge::tovrinnCSV(bridge));
    // Here empty parts are skipped, so the first case must have nine cells that are filled in. The
    // test for more than one line protects at(1).
    check(cases.size() == annotated.bays + 1 && cases.size() > 1 &&
              cases.at(1).split(QLatin1Char(';'), Qt::SkipEmptyParts).size() == 9,
          QStringLiteral("pont Tovrinn : une ligne par caisse, 9 colonnes"));
    const Bridge::CaseSize size = Bridge::caseSize(annotated, 0);
    // A rack unit is 44.45 mm high, and the case adds 30 mm in all: a bay of 10 U gives 444.5 + 30
    // = 474.5. Width and length are only compared with a lower limit.
    check(std::abs(size.h - (annotated.unitsOf(0) * 44.45 + 30)) < 0.01 && size.w > 540 &&
              size.l > annotated.depthMM,
          QStringLiteral("pont Tovrinn : dimensions de la caisse"));
    // Each bay weighs its devices plus 1.6 for each U of the case, so an empty bay of 10 U comes
    // to 16. Adding up the bays shows that no device is dropped or counted in two of them.
    double weights = 0, units = 0;
    for (int bay = 0; bay < annotated.bays; ++bay) {
        weights += Bridge::bayWeight(annotated, bay);
        units += annotated.unitsOf(bay);
    }
    check(std::abs(weights - (annotated.totalWeight() + 1.6 * units)) < 0.001,
          QStringLiteral("pont Tovrinn : poids = matériel + caisse"));
}

// The all-ports rack: a source and a monitor with hdmi, no cable; without "Tous les ports" the
// synoptic shows no port, with it every one. Then the drops of a wire on it.
void allPortsChecks(Fixtures& run) {
    const DeviceSpec* source = nullptr;
    const DeviceSpec* monitor = nullptr;
    // Looks for both models in one pass, so it does not stop at the first find; the tests for null
    // keep the earliest match of each.
    for (const DeviceSpec& s : run.catalogue) {
        if (!source && s.category == Category::source && hasGroup(s, Signal::hdmi, PortDirection::output))
            source = &s;
        if (!monitor && s.category == Category::monitor && hasGroup(s, Signal::hdmi, PortDirection::input))
            monitor = &s;
    }
    // The built-in monitors all take SDI: the receiving end is then the first other model that is
    // not a source and has hdmi inputs, which is all the drops need of it.
    if (!monitor)
        for (const DeviceSpec& s : run.catalogue)
            if (s.category != Category::source && hasGroup(s, Signal::hdmi, PortDirection::input)) {
                monitor = &s;
                break;
            }
    // Nothing below makes sense without both devices, so their absence is recorded as a failed
    // check and the fixtures are left as they were.
    if (!source || !monitor) {
        check(false, QStringLiteral("synoptique : appareils de test introuvables"));
        return;
    }
    Rack rack;
    rack.units = 6;
    // In 6 U, the source has U 5 and 6 and the monitor U 2 to 4, so models of up to two and three
    // U fit without touching.
    rack.devices << plainDevice(*source, QStringLiteral("Source"), 0, 5)
                 << plainDevice(*monitor, QStringLiteral("Moniteur"), 0, 2);
    run.allPortsRack = rack;
    run.monitorModel = *monitor;
    // Inputs are left out to get a sending port. If none is found, the reference keeps the
    // device's id with an empty port id.
    run.sourcePort =
        hdmiPort(rack.devices.at(0), PortDirection::input).value_or(PortRef{rack.devices.at(0).id, {}});

    const SignalSet all = SignalSet::all();
    const int rows = LinkLayout::rowsOf(rack, all);
    // Both layouts get the same rows and signals and differ by the last flag alone. The rack has
    // no cable, so without the flag no port may appear.
    const LinkLayout with = LinkLayout::make(rack, std::nullopt, all, {}, rows, true);
    const LinkLayout without = LinkLayout::make(rack, std::nullopt, all, {}, rows, false);
    check(without.ports.isEmpty() && !with.ports.isEmpty(),
          QStringLiteral("synoptique : « Tous les ports » montre tous les ports"));

    {
        LinkDiagram diagram;
        diagram.rack = rack;
        diagram.signalSet = all;
        diagram.allPorts = true;
        const LinkLayout layout = Diagram::layout(diagram);
        DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
        style.scheme = ColorScheme::dark;
        const QSizeF canvas = canvasSize(rack, layout);
        shot(
            [&](QPainter& p) {
                // The background is filled before the origin moves, so it covers the margin too.
                // The canvas grows by 40 each way and the drawing shifts by 20, which leaves 20 on
                // each side.
                p.fillRect(QRectF(QPointF(0, 0), canvas + QSizeF(40, 40)), grey(0.118));
                p.translate(20, 20);
                Diagram::paint(p, diagram, {}, layout, style);
            },
            canvas + QSizeF(40, 40), run.folder, QStringLiteral("synoptique-tous-les-ports"));
    }

    // Outputs are left out this time, to find where a wire can end on the receiving device. The
    // drops are tried only if there is such a port.
    const std::optional<PortRef> input = hdmiPort(rack.devices.at(1), PortDirection::output);
    if (input) dropChecks(rack, with, run.sourcePort, *input, *monitor);
}

void bayChecks(const Fixtures& run) {
    Rack bays;
    bays.units = 6;
    bays.setBayCount(8);
    check(bays.bays == 8 && bays.unitsOf(7) == 6, QStringLiteral("baies : 8 baies de même hauteur"));
    // The last of the eight bays is made taller and then cut off with two others, so the five that
    // stay must still be 6 U high.
    bays.setUnits(9, 7);
    bays.setBayCount(5);
    check(bays.bays == 5 && bays.unitsOf(4) == 6, QStringLiteral("baies : retour à 5 baies"));
    check(!Export::imageData(plainRack(QStringLiteral("Huit"), 6, 8, 600), {false, true}).isEmpty(),
          QStringLiteral("baies : image PNG d'un rack à 8 baies"));

    Rack depths = plainRack(QStringLiteral("Profondeurs"), 12, 2, 600);
    depths.setDepth(800, 1);
    // As soon as the depths differ, each bay has its entry in bayDepths, and depthMM follows the
    // deepest one, here 800.
    check(depths.depthOf(0) == 600 && depths.depthOf(1) == 800 && depths.depthMM == 800 &&
              depths.bayDepths == QList<double>{600, 800},
          QStringLiteral("profondeur : une valeur par baie"));
    // Once both bays are equal again the list must go, leaving the single common depth.
    depths.setDepth(600, 1);
    check(!depths.bayDepths && depths.depthMM == 600,
          QStringLiteral("profondeur : retour à une valeur commune"));

    const DeviceSpec* deep = nullptr;
    // The range keeps the depths used below sensible: a model of 300 to 500 gives bays of 200 to
    // 400 and 400 to 600. Two U at most fit above U 2 in a rack of 6.
    for (const DeviceSpec& s : run.catalogue)
        if (s.depthMM >= 300 && s.depthMM <= 500 && s.units <= 2 && !s.isHalf()) {
            deep = &s;
            break;
        }
    if (!deep) return;
    Rack conflict = plainRack(QStringLiteral("Conflit"), 6, 2, 600);
    conflict.devices << plainDevice(*deep, QStringLiteral("Source"), 1, 2);
    // The device sits in the second bay, and the first stays at 600, so a conflict shows that the
    // device is measured against its own bay. A model of 400 gets a bay of 300 here, then one of
    // 500.
    conflict.setDepth(deep->depthMM - 100, 1);
    check(conflict.depthConflicts().size() == 1,
          QStringLiteral("profondeur : conflit détecté sur la baie moins profonde"));
    conflict.setDepth(600, 0);
    conflict.setDepth(deep->depthMM + 100, 1);
    check(conflict.depthConflicts().isEmpty(),
          QStringLiteral("profondeur : pas de conflit sur la baie assez profonde"));
    conflict.setDepth(900, 1);
    check(Bridge::caseSize(conflict, 0).l < Bridge::caseSize(conflict, 1).l,
          QStringLiteral("profondeur : caisse plus longue pour la baie plus profonde"));
}

// The two lists go together by index: entry 0 of each describes the first bay, so they should have
// the same length.
RackFormat format(const QString& name, QList<int> units, QList<double> depths) {
    RackFormat f;
    f.name = name;
    f.bayUnits = std::move(units);
    f.bayDepths = std::move(depths);
    return f;
}

void formatChecks(const Fixtures& run) {
    const RackFormat test = format(QStringLiteral("Test"), {10, 16}, {500, 900});
    Rack target = plainRack(QStringLiteral("Cible"), 12, 1, 600);
    // problem gives nothing when the format can be applied and a reason when it cannot, so an
    // empty result is the good case.
    check(!problem(target, test), QStringLiteral("format : applicable à un rack vide"));
    // Takes the rack from one bay of 12 U to two bays of 10 and 16 U, each with its own depth.
    apply(target, test);
    check(target.bays == 2 && target.unitsOf(0) == 10 && target.unitsOf(1) == 16 &&
              target.depthOf(1) == 900 && target.depthOf(0) == 500,
          QStringLiteral("format : dimensions appliquées"));
    // The way back: the format read from the rack must have the heights that were just applied.
    const RackFormat taken = RackFormat::fromRack(target, QStringLiteral("Copie"));
    check(taken.bayUnits == QList<int>{10, 16} && taken.summary().contains(QStringLiteral("10 + 16 U")),
          QStringLiteral("format : relevé depuis un rack"));

    const DeviceSpec* twoU = nullptr;
    for (const DeviceSpec& s : run.catalogue)
        if (s.units == 2) {
            twoU = &s;
            break;
        }
    if (twoU) {
        Rack full = plainRack(QStringLiteral("Plein"), 12, 2, 600);
        // The device fills U 11 and 12 of the second bay. Two bays of 8 U are too low for it, a
        // single bay leaves it no bay, and two bays of 12 U hold it.
        full.devices << plainDevice(*twoU, QStringLiteral("Haut"), 1, 11);
        check(problem(full, format(QStringLiteral("Court"), {8, 8}, {600, 600})).has_value(),
              QStringLiteral("format : refusé si le matériel dépasse"));
        check(problem(full, format(QStringLiteral("Une baie"), {12}, {600})).has_value(),
              QStringLiteral("format : refusé si une baie occupée disparaît"));
        check(!problem(full, format(QStringLiteral("Grand"), {12, 12}, {700, 700})),
              QStringLiteral("format : accepté si tout tient"));
    }

    // The favourites go to a store file of the run's own, started empty, never the user's.
    const QString path = QDir(run.folder).filePath(QStringLiteral("formats-test.json"));
    // Favourites last from one run to the next, and old ones would upset the count of one checked
    // below.
    QFile::remove(path);
    {
        // The block ends this store before the next one opens the same path, so what the second
        // holds has come from the file.
        RackFormatStore first(path);
        first.add(test);
        // Same name, other dimensions: the second entry must take the place of the first, which
        // the single height of 4 proves.
        first.add(format(QStringLiteral("Test"), {4}, {400}));
    }
    RackFormatStore second(path);
    check(second.user().size() == 1 && second.user().first().bayUnits == QList<int>{4},
          QStringLiteral("favoris de rack : sauvegardés, le même nom remplace"));
    if (!second.user().isEmpty()) second.remove(second.user().first().id);
    // Opens the file afresh while the second store still exists, so the removal must have been
    // written at once and not merely made in memory.
    const RackFormatStore third(path);
    check(third.user().isEmpty(), QStringLiteral("favoris de rack : retrait"));

    const QList<RackFormat>& builtin = RackFormat::builtin();
    // A repeated id would leave the set smaller than the list.
    QSet<QUuid> ids;
    for (const RackFormat& f : builtin)
        ids.insert(f.id);
    check(builtin.size() >= 5 && ids.size() == builtin.size(),
          QStringLiteral("format : formats courants à identifiants stables"));
}

} // namespace

void series6(Fixtures& run) {
    annotationChecks(run);
    allPortsChecks(run);
    bayChecks(run);
    formatChecks(run);
}

} // namespace zr::SelfTest
