/*
 * Checks a patch bar built from a catalogue entry, the photo retouching operations, and the
 * placement of half-width devices. The patch bar and the Lightware models are required: without
 * the first, series3 returns before any retouching, and without the others it fails at its last
 * step. Other failed checks are reported and the run goes on. Retouching is measured on a drawn
 * picture whose sizes are known, then tried on a real photo when the bank has one.
 */
#include "selftest/series.h"

#include "app/drawstyle.h"
#include "app/settings.h"
#include "app/theme.h"
#include "elevation/rackdrawing.h"
#include "photos/imageops.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"
#include "selftest/builders.h"
#include "selftest/harness.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <QWidget>

namespace zr::SelfTest {

namespace {

// Compared with the start of the catalogue id, so whatever follows may vary; patchBar takes the
// first entry that matches.
const QString kPatchBarPrefix = QStringLiteral("Générique|Barre de patch");

// The guard's patch bar, made a 2 U bar of 8 XLR, 4 HDMI and 2 opticalCON. Nothing without one.
std::optional<DeviceSpec> patchBar(const Fixtures& run) {
    for (const DeviceSpec& s : run.catalogue) {
        if (!s.id.startsWith(kPatchBarPrefix)) continue;
        // A copy, so the catalogue entry keeps its own height and ports.
        DeviceSpec bar = s;
        bar.units = 2;
        // These 8 + 4 + 2 connectors are the 14 that patchBarChecks counts; a change here must be
        // carried over there.
        bar.ports = {
            PortGroup{Signal::audio, PortDirection::both, 8, QStringLiteral("XLR 3 broches"), std::nullopt},
            PortGroup{Signal::hdmi, PortDirection::both, 4, QStringLiteral("HDMI"), std::nullopt},
            PortGroup{Signal::fiber, PortDirection::both, 2, QStringLiteral("opticalCON"), std::nullopt},
        };
        return bar;
    }
    return std::nullopt;
}

// Returns false only when the bar is missing. A wrong port count or placement is reported but does
// not stop the series.
bool patchBarChecks(const Fixtures& run) {
    const std::optional<DeviceSpec> bar = patchBar(run);
    if (!bar) {
        check(false, QStringLiteral("barre de patch dans la bibliothèque"));
        return false;
    }
    const QList<Port> ports = bar->allPorts();
    QSet<QString> ids;
    QSet<Signal> kinds;
    for (const Port& p : ports) {
        ids.insert(p.id);
        kinds.insert(p.signal);
    }
    check(ports.size() == 14 && ids.size() == 14,
          QStringLiteral("barre de patch : 14 connecteurs distincts"));
    check(kinds == QSet<Signal>{Signal::audio, Signal::hdmi, Signal::fiber},
          QStringLiteral("barre de patch : XLR, HDMI et opticalCON"));

    Rack patch = plainRack(QStringLiteral("Patch"));
    patch.devices << plainDevice(*bar, QStringLiteral("Barre de patch scène"), 0, 1);
    // The bar sits at U1 and is 2 U high, so it takes U1 and U2, and U3 must be the first unit
    // free above it.
    check(patch.isFreeUnits(0, 3, 1, false, false, 0), QStringLiteral("barre de patch : 2 U occupés"));
    shotOfRack(patch, true, run.folder, QStringLiteral("barre-patch"));
    return true;
}

// 100 × 80 opaque white with an opaque red square over columns 30…69 and rows 20…59.
QImage testPicture() {
    // In this format the bytes lie in memory as red, green, blue, alpha on any machine, which the
    // loop below relies on. Full opacity makes premultiplied values equal to plain ones.
    QImage image(100, 80, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return image;
    image.fill(QColor(255, 255, 255, 255));
    for (int y = 20; y < 60; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 30; x < 70; ++x) {
            uchar* p = row + 4 * x;
            p[0] = 255;
            p[1] = 0;
            p[2] = 0;
            p[3] = 255;
        }
    }
    return image;
}

void retouchChecks() {
    const QImage picture = testPicture();
    const std::optional<QImage> cleared =
        picture.isNull() ? std::nullopt : ImageOps::removeBackground(picture, 10);
    if (!cleared) {
        check(false, QStringLiteral("retouche photo : image de test"));
        return;
    }
    // Starting at -1, a value no alpha byte can have, makes the check fail if the picture is too
    // small and the function below returns early.
    int corner = -1, centre = -1;
    ImageOps::edit(*cleared, [&](uchar* bytes, int width, int height) {
        if (width < 51 || height < 41) return;
        corner = bytes[3];
        // Reads the alpha of column 50, row 40, inside the red square: 4 × (40 × 100 + 50) + 3 =
        // byte 16203. This counts on rows that follow each other without padding.
        centre = bytes[4 * (40 * width + 50) + 3];
    });
    check(corner == 0 && centre == 255, QStringLiteral("retouche photo : fond supprimé, sujet conservé"));

    // Once the white is gone only the square is left: columns 30 to 69 and rows 20 to 59, so 40 ×
    // 40.
    const std::optional<QImage> trimmed = ImageOps::trimTransparent(*cleared);
    check(trimmed && trimmed->width() == 40 && trimmed->height() == 40,
          QStringLiteral("retouche photo : marges transparentes rognées"));
    // The rectangle is in fractions of the picture, not pixels: half of 100 columns gives 50.
    const std::optional<QImage> cropped = ImageOps::crop(picture, QRectF(0.5, 0, 0.5, 1));
    check(cropped && cropped->width() == 50, QStringLiteral("retouche photo : rognage"));
    const std::optional<QImage> turned = ImageOps::rotate(picture, true);
    check(turned && turned->width() == 80 && turned->height() == 100,
          QStringLiteral("retouche photo : rotation"));
    // The proportions are kept: going from 100 to 50 wide takes the height from 80 to 40.
    const std::optional<QImage> resized = ImageOps::resize(picture, 50);
    check(resized && resized->height() == 40, QStringLiteral("retouche photo : redimensionnement"));
}

// The photo editor on that model's front photo, 980 × 720 in the dark appearance, pictured after
// half a second of the main loop. Never shown on screen; the bank is only read.
void photoEditorPicture(const DeviceSpec& spec, const QString& folder) {
    // The whole program wears the dark appearance for the picture, as for the window pictures; the
    // palette it had comes back on the way out.
    struct RestorePalette {
        // Read when the object is created, so its declaration must stay ahead of the setPalette
        // call below. The frame, declared later, is destroyed first, and the palette returns after
        // it.
        QPalette before = QGuiApplication::palette();
        ~RestorePalette() { QApplication::setPalette(before); }
    } restore;
    QApplication::setPalette(Theme::palette(ColorScheme::dark, AppSettings::shared().accent()));
    QWidget frame(nullptr, Qt::Window);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.setAttribute(Qt::WA_ShowWithoutActivating);
    frame.setWindowTitle(QStringLiteral("Photo : ") + spec.displayName());
    QPalette palette = Theme::palette(ColorScheme::dark, AppSettings::shared().accent());
    palette.setColor(QPalette::Window, Theme::background(palette));
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    // The frame is the parent and deletes the view, so no delete is needed here.
    auto* view = new PhotoEditorView(
        spec, PhotoStore::Side::front, PhotoStore::shared(), [] {}, nullptr, &frame);
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    frame.resize(980, 720);
    // Still needed although nothing reaches the screen: it gets the frame laid out, and the wait
    // that follows lets pending events run before the grab.
    frame.show();
    spin(500);
    const QImage picture = frame.grab().toImage();
    keepPicture(folder, QStringLiteral("editeur-photo.png"), picture);
}

// Depends on what is at hand: without the model nothing is checked, and without its photo only the
// editor is pictured. Finding no subject to cut out is not a failure.
void realPhotoChecks(const Fixtures& run) {
    const DeviceSpec* gigacore = run.model(QStringLiteral("GigaCore 16t"));
    if (!gigacore) return;
    const QImage photo = PhotoStore::shared().image(*gigacore, PhotoStore::Side::front);
    if (!photo.isNull()) {
        const std::optional<QImage> cleared = ImageOps::removeBackground(photo, 12);
        check(cleared.has_value(), QStringLiteral("retouche photo : fond uni d'une vraie photo"));
        if (cleared) keepPicture(run.folder, QStringLiteral("photo-sans-fond.png"), *cleared);
        if (const std::optional<QImage> subject = ImageOps::foreground(photo))
            keepPicture(run.folder, QStringLiteral("photo-detouree.png"), *subject);
    }
    photoEditorPicture(*gigacore, run.folder);
}

bool halfWidthChecks(Fixtures& run) {
    const DeviceSpec* tx = run.model(QStringLiteral("HDMI20-OPTC-TX220-Pro"));
    const DeviceSpec* rx = run.model(QStringLiteral("HDMI20-OPTC-RX220-Pro"));
    const DeviceSpec* matrix = run.model(QStringLiteral("MX2-8x8-HDMI20-L"));
    if (!tx || !rx || !matrix) {
        check(false, QStringLiteral("demi-largeur : fiches Lightware"));
        return false;
    }
    check(tx->isHalf() && rx->isHalf() && !matrix->isHalf(),
          QStringLiteral("demi-largeur : extendeurs reconnus, matrice non"));
    // Not one of the required models: its absence fails this check alone.
    const DeviceSpec* hyperdeck = run.model(QStringLiteral("HyperDeck Studio Mini"));
    check(hyperdeck && hyperdeck->isHalf(), QStringLiteral("demi-largeur : HyperDeck Studio Mini"));

    Rack demi = plainRack(QStringLiteral("Demi"));
    Device d = plainDevice(*tx, QStringLiteral("TX"), 0, 5);
    d.side = 0;
    demi.devices << d;
    // Three requests for the same U5, where TX holds lane 0: a half-width device in that lane is
    // refused, one in lane 1 fits, and a full-width one is refused because it needs both lanes.
    check(!demi.isFreeUnits(0, 5, 1, false, true, 0), QStringLiteral("demi-largeur : même côté refusé"));
    check(demi.isFreeUnits(0, 5, 1, false, true, 1), QStringLiteral("demi-largeur : l'autre côté libre"));
    check(!demi.isFreeUnits(0, 5, 1, false, false, 0),
          QStringLiteral("demi-largeur : pleine largeur refusée à côté"));
    // Stored only once the required models have been found; an early return leaves the fixture as
    // it was.
    run.demi = demi;
    return true;
}

} // namespace

bool series3(Fixtures& run) {
    if (!patchBarChecks(run)) return false;
    retouchChecks();
    realPhotoChecks(run);
    return halfWidthChecks(run);
}

} // namespace zr::SelfTest
