/*
 * Exercises the rack model, the power distribution, the audit and the built-in templates, starting
 * from the sample rack found in the fixtures. sampleChecks comes first because it works on the
 * fixture itself and lets autoCable fill it. The later functions take the fixtures as const, or
 * not at all, and alter only copies or racks of their own. So productChangeChecks finds cables to
 * unplug, and series2 draws the same cabled rack.
 */
#include "selftest/series.h"

#include "app/templates.h"
#include "cabling/autocable.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "model/coding.h"
#include "power/audit.h"
#include "power/circuits.h"
#include "selftest/builders.h"
#include "selftest/commandline.h"
#include "selftest/harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace zr::SelfTest {

namespace {

QString n(qsizetype value) {
    return QString::number(value);
}

// Compares the whole title, case included, so rewording a title in the audit makes the checks that
// look for it fail.
bool hasTitle(const QList<Finding>& findings, const QString& title) {
    for (const Finding& f : findings)
        if (f.title == title) return true;
    return false;
}

// One rack written without a "circuits" key, which powerChecks relies on: it expects the decoded
// rack to have its circuits unset. Adding the key here would empty that check of its meaning.
QByteArray oldFormatProject() {
    QJsonObject rack{{"id", "00000000-0000-0000-0000-000000000001"},
                     {"name", "Ancien"},
                     {"units", 12},
                     {"bays", 1},
                     {"depthMM", 600},
                     {"devices", QJsonArray()},
                     {"cables", QJsonArray()},
                     {"groups", QJsonArray()},
                     {"notes", ""}};
    return QJsonDocument(QJsonObject{{"racks", QJsonArray{rack}}}).toJson(QJsonDocument::Compact);
}

void sampleChecks(Fixtures& run) {
    Rack& sample = run.sample;
    check(sample.devices.size() == 13,
          QStringLiteral("exemple complet (") + n(sample.devices.size()) + QStringLiteral(" appareils)"));
    // The device's own id is passed so that the units it occupies do not count against it. Each
    // one is tested as full width (half false, lane 0), which a half-width neighbour at the same
    // height would make fail, as series3 shows.
    for (const Device& d : sample.devices)
        check(sample.isFreeUnits(d.bay, d.u, d.spec.units, d.rear, false, 0, d.id),
              QStringLiteral("sans chevauchement : ") + d.name);

    const int added = autoCable(sample);
    check(added > 10, QStringLiteral("câblage auto : ") + n(added) + QStringLiteral(" câbles"));
    // This second call runs on the rack that has just been cabled, so it must find nothing left to
    // connect. Anything it added would also stay in the fixture.
    check(autoCable(sample) == 0, QStringLiteral("câblage auto idempotent"));

    // Both ends of each cable go into the list, and the set then drops duplicates. With 12 cables
    // there are 24 ends; one port used twice leaves 23 in the set and the sizes differ.
    QList<PortRef> ends;
    for (const Cable& c : sample.cables)
        ends << c.from << c.to;
    check(QSet<PortRef>(ends.begin(), ends.end()).size() == ends.size(),
          QStringLiteral("aucun port utilisé deux fois"));

    // A cable must start from an output or two-way port and finish on an input or two-way port,
    // with the same signal at both ends. An end that no longer resolves to a port counts as
    // incoherent too.
    bool coherent = true;
    for (const Cable& c : sample.cables) {
        const std::optional<Port> from = sample.port(c.from), to = sample.port(c.to);
        if (!from || !to || from->signal != to->signal || from->direction == PortDirection::input ||
            to->direction == PortDirection::output)
            coherent = false;
    }
    check(coherent, QStringLiteral("sens et signaux cohérents"));

    QSet<QString> ids;
    for (const DeviceSpec& s : run.catalogue)
        ids.insert(s.id);
    check(ids.size() == run.catalogue.size(), QStringLiteral("identifiants de bibliothèque uniques"));

    check(!sample.firstFree(20, false), QStringLiteral("pas de place pour 20 U dans 12 U"));

    // The depth is cut on a copy, so the fixture keeps its own. The original must have no
    // conflict, otherwise finding one in the copy would not show that the depth caused it.
    Rack shallow = sample;
    shallow.depthMM = 400;
    check(!shallow.depthConflicts().isEmpty() && sample.depthConflicts().isEmpty(),
          QStringLiteral("conflits de profondeur détectés"));
}

// Picks the source device of the first cable, so that at least one cable hangs on the device being
// changed. Without a cable or its device it returns with no check reported.
void productChangeChecks(const Fixtures& run) {
    Rack work = run.sample;
    if (work.cables.isEmpty()) return;
    const Device* found = work.device(work.cables.first().from.device);
    if (!found) return;
    // The id and the product are copied before the rack is updated; from then on the device is
    // looked up again by id instead of through the earlier pointer.
    const QUuid id = found->id;
    DeviceSpec spec = found->spec;
    spec.weightKG += 1;
    bool ok = work.update(id, spec, QStringLiteral("Renommé"));
    const Device* renamed = work.device(id);
    check(ok && work.cables.size() == run.sample.cables.size() && renamed &&
              renamed->name == QStringLiteral("Renommé"),
          QStringLiteral("modification : câbles conservés"));

    // Removing the ports must be accepted, unlike the height change below, and must take away each
    // cable that touches the device at either end.
    spec.ports.clear();
    ok = work.update(id, spec, QStringLiteral("Renommé"));
    bool unplugged = true;
    for (const Cable& c : work.cables)
        if (c.from.device == id || c.to.device == id) unplugged = false;
    check(ok && unplugged, QStringLiteral("modification : ports retirés, câbles débranchés"));

    spec.units = 40;
    check(!work.update(id, spec, QString()), QStringLiteral("modification refusée faute de place"));
}

void powerChecks(const Fixtures& run) {
    check(BuiltinLibrary::unknownSheetIDs().isEmpty(), QStringLiteral("valeurs de fiche toutes rattachées ") +
                                                           quotedList(BuiltinLibrary::unknownSheetIDs()));

    // distribute works on a copy, so the sample rack keeps the circuits it had.
    Rack p = run.sample;
    distribute(p);
    check(unassigned(p).isEmpty() && !feeds(p).isEmpty(), QStringLiteral("électricité : tout est affecté"));
    bool margin = true;
    double sum = 0;
    for (const Circuit& c : feeds(p)) {
        const double w = watts(p, c);
        sum += w;
        // A 16 A feed at 230 V gives 3680 W, so the most accepted on it is 2944 W. Written as a
        // negated "at most", the test also fails when the ratio is not a number, as 0 W on 0 A
        // would give.
        if (!(w / (c.amps * 230.0) <= 0.8)) margin = false;
    }
    check(margin, QStringLiteral("électricité : 20 % de marge partout"));
    // The feeds together must carry the rack's total, which shows that no device was lost or
    // counted twice. The tolerance absorbs the rounding of the additions.
    check(std::abs(sum - p.totalPower()) < 0.01, QStringLiteral("électricité : total conservé"));

    // Each device that draws power is raised to 2500 W. Two of them make 5000 W, beyond what a 16
    // A feed can take, so one feed per powered device is expected. Zero-watt devices stay at zero
    // and are left out of the count below.
    Rack q = run.sample;
    for (Device& d : q.devices)
        if (d.spec.powerW > 0) d.spec.powerW = 2500;
    distribute(q);
    qsizetype powered = 0;
    for (const Device& d : consumers(q))
        if (d.spec.powerW > 0) ++powered;
    check(feeds(q).size() == powered && overloaded(q).isEmpty(),
          QStringLiteral("électricité : départs ajoutés au besoin"));

    const QList<Circuit> circuits = feeds(q);
    if (!circuits.isEmpty()) {
        const QUuid first = circuits.first().id;
        // With all devices moved to the first feed the others are empty, so exactly one overload
        // must be reported. Removing that feed must then leave each consumer unassigned.
        for (Device& d : q.devices)
            d.circuitID = first;
        check(overloaded(q).size() == 1, QStringLiteral("électricité : surcharge signalée"));
        removeFeed(q, first);
        check(unassigned(q).size() == consumers(q).size(),
              QStringLiteral("électricité : départ supprimé, appareils libérés"));
    } else {
        // Without a feed the two checks cannot run, so they are reported as failed under the same
        // names instead of going missing.
        check(false, QStringLiteral("électricité : surcharge signalée"));
        check(false, QStringLiteral("électricité : départ supprimé, appareils libérés"));
    }

    const Result<Project> old = decodeProject(oldFormatProject());
    check(old && !old->racks.isEmpty() && !old->racks.first().circuits,
          QStringLiteral("ancien projet toujours lisible"));
}

// Starts from an empty rack, then adds one device with neither cable nor feed and spoils it step
// by step. Faults add up from one step to the next, which is why hasTitle searches the whole list.
void auditChecks(const Fixtures& run) {
    check(audit(plainRack(QStringLiteral("Vide"), 12)).isEmpty(),
          QStringLiteral("contrôle : rack vide, rien à signaler"));

    Rack forgotten = plainRack(QStringLiteral("Oublis"), 4);
    if (const DeviceSpec* mx = run.model(QStringLiteral("MX40 Pro"))) {
        Device d;
        d.spec = *mx;
        d.name = QStringLiteral("Processeur");
        d.bay = 0;
        d.u = 1;
        forgotten.devices << d;
    }
    QList<Finding> findings = audit(forgotten);
    check(hasTitle(findings, QStringLiteral("Sans alimentation")) &&
              hasTitle(findings, QStringLiteral("Aucun câble")),
          QStringLiteral("contrôle : appareil sans câble ni secteur"));
    check(!findings.isEmpty() && findings.first().level == Finding::Level::error,
          QStringLiteral("contrôle : erreurs d'abord"));
    // When the catalogue lacks the model the rack is still empty, and first() below must not be
    // called on an empty list.
    if (forgotten.devices.isEmpty()) {
        check(false, QStringLiteral("contrôle : conflit de profondeur"));
        check(false, QStringLiteral("contrôle : puissance manquante"));
        return;
    }
    forgotten.devices.first().spec.depthMM = 900;
    check(hasTitle(audit(forgotten), QStringLiteral("Trop profond")),
          QStringLiteral("contrôle : conflit de profondeur"));
    forgotten.devices.first().spec.powerW = 0;
    check(hasTitle(audit(forgotten), QStringLiteral("Puissance manquante")),
          QStringLiteral("contrôle : puissance manquante"));
}

void templateChecks() {
    const QList<RackTemplate>& builtin = TemplateStore::shared().builtin();
    for (const RackTemplate& t : builtin) {
        const Rack rack = t.instantiated();
        check(!rack.devices.isEmpty() && !rack.cables.isEmpty() && rack.id != t.rack.id,
              QStringLiteral("modèle « ") + t.name + QStringLiteral(" » : matériel et câbles"));
        // Only errors count against a template; lesser findings are let through. The details go
        // into the check's name, so a failure says what the audit found.
        QStringList errors;
        for (const Finding& f : audit(rack))
            if (f.level == Finding::Level::error) errors << f.detail;
        check(errors.isEmpty(), QStringLiteral("modèle « ") + t.name +
                                    QStringLiteral(" » : sans erreur de contrôle ") + quotedList(errors));
    }
    // The size is tested first because the second template is reached by its index; reordering the
    // built-in list would break this check.
    check(builtin.size() >= 2 && builtin[1].rack.devices.size() == 5,
          QStringLiteral("modèle mur LED : 5 appareils"));
    // Stays false if encoding or decoding fails, or if the number of templates or of cables
    // differs after the round trip.
    bool roundTrip = false;
    if (!builtin.isEmpty()) {
        const Result<QByteArray> bytes = encodeRackTemplates({builtin.first()});
        if (bytes) {
            const Result<QList<RackTemplate>> back = decodeRackTemplates(bytes.value());
            roundTrip = back && back->size() == 1 &&
                        back->first().rack.cables.size() == builtin.first().rack.cables.size();
        }
    }
    check(roundTrip, QStringLiteral("modèle : enregistrement et relecture"));
}

} // namespace

void series1(Fixtures& run) {
    sampleChecks(run);
    productChangeChecks(run);
    powerChecks(run);
    auditChecks(run);
    templateChecks();
}

} // namespace zr::SelfTest
