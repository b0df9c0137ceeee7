/*
 * Builds model objects in memory and turns drawings into images whose pixels a test can probe. A
 * test makes specs with `spec` and `ports`, places them with `mount`, and passes a drawing to
 * `render`, which goes through `picture` to get an image. `at` and `isColour` then read that image
 * in points, whatever its scale, while `differingInside` compares two images in raw pixels.
 * `PhotoBank` stands in for stored photos, and `demoRack` gives one well-filled rack whose cables
 * depend on the order of its port groups.
 */
#pragma once

// Racks built from plain specifications, pictures rendered for a person to look at, and pixel
// probes, shared by the elevation tests.

#include "app/drawstyle.h"
#include "elevation/facepictures.h"
#include "elevation/rackdrawing.h"
#include "model/model.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace zr::test {

// The id is brand, a bar and model, so two specs with the same brand and model share an id, and
// `PhotoBank` gives them the same photos. `half` is written only when true; otherwise the spec
// keeps its own default.
inline DeviceSpec spec(const QString& brand, const QString& model, FaceStyle face, int units, double depth,
                       QList<PortGroup> ports = {}, bool half = false) {
    DeviceSpec s;
    s.id = brand + QLatin1Char('|') + model;
    s.brand = brand;
    s.model = model;
    s.face = face;
    s.units = units;
    s.depthMM = depth;
    s.ports = std::move(ports);
    if (half) s.half = true;
    return s;
}

// The place of a group in the list given to `spec` matters: `demoRack` names a port by group index
// and port index, both from 0.
inline PortGroup ports(Signal signal, int count, PortDirection direction = PortDirection::input) {
    PortGroup g;
    g.signal = signal;
    g.count = count;
    g.direction = direction;
    return g;
}

// Bays count from 0, units from 1 at the bottom, and `u` is the lowest unit the device fills: in
// `demoRack` a 3 U screen at 14 fills 14 to 16, right above a 2 U switcher at 12. The spec is
// copied, so changing it afterwards does not touch the device.
inline Device mount(const DeviceSpec& s, const QString& name, int bay, int u, bool rear = false,
                    std::optional<int> side = std::nullopt, std::optional<int> hole = std::nullopt) {
    Device d;
    d.spec = s;
    d.name = name;
    d.bay = bay;
    d.u = u;
    d.rear = rear;
    d.side = side;
    d.hole = hole;
    return d;
}

// A photo source that has photos only for the models it is given; counts nothing itself.
struct PhotoBank {
    // Both maps are keyed by the spec's id, "brand|model". An id that is absent gives a null
    // QImage, which is how a model without a photo is expressed.
    QHash<QString, QImage> front;
    QHash<QString, QImage> rear;
    // Read afresh at each call of the second function below, so a test that changes the photos can
    // raise it to announce the change.
    int revision = 1;
    // Both functions hold `this`, so the bank has to stay at its address for as long as `pictures`
    // is used. Declared last, so that the maps and the revision exist before it is built.
    FacePictures pictures{[this](const DeviceSpec& s, PhotoStore::Side side) {
                              return (side == PhotoStore::Side::front ? front : rear).value(s.id);
                          },
                          [this] { return revision; }};
};

// A plain picture with a mark in its left part, so that stretching and fitting can be told apart.
inline QImage photo(int width, int height, const QColor& colour) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    QPainter p(&img);
    // For a photo of 200 × 100 the mark starts at x = 10, y = 25 and is 25 wide and 50 high. Being
    // off centre, it shows where the left side went and by how much each axis was scaled.
    p.fillRect(QRect(width / 20, height / 4, width / 8, height / 2), Qt::white);
    return img;
}

// The picture of `paint` on an image of `size` points at `scale` pixels per point, on the style's
// background (or transparent).
inline QImage picture(const QSizeF& size, double scale, const std::function<void(QPainter&)>& paint,
                      std::optional<QColor> background = std::nullopt) {
    // Rounded up so that a fraction of a pixel at the right or bottom edge still has room: 10.2
    // points at scale 2 make 20.4, hence 21 pixels.
    QImage img(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is filled even when no background is wanted.
    img.fill(background.value_or(Qt::transparent));
    // Set before the painter is opened, so that `paint` draws in points and Qt multiplies by the
    // scale. `at` reads the same ratio back to find its pixel.
    img.setDevicePixelRatio(scale);
    QPainter p(&img);
    paint(p);
    return img;
}

// How many pixels differ between two pictures of one size within `clip` less its edge pixels (which
// antialiasing shares with what lies outside).
inline int differingInside(const QImage& whole, const QImage& part, const QRectF& clip) {
    // `clip` is in pixels, not points. It is first widened to whole pixels, then loses one on each
    // side: x from 10.4 to 30.4 becomes pixels 10 to 30, then 11 to 29. The last step keeps the
    // loop within `whole`; `part` must cover the same area.
    const QRect inside = clip.toAlignedRect().adjusted(1, 1, -1, -1) & whole.rect();
    int differing = 0;
    // When nothing is left of the clip, as with one 2 pixels wide, the loops do not run and the
    // result is 0.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (whole.pixel(x, y) != part.pixel(x, y)) ++differing;
    return differing;
}

// With `onBackground` false the picture starts transparent, so a probe can tell by alpha what the
// drawing itself covered.
inline QImage render(const RackDrawing& d, const DrawStyle& style = DrawStyle::dark(), double scale = 1,
                     bool onBackground = true, const RackDrawingState& state = RackDrawingState()) {
    return picture(
        d.size(), scale, [&](QPainter& p) { Elevation::paint(p, d, style, state); },
        onBackground ? std::optional<QColor>(style.background()) : std::nullopt);
}

// The colour at a point given in points.
inline QColor at(const QImage& img, double x, double y) {
    // At a ratio of 2, x = 3.75 becomes 7.5 and reads pixel column 7. The point must lie inside
    // the picture, as QImage has no colour to give outside it.
    const double s = img.devicePixelRatio();
    return img.pixelColor(int(std::floor(x * s)), int(std::floor(y * s)));
}

// Each channel is judged alone, alpha included: with the default tolerance 249 passes for 255 and
// 248 does not.
inline bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Used inside EXPECT_TRUE, it makes a failure report the point and both colours with their alpha
// instead of a bare "false".
inline ::testing::AssertionResult isColour(const QImage& img, double x, double y, const QColor& expected,
                                           int tolerance = 6) {
    const QColor c = at(img, x, y);
    if (near(c, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << x << ", " << y << ") found " << c.name(QColor::HexArgb).toStdString() << ", expected "
           << expected.name(QColor::HexArgb).toStdString();
}

// Written for a person to look at, into the build folder's test output.
inline void save(const QImage& img, const QString& name) {
    const QString folder = QStringLiteral(ZR_TEST_OUTPUT) + QStringLiteral("/elevation");
    // Creates missing parents too, and does nothing when the folder is already there.
    QDir().mkpath(folder);
    // ASSERT_TRUE returns from the enclosing function, which therefore has to be void. The test is
    // marked as failed, but the caller carries on.
    ASSERT_TRUE(img.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// A rack like the ones the technicians build: a 16 U bay of production gear and a 12 U bay beside
// it, devices at the front and the rear, half-width converters, groups and a few cables.
inline Rack demoRack() {
    Rack rack;
    rack.name = QStringLiteral("Régie vidéo");
    rack.bays = 2;
    rack.units = 16;
    // One entry per bay, in bay order. The second bay is both lower and shallower than the rack's
    // own 16 U and 600 mm, so a drawing that ignores the lists shows at once.
    rack.bayUnits = QList<int>{16, 12};
    rack.depthMM = 600;
    rack.bayDepths = QList<double>{600, 450};

    DeviceGroup cams;
    cams.name = QStringLiteral("Caméras");
    cams.hex = 0x32D974;
    DeviceGroup prod;
    prod.name = QStringLiteral("Production");
    prod.hex = 0x4DA3FF;
    // The rack takes copies, so names and colours are set before this line. The ids are the same
    // in both, which lets `cams.id` and `prod.id` be used below.
    rack.groups = {cams, prod};

    // Group order counts here: 0 is SDI in, 1 SDI out, 2 Ethernet. The cables at the end rely on
    // it.
    const DeviceSpec atem =
        spec("Blackmagic Design", "ATEM 2 M/E Constellation HD", FaceStyle::switcher, 2, 460,
             {ports(Signal::sdi, 20), ports(Signal::sdi, 12, PortDirection::output),
              ports(Signal::ethernet, 1, PortDirection::both), ports(Signal::power, 2)});
    const DeviceSpec hub = spec("Blackmagic Design", "Smart Videohub 40x40 12G", FaceStyle::router, 2, 180,
                                {ports(Signal::sdi, 40), ports(Signal::sdi, 40, PortDirection::output),
                                 ports(Signal::ref, 1), ports(Signal::power, 1)});
    const DeviceSpec deck = spec("Blackmagic Design", "HyperDeck Studio 4K Pro", FaceStyle::recorder, 1, 240,
                                 {ports(Signal::sdi, 2), ports(Signal::hdmi, 1), ports(Signal::audio, 4),
                                  ports(Signal::ethernet, 1, PortDirection::both), ports(Signal::power, 1)});
    const DeviceSpec multi = spec("Blackmagic Design", "MultiView 16", FaceStyle::multiscreen, 1, 170,
                                  {ports(Signal::sdi, 16), ports(Signal::hdmi, 1, PortDirection::output)});
    const DeviceSpec conv =
        spec("AJA", "FiDO-2T", FaceStyle::converter, 1, 120,
             {ports(Signal::fiber, 2), ports(Signal::sdi, 2, PortDirection::output)}, true);
    const DeviceSpec mini =
        spec("Blackmagic Design", "Teranex Mini SDI to HDMI 12G", FaceStyle::compact, 1, 140,
             {ports(Signal::sdi, 1), ports(Signal::hdmi, 1, PortDirection::output)}, true);
    const DeviceSpec sw = spec("Netgear", "M4250-26G4F-PoE+", FaceStyle::network, 1, 330,
                               {ports(Signal::ethernet, 24, PortDirection::both), ports(Signal::fiber, 4)});
    const DeviceSpec mon =
        spec("Blackmagic Design", "SmartView Duo 2", FaceStyle::screen, 3, 80, {ports(Signal::sdi, 4)});
    const DeviceSpec mac =
        spec("Apple", "Mac mini M2 x2", FaceStyle::computer, 1, 260, {ports(Signal::hdmi, 2)});
    const DeviceSpec ups =
        spec("APC", "Smart-UPS SRT 1500", FaceStyle::power, 2, 580, {ports(Signal::power, 6)});
    const DeviceSpec pdu =
        spec("Générique", "Bandeau 8 prises", FaceStyle::power, 1, 60, {ports(Signal::power, 8)});
    const DeviceSpec patch = spec("Neutrik", "Patch 24 BNC", FaceStyle::panel, 1, 40,
                                  {ports(Signal::sdi, 24, PortDirection::both)});
    const DeviceSpec drawer = spec("Adam Hall", "Tiroir 2 U", FaceStyle::drawer, 2, 400);
    const DeviceSpec vent = spec("Générique", "Panneau ventilé 1 U", FaceStyle::vent, 1, 20);
    const DeviceSpec intercom =
        spec("Clear-Com", "Arcadia Central Station", FaceStyle::intercom, 1, 330,
             {ports(Signal::audio, 8), ports(Signal::ethernet, 2, PortDirection::both)});
    const DeviceSpec server = spec("Dell", "PowerEdge R650", FaceStyle::server, 1, 750,
                                   {ports(Signal::ethernet, 4, PortDirection::both), ports(Signal::usb, 2),
                                    ports(Signal::dp, 1, PortDirection::output), ports(Signal::power, 2)});

    // Takes the device by value and appends a copy, so the id returned is that of the device in
    // the rack and can serve as a cable end.
    auto add = [&](Device d, std::optional<QUuid> group = std::nullopt) {
        d.groupID = group;
        rack.devices.append(d);
        return d.id;
    };
    // Bay 1, top down.
    add(mount(mon, "Contrôle", 0, 14));
    const QUuid atemID = add(mount(atem, "Mélangeur principal", 0, 12), prod.id);
    const QUuid hubID = add(mount(hub, "Grille 40×40", 0, 10), prod.id);
    add(mount(multi, "Multiviewer", 0, 9), prod.id);
    add(mount(deck, "Enregistreur programme", 0, 8), prod.id);
    // Two half-width converters share unit 7, told apart only by side 0 and side 1.
    add(mount(conv, "Fibre cam 1", 0, 7, false, 0), cams.id);
    add(mount(conv, "Fibre cam 2", 0, 7, false, 1), cams.id);
    // A half-width device alone in its unit, with side 1 left empty.
    add(mount(mini, "Retour plateau", 0, 6, false, 0));
    add(mount(vent, "Ventilation", 0, 5));
    add(mount(drawer, "Tiroir câbles", 0, 3));
    add(mount(ups, "Onduleur", 0, 1));
    // Bay 2.
    const QUuid swID = add(mount(sw, "Switch réseau", 1, 12));
    add(mount(intercom, "Intercom", 1, 11));
    // The arguments are positional, so the side is passed as absent in order to reach the hole.
    add(mount(mac, "Graphismes", 1, 9, false, std::nullopt, 1));
    // Besides its long name, this device is 750 mm deep in a bay of 450 mm.
    add(mount(server, "Serveur de médias au nom trop long pour son étiquette", 1, 7));
    // Rear side.
    add(mount(pdu, "Distribution secteur", 0, 16, true));
    // Same bay and unit as the network switch in front: front and rear devices may share a unit.
    add(mount(patch, "Patch BNC", 1, 12, true));
    add(mount(pdu, "Distribution secteur 2", 1, 1, true));

    auto cable = [&](QUuid a, QString pa, QUuid b, QString pb) {
        Cable c;
        c.from = PortRef{a, pa};
        c.to = PortRef{b, pb};
        rack.cables.append(c);
    };
    // "1.0" is port 0 of group 1, an SDI output of the router, and "0.0" is port 0 of group 0, an
    // SDI input of the switcher. The third cable runs the other way, so the two devices feed each
    // other.
    cable(hubID, "1.0", atemID, "0.0");
    cable(hubID, "1.1", atemID, "0.1");
    cable(atemID, "1.0", hubID, "0.0");
    // Group 2 of the switcher is its single Ethernet port.
    cable(atemID, "2.0", swID, "0.0");
    return rack;
}

} // namespace zr::test
