/*
 * Draws the two-row rack that series 7 stored in the fixtures, then checks heat, project
 * information and notes, blank panels and UPS loads. The fixtures are read and not changed here;
 * the checks work on racks built or copied locally, so that expected figures can be worked out by
 * hand. Calculated results are compared with those figures, while notes are looked for in the
 * saved file, the PDF, the CSV and the preparation sheet. The heat and UPS panels are also drawn
 * to pictures, for which a guard keeps the user's fold state.
 */
#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/foldpanel.h"
#include "app/settings.h"
#include "cabling/linkdiagram.h"
#include "export/preparation.h"
#include "export/rackpdf.h"
#include "export/racktables.h"
#include "export/synoptiqueexport.h"
#include "model/coding.h"
#include "power/audit.h"
#include "power/blanks.h"
#include "power/heat.h"
#include "power/thermalpanel.h"
#include "power/ups.h"
#include "power/upspanel.h"
#include "selftest/builders.h"
#include "selftest/harness.h"
#include "selftest/pdfreadback.h"

#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>

namespace zr::SelfTest {

namespace {

const QString kNote = QStringLiteral("Firmware à vérifier");

// The zone rack as series 5 leaves it; when it left none (a rack without devices), the cabled
// sample rack it is made from, so that a fault there is reported once, by series 5, and not again
// by every check here.
const Rack& zoneRack(const Fixtures& run) {
    return run.zoneRack.devices.isEmpty() ? run.sample : run.zoneRack;
}

// The pointer leads into run.catalogue and is null when no model fits. heatChecks and upsChecks
// then report a failed check and return; blankChecks goes on with an empty rack.
const DeviceSpec* first(const Fixtures& run, const std::function<bool(const DeviceSpec&)>& wanted) {
    for (const DeviceSpec& s : run.catalogue)
        if (wanted(s)) return &s;
    return nullptr;
}

bool anyTitle(const QList<Finding>& findings, const std::function<bool(const QString&)>& wanted) {
    return std::any_of(findings.begin(), findings.end(), [&](const Finding& f) { return wanted(f.title); });
}

bool veryHot(const QString& title) {
    return title.startsWith(QStringLiteral("Rack très chaud"));
}

// A panel of the result tab, `width` points wide with the height it asks for at that width, padded
// by 10 points on every side.
void panelShot(QWidget* content, int width, const QString& folder, const QString& name) {
    // The frame takes ownership through setParent and deletes the content on return, so the caller
    // must pass a widget made with new and not use it afterwards.
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(10, 10, 10, 10);
    content->setParent(&frame);
    content->setFixedWidth(width);
    layout->addWidget(content);
    frame.ensurePolished();
    layout->activate();
    const int outer = width + 20;
    // Content whose text wraps has a height that depends on the width, so it is asked for at the
    // outer width: 350 for a panel of 330. Other layouts give their size hint.
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(outer) : frame.sizeHint().height();
    frame.resize(outer, std::max(height, frame.minimumSizeHint().height()));
    shot(&frame, folder, name);
}

// The user default "zlrFold.thermal" as it was stored before the heat panel's picture, put back on
// every way out (removed again when there was none), with the open sections told.
class ThermalFoldGuard {
public:
    ThermalFoldGuard() : m_saved(QSettings().value(FoldStates::settingsKey(kKey))) {}
    ~ThermalFoldGuard() {
        QSettings store;
        if (m_saved.isValid())
            store.setValue(FoldStates::settingsKey(kKey), m_saved);
        else
            store.remove(FoldStates::settingsKey(kKey));
        // The store was written directly, so the signal is sent by hand, once the value is back.
        FoldStates& states = FoldStates::shared();
        emit states.changed(kKey, states.folded(kKey));
    }
    ThermalFoldGuard(const ThermalFoldGuard&) = delete;
    ThermalFoldGuard& operator=(const ThermalFoldGuard&) = delete;

private:
    // Must be the same section that heatChecks unfolds, or the guard would restore the wrong key.
    inline static const QString kKey = QStringLiteral("thermal");
    QVariant m_saved;
};

void twoRowShot(const Fixtures& run) {
    LinkDiagram diagram = LinkDiagram::readOnly(run.twoRowRack, SynoptiqueImage::signalSet());
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
    style.scheme = ColorScheme::dark;
    const LinkLayout layout = Diagram::layout(diagram);
    shot([&](QPainter& p) { Diagram::paint(p, diagram, {}, layout, style); },
         canvasSize(diagram.rack, layout), run.folder, QStringLiteral("synoptique-2-rangees"));
}

void heatChecks(const Fixtures& run) {
    // At least 400 W each, so that four of them reach 1600 W and pass the 1500 W needed further
    // down; at most 2 U high, so that positions three units apart leave a gap.
    const DeviceSpec* hot = first(run, [](const DeviceSpec& s) {
        return s.powerW >= 400 && s.units <= 2 && s.face != FaceStyle::vent;
    });
    const DeviceSpec* vent = first(run, [](const DeviceSpec& s) { return s.face == FaceStyle::vent; });
    if (!hot || !vent) {
        check(false, QStringLiteral("chaleur : fiches de test introuvables"));
        return;
    }
    Rack warm = plainRack(QStringLiteral("Chaud"), 12);
    // Both devices have the same height, so B sits directly against A: at 6 and 4 for a 2 U model,
    // at 6 and 5 for 1 U.
    warm.devices << plainDevice(*hot, QStringLiteral("A"), 0, 6)
                 << plainDevice(*hot, QStringLiteral("B"), 0, 6 - hot->units);
    check(hotNeighbours(warm).size() == 1, QStringLiteral("chaleur : deux appareils chauds collés détectés"));
    check(anyTitle(thermalFindings(warm),
                   [](const QString& t) { return t == QStringLiteral("Appareils chauds collés"); }),
          QStringLiteral("chaleur : avertissement appareils collés"));
    // Positions 6 and 2 are four units apart and a device takes at most two of them, so at least 2
    // U stay empty between the pair.
    warm.devices[1].u = 2;
    check(hotNeighbours(warm).isEmpty(), QStringLiteral("chaleur : un U vide sépare les appareils"));

    Rack bay = warm;
    bay.devices.clear();
    // Gives positions 12, 9, 6 and 3, so neighbours keep at least one empty unit between them.
    for (int i = 0; i < 4; ++i)
        bay.devices << plainDevice(*hot, QStringLiteral("H%1").arg(i), 0, 12 - 3 * i);
    const QList<BayHeat> heat = bayHeat(bay);
    const double watts = heat.isEmpty() ? 0 : heat.first().watts;
    check(!heat.isEmpty() && std::abs(watts - 4 * hot->powerW) < 0.1,
          QStringLiteral("chaleur : puissance de la baie"));
    // Both conversions are probed at 1000 W, with 300 m³/h and 3412 BTU/h as the expected figures;
    // the tolerance of 0.01 absorbs rounding.
    check(std::abs(double(airFlow(1000)) - 300) < 0.01,
          QStringLiteral("chaleur : débit d'air 300 m³/h pour 1000 W"));
    check(std::abs(double(btuPerHour(1000)) - 1000 * 3.412) < 0.01, QStringLiteral("chaleur : BTU/h"));

    if (watts >= 1500) {
        check(anyTitle(thermalFindings(bay), veryHot),
              QStringLiteral("chaleur : rack très chaud sans ventilation"));
        // The fan goes into a copy, because the audit below still needs the bay without
        // ventilation.
        Rack vented = bay;
        vented.devices << plainDevice(*vent, QStringLiteral("Vent"), 0, 1);
        check(!anyTitle(thermalFindings(vented), veryHot),
              QStringLiteral("chaleur : la ventilation lève l'avertissement"));
        check(anyTitle(audit(bay), veryHot), QStringLiteral("chaleur : intégrée au contrôle avant départ"));
    }

    // Taken before the section is unfolded, so the user's own state comes back after the picture.
    ThermalFoldGuard guard;
    FoldStates::shared().setFolded(QStringLiteral("thermal"), false);
    panelShot(new ThermalPanel(bay), 330, run.folder, QStringLiteral("chaleur"));
}

// One note goes on a device in a copy of the rack and one set of details on the project. Both are
// then looked for in the saved file and the PDF, and the note also in the CSV and the preparation
// sheet.
void informationChecks(const Fixtures& run) {
    const ProjectInfo info{QStringLiteral("Festival Test"), QStringLiteral("12 juin 2027"),
                           QStringLiteral("Zénith"), QStringLiteral("Régie 06 00")};
    check(info.line() == QStringLiteral("Festival Test  ·  12 juin 2027  ·  Zénith  ·  Régie 06 00") &&
              ProjectInfo{}.isEmpty(),
          QStringLiteral("infos projet : ligne et vide"));

    Rack noted = zoneRack(run);
    if (!noted.devices.isEmpty()) noted.devices.first().note = kNote;
    Project project;
    project.racks = {noted};
    project.info = info;

    if (const Result<QByteArray> bytes = encodeProject(project))
        if (const Result<Project> back = decodeProject(bytes.value())) {
            const bool kept = back->info == info && !back->racks.isEmpty() &&
                              !back->racks.first().devices.isEmpty() &&
                              back->racks.first().devices.first().note == kNote;
            check(kept, QStringLiteral("infos projet et notes : enregistrées dans le fichier"));
        }

    // The text is read back out of the finished PDF; when that gives nothing, the else branch
    // records a failure.
    if (const std::optional<QString> text = pdfText(Export::pdfData(project))) {
        check(text->contains(QStringLiteral("Festival Test")) && text->contains(QStringLiteral("Zénith")),
              QStringLiteral("infos projet : sur les pages du PDF"));
        check(text->contains(kNote), QStringLiteral("notes : dans la nomenclature du PDF"));
    } else {
        check(false, QStringLiteral("infos projet : lecture du PDF"));
    }
    check(Export::csvText(noted).contains(kNote), QStringLiteral("notes : dans le CSV"));
    const std::vector<QStringList> rows = Preparation::rows(noted);
    check(std::any_of(rows.begin(), rows.end(),
                      [](const QStringList& r) { return r.size() > 3 && r[3].contains(kNote); }),
          QStringLiteral("notes : dans la fiche de préparation"));
}

void blankChecks(const Fixtures& run) {
    // With X at 3 and Y at 8 in 12 units, the empty runs are 1 to 2, 4 to 7 and 9 to 12: heights
    // 2, 4 and 4, together 10. The figures in the checks below rest on these positions.
    Rack empty = plainRack(QStringLiteral("Vide"), 12);
    const DeviceSpec* one = first(run, [](const DeviceSpec& s) { return s.units == 1 && !s.isHalf(); });
    if (one)
        empty.devices << plainDevice(*one, QStringLiteral("X"), 0, 3)
                      << plainDevice(*one, QStringLiteral("Y"), 0, 8);

    check(emptyUnits(empty) == 10, QStringLiteral("cache-vides : 10 U vides sur 12"));
    QList<int> heights;
    for (const EmptyRun& r : emptyRuns(empty))
        heights << r.height;
    check(heights == QList<int>{2, 4, 4}, QStringLiteral("cache-vides : séries 2, 4 et 4 U"));
    // Each panel height becomes one line with its count: one of 2 U and two of 4 U, written as 2x1
    // and 4x2.
    QStringList panels;
    for (const BlankPanelLine& l : blankPanels(empty))
        panels << QStringLiteral("%1x%2").arg(l.height).arg(l.count);
    check(panels == QStringList{QStringLiteral("2x1"), QStringLiteral("4x2")},
          QStringLiteral("cache-vides : regroupés par hauteur"));

    const auto blankRow = [](const QStringList& r) {
        return r.size() > 2 && r[2].startsWith(QStringLiteral("Cache-vide"));
    };
    const std::vector<QStringList> before = Preparation::rows(empty);
    check(std::none_of(before.begin(), before.end(), blankRow),
          QStringLiteral("cache-vides : absents de la fiche par défaut"));
    empty.blanks = true;
    const std::vector<QStringList> after = Preparation::rows(empty);
    // The two runs of 4 U are to share one row with the count 2.
    check(std::any_of(after.begin(), after.end(),
                      [](const QStringList& r) {
                          return r.size() > 2 && r[2] == QStringLiteral("Cache-vide 4 U") &&
                                 r[1] == QStringLiteral("2");
                      }),
          QStringLiteral("cache-vides : ajoutés à la fiche de préparation"));
}

// Everything but the model name is fixed, so a rating found by vaRating has to come from the name.
DeviceSpec upsLiteral(const QString& model) {
    DeviceSpec s;
    s.id = QStringLiteral("t");
    s.brand = QStringLiteral("APC");
    s.model = model;
    s.category = Category::power;
    s.units = 2;
    s.depthMM = 400;
    s.weightKG = 20;
    s.powerW = 0;
    s.face = FaceStyle::panel;
    return s;
}

// The power ports of a model of that direction (outputs, or every port that is not an output).
QList<Port> powerPorts(const DeviceSpec& spec, bool outputs) {
    QList<Port> out;
    for (const Port& p : spec.allPorts())
        if (p.signal == Signal::power && (p.direction == PortDirection::output) == outputs) out << p;
    return out;
}

void upsChecks(const Fixtures& run) {
    const std::optional<double> va1500 =
        vaRating(upsLiteral(QStringLiteral("Smart-UPS SMT1500 1500VA Rack")));
    check(va1500 && *va1500 == 1500, QStringLiteral("onduleur : 1500 VA lu dans le nom"));
    // The reader has to pass over 72V, accept the decimal comma and turn kVA into VA: 2,2 times
    // 1000 is 2200.
    const std::optional<double> va2200 =
        vaRating(upsLiteral(QStringLiteral("Smart-UPS SRT 72V 2,2 kVA batteries")));
    check(va2200 && *va2200 == 2200, QStringLiteral("onduleur : 2,2 kVA lu dans le nom"));

    const DeviceSpec* ups = run.model(QStringLiteral("Smart-UPS SMT1500 1500VA Rack"));
    // At 300 W or more per load, 975 is passed by the fourth at the latest and 1350 by the fifth.
    // The power port asked for here is what makes the call to first() below valid.
    const DeviceSpec* load = first(run, [](const DeviceSpec& s) {
        return s.powerW >= 300 && s.category != Category::power && !powerPorts(s, false).isEmpty();
    });
    const QList<Port> outlets = ups ? powerPorts(*ups, true) : QList<Port>{};
    if (!ups || outlets.isEmpty() || !load) {
        check(false, QStringLiteral("onduleur : fiches de test introuvables"));
        return;
    }
    const Port input = powerPorts(*load, false).first();

    Rack rack = plainRack(QStringLiteral("UPS"), 20);
    const Device onduleur = plainDevice(*ups, QStringLiteral("Onduleur"), 0, 1);
    rack.devices << onduleur;
    const QList<UPSStatus> alone = upsStatuses(rack);
    const QList<Finding> idle = upsFindings(rack);
    check(alone.size() == 1 && alone.first().loads.isEmpty() && !idle.isEmpty() &&
              idle.first().title == QStringLiteral("Onduleur sans charge"),
          QStringLiteral("onduleur : sans charge signalé"));

    // Loads are added until they pass what the UPS delivers: 0.9 W per VA for an SRT, 0.65 otherwise.
    const double rated = ups->model.toUpper().contains(QStringLiteral("SRT")) ? 1350 : 975;
    // Both limits are for 1500 VA: 1500 × 0.9 = 1350 and 1500 × 0.65 = 975.
    double total = 0;
    // The total is tested before a load is added, so the last one carries it over the limit: with
    // 300 W each and a limit of 975 it goes 300, 600, 900, 1200 and stops. The cap of 8 keeps the
    // highest position at 4 + 2 × 7 = 18 in a rack of 20.
    for (int i = 0; total <= rated && i < 8; ++i) {
        const Device d = plainDevice(*load, QStringLiteral("Charge %1").arg(i), 0, 4 + 2 * i);
        rack.devices << d;
        // Each load on an outlet of its own while there are outlets left: a port takes one cable.
        Cable cable;
        cable.from = PortRef{onduleur.id, outlets[std::min<qsizetype>(i, outlets.size() - 1)].id};
        cable.to = PortRef{d.id, input.id};
        rack.cables << cable;
        // Checked with the first load alone, when the expected total is simply that model's power.
        if (i == 0) {
            const QList<UPSStatus> statuses = upsStatuses(rack);
            check(!statuses.isEmpty() && statuses.first().loadW == load->powerW &&
                      statuses.first().minutes().has_value(),
                  QStringLiteral("onduleur : charge et autonomie calculées"));
        }
        total += load->powerW;
    }
    check(anyTitle(upsFindings(rack),
                   [](const QString& t) { return t == QStringLiteral("Onduleur en surcharge"); }),
          QStringLiteral("onduleur : surcharge signalée"));
    // panelShot takes over the panel; the callback is empty because a still picture has no clicks
    // to answer.
    panelShot(new UPSPanel(rack, [](const QUuid&) {}), 330, run.folder, QStringLiteral("onduleurs"));
}

} // namespace

void series8(Fixtures& run) {
    twoRowShot(run);
    heatChecks(run);
    informationChecks(run);
    blankChecks(run);
    upsChecks(run);
}

} // namespace zr::SelfTest
