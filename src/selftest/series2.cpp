/*
 * Checks how a link between two devices is judged, how rates and picture formats are read from
 * text, and what versions, label colours, rack images and 3D scenes give back. The link checks go
 * through pairRack, which builds a fresh two-device rack for each case; link and formatted then
 * set up its only cable and ask the rack for its problems. The image and 3D checks need the sample
 * rack already cabled by series1 and leave it unchanged. The rack image and the USDZ model go into
 * the run's folder.
 */
#include "selftest/series.h"

#include "export/gpu.h"
#include "export/rackimage.h"
#include "export/scene3d.h"
#include "export/usdz.h"
#include "export/viewer3d.h"
#include "library/datasheet.h"
#include "model/coding.h"
#include "model/format.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>

namespace zr::SelfTest {

namespace {

using Problems = QList<LinkProblem>;

// Two MX40 Pro, "A" at U1 and "B" at U3, each reduced to one port of the signal: A's an output, B's
// an input. Nothing without the model.
std::optional<Rack> pairRack(const Fixtures& run, const QString& name, Signal signal,
                             const std::optional<QString>& fromRate, const std::optional<QString>& toRate) {
    const DeviceSpec* model = run.model(QStringLiteral("MX40 Pro"));
    if (!model) return std::nullopt;
    Rack rack;
    rack.name = name;
    rack.units = 4;
    rack.bays = 1;
    rack.depthMM = 600;
    auto device = [&](const QString& deviceName, int u, PortDirection direction, const QString& label,
                      const std::optional<QString>& rate) {
        Device d;
        d.spec = *model;
        // The model's own ports are replaced by a single one, so the signal and rate given by the
        // caller are the only ones the link can be judged on.
        d.spec.ports = {PortGroup{signal, direction, 1, label, rate}};
        d.name = deviceName;
        d.bay = 0;
        d.u = u;
        return d;
    };
    // The order counts: the cable runs from the first device to the second, and formatted sets its
    // limit on index 1, the receiving end. With one group of one port on each side, "0.0"
    // designates the port on both.
    rack.devices << device(QStringLiteral("A"), 1, PortDirection::output, QStringLiteral("Sortie"), fromRate)
                 << device(QStringLiteral("B"), 3, PortDirection::input, QStringLiteral("Entrée"), toRate);
    (void)rack.connect(PortRef{rack.devices[0].id, QStringLiteral("0.0")},
                       PortRef{rack.devices[1].id, QStringLiteral("0.0")});
    // The result of connect is not looked at here; callers test whether the rack has a cable
    // before using it.
    return rack;
}

// The problems of a link of that length between A and B.
Problems link(const Fixtures& run, Signal signal, const std::optional<QString>& fromRate,
              const std::optional<QString>& toRate, double meters) {
    // With no model or no cable there is nothing to judge and the list is empty, so the checks
    // that expect a problem fail.
    std::optional<Rack> rack = pairRack(run, QStringLiteral("Liaison"), signal, fromRate, toRate);
    if (!rack || rack->cables.isEmpty()) return {};
    // The length has to be set before linkProblems is asked, since the judgement depends on it.
    rack->cables.first().length = meters;
    return rack->linkProblems(rack->cables.first());
}

// The problems of a 1 m link carrying that picture format, B accepting at most `max`.
Problems formatted(const Fixtures& run, Signal signal, const QString& rate, const QString& format,
                   const std::optional<QString>& max) {
    // Both ends get the same rate, so a mismatch between them cannot be the problem found; what
    // remains is the format against the link or against the device.
    std::optional<Rack> rack = pairRack(run, QStringLiteral("Format"), signal, rate, rate);
    if (!rack || rack->cables.isEmpty()) return {};
    // Without a value B sets no limit of its own and only the link's rate counts.
    rack->devices[1].spec.maxFormat = max;
    rack->cables.first().length = 1;
    rack->cables.first().format = format;
    return rack->linkProblems(rack->cables.first());
}

// Looks at the first problem only, so the checks also depend on the order in which linkProblems
// lists them. An empty list gives false.
bool firstTitled(const Problems& problems, const QString& title) {
    return !problems.isEmpty() && problems.first().title == title;
}

// Tests the severity whatever the title, for the lengths that must be refused outright and not
// merely pointed out.
bool firstIsError(const Problems& problems) {
    return !problems.isEmpty() && problems.first().level == Finding::Level::error;
}

void linkChecks(const Fixtures& run) {
    const QString twelve = QStringLiteral("12G");
    check(link(run, Signal::sdi, twelve, twelve, 5).isEmpty(),
          QStringLiteral("liaison : mêmes débits, rien à signaler"));
    // The slower end decides: a 12G output into a 3G input must be reported even though the signal
    // is the same and the cable short.
    check(firstTitled(link(run, Signal::sdi, twelve, QStringLiteral("3G"), 5),
                      QStringLiteral("Liaison limitée")),
          QStringLiteral("liaison : 12G vers 3G signalé"));
    // A rate missing at one end leaves nothing to compare, and that must not count as a mismatch.
    check(link(run, Signal::sdi, twelve, std::nullopt, 5).isEmpty(),
          QStringLiteral("liaison : débit inconnu, pas de fausse alerte"));
    // The rate is given as "1.4" but the message must show "1,4", with the French decimal comma.
    const Problems hdmi = link(run, Signal::hdmi, QStringLiteral("2.0"), QStringLiteral("1.4"), 2);
    check(!hdmi.isEmpty() && hdmi.first().detail.contains(QStringLiteral("HDMI 1,4")),
          QStringLiteral("liaison : HDMI 2.0 vers 1.4"));
    check(firstTitled(link(run, Signal::hdmi, QStringLiteral("2.0"), QStringLiteral("2.0"), 7),
                      QStringLiteral("Câble long")),
          QStringLiteral("liaison : HDMI 2.0 à 7 m prévenu"));
    // Twisted-pair Ethernet is specified up to 100 m, so 120 m must be an error even when neither
    // port states a rate.
    check(firstIsError(link(run, Signal::ethernet, std::nullopt, std::nullopt, 120)),
          QStringLiteral("liaison : RJ45 à 120 m refusé"));
    check(firstIsError(link(run, Signal::sdi, twelve, twelve, 80)),
          QStringLiteral("liaison : 12G-SDI à 80 m refusé"));
}

void rateAndFormatChecks(const Fixtures& run) {
    // "12G-SDI" holds its rate and reads as 12. "SFP+" has no level by itself, but inferred knows
    // that such a port runs at 10G.
    const std::optional<double> sdi = Rate::level(Signal::sdi, QStringLiteral("12G-SDI"));
    check(sdi == 12.0 && !Rate::level(Signal::fiber, QStringLiteral("SFP+")) &&
              Rate::inferred(Signal::fiber, QStringLiteral("SFP+"), QString()) == QStringLiteral("10G"),
          QStringLiteral("débits lus dans les noms"));
    // The connector's label says nothing about the rate here, so it must come from the model's
    // name, where "20x20" must not be mistaken for it.
    check(Rate::inferred(Signal::sdi, QStringLiteral("BNC"), QStringLiteral("Videohub 20x20 12G")) ==
              QStringLiteral("12G"),
          QStringLiteral("débit SDI lu dans le modèle"));

    // 3840 × 2160 × 60 makes 497,664,000 pixels a second. These are whole numbers that a double
    // holds exactly, so a plain equality will do.
    const std::optional<VideoFormat> uhd60 = VideoFormat::parse(QStringLiteral("4K60"));
    const std::optional<VideoFormat> uhd50 = VideoFormat::parse(QStringLiteral("UHD 50"));
    check(uhd60 && uhd50 && uhd60->pixelRate() == 497664000.0 && uhd50->fps == 50,
          QStringLiteral("format : 4K60 et UHD 50 lus"));
    // In 1080i50 the 50 counts fields, two to a picture, so the rate is 1920 × 1080 × 25 =
    // 51,840,000. The next format only has to be readable with its "@" and decimal comma.
    const std::optional<VideoFormat> interlaced = VideoFormat::parse(QStringLiteral("1080i50"));
    const std::optional<VideoFormat> ntsc = VideoFormat::parse(QStringLiteral("1080p@59,94"));
    check(interlaced && ntsc && interlaced->pixelRate() == 51840000.0,
          QStringLiteral("format : entrelacé et 59,94"));
    check(!VideoFormat::parse(QStringLiteral("n'importe quoi")), QStringLiteral("format : texte refusé"));

    // 4K60 carries four times the pixels of 1080p60, 497,664,000 against 124,416,000 a second.
    // That is why the same 3G link must take one and refuse the other.
    const QString unsupported = QStringLiteral("Format non supporté");
    check(
        formatted(run, Signal::sdi, QStringLiteral("3G"), QStringLiteral("1080p60"), std::nullopt).isEmpty(),
        QStringLiteral("format : 1080p60 passe en 3G"));
    check(firstTitled(formatted(run, Signal::sdi, QStringLiteral("3G"), QStringLiteral("4K60"), std::nullopt),
                      unsupported),
          QStringLiteral("format : 4K60 refusé en 3G"));
    check(
        firstTitled(formatted(run, Signal::hdmi, QStringLiteral("1.4"), QStringLiteral("4K60"), std::nullopt),
                    unsupported),
        QStringLiteral("format : 4K60 refusé en HDMI 1.4"));
    check(formatted(run, Signal::hdmi, QStringLiteral("2.0"), QStringLiteral("4K60"), std::nullopt).isEmpty(),
          QStringLiteral("format : 4K60 passe en HDMI 2.0"));
    // The 12G link could carry 4K60, so the problem can only come from B's limit, and it has a
    // title of its own.
    check(firstTitled(formatted(run, Signal::sdi, QStringLiteral("12G"), QStringLiteral("4K60"),
                                QStringLiteral("1080p60")),
                      QStringLiteral("Format trop élevé pour l'appareil")),
          QStringLiteral("format : limite de l'appareil"));
    // The last character is the letter O, not a zero. A format that cannot be read must be
    // reported, not passed over as if none had been entered.
    check(
        firstTitled(formatted(run, Signal::sdi, QStringLiteral("12G"), QStringLiteral("4K6O"), std::nullopt),
                    QStringLiteral("Format non reconnu")),
        QStringLiteral("format : saisie invalide signalée"));

    // The direction is not written on the connector lines: it comes from the "Inputs" or "Outputs"
    // heading above them, so the order of the lines matters.
    const QString text =
        QStringList{QStringLiteral("Inputs"),    QStringLiteral("3x HDMI 2.0"), QStringLiteral("2x 12G-SDI"),
                    QStringLiteral("1x 3G-SDI"), QStringLiteral("Outputs"),     QStringLiteral("4x HDMI 1.4")}
            .join(QLatin1Char('\n'));
    const QList<PortGroup> groups = Datasheet::listedConnectors(text);
    // Each call searches all the groups, so the checks do not depend on the order in which the
    // connectors are listed.
    auto has = [&groups](const std::function<bool(const PortGroup&)>& wanted) {
        return std::any_of(groups.begin(), groups.end(), wanted);
    };
    // The two SDI lines must stay separate groups because their rates differ, and the 3 of "3x
    // HDMI 2.0" must be read as the count, not as part of the rate.
    check(has([](const PortGroup& g) {
              return g.signal == Signal::hdmi && g.rate == QStringLiteral("2.0") && g.count == 3;
          }) &&
              has([](const PortGroup& g) {
                  return g.signal == Signal::sdi && g.rate == QStringLiteral("12G");
              }) &&
              has([](const PortGroup& g) {
                  return g.signal == Signal::sdi && g.rate == QStringLiteral("3G");
              }) &&
              has([](const PortGroup& g) {
                  return g.direction == PortDirection::output && g.rate == QStringLiteral("1.4");
              }),
          QStringLiteral("fiche PDF : débits conservés"));
}

void versionChecks() {
    Project project;
    project.saveVersion(QStringLiteral("A"));
    project.racks.first().name = QStringLiteral("Modifié");
    // The id is taken while the history holds a single version, so it is certainly the one saved
    // as "A"; restoring adds another.
    const QUuid first = project.history().first().id;
    project.restore(first);
    // The version was saved before the renaming, so the default rack name must return. The history
    // has two entries because restore first keeps the state it is about to replace.
    check(project.racks.first().name == Rack().name && project.history().size() == 2,
          QStringLiteral("versions : restauration et état actuel gardé"));
    project.deleteVersion(first);
    check(project.history().size() == 1, QStringLiteral("versions : suppression"));

    // A project without any history must decode to an empty one instead of being refused.
    const Result<Project> minimal = decodeProject(QByteArrayLiteral("{\"racks\":[]}"));
    check(minimal.ok() && minimal->history().isEmpty(),
          QStringLiteral("ancien projet sans versions lisible"));
}

void imageAndLabelChecks(const Fixtures& run) {
    const QByteArray png = Export::imageData(run.sample, {false, true});
    const QImage picture = QImage::fromData(png, "PNG");
    check(!picture.isNull() && picture.width() > 1500,
          QStringLiteral("image du rack : PNG haute résolution"));
    keep(run.folder, QStringLiteral("image-rack.png"), png);

    // The product plays no part in these checks, so an empty catalogue only leaves it at its
    // default.
    auto labelled = [&run](const QString& name, quint32 hex) {
        Device d;
        if (!run.catalogue.isEmpty()) d.spec = run.catalogue.first();
        d.name = name;
        d.labelHex = hex;
        return d;
    };
    // The colour goes from a number to a colour and back, and must return exactly: a rounded
    // channel or an added alpha value would make the comparison fail.
    check(Device::hex(labelled(QString(), 0xFF9F0A).labelColor()) == 0xFF9F0A,
          QStringLiteral("étiquette : couleur aller-retour"));

    // A device is written and read as a project file carries it.
    const Device coded = labelled(QStringLiteral("X"), 0x32D974);
    Project holder;
    holder.racks.first().devices = {coded};
    // Turns true only if encoding and decoding both succeed and the single device comes back with
    // the same number; a failure on the way leaves it false.
    bool kept = false;
    if (const Result<QByteArray> bytes = encodeProject(holder, false); bytes.ok()) {
        const Result<Project> back = decodeProject(bytes.value());
        if (back.ok() && !back->racks.isEmpty() && back->racks.first().devices.size() == 1) {
            const Device& d = back->racks.first().devices.first();
            kept = d.labelHex == 0x32D974u;
        }
    }
    check(kept, QStringLiteral("étiquette : couleur enregistrée"));
}

void sceneChecks(const Fixtures& run) {
    const QString usdz = QDir(run.folder).filePath(QStringLiteral("rack-3d.usdz"));
    // write returns a value only when it fails, so an empty result means the file was written.
    const bool written = !Export3D::write(run.sample, usdz).has_value();
    const QFileInfo file(usdz);
    check(written && file.exists() && file.size() > 10000, QStringLiteral("modèle 3D USDZ créé"));

    // The two scenes differ only by the second argument, which asks for the cables. Subtracting
    // their node counts leaves the cables' share: ten cables must add at least 40 nodes.
    const Export3D::Scene withCables = Export3D::scene(run.sample, true, false, false);
    check(withCables.nodes.size() >= run.sample.devices.size(),
          QStringLiteral("modèle 3D : un volume par appareil"));
    const Export3D::Scene withoutCables = Export3D::scene(run.sample, false, false, false);
    check(withCables.nodes.size() - withoutCables.nodes.size() >= 4 * run.sample.cables.size(),
          QStringLiteral("modèle 3D : les câbles sont tracés"));
}

// The hand tool of the 3D view, on a viewer never shown. The viewer draws with OpenGL in the 3D
// module; without a context, or without the module, a blank viewer moves its camera all the same,
// which is all these checks look at.
void handChecks(const Fixtures& run) {
    // make may still return null when a graphics context is available, so the blank viewer is the
    // fallback for both cases. The viewer has no parent, and the unique_ptr destroys it at the
    // end.
    std::unique_ptr<Viewer3D> viewer(Gpu::available() ? Viewer3D::make() : nullptr);
    if (!viewer) viewer.reset(Viewer3D::makeBlank());
    viewer->setAttribute(Qt::WA_DontShowOnScreen);
    viewer->setGeometry(0, 0, 800, 600);
    viewer->setScene(Export3D::scene(run.sample, true, false, false), Export3D::dress(run.sample));
    viewer->setCamera(Export3D::camera(run.sample, false));

    // Both points are noted before the move. If the camera and its target shift by the same
    // vector, the viewing direction and distance are unchanged, which tells a pan from a rotation.
    const QVector3D camera = viewer->cameraPosition(), target = viewer->target();
    viewer->pan(100, 0);
    const QVector3D moved = viewer->cameraPosition() - camera, followed = viewer->target() - target;
    check(moved.length() > 0.01f && (moved - followed).length() < 1e-4f,
          QStringLiteral("3D main : caméra et point visé se déplacent ensemble"));
    // Dragging to the right must send the camera to its own left, so the picture follows the hand.
    // A dot product of two unit vectors below -0.99 means opposite directions to within about 8
    // degrees.
    check(moved.length() > 0 && QVector3D::dotProduct(moved.normalized(), viewer->cameraRight()) < -0.99f,
          QStringLiteral("3D main : glisser à droite fait suivre l'objet"));

    // Measured again after the pan, since dolly starts from there. Only the approach is checked,
    // not its amount.
    const float distance = (viewer->cameraPosition() - viewer->target()).length();
    viewer->dolly(0.5);
    check((viewer->cameraPosition() - viewer->target()).length() < distance,
          QStringLiteral("3D main : avancer rapproche"));

    // Hand mode and free rotation exclude each other; both switches are tested, because leaving
    // hand mode must bring the rotation back.
    viewer->setHand(true);
    check(!viewer->freeControl(), QStringLiteral("3D main : la rotation libre est coupée"));
    viewer->setHand(false);
    check(viewer->freeControl(), QStringLiteral("3D : retour à la rotation"));
}

} // namespace

void series2(Fixtures& run) {
    linkChecks(run);
    rateAndFormatChecks(run);
    versionChecks();
    imageAndLabelChecks(run);
    sceneChecks(run);
    handChecks(run);
}

} // namespace zr::SelfTest
