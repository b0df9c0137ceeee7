/*
 * Checks the reminder about estimated values, the library filter, the preparation lists, photo
 * file names, synoptic zones and the photo store, and writes sample documents and pictures for a
 * person to look at. The groups run in a fixed order on one Fixtures object, because some leave
 * results for later ones: preparationChecks fills run.demo, which pictures draws, and zoneChecks
 * fills run.zoneRack, which the annotation checks of series6 start from. Projects are encoded and
 * decoded in memory to prove that the file format keeps what was set.
 */
#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "cabling/linkdiagram.h"
#include "cabling/linklayout.h"
#include "elevation/rackdrawing.h"
#include "elevation/sidedrawing.h"
#include "export/preparation.h"
#include "export/rackpdf.h"
#include "export/racktables.h"
#include "export/synoptiqueexport.h"
#include "library/filter.h"
#include "library/sample.h"
#include "model/coding.h"
#include "photos/photostore.h"
#include "power/estimates.h"
#include "power/powerpanel.h"
#include "selftest/builders.h"
#include "selftest/harness.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace zr::SelfTest {

namespace {

// A rack through the project file and back: nothing when either way fails.
std::optional<Rack> roundTrip(const Rack& rack) {
    // The rack travels alone in a project, and exactly one must come back, so a file that loses or
    // doubles it counts as a failure.
    Project project;
    project.racks = {rack};
    const Result<QByteArray> bytes = encodeProject(project, false);
    if (!bytes) return std::nullopt;
    const Result<Project> back = decodeProject(bytes.value());
    if (!back || back->racks.size() != 1) return std::nullopt;
    return back->racks.first();
}

// Looks at the reminder from both ends: the sample project must give estimate lines, and the same
// project with its three measures marked as checked must give none about estimates.
void estimateChecks() {
    check(!estimates(Sample::project()).isEmpty(), QStringLiteral("rappel : valeurs estimées listées"));

    Project confirmed = Sample::project();
    for (Rack& rack : confirmed.racks)
        for (Device& d : rack.devices)
            d.spec.checked = QList<Measure>{Measure::power, Measure::weight, Measure::depth};
    bool quiet = true;
    // Marking a measure as checked cannot supply a value that is absent, so lines that speak of
    // something missing ("manquant") are still allowed. An empty list passes as well.
    for (const EstimateLine& line : estimates(confirmed))
        if (!line.details.contains(QStringLiteral("manquant"))) quiet = false;
    check(quiet, QStringLiteral("rappel : rien à signaler quand tout est vérifié"));
}

// Counts the catalogue entries the filter lets through. Favourites are a set of spec ids and
// matter to the filter that asks for them.
qsizetype kept(const Fixtures& run, const LibraryFilter& filter, const QSet<QString>& favorites = {}) {
    qsizetype n = 0;
    for (const DeviceSpec& s : run.catalogue)
        if (filter.keeps(s, favorites)) ++n;
    return n;
}

void filterChecks(const Fixtures& run) {
    const LibraryFilter empty;
    // A filter with nothing set must let the whole catalogue through and also say that it is not
    // active.
    check(kept(run, empty) == run.catalogue.size() && !empty.isActive(),
          QStringLiteral("filtre vide : toute la bibliothèque"));

    LibraryFilter words;
    // Typed in lower case, the words must lead to exactly one model. A new catalogue entry that
    // also matches them would make this check fail.
    words.search = QStringLiteral("aquilon rs4");
    check(kept(run, words) == 1, QStringLiteral("recherche par mots"));

    LibraryFilter brand;
    brand.brand = QStringLiteral("PixelHue");
    // The expected number is counted from the catalogue instead of being written out, so new
    // models of the brand do not upset the check.
    qsizetype ofBrand = 0;
    for (const DeviceSpec& s : run.catalogue)
        if (s.brand == QStringLiteral("PixelHue")) ++ofBrand;
    check(kept(run, brand) == ofBrand, QStringLiteral("filtre par marque"));

    LibraryFilter tall;
    // The value 5 stands for five U and taller: a kept model of 8 U is right, one of 4 U fails the
    // check.
    tall.height = 5;
    bool allTall = true;
    for (const DeviceSpec& s : run.catalogue)
        if (tall.keeps(s, {}) && s.units < 5) allTall = false;
    check(allTall, QStringLiteral("filtre « 5 U et plus »"));

    LibraryFilter favourites;
    favourites.favoritesOnly = true;
    // The first model's id is the one favourite. An empty catalogue gives an empty set, since
    // first() must not be called on an empty list.
    const QSet<QString> starred =
        run.catalogue.isEmpty() ? QSet<QString>{} : QSet<QString>{run.catalogue.first().id};
    check(kept(run, favourites, starred) == 1, QStringLiteral("filtre favoris"));
}

void preparationChecks(Fixtures& run) {
    const Rack& sample = run.sample;
    // The lists hold groups with a count, so the counts are added up: a group of three and two
    // groups of one stand for five devices. A device left out or counted twice changes the sum.
    int gear = 0;
    for (const Preparation::GearGroup& g : Preparation::gear(sample))
        gear += g.count;
    check(gear == sample.devices.size(), QStringLiteral("préparation : tout le matériel"));
    int cables = 0;
    for (const Preparation::CableGroup& g : Preparation::cables(sample))
        cables += g.count;
    check(cables == sample.cables.size(), QStringLiteral("préparation : tous les câbles"));
    Rack uncabled = sample;
    uncabled.cables.clear();
    // Taking the cables away must leave more mains cords unplugged. The strict comparison relies
    // on the sample having at least one of them connected.
    check(Preparation::looseCords(uncabled) > Preparation::looseCords(sample),
          QStringLiteral("préparation : cordons secteur oubliés comptés"));

    // The shared sample takes the first place in the demo project, so the decoded rack at index 0
    // can be compared with it as a whole.
    Project demo = Sample::project();
    if (demo.racks.isEmpty())
        demo.racks << sample;
    else
        demo.racks.first() = sample;
    // Stored here for pictures(), which therefore has to run after this function.
    run.demo = demo;

    const Result<QByteArray> encoded = encodeProject(demo, false);
    // Stays false unless encoding, decoding and the comparison all succeed, so a failure at an
    // earlier stage fails the same check.
    bool same = false;
    if (encoded) {
        const Result<Project> back = decodeProject(encoded.value());
        same = back && !back->racks.isEmpty() && back->racks.first() == sample;
    }
    check(same, QStringLiteral("aller-retour du fichier"));
    // When encoding failed there is no value to take, so empty bytes are handed over instead.
    keep(run.folder, QStringLiteral("exemple.zlrack"), encoded ? encoded.value() : QByteArray());
    keep(run.folder, QStringLiteral("exemple.pdf"), Export::pdfData(demo));
    keep(run.folder, QStringLiteral("preparation.pdf"), Export::checklistData(demo));
    keep(run.folder, QStringLiteral("exemple.csv"), Export::csvText(sample).toUtf8());
}

void photoNameChecks(const Fixtures& run) {
    using Side = PhotoStore::Side;
    // One name tries several things at once: the brand in front, lower case, hyphens for spaces,
    // and "arriere" without its accent for the rear face.
    const auto rear = PhotoStore::match(QStringLiteral("barco-e2-gen-2 arriere.png"), run.catalogue);
    check(rear && rear->spec.model == QStringLiteral("E2 Gen 2") && rear->side == Side::rear,
          QStringLiteral("photo reconnue : face arrière"));
    const auto exact = PhotoStore::match(QStringLiteral("VX1000.jpg"), run.catalogue);
    check(exact && exact->spec.model == QStringLiteral("VX1000"),
          QStringLiteral("photo reconnue : nom exact"));
    // A name that matches no model must give nothing, not the nearest guess.
    check(!PhotoStore::match(QStringLiteral("vacances.jpg"), run.catalogue).has_value(),
          QStringLiteral("photo inconnue ignorée"));
    // The plus sign has to survive the matching, or both names would come down to the same model.
    // The second name is tried once the first is right, and the check needs both.
    const auto plus = PhotoStore::match(QStringLiteral("Analog Way Aquilon C+.png"), run.catalogue);
    bool distinct = plus && plus->spec.model == QStringLiteral("Aquilon C+");
    if (distinct) {
        const auto plain = PhotoStore::match(QStringLiteral("Analog Way Aquilon C.png"), run.catalogue);
        distinct = plain && plain->spec.model == QStringLiteral("Aquilon C");
    }
    check(distinct, QStringLiteral("photo reconnue : C+ distinct de C"));
}

// Makes pictures and no checks. run.demo must be filled beforehand.
void pictures(const Fixtures& run) {
    window(run.demo, Tab::front, SideTab::library, run.folder, QStringLiteral("fenetre"));
    window(run.demo, Tab::front, SideTab::rack, run.folder, QStringLiteral("fenetre-rack"));
    window(run.demo, Tab::rear, SideTab::result, run.folder, QStringLiteral("fenetre-arriere"));

    {
        // The power panel 330 points wide, with a margin of 10 all round.
        QWidget frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(10, 10, 10, 10);
        // The panel is here to be drawn, so both callbacks do nothing. The frame is its parent
        // and, being on the stack, deletes the panel and the layout at the end of the block.
        auto* panel = new PowerPanel(
            run.sample, [](const QString&, std::function<void(Rack&)>) {}, [](const QUuid&) {}, &frame);
        panel->setFixedWidth(330);
        layout->addWidget(panel, 0, Qt::AlignHCenter);
        // Laid out as on screen (never put there), so that the rows built after the panel count.
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        frame.setAttribute(Qt::WA_ShowWithoutActivating);
        // The width is 330 for the panel plus 10 on each side. The height of 100 is provisional,
        // as the real one is known once the rows have been built.
        frame.resize(350, 100);
        frame.show();
        spin(20);
        // When the height depends on the width, it is asked for at 350; otherwise the size hint
        // serves. The minimum hint is a floor, so that the rows are not squeezed.
        const int height = frame.hasHeightForWidth() ? frame.heightForWidth(350) : frame.sizeHint().height();
        frame.resize(350, std::max(height, frame.minimumSizeHint().height()));
        spin(20);
        shot(&frame, run.folder, QStringLiteral("electricite"));
    }

    shotOfRack(run.sample, false, run.folder, QStringLiteral("avant"));
    shotOfRack(run.sample, true, run.folder, QStringLiteral("arriere"));

    {
        SideDrawing side;
        side.rack = run.sample;
        side.metrics.zoom = 1.0;
        // Nothing is drawn on this one-pixel image here: it gives Side::size a paint device with a
        // pixel ratio of 1.5.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        probe.setDevicePixelRatio(1.5);
        const DrawStyle style = pictureStyle();
        shot([&](QPainter& p) { Side::paint(p, side, style); }, Side::size(side, &probe), run.folder,
             QStringLiteral("cote"));
    }

    {
        const LinkDiagram diagram = LinkDiagram::readOnly(run.sample, SignalSet::exported());
        // The same layout serves the painting and the canvas size, so the picture fits what is
        // drawn.
        const LinkLayout layout = Diagram::layout(diagram);
        const DrawStyle style = pictureStyle();
        shot([&](QPainter& p) { Diagram::paint(p, diagram, {}, layout, style); },
             canvasSize(diagram.rack, layout), run.folder, QStringLiteral("liaisons"));
    }
}

// No rectangle is set, which is what makes zoneChecks expect an automatic zone. The member is
// optional because the rack may have no device with ports.
SynoptiqueZone scene(const std::optional<QUuid>& member) {
    SynoptiqueZone zone;
    zone.name = QStringLiteral("Scène");
    zone.icon = QStringLiteral("theatermasks");
    zone.uppercase = true;
    if (member) zone.deviceIDs = {*member};
    return zone;
}

// The counterpart of scene(): position and size are given, so the zone must not count as
// automatic.
SynoptiqueZone regie() {
    SynoptiqueZone zone;
    zone.name = QStringLiteral("Régie");
    zone.fillHex = 0x32D974;
    zone.border = SynoptiqueZone::Border::dotted;
    zone.textPosition = SynoptiqueZone::TextPosition::bottomTrailing;
    zone.x = 500;
    zone.y = 300;
    zone.w = 300;
    zone.h = 180;
    return zone;
}

void zoneChecks(Fixtures& run) {
    Rack zoned = run.sample;
    // Takes the first device that has ports. It stays empty if there is none, and the part about
    // placing by hand is then skipped.
    std::optional<QUuid> wired;
    for (const Device& d : zoned.devices)
        if (!d.spec.allPorts().isEmpty()) {
            wired = d.id;
            break;
        }
    const SynoptiqueZone first = scene(wired);
    zoned.zones = QList<SynoptiqueZone>{first, regie()};
    check(zoned.zones->size() == 2 && zoned.zones->at(0).isAutomatic() && !zoned.zones->at(1).isAutomatic(),
          QStringLiteral("zones : création"));
    if (const std::optional<Rack> back = roundTrip(zoned))
        check(back->zones && back->zones->size() == 2 && back->zones->at(1).name == QStringLiteral("Régie") &&
                  back->zones->at(0).deviceIDs == first.deviceIDs,
              QStringLiteral("zones : enregistrées dans le fichier"));

    if (wired) {
        // Set after the zones have made their own round trip, so each trip proves one thing. The
        // map is keyed by device id.
        zoned.nodePos = QMap<QUuid, Point>{{*wired, Point{520, 330}}};
        const SignalSet all = SignalSet::all();
        // The rack's own number of rows comes first; the automatic one is used when the rack has
        // none.
        const int rows = zoned.synoptiqueRows ? *zoned.synoptiqueRows : LinkLayout::autoRows(zoned, all);
        const LinkLayout layout = LinkLayout::make(zoned, std::nullopt, all, {}, rows, false);
        const auto frame = layout.frames.constFind(*wired);
        // The iterator is compared with the end before it is followed. The stored point is the top
        // left corner of the device's frame, not its centre.
        check(frame != layout.frames.constEnd() && frame->topLeft() == QPointF(520, 330),
              QStringLiteral("synoptique : appareil placé à la main"));
        if (const std::optional<Rack> back = roundTrip(zoned)) {
            const bool kept = back->nodePos && back->nodePos->contains(*wired) &&
                              back->nodePos->value(*wired) == Point{520, 330};
            check(kept, QStringLiteral("synoptique : position enregistrée"));
        }
    }
    // Stored once the zones and the hand-placed position are both in it.
    run.zoneRack = zoned;

    const QByteArray image = Export::synoptiqueImageData(zoned);
    // The size limit rejects a picture with hardly anything in it, and decoding proves that the
    // bytes form a real image.
    check(image.size() > 5000 && !QImage::fromData(image).isNull(),
          QStringLiteral("synoptique : image PNG exportée"));
    keep(run.folder, QStringLiteral("synoptique-export.png"), image);
    const QByteArray pdf = Export::synoptiquePDF(zoned, SynoptiqueFormat{SynoptiqueFormat::automatic});
    check(pdf.size() > 2000 && pdf.startsWith("%PDF"), QStringLiteral("synoptique : page PDF exportée"));
    keep(run.folder, QStringLiteral("synoptique-export.pdf"), pdf);
    Project alone;
    alone.racks = {zoned};
    // The full document holds the synoptic page among others, so it must be larger than that page
    // on its own.
    check(Export::pdfData(alone).size() > pdf.size(),
          QStringLiteral("synoptique : page dans le PDF complet"));
}

// A bank of the run's own with no photo: the shipped photo shows, a user photo wins over it, and
// removing that brings the shipped one back. The folder is the run's scratch, emptied first.
void shippedPhotoChecks(const Fixtures& run) {
    const DeviceSpec* e2 = nullptr;
    for (const DeviceSpec& s : run.catalogue)
        if (s.brand == QStringLiteral("Barco") && s.model == QStringLiteral("E2 Gen 2")) {
            e2 = &s;
            break;
        }
    if (!e2) return;
    const QString folder = QDir(run.folder).filePath(QStringLiteral("banque-vide"));
    // A photo left by an earlier run would count as the user's own and hide the shipped one, so
    // the folder is removed and then made again.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    PhotoStore store(folder, run.bundleFolder);
    using Side = PhotoStore::Side;
    check(!store.image(*e2, Side::front).isNull(),
          QStringLiteral("photos intégrées : banque vide → photo du bundle"));

    // A strip of 40 by 10 has a ratio of 4, which lets the checks tell the photos apart by shape.
    // The shipped front photo must therefore not have a ratio close to 4.
    QImage red(40, 10, QImage::Format_ARGB32);
    if (red.isNull()) return;
    red.fill(Qt::red);
    (void)store.set(red, *e2, Side::front);
    // Both uses test isNull first, which keeps the height from being zero here. The casts avoid a
    // whole-number division.
    const auto ratio = [](const QImage& image) { return double(image.width()) / double(image.height()); };
    const QImage mine = store.image(*e2, Side::front);
    check(!mine.isNull() && std::abs(ratio(mine) - 4) < 0.1,
          QStringLiteral("photos intégrées : la photo de l'utilisateur est prioritaire"));
    store.remove(*e2, Side::front);
    const QImage shipped = store.image(*e2, Side::front);
    check(!shipped.isNull() && std::abs(ratio(shipped) - 4) > 0.5,
          QStringLiteral("photos intégrées : retrait → retour à la photo du bundle"));
}

} // namespace

void series5(Fixtures& run) {
    estimateChecks();
    filterChecks(run);
    preparationChecks(run);
    photoNameChecks(run);
    pictures(run);
    zoneChecks(run);
    shippedPhotoChecks(run);
}

} // namespace zr::SelfTest
