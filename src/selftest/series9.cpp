#include "selftest/series.h"

#include "app/document.h"
#include "app/drawstyle.h"
#include "app/settings.h"
#include "app/theme.h"
#include "cabling/linkcommands.h"
#include "cabling/linkdiagram.h"
#include "cabling/zoneinspector.h"
#include "export/synoptiqueexport.h"
#include "selftest/builders.h"
#include "selftest/harness.h"
#include "selftest/pdfreadback.h"

#include <QApplication>
#include <QPainter>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace zr::SelfTest {

namespace {

// The first ethernet port of a model, in port order.
std::optional<Port> firstEthernet(const DeviceSpec& spec) {
    for (const Port& p : spec.allPorts())
        if (p.signal == Signal::ethernet) return p;
    return std::nullopt;
}

// The model replaced, and the one it is replaced by: two 1 U models with ethernet whose first
// ethernet ports bear different names, so that only an equivalent port can take the cable over.
struct Replacement {
    const DeviceSpec* ethernet = nullptr;
    const DeviceSpec* replacement = nullptr;
};

Replacement replacementModels(const Fixtures& run) {
    Replacement r;
    for (const DeviceSpec& s : run.catalogue) {
        if (s.units == 1 && firstEthernet(s)) {
            r.ethernet = &s;
            break;
        }
    }
    if (!r.ethernet) return r;
    const std::optional<Port> port = firstEthernet(*r.ethernet);
    for (const DeviceSpec& s : run.catalogue) {
        if (s.id == r.ethernet->id || s.units != 1) continue;
        const std::optional<Port> other = firstEthernet(s);
        if (other && (!port || other->name != port->name)) {
            r.replacement = &s;
            break;
        }
    }
    return r;
}

void replacementChecks(const Fixtures& run) {
    const Replacement models = replacementModels(run);
    if (!models.ethernet || !models.replacement) return;
    const QString e = firstEthernet(*models.ethernet)->id;

    Rack rack;
    rack.name = QStringLiteral("Remplacer");
    rack.units = 12;
    rack.bays = 1;
    rack.depthMM = 600;
    const Device first = plainDevice(*models.ethernet, models.ethernet->model, 0, 5);
    const Device neighbour = plainDevice(*models.ethernet, QStringLiteral("Voisin"), 0, 8);
    rack.devices << first << neighbour;
    Cable cable;
    cable.from = PortRef{first.id, e};
    cable.to = PortRef{neighbour.id, e};
    rack.cables << cable;

    check(rack.update(first.id, *models.replacement, first.name),
          QStringLiteral("remplacer : appareil remplacé"));
    bool carried = rack.cables.size() == 1;
    if (carried) {
        const std::optional<Port> from = rack.port(rack.cables.first().from);
        carried = from && from->signal == Signal::ethernet;
    }
    const Device* replaced = rack.device(first.id);
    check(carried && replaced && replaced->name == models.replacement->model,
          QStringLiteral("remplacer : câble reconduit sur un port équivalent et étiquette suivie"));
}

void pageFormatChecks(const Fixtures& run) {
    const SynoptiqueFormat a4{SynoptiqueFormat::a4};
    const SynoptiqueFormat a3{SynoptiqueFormat::a3};
    const SynoptiqueFormat automatic{SynoptiqueFormat::automatic};
    check(a4.size(run.zoneRack) == QSizeF(842, 595) && a3.size(run.zoneRack) == QSizeF(1191, 842),
          QStringLiteral("synoptique : formats A4 / A3"));
    Rack oneRow = run.zoneRack;
    oneRow.synoptiqueRows = 1;
    check(automatic.size(oneRow) == QSizeF(1191, 842),
          QStringLiteral("synoptique : A3 automatique pour un schéma sur une seule rangée"));
    check(automatic.size(Rack()) == QSizeF(842, 595),
          QStringLiteral("synoptique : A4 pour un schéma simple"));

    const std::optional<double> width = firstPageWidth(Export::synoptiquePDF(run.zoneRack, a3));
    if (width)
        check(std::abs(*width - 1191) <= 1, QStringLiteral("synoptique : page PDF réellement en A3"));
    else
        check(false, QStringLiteral("synoptique : lecture du PDF A3"));
}

// A device's manual place on the synoptic, when it has one.
std::optional<Point> placeOf(const Rack& rack, const QUuid& device) {
    if (!rack.nodePos) return std::nullopt;
    const auto found = rack.nodePos->constFind(device);
    if (found == rack.nodePos->cend()) return std::nullopt;
    return *found;
}

// The undo checks: the document's change function on its own undo stack, each change followed by
// a hundredth of a second of the main loop, as quick as a hand on a slider.
void undoChecks(const Fixtures& run) {
    Project project;
    project.racks = {run.zoneRack};
    RackDocument document(project);
    QUndoStack undo;
    auto step = [&](const QString& name, const std::function<void(Rack&)>& mutation) {
        document.change(&undo, name, [&](Project& p) {
            if (!p.racks.isEmpty()) mutation(p.racks.first());
        });
        spin(10);
    };
    auto rack = [&]() -> const Rack& { return document.project().racks.first(); };

    // The device series 5 placed by hand: the first one with a port.
    std::optional<QUuid> wired;
    for (const Device& d : run.zoneRack.devices)
        if (!d.spec.allPorts().isEmpty()) {
            wired = d.id;
            break;
        }
    const QUuid moved = wired.value_or(QUuid());
    const Point corner{100, 100};
    step(LinkTitles::moveDevices(), [&](Rack& r) { r.nodePos = QMap<QUuid, Point>{{moved, corner}}; });
    check(wired && placeOf(rack(), moved) == corner, QStringLiteral("annuler : déplacement appliqué"));
    undo.undo();
    check(wired && placeOf(rack(), moved) == placeOf(run.zoneRack, moved),
          QStringLiteral("annuler : déplacement annulé"));
    undo.redo();
    check(wired && placeOf(rack(), moved) == corner, QStringLiteral("annuler : déplacement rétabli"));

    // The zone "Régie", second of the zone rack, and its opacity before the slider moves.
    const QList<SynoptiqueZone> zones = run.zoneRack.zones.value_or(QList<SynoptiqueZone>{});
    const bool two = zones.size() >= 2;
    const QUuid regie = two ? zones[1].id : QUuid();
    auto opacity = [&]() -> std::optional<double> {
        if (!rack().zones || rack().zones->size() < 2) return std::nullopt;
        return rack().zones->at(1).fillOpacity;
    };
    for (int k = 1; k <= 6; ++k)
        step(ZoneTitles::opacity(), [k](Rack& r) {
            if (r.zones && r.zones->size() >= 2) (*r.zones)[1].fillOpacity = k / 10.0;
        });
    const std::optional<double> slid = opacity();
    check(slid && std::abs(*slid - 0.6) < 0.001, QStringLiteral("annuler : curseur appliqué"));
    undo.undo();
    const std::optional<double> back = opacity();
    check(two && back && std::abs(*back - zones[1].fillOpacity) < 0.001,
          QStringLiteral("annuler : toute la série du curseur en une fois"));

    auto zoneIDs = [&]() {
        QList<QUuid> ids;
        for (const SynoptiqueZone& z : rack().zones.value_or(QList<SynoptiqueZone>{}))
            ids << z.id;
        return ids;
    };
    step(LinkTitles::addZone(), [](Rack& r) {
        QList<SynoptiqueZone> list = r.zones.value_or(QList<SynoptiqueZone>{});
        list << SynoptiqueZone();
        r.zones = list;
    });
    step(LinkTitles::deleteZone(), [regie](Rack& r) {
        QList<SynoptiqueZone> list = r.zones.value_or(QList<SynoptiqueZone>{});
        list.removeIf([regie](const SynoptiqueZone& z) { return z.id == regie; });
        r.zones = list;
    });
    QList<QUuid> ids = zoneIDs();
    check(two && ids.size() == 2 && !ids.contains(regie),
          QStringLiteral("annuler : zone ajoutée puis supprimée"));
    undo.undo();
    undo.undo();
    ids = zoneIDs();
    check(two && ids.size() == 2 && ids.contains(regie),
          QStringLiteral("annuler : suppression puis ajout de zone annulés"));
}

void zonePictures(const Fixtures& run) {
    // The synoptic with its zones, read-only, in the settings' text size and contrast on the dark
    // scheme of the pictures.
    const LinkDiagram diagram = LinkDiagram::readOnly(run.zoneRack, SignalSet::exported());
    const LinkLayout layout = Diagram::layout(diagram);
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
    style.scheme = ColorScheme::dark;
    // At least a point each way, as the canvas of the synoptic tab.
    const QSizeF size = canvasSize(run.zoneRack, layout).expandedTo(QSizeF(1, 1));
    shot([&](QPainter& p) { Diagram::paint(p, diagram, {}, layout, style); }, size, run.folder,
         QStringLiteral("synoptique-zones"));

    // The settings of zone "Régie". The whole program wears the dark appearance while the panel is
    // built and drawn, as its symbols take the text colour of the palette; the palette it had comes
    // back on the way out.
    const QList<SynoptiqueZone> zones = run.zoneRack.zones.value_or(QList<SynoptiqueZone>{});
    struct RestorePalette {
        QPalette before = QGuiApplication::palette();
        ~RestorePalette() { QApplication::setPalette(before); }
    } restore;
    QApplication::setPalette(Theme::palette(ColorScheme::dark, AppSettings::shared().accent()));
    auto inspector = std::make_unique<ZoneInspector>(
        [](const QString&, std::function<void(SynoptiqueZone&)>) {}, [] {}, [] {}, [](bool) {}, [] {});
    inspector->setAttribute(Qt::WA_DontShowOnScreen);
    if (zones.size() >= 2) inspector->setZone(run.zoneRack, zones[1]);
    inspector->resize(inspector->width(), 700);
    shot(inspector.get(), run.folder, QStringLiteral("zone-reglages"));
}

} // namespace

void series9(Fixtures& run) {
    replacementChecks(run);
    pageFormatChecks(run);
    undoChecks(run);
    zonePictures(run);
}

} // namespace zr::SelfTest
