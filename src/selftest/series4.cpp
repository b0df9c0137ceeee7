/*
 * Checks the rack model on half-width devices, catalogue data, bays of unequal height and
 * positions counted in screw holes, along with the 3D scene, and writes pictures of the results
 * into the run's folder. series4 calls the groups one after another on one shared Fixtures object;
 * halfWidthLanes adds a device to run.demi, while the others read the fixtures and build racks of
 * their own. Expected values go through check, and a 3D picture that cannot be made is reported
 * without counting as a failed check. The JSON helpers send a rack or a device out to text and
 * back, to show that the file keeps what the model holds.
 */
#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "export/gpu.h"
#include "export/module3d.h"
#include "export/rackimage.h"
#include "export/scene3d.h"
#include "export/snapshot3d.h"
#include "model/coding.h"
#include "selftest/builders.h"
#include "selftest/harness.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <optional>

namespace zr::SelfTest {

namespace {

// Takes the first match in catalogue order, or null when no model has that height. The pointer
// leads into run.catalogue, so it holds only while that list is left unchanged.
const DeviceSpec* firstOfHeight(const Fixtures& run, int units) {
    for (const DeviceSpec& s : run.catalogue)
        if (s.units == units) return &s;
    return nullptr;
}

// Why a 3D picture of the series came out as nothing.
QString no3DPicture() {
    // Asked in order of dependence: without an OpenGL context the module cannot be the cause. The
    // last sentence remains for when both are there and the picture is still empty.
    if (!Gpu::available()) return QStringLiteral("pas de contexte OpenGL.");
    QString reason;
    if (!Quick3D::module(&reason)) return reason;
    return QStringLiteral("le rendu 3D n'a rien donné.");
}

// A 3D picture of the series written into the output folder. One that could not be made is named
// with why on the error sink, as every sample of the run; its checks go on as they are.
void writePicture(const std::optional<QImage>& image, const QString& folder, const QString& fileName) {
    if (!image) {
        complain(QStringLiteral("Image « ") + fileName + QStringLiteral(" » non faite : ") + no3DPicture());
        return;
    }
    keepPicture(folder, fileName, *image);
}

// A rack through the file's own JSON form and back; nothing when either way fails.
std::optional<Rack> throughJson(const Rack& rack) {
    // The rack is written to text and parsed again instead of being read back from doc, so the
    // text form is tested too. writeRack reports trouble through error, which is why that is
    // looked at before its output is used.
    QString error;
    json::Document doc;
    const json::Where where;
    doc.setRoot(writeRack(doc, rack, where, error));
    if (!error.isEmpty()) return std::nullopt;
    const Result<json::Document> parsed = parseDocument(doc.write(false));
    if (!parsed || !parsed->root().isObject()) return std::nullopt;
    Rack back;
    if (!readRack(parsed->root(), where, back, error)) return std::nullopt;
    return back;
}

// A device through the file's JSON form and back: it travels as the only device of a rack, the
// record the file keeps devices in.
std::optional<Device> throughJson(const Device& d) {
    // Three U give nine holes, enough for the device that holes() sends, which covers holes 4 to
    // 6.
    Rack holder = plainRack(QStringLiteral("Trous"), 3);
    holder.devices = {d};
    const std::optional<Rack> back = throughJson(holder);
    if (!back || back->devices.size() != 1) return std::nullopt;
    return back->devices.first();
}

// Returns the first device of that name, or null. The pointer leads into the rack passed in, so
// that rack has to outlive it.
const Device* named(const Rack& rack, const QString& name) {
    for (const Device& d : rack.devices)
        if (d.name == name) return &d;
    return nullptr;
}

// Puts a receiver beside the transmitter "TX", which the round-trip check expects run.demi to hold
// already, so that U 5 is filled by two halves. The device is appended on each call, so a second
// call on the same fixtures would add it twice.
void halfWidthLanes(Fixtures& run) {
    // Series 3 found the receiver before it let the run go on.
    const DeviceSpec* rxModel = run.model(QStringLiteral("HDMI20-OPTC-RX220-Pro"));
    if (rxModel) {
        Device rx = plainDevice(*rxModel, QStringLiteral("RX"), 0, 5);
        rx.side = 1;
        run.demi.devices << rx;
    }
    const Rack& demi = run.demi;
    // With both halves taken, lane 1 of U 5 must be refused, and the search for a free slot must
    // still find one, at another U.
    check(!demi.isFreeUnits(0, 5, 1, false, true, 1), QStringLiteral("demi-largeur : U complet à deux"));
    const std::optional<LaneSlot> next = demi.firstFreeSlot(1, false, true);
    check(next && next->u != 5, QStringLiteral("demi-largeur : le suivant va ailleurs"));
    check(demi.frontUnits() == 1, QStringLiteral("demi-largeur : deux moitiés = 1 U"));
    check(demi.depthConflicts().isEmpty(), QStringLiteral("demi-largeur : pas de conflit entre moitiés"));
    if (const std::optional<Rack> back = throughJson(demi)) {
        const Device* rx = named(*back, QStringLiteral("RX"));
        const Device* tx = named(*back, QStringLiteral("TX"));
        check(rx && rx->lane() == 1 && tx && tx->spec.isHalf(),
              QStringLiteral("demi-largeur : enregistrée dans le fichier"));
    }
    shotOfRack(demi, false, run.folder, QStringLiteral("demi-largeur-avant"));
    shotOfRack(demi, true, run.folder, QStringLiteral("demi-largeur-arriere"));
    writePicture(Export3D::snapshot(demi, false, false, QSize(1000, 800)), run.folder,
                 QStringLiteral("demi-largeur-3d.png"));
}

void catalogueEntries(const Fixtures& run) {
    QList<const DeviceSpec*> luminex;
    for (const DeviceSpec& s : run.catalogue)
        if (s.brand == QStringLiteral("Luminex")) luminex << &s;
    QSet<QString> ids;
    for (const DeviceSpec* s : luminex)
        ids.insert(s->id);
    // The figure is written out, so a change in the number of these models has to be made here
    // too. A shared identifier would shrink the set alone: 21 models with one repeated id give 20
    // ids.
    check(luminex.size() == 21 && ids.size() == 21,
          QStringLiteral("Luminex : 21 produits, identifiants uniques"));

    const auto first = [&](const QString& model) -> const DeviceSpec* {
        for (const DeviceSpec* s : luminex)
            if (s->model == model) return s;
        return nullptr;
    };
    // A model missing from the list comes back as null; the count then stays at 0 and the check
    // fails without following the pointer.
    const DeviceSpec* node = first(QStringLiteral("LumiNode 12"));
    qsizetype dmx = 0;
    if (node)
        for (const Port& p : node->allPorts())
            if (p.signal == Signal::dmx) ++dmx;
    check(node && dmx == 12, QStringLiteral("LumiNode 12 : 12 ports DMX"));
    const DeviceSpec* gigacore = first(QStringLiteral("GigaCore 16t"));
    check(gigacore && gigacore->isChecked(Measure::depth),
          QStringLiteral("GigaCore 16t : profondeur d'après la fiche"));
}

// Works on one rack whose state carries over from step to step, so the checks depend on their
// order.
void bayHeights(const Fixtures& run) {
    Rack rack = plainRack(QStringLiteral("Hauteurs"), 12);
    rack.setBayCount(2);
    // While the bays agree on their height, bayUnits stays unset and units speaks for both.
    check(rack.bays == 2 && !rack.bayUnits && rack.unitsOf(1) == 12,
          QStringLiteral("double rack : deux baies de 12 U"));
    rack.setUnits(8, 1);
    check(rack.unitsOf(0) == 12 && rack.unitsOf(1) == 8 && rack.units == 12,
          QStringLiteral("hauteur individuelle d'une baie"));

    const DeviceSpec* twoU = firstOfHeight(run, 2);
    // The built-in catalogue holds 2 U models; without one the checks below have nothing to place.
    const DeviceSpec spec = twoU ? *twoU : DeviceSpec{};
    // A device's U is its lowest one. Two U from U 7 fill 7 and 8, the top of the short bay; from
    // U 8 they would need U 9. In the 12 U bay, U 11 still leaves room for U 12.
    check(twoU && rack.isFreeUnits(1, 7, 2, false, false, 0),
          QStringLiteral("baie courte : le U8 est libre"));
    check(twoU && !rack.isFreeUnits(1, 8, 2, false, false, 0),
          QStringLiteral("baie courte : pas de place au-dessus du U8"));
    check(twoU && rack.isFreeUnits(0, 11, 2, false, false, 0),
          QStringLiteral("baie haute : le U12 reste utilisable"));
    // In the empty rack the search must give the highest place of the first bay: U 11 for a device
    // of 2 U.
    const std::optional<BaySlot> place = rack.firstFree(2, false);
    check(twoU && place && *place == (BaySlot{0, 11}),
          QStringLiteral("premier emplacement libre dans la baie haute"));

    rack.devices << plainDevice(spec, QStringLiteral("Test"), 1, 7);
    const std::optional<Rack> back = throughJson(rack);
    // The optional is tested inside the check, so a round trip that fails counts as a failed
    // check.
    check(back && back->bayUnits == QList<int>{12, 8},
          QStringLiteral("hauteurs par baie : aller-retour JSON"));

    rack.setUnitsForAll(10);
    check(!rack.bayUnits && rack.unitsOf(1) == 10, QStringLiteral("même hauteur pour toutes les baies"));
    // The heights are made unequal again first, so that going down to one bay has a list of
    // heights to drop. The bay that stays is the 10 U one.
    rack.setUnits(8, 1);
    rack.setBayCount(1);
    check(rack.bays == 1 && rack.units == 10 && !rack.bayUnits, QStringLiteral("retour à une baie"));

    if (!twoU) return;
    Rack mixed = plainRack(QStringLiteral("Mixte"), 12);
    mixed.setBayCount(2);
    mixed.setUnits(7, 1);
    mixed.devices << plainDevice(spec, QStringLiteral("Haut"), 0, 5)
                  << plainDevice(spec, QStringLiteral("Bas"), 1, 3);
    const QByteArray image = Export::imageData(mixed, {false});
    keep(run.folder, QStringLiteral("image-hauteurs.png"), image);
    writePicture(Export3D::snapshot(mixed, false, false, QSize(1400, 1000)), run.folder,
                 QStringLiteral("vue-3d-hauteurs.png"));
}

// The first node of the scene that shows a device of that name.
const Export3D::Node* nodeNamed(const Export3D::Scene& scene, const QString& name) {
    // The pointer leads into scene.nodes, so the scene must stay alive while it is used.
    for (const Export3D::Node& n : scene.nodes)
        if (n.name == name) return &n;
    return nullptr;
}

void explodedView(const Fixtures& run) {
    const Rack& sample = run.sample;
    // The two scenes differ by the last argument alone, so a difference between them comes from
    // the exploding.
    const Export3D::Scene closed = Export3D::scene(sample, true, false, false);
    const Export3D::Scene exploded = Export3D::scene(sample, true, false, true);
    const auto front =
        std::find_if(sample.devices.begin(), sample.devices.end(), [](const Device& d) { return !d.rear; });
    if (front != sample.devices.end()) {
        const Export3D::Node* a = nodeNamed(closed, front->name);
        const Export3D::Node* b = nodeNamed(exploded, front->name);
        // The margin makes the device move clearly forward: a node at z 0.1 in the closed scene
        // must be past 0.4 in the exploded one.
        if (a && b)
            check(b->position.z() > a->position.z() + 0.3,
                  QStringLiteral("vue explosée : un appareil avant sort de la caisse"));
    }
    // Exploding may move the parts but must neither add nor drop one.
    check(closed.nodes.size() == exploded.nodes.size(), QStringLiteral("vue explosée : mêmes éléments"));
    check(Export3D::camera(sample, true).position.z() > Export3D::camera(sample, false).position.z(),
          QStringLiteral("vue explosée : caméra reculée"));

    const QSize size(1400, 1000);
    writePicture(Export3D::snapshot(sample, false, true, size), run.folder,
                 QStringLiteral("vue-3d-explosee.png"));
    // The closed rack with its cables, open and then with its lids, from the default camera.
    const Export3D::Dress dress = Export3D::dress(sample);
    const Export3D::Camera camera = Export3D::camera(sample, false);
    writePicture(Export3D::render(closed, dress, camera, size), run.folder, QStringLiteral("vue-3d.png"));
    writePicture(Export3D::render(Export3D::scene(sample, true, true, false), dress, camera, size),
                 run.folder, QStringLiteral("vue-3d-couvercles.png"));
}

// Positions here count holes from 0 at the bottom, three to a U, and end() is the last hole
// covered, not the one after it.
void holes(const Fixtures& run) {
    const DeviceSpec* oneU = firstOfHeight(run, 1);
    // The built-in catalogue holds 1 U models; a model of the same height stands in otherwise.
    DeviceSpec spec = oneU ? *oneU : DeviceSpec{};
    spec.units = 1;
    Rack rack = plainRack(QStringLiteral("Trous"), 3);
    Device low = plainDevice(spec, QStringLiteral("Bas"), 0, 1);
    Device high = plainDevice(spec, QStringLiteral("Haut"), 0, 2);
    rack.devices = {low, high};
    check(low.start() == 0 && low.end() == 2 && high.start() == 3, QStringLiteral("trous : 3 trous par U"));
    // Three holes from hole 2 cover 2 to 4 and meet the low device, which ends at 2. From hole 6
    // they cover 6 to 8, the free third U.
    check(!rack.isFree(0, 2, 3, false, false, 0), QStringLiteral("trous : chevauchement d'un trou refusé"));
    check(rack.isFree(0, 6, 3, false, false, 0), QStringLiteral("trous : U libre accepté"));

    low.place(0);
    // Hole 4 is one U of three holes plus one, hence U 2 with an offset of 1. The low device ends
    // at hole 2, which leaves hole 3 alone between the two.
    high.place(4);
    check(high.u == 2 && high.hole == 1 && high.start() == 4 &&
              high.positionText().contains(QStringLiteral("+1 trou")),
          QStringLiteral("trous : décalage d'un trou"));
    // The rack holds copies of the devices, so the moved ones have to be put in again.
    rack.devices = {low, high};
    check(rack.isFree(0, 3, 1, false, false, 0),
          QStringLiteral("trous : un trou laissé libre entre deux appareils"));
    // Two holes from hole 3 would reach hole 4, where the high device starts.
    check(!rack.isFree(0, 3, 2, false, false, 0), QStringLiteral("trous : deux trous ne passent pas"));

    DeviceSpec shortModel = spec;
    // An explicit hole count wins over the one derived from the height: two holes from hole 0 end
    // at hole 1 although units is still 1.
    shortModel.holes = 2;
    const Device shortDevice = plainDevice(shortModel, QString(), 0, 1);
    check(shortModel.holeCount() == 2 && shortDevice.end() == 1,
          QStringLiteral("trous : appareil plus court qu'un U"));

    const std::optional<Device> back = throughJson(high);
    // Saving the U without its offset would bring the device back at hole 3 instead of 4.
    check(back && back->start() == 4, QStringLiteral("trous : position enregistrée"));
}

} // namespace

void series4(Fixtures& run) {
    halfWidthLanes(run);
    catalogueEntries(run);
    bayHeights(run);
    explodedView(run);
    holes(run);
}

} // namespace zr::SelfTest
