/*
 * Runs one series of self-test checks over display settings, archive copies, the project file
 * format, the list of models still to be measured, photo archives and the multi-row synoptic. The
 * groups run one after the other on shared fixtures, which supply the catalogue, the racks and the
 * output folder. Scratch files are cleared first because the archive and photo groups count what
 * they find there. The last group also stores a two-row rack in the fixtures, which series 8
 * draws, so this series has to run before that one.
 */
#include "selftest/series.h"

#include "app/archives.h"
#include "app/document.h"
#include "app/drawstyle.h"
#include "app/settings.h"
#include "cabling/linklayout.h"
#include "cabling/synoptiquelegend.h"
#include "export/rackimage.h"
#include "export/synoptiqueexport.h"
#include "library/checks.h"
#include "model/coding.h"
#include "photos/photostore.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSettings>

namespace zr::SelfTest {

namespace {

// The series' own files in the output folder, cleared when it starts so that a second run in the
// same folder counts only its own copies and photos.
const QString kArchiveRoot = QStringLiteral("archives-test");
const QString kBank1 = QStringLiteral("banque1");
const QString kBank2 = QStringLiteral("banque2");
const QString kPhotoArchive = QStringLiteral("banque.zip");
// Where the two banks would find shipped photos: nowhere, so that only their own files count.
const QString kNoBundle = QStringLiteral("banque-sans-photos-livrees");

// Four different copies are archived for one project below, so with a limit of three exactly one,
// the oldest, has to go.
constexpr int kKeep = 3;

// The zone rack as series 5 leaves it; when it left none (a rack without devices), the cabled
// sample rack it is made from, so that a fault there is reported once, by series 5, and not again
// by every check here.
const Rack& zoneRack(const Fixtures& run) {
    return run.zoneRack.devices.isEmpty() ? run.sample : run.zoneRack;
}

constexpr double kInterval = 120;

// A photo left in bank 2 by an earlier run would make the first import count it as kept instead of
// added, and old copies would upset the counts of archiveChecks.
void clearScratch(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : {kArchiveRoot, kBank1, kBank2, kNoBundle}) {
        QDir sub(dir.filePath(name));
        if (sub.exists()) sub.removeRecursively();
    }
    QFile::remove(dir.filePath(kPhotoArchive));
}

// The three legibility settings as they were stored, put back exactly (a key that was absent is
// removed again) on every way out, and the views told.
class LegibilityGuard {
public:
    // A key that is not in the store reads as an invalid QVariant, which is how the destructor
    // later tells an absent setting from a stored one.
    LegibilityGuard() {
        QSettings* store = AppSettings::shared().store();
        for (const char* key : kKeys)
            m_saved << store->value(QLatin1String(key));
    }
    ~LegibilityGuard() {
        QSettings* store = AppSettings::shared().store();
        for (qsizetype i = 0; i < m_saved.size(); ++i) {
            const QString key = QLatin1String(kKeys[i]);
            if (m_saved[i].isValid())
                store->setValue(key, m_saved[i]);
            else
                store->remove(key);
        }
        // Sent once, after the last key is back, so that listeners do not read a half-restored
        // mix. The loop above writes to the store directly and not through the setters.
        emit AppSettings::shared().changed();
    }
    LegibilityGuard(const LegibilityGuard&) = delete;
    LegibilityGuard& operator=(const LegibilityGuard&) = delete;

private:
    // A setting changed in legibilityChecks needs its key here, or the test value stays in the
    // user's settings after the run.
    static constexpr const char* kKeys[] = {"zlr.labelScale", "zlr.highContrast", "zlr.lightExports"};
    QList<QVariant> m_saved;
};

// Renders the same rack under different settings and compares the encoded bytes with references
// taken before the first change. Label scale and contrast are set back before the next setting is
// tried, so the settings under test are not mixed.
void legibilityChecks(const Fixtures& run) {
    const Rack& rack = zoneRack(run);
    const QList<bool> front{false};
    // Has to exist before the first setter call, since it saves what it finds in the store at this
    // moment.
    LegibilityGuard guard;
    AppSettings& settings = AppSettings::shared();
    const QByteArray frontRef = Export::imageData(rack, front);
    const QByteArray synopticRef = Export::synoptiqueImageData(rack);

    settings.setLabelScale(1.5);
    check(Export::imageData(rack, front) != frontRef,
          QStringLiteral("lisibilité : textes plus grands dans l'image du rack"));
    check(Export::synoptiqueImageData(rack) != synopticRef,
          QStringLiteral("lisibilité : textes plus grands dans le synoptique"));

    settings.setLabelScale(1.0);
    settings.setHighContrast(true);
    const bool frontDiffers = Export::imageData(rack, front) != frontRef;
    const bool synopticDiffers = Export::synoptiqueImageData(rack) != synopticRef;
    check(frontDiffers && synopticDiffers, QStringLiteral("lisibilité : contraste renforcé"));

    settings.setHighContrast(false);
    settings.setLightExports(true);
    const QByteArray both = Export::imageData(rack, {false, true});
    const QByteArray synoptic = Export::synoptiqueImageData(rack);
    check(both != frontRef && synoptic != synopticRef && !both.isEmpty(),
          QStringLiteral("lisibilité : exports image sur fond clair"));
    keep(run.folder, QStringLiteral("export-clair-rack.png"), both);
    keep(run.folder, QStringLiteral("export-clair-synoptique.png"), synoptic);

    check(!Export::synoptiquePDF(rack, SynoptiqueFormat{}).isEmpty(),
          QStringLiteral("lisibilité : page synoptique PDF sur fond clair"));
}

QByteArray bytesOf(const char* text) {
    return QByteArray(text);
}

// The contents of a file; nothing when it cannot be read.
std::optional<QByteArray> contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Plays a project's saves on a made-up clock: the date handed to Archives::archive is t plus an
// offset in seconds, so the interval rule is exercised without waiting. For project p the offsets
// 0, 700, 1400 and 2100 bring new contents and count as copies. At 600 the interval of 120 has
// passed, so identical content is the reason left to refuse; at 60 the content is new and the
// short gap is the reason.
void archiveChecks(const Fixtures& run) {
    const QString root = QDir(run.folder).filePath(kArchiveRoot);
    const QUuid p = freshId();
    const QUuid q = freshId();
    const QDateTime t = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const auto copy = [&](const char* text, const QUuid& project, const QString& name, qint64 after) {
        return Archives::archive(bytesOf(text), project, name, kKeep, t.addSecs(after), root, kInterval);
    };
    const QString regie = QStringLiteral("Régie");

    // The slash in the name must not prevent the copy. Later copies use another name with the same
    // identifier and still belong to the same project.
    check(copy("un", p, QStringLiteral("Régie / test"), 0), QStringLiteral("archives : première copie"));
    check(!copy("un", p, regie, 600), QStringLiteral("archives : copie identique ignorée"));
    check(!copy("deux", p, regie, 60), QStringLiteral("archives : trop récente ignorée"));
    check(copy("deux", p, regie, 700), QStringLiteral("archives : copie suivante"));
    (void)copy("trois", p, regie, 1400);
    (void)copy("quatre", p, regie, 2100);

    const QList<Archives::Entry> entries = Archives::list(root);
    check(entries.size() == 3 && entries[0].date > entries[1].date,
          QStringLiteral("archives : trois copies gardées, la plus récente d'abord"));
    bool newest = false;
    bool oldest = false;
    for (const Archives::Entry& e : entries) {
        // The contents tell which copies survived; the count alone would also be right if the
        // wrong one had been dropped.
        const std::optional<QByteArray> bytes = contents(e.path);
        if (!bytes) continue;
        newest = newest || *bytes == bytesOf("quatre");
        oldest = oldest || *bytes == bytesOf("un");
    }
    check(newest && !oldest, QStringLiteral("archives : la plus ancienne est supprimée"));
    // The sizes are those of "deux", "trois" and "quatre", 15 bytes in all; had "un" also stayed,
    // the total would be 17. The newest entry carries the latest name, not the one with the slash.
    check(!entries.isEmpty() && entries.first().name == regie && Archives::totalSize(root) == 4 + 5 + 6,
          QStringLiteral("archives : nom et taille relevés"));

    (void)copy("un", q, QStringLiteral("Autre"), 0);
    // Three copies of p plus one of q make four: the limit of three applies to each project, not
    // to the root folder.
    check(Archives::list(root).size() == 4, QStringLiteral("archives : un dossier par projet"));
}

// Version 3 is the one that encoding writes, so it and a file without a version raise no warning,
// while 4 stands for a file from a newer program.
void formatChecks() {
    check(!RackDocument::warning(std::nullopt) && !RackDocument::warning(3),
          QStringLiteral("format de fichier : actuel ou ancien sans alerte"));
    check(RackDocument::warning(4).has_value(), QStringLiteral("format de fichier : plus récent signalé"));
    const Project empty;
    bool written = false;
    // Goes through encoding and decoding; if either step fails, written stays false and the check
    // below reports it.
    if (const Result<QByteArray> bytes = RackDocument::encode(empty))
        if (const Result<Project> back = decodeProject(bytes.value())) written = back->formatVersion == 3;
    check(written, QStringLiteral("format de fichier : version écrite à l'enregistrement"));
    const RackDocument document(empty);
    check(document.project().uid.has_value(),
          QStringLiteral("archives : un nouveau projet reçoit un identifiant"));
}

void verificationChecks(const Fixtures& run) {
    const QList<DeviceSpec> first = run.catalogue.mid(0, 80);
    const DeviceSpec* reference = nullptr;
    for (const DeviceSpec& s : first)
        if (!s.brand.isEmpty() && s.brand != QStringLiteral("Générique")) {
            reference = &s;
            break;
        }
    // Without a branded model among them, a copy of nothing: its identifier is in no list.
    DeviceSpec measured = reference ? *reference : DeviceSpec{};
    measured.checked = QList<Measure>{Measure::depth, Measure::weight, Measure::power};
    // When a branded model was found, the measured copy shares its identifier with the untouched
    // record that follows in first. The check on absent therefore also asks that this second
    // record does not bring the model back into the list.
    const QList<DeviceSpec> input = QList<DeviceSpec>{measured} + first;

    const QList<LibraryChecks::Row> rows = LibraryChecks::unverified(input);
    bool absent = true;
    bool listed = true;
    QSet<QString> ids;
    for (const LibraryChecks::Row& row : rows) {
        absent = absent && row.spec.id != measured.id;
        listed = listed && !row.estimated.isEmpty() && !row.spec.brand.isEmpty() &&
                 row.spec.brand != QStringLiteral("Générique");
        ids.insert(row.spec.id);
    }
    check(absent, QStringLiteral("fiches à vérifier : un produit entièrement relevé n'y figure pas"));
    check(listed, QStringLiteral("fiches à vérifier : génériques écartés, mesures listées"));
    check(rows.size() == ids.size(), QStringLiteral("fiches à vérifier : pas de doublon"));

    if (!rows.isEmpty()) {
        const LibraryChecks::Row& head = rows.first();
        check(LibraryChecks::unverified(first, QSet<QString>{head.spec.id}).size() == 1,
              QStringLiteral("fiches à vérifier : filtre sur le matériel du projet"));
        // A header and one data line are expected; SkipEmptyParts drops the empty piece after a
        // final line break. The size test guards both index accesses.
        QStringList lines = LibraryChecks::csv({head}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        check(lines.size() == 2 && lines[0].contains(QStringLiteral("a_verifier")) &&
                  lines[1].contains(head.spec.model),
              QStringLiteral("fiches à vérifier : export CSV"));
    }

    DeviceSpec unlisted;
    unlisted.id = QStringLiteral("x");
    unlisted.brand = QStringLiteral("Inconnu");
    unlisted.model = QStringLiteral("Z9");
    unlisted.category = Category::source;
    unlisted.units = 1;
    unlisted.depthMM = 1;
    unlisted.weightKG = 1;
    unlisted.powerW = 1;
    unlisted.face = FaceStyle::panel;
    check(LibraryChecks::isDuplicate(measured, first) && !LibraryChecks::isDuplicate(unlisted, first),
          QStringLiteral("import par lot : doublons repérés"));
}

// 40 × 20 opaque red.
QImage redPicture() {
    QImage image(40, 20, QImage::Format_RGBA8888_Premultiplied);
    if (!image.isNull()) image.fill(QColor(255, 0, 0, 255));
    return image;
}

// Carries one photo from bank 1 through an archive file into bank 2, then imports the same file
// twice more. The order matters: the second and third imports test what happens to the photo that
// the first one brought.
void photoArchiveChecks(const Fixtures& run) {
    if (run.catalogue.isEmpty()) return;
    const QDir out(run.folder);
    const QString none = out.filePath(kNoBundle);
    QDir().mkpath(out.filePath(kBank1));
    QDir().mkpath(out.filePath(kBank2));
    PhotoStore bank1(out.filePath(kBank1), none);
    PhotoStore bank2(out.filePath(kBank2), none);
    const DeviceSpec& model = run.catalogue.first();
    const QString archive = out.filePath(kPhotoArchive);

    const QImage picture = redPicture();
    if (!picture.isNull())
        check(bank1.set(picture, model, PhotoStore::Side::front),
              QStringLiteral("photos : ajout dans la banque 1"));
    check(!bank1.exportArchive(archive) && QFileInfo(archive).isFile(),
          QStringLiteral("photos : archive exportée"));

    const std::optional<PhotoStore::ArchiveImport> first = bank2.importArchive(archive, false);
    check(first && first->added == 1 && !bank2.image(model, PhotoStore::Side::front).isNull(),
          QStringLiteral("photos : archive importée dans une autre banque"));
    const std::optional<PhotoStore::ArchiveImport> again = bank2.importArchive(archive, false);
    check(again && again->added == 0 && again->kept == 1,
          QStringLiteral("photos : photos existantes gardées"));
    const std::optional<PhotoStore::ArchiveImport> replaced = bank2.importArchive(archive, true);
    check(replaced && replaced->added == 1, QStringLiteral("photos : remplacement à la demande"));
}

void legendShot(const Fixtures& run) {
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
    style.scheme = ColorScheme::dark;
    // The size of the picture depends on the legend's size, so the legend is measured on a
    // one-pixel image before there is a picture to paint on.
    const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QSizeF legend = Legend::size(zoneRack(run), false, &probe);
    const QSizeF size(legend.width() + 20, legend.height() + 20);
    shot(
        [&](QPainter& p) {
            p.fillRect(QRectF(QPointF(0, 0), size), Qt::black);
            Legend::paint(p, zoneRack(run), false, QPointF(10, 10), style);
        },
        size, run.folder, QStringLiteral("synoptique-legende"));
}

QSizeF rowSize(const Rack& wide, int rows) {
    Rack rack = wide;
    rack.synoptiqueRows = rows;
    const LinkLayout layout =
        LinkLayout::make(rack, std::nullopt, SynoptiqueImage::signalSet(), {}, rows, false);
    return canvasSize(rack, layout);
}

void rowChecks(Fixtures& run) {
    Rack wide = zoneRack(run);
    // Stored positions and zones are dropped before the copy into the fixtures, so the comparisons
    // below and the picture in series 8 both start from an arrangement made by the layout itself.
    wide.nodePos.reset();
    wide.zones.reset();
    run.twoRowRack = wide;
    run.twoRowRack.synoptiqueRows = 2;

    const QSizeF one = rowSize(wide, 1);
    const QSizeF two = rowSize(wide, 2);
    check(two.width() < one.width() && two.height() > one.height(),
          QStringLiteral("synoptique : deux rangées, schéma moins large et plus haut"));
    // Not strict, unlike the check on two rows: a third row may leave the canvas at the same size.
    const QSizeF three = rowSize(wide, 3);
    check(three.width() <= two.width() && three.height() >= two.height(),
          QStringLiteral("synoptique : trois rangées"));
    check(LinkLayout::autoRows(wide, SynoptiqueImage::signalSet()) > 1,
          QStringLiteral("synoptique : rangées automatiques pour un schéma très large"));

    const LinkLayout layout =
        LinkLayout::make(run.twoRowRack, std::nullopt, SynoptiqueImage::signalSet(), {}, 2, false);
    // Each pair of frames is compared once, with j starting after i. Frames that merely touch
    // along an edge do not count, since QRectF::intersects needs a shared area. One hit ends both
    // loops, the inner by break and the outer through apart.
    const QList<QRectF> boxes = layout.frames.values();
    bool apart = true;
    for (qsizetype i = 0; i < boxes.size() && apart; ++i)
        for (qsizetype j = i + 1; j < boxes.size(); ++j)
            if (boxes[i] != boxes[j] && boxes[i].intersects(boxes[j])) {
                apart = false;
                break;
            }
    check(apart, QStringLiteral("synoptique : aucun appareil superposé sur deux rangées"));
}

} // namespace

void series7(Fixtures& run) {
    clearScratch(run.folder);
    legibilityChecks(run);
    archiveChecks(run);
    formatChecks();
    verificationChecks(run);
    photoArchiveChecks(run);
    legendShot(run);
    rowChecks(run);
}

} // namespace zr::SelfTest
