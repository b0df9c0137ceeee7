// The rack's 3D scene: one case per bay, each device as a box wearing its photos or a generated
// plate, the cables as tubes; and the camera and the studio dress around it.

#include "export/scene3d.h"

#include "app/settings.h"
#include "model/numbers.h"
#include "photos/photostore.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace zr::Export3D {

// The photos are looked up when the function is called, the case logo is read right here; a scene
// built from this value later still shows that logo.
Sources Sources::shared() {
    Sources s;
    s.photo = [](const DeviceSpec& spec, bool rear) {
        return PhotoStore::shared().image(spec, rear ? PhotoStore::Side::rear : PhotoStore::Side::front);
    };
    s.caseLogo = AppSettings::shared().shownCaseLogo();
    return s;
}

namespace {

// Has to come before std::clamp, whose comparisons let a NaN through.
double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

// At least one bay, so an empty rack still gives a case to show and the camera has no negative
// width to deal with.
int builtBays(const Rack& rack) {
    return std::clamp(rack.bays, 1, kMaxBays);
}

double rackDepth(const Rack& rack) {
    return std::clamp(finiteOr(rack.depthMM / 1000, 0.6), kMinBayDepth, kMaxBayDepth);
}

int rackUnits(const Rack& rack) {
    return std::clamp(rack.units, 1, kMaxBayUnits);
}

// scene and anchor share this test, so no cable ends on a device left out because of its bay.
bool built(const Device& d) {
    return d.bay >= 0 && d.bay < kMaxBays;
}

} // namespace

DeviceBox deviceBox(const Device& device, const Rack& rack, bool exploded) {
    const double third = kUnit / 3;
    const qint64 start = device.start();
    const qint64 n = device.spec.holeCount();
    DeviceBox box;
    box.bayDepth = caseDepth(rack, device.bay);
    const double specDepth = finiteOr(device.spec.depthMM / 1000, box.bayDepth);
    // A device deeper than its bay is cut to the bay, and a depth of 0 still gives a box 1 mm
    // long.
    box.length = std::max(0.001, std::min(box.bayDepth, specDepth));
    const bool half = device.spec.isHalf();
    box.width = half ? 0.2413 : 0.4826;
    // 2 mm less than the room it takes, so that stacked devices show a gap and their faces do not
    // coincide.
    box.height = std::max(0.001, double(n) * kUnit / 3 - 0.002);
    // A half-width device sits a quarter of the full width to the left or right of the bay's
    // middle.
    box.lane = half ? (device.physicalLane() == 0 ? -0.12065 : 0.12065) : 0;
    const Explosion e = explosion(device, rack, exploded);
    box.x = device.bay * kBayPitch + box.lane;
    box.y = (double(start) + double(n) / 2) * third + e.dy;
    // A front device runs back from z = 0, a rear one forward from the back of the bay. In a bay
    // of 0.6 with a length of 0.4, the front box spans 0 to -0.4 (centre -0.2) and the rear box
    // -0.6 to -0.2 (centre -0.4).
    box.z = device.rear ? box.length / 2 - box.bayDepth + e.dz : -box.length / 2 + e.dz;
    return box;
}

// Spreads the devices away from the case's mid-height by 35 % of their distance to it, and pulls
// front ones forward and rear ones back. In a case of 10 units, a device centred at 9 rises by 4 ×
// 0.35 = 1.4 units; one in the middle keeps its height. deviceBox and anchor both use this, so the
// cables follow.
Explosion explosion(const Device& device, const Rack& rack, bool exploded) {
    if (!exploded) return {};
    const double Ub = caseUnits(rack, device.bay);
    const double yc = (double(device.start()) + double(device.spec.holeCount()) / 2) * kUnit / 3;
    return {(yc - Ub * kUnit / 2) * 0.35, device.rear ? -0.45 : 0.45};
}

// A picture 1200 pixels wide and 110 high per unit before scaling: 2 units at 0.5 give 600 × 110.
// scene counts its pixel budget with the same two numbers.
QImage plate(const Device& device, const std::optional<QColor>& tint, double scale) {
    const int units = std::clamp(device.spec.units, 1, kMaxBayUnits);
    scale = std::clamp(finiteOr(scale, 1), 0.05, 1.0);
    const int w = int(std::lround(1200 * scale)), h = int(std::lround(units * 110 * scale));
    QImage image(w, h, QImage::Format_RGB32);
    QColor fill = grey(0.14);
    if (tint) {
        const QColor t = tint->toRgb();
        // Keeps 22 % of the group's colour, dark enough for the white text.
        fill = QColor::fromRgbF(t.redF() * 0.22f, t.greenF() * 0.22f, t.blueF() * 0.22f);
    }
    image.fill(fill);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::white);
    // The name, then the model, inside the plate and clear of its edges: wrapped where the plate is
    // tall enough, else smaller, else each on one line cut with "…".
    const QString text = device.name + QLatin1Char('\n') + device.spec.displayName();
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF room(20 * scale, std::max(8 * scale, h * 0.06), w - 40 * scale, h - 2 * std::max(8 * scale, h * 0.06));
    QFont font;
    font.setBold(true);
    // Never below 1, because a font's pixel size has to be positive.
    const int largest = std::max(1, int(std::lround(44 * scale)));
    const int smallest = std::max(1, std::min(largest, int(std::lround(30 * scale))));
    int size = largest;
    // The text's box at a size, wrapped to the width (a word longer than the line makes it wider).
    const auto box = [&](int pixels) {
        // Sets the size on the shared font. The last call before p.setFont therefore has to be
        // made with the size that is drawn.
        font.setPixelSize(pixels);
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, room.width(), 1e6), flags, text);
    };
    const auto holds = [&](int pixels) {
        const QRectF b = box(pixels);
        // The half pixel absorbs rounding in the measured width.
        return b.height() <= room.height() && b.width() <= room.width() + 0.5;
    };
    while (size > smallest && !holds(size)) --size;
    // Asked again because the loop also stops at the smallest size without the text fitting.
    if (holds(size)) {
        const double th = box(size).height();
        p.setFont(font);
        p.drawText(QRectF(room.left(), room.top() + (room.height() - th) / 2, room.width(), th), flags, text);
    } else {
        // Two single lines, each as large as both can be and cut to the width.
        const QStringList lines{device.name, device.spec.displayName()};
        // Only the height counts here, as a name that is too wide is cut below.
        for (size = largest; size > 1; --size) {
            font.setPixelSize(size);
            if (QFontMetricsF(font).height() * 2 <= room.height()) break;
        }
        font.setPixelSize(size);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const double lh = metrics.height();
        double y = room.top() + (room.height() - 2 * lh) / 2;
        for (const QString& line : lines) {
            p.drawText(QRectF(room.left(), y, room.width(), lh), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                       metrics.elidedText(line, Qt::ElideRight, room.width()));
            y += lh;
        }
    }
    // Painting ends before the image is handed over, while the painter would otherwise still be
    // active on it.
    p.end();
    return image;
}

// Works in passes: the cases, then the devices kept and their photos, then the plate scale, which
// needs the full list, then a box per device, and the cables last. capped reports that a limit
// left something out or cut it down.
Scene scene(const Rack& rack, bool cables, bool lids, bool exploded, const Sources& sources) {
    Scene s;
    const int bays = builtBays(rack);
    // Set when bays are left out, not when a rack without bays is raised to one.
    s.capped = bays != rack.bays && rack.bays > kMaxBays;
    for (int b = 0; b < bays; ++b) {
        if (rack.unitsOf(b) > kMaxBayUnits || rack.depthOf(b) / 1000 > kMaxBayDepth) s.capped = true;
        addCase(rack, b, lids, s, sources.caseLogo);
    }

    // The devices built, with their photos (read once).
    struct Built {
        // Points into rack.devices, which stays unchanged while the scene is built.
        const Device* device;
        QImage front, rear;
        QString plateKey; // the plate it shows when it has no front photo
        std::optional<QColor> tint;
    };
    QList<Built> devices;
    for (const Device& d : rack.devices) {
        if (!built(d) || devices.size() >= kMaxDevices) {
            s.capped = true;
            continue;
        }
        Built b{&d, sources.photo ? sources.photo(d.spec, false) : QImage(),
                sources.photo ? sources.photo(d.spec, true) : QImage(), {}, {}};
        if (b.front.isNull()) {
            if (const DeviceGroup* g = rack.group(d.groupID)) {
                const Rgb c = rgbFromHex(g->hex);
                b.tint = QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
            }
            // Holds what plate() draws from: the name, the model, the tint and the height. The
            // separator keeps "ab" + "c" apart from "a" + "bc". A new input to plate() has to be
            // added here, or devices that differ would share a picture.
            b.plateKey = d.name + QChar(0x1F) + d.spec.displayName() + QChar(0x1F) +
                         (b.tint ? b.tint->name() : QString()) + QChar(0x1F) +
                         QString::number(std::clamp(d.spec.units, 1, kMaxBayUnits));
        }
        devices.append(b);
    }
    // Devices that look the same share one plate, and a photo shown by several devices is one
    // picture. When the plates would take more pixels than their budget, all of them are drawn
    // smaller by the same scale, so that together they keep within it.
    QHash<QString, Picture> plates;
    qint64 platePixels = 0;
    {
        QSet<QString> seen;
        for (const Built& b : devices)
            if (!b.plateKey.isEmpty() && !seen.contains(b.plateKey)) {
                seen.insert(b.plateKey);
                platePixels += qint64(1200) * 110 * std::clamp(b.device->spec.units, 1, kMaxBayUnits);
            }
    }
    // The square root, because the scale applies to width and height alike: plates at four times
    // the budget are drawn at 0.5, which leaves a quarter of the pixels.
    const double plateScale =
        platePixels <= kPlatePixelBudget ? 1.0 : std::sqrt(double(kPlatePixelBudget) / double(platePixels));
    QHash<qint64, Picture> photos;
    const auto photo = [&](const QImage& image) {
        // Copies of a QImage that share their data have the same cacheKey, so they end up as one
        // picture.
        Picture& picture = photos[image.cacheKey()];
        if (!picture) picture = std::make_shared<const QImage>(image);
        return picture;
    };
    const MaterialRef side = material(grey(0.1), 0.6, 0.4);
    for (const Built& b : devices) {
        const Device& d = *b.device;
        const DeviceBox box = deviceBox(d, rack, exploded);
        const auto pictureMaterial = [&](const QImage& image) { return material(photo(image), 0.55, 0.1); };
        const QImage& rearPhoto = b.rear;
        MaterialRef front;
        if (!b.front.isNull()) {
            front = pictureMaterial(b.front);
        } else {
            // Drawn the first time its key comes up and reused afterwards.
            Picture& picture = plates[b.plateKey];
            if (!picture) picture = std::make_shared<const QImage>(plate(d, b.tint, plateScale));
            front = material(picture, 0.55, 0.1);
        }
        const MaterialRef back = rearPhoto.isNull() ? side : pictureMaterial(rearPhoto);
        Node n;
        n.shape.kind = Shape::Kind::box;
        n.shape.width = box.width;
        n.shape.height = box.height;
        n.shape.length = box.length;
        n.shape.chamfer = 0;
        n.position = QVector3D(float(box.x), float(box.y), float(box.z));
        // The front of a rear device looks towards the back of the rack, so the pictures in slots
        // 0 and 2 change places.
        n.materials = d.rear ? QList<MaterialRef>{back, side, front, side, side, side}
                             : QList<MaterialRef>{front, side, back, side, side, side};
        n.name = d.name;
        n.device = d.id;
        s.nodes.append(n);
    }

    if (cables) addCables(rack, exploded, s);
    return s;
}

namespace {

// The point where a cable meets its device, on the side facing the back of the rack. There is none
// when the device is missing or not built, or when its spec lacks the port.
std::optional<QVector3D> anchor(const Rack& rack, const PortRef& ref, bool exploded) {
    const Device* d = rack.device(ref.device);
    if (!d || !built(*d)) return std::nullopt;
    const QList<Port> ports = d->spec.allPorts();
    int k = -1;
    for (int i = 0; i < ports.size(); ++i)
        if (ports[i].id == ref.port) {
            k = i;
            break;
        }
    if (k < 0) return std::nullopt;
    const int K = int(ports.size());
    const DeviceBox box = deviceBox(*d, rack, exploded);
    const Explosion e = explosion(*d, rack, exploded);
    // Spreads the ports evenly over the device's width, in the order of allPorts: with four ports
    // they sit at 1/8, 3/8, 5/8 and 7/8.
    const double x = d->bay * kBayPitch + box.lane - box.width / 2 + (k + 0.5) / std::max(K, 1) * box.width;
    const double y = box.y;
    // The shift in depth is added here because z is not taken from the box; box.y already includes
    // the one in height.
    const double z = d->rear ? e.dz - box.bayDepth : e.dz - box.length;
    return QVector3D(float(x), float(y), float(z));
}

void tube(const QVector3D& p, const QVector3D& q, const MaterialRef& m, Scene& scene) {
    const QVector3D v = q - p;
    const float len = v.length();
    // Skips pieces of half a millimetre or less, which also keeps the division below away from
    // zero.
    if (len <= 0.0005f) return;
    const QVector3D dir = v / len;
    QQuaternion rotation;
    // Between opposite directions the axis of rotation is not unique, so a piece pointing straight
    // down gets a fixed half-turn about x.
    if (QVector3D::dotProduct(dir, QVector3D(0, 1, 0)) < -0.9999f)
        rotation = QQuaternion::fromAxisAndAngle(1, 0, 0, 180);
    else
        rotation = QQuaternion::rotationTo(QVector3D(0, 1, 0), dir);
    Node n;
    n.shape.kind = Shape::Kind::cylinder;
    n.shape.radius = 0.0035;
    n.shape.height = len;
    n.shape.segments = 8;
    // Open ends are enough, as addCables puts a sphere of the same radius at each point of the
    // path.
    n.shape.caps = false;
    n.position = (p + q) / 2;
    n.rotation = rotation;
    n.materials = {m};
    scene.nodes.append(n);
}

} // namespace

void addCables(const Rack& rack, bool exploded, Scene& scene) {
    const double depth = rackDepth(rack);
    for (int i = 0; i < rack.cables.size(); ++i) {
        if (i >= kMaxCables) {
            scene.capped = true;
            break;
        }
        const Cable& cable = rack.cables[i];
        const std::optional<QVector3D> a = anchor(rack, cable.from, exploded);
        const std::optional<QVector3D> b = anchor(rack, cable.to, exploded);
        // A cable without both ends is passed over but still counts towards kMaxCables.
        if (!a || !b) continue;
        const std::optional<Port> port = rack.port(cable.from);
        if (!port) continue;
        const Rgb c = color(port->signal);
        const MaterialRef m = material(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)), 0.5, 0);
        // Cables run behind the rack in 12 planes 7 mm apart, so that neighbours in the list do
        // not overlap; cable 12 shares the plane of cable 0. At a depth of 0.6, cable 0 runs at
        // -0.63 and cable 1 at -0.637. The extra 0.5 of the exploded view clears rear devices,
        // which move back by 0.45.
        const float zb = float(-depth - 0.03 - (exploded ? 0.5 : 0) - 0.007 * (i % 12));
        // Straight back from the first port, across at its height, up or down at the other port's
        // x, then forward to that port.
        const QList<QVector3D> path{*a, QVector3D(a->x(), a->y(), zb), QVector3D(b->x(), a->y(), zb),
                                    QVector3D(b->x(), b->y(), zb), *b};
        for (int k = 0; k + 1 < path.size(); ++k) tube(path[k], path[k + 1], m, scene);
        for (const QVector3D& point : path) {
            Node n;
            n.shape.kind = Shape::Kind::sphere;
            n.shape.radius = 0.0035;
            n.position = point;
            n.materials = {m};
            scene.nodes.append(n);
        }
    }
}

// Uses the same clamped bays, units and depth as dress, so both stay finite for odd racks. The
// distance starts at half the depth and adds 1.25 times the larger of width and height. With one
// bay, a depth of 0.6 and Hc at 1.0, that is 0.3 + 1.25 = 1.55, or 2.25 when exploded; the camera
// then stands to the right of the target by 0.42 of it.
Camera camera(const Rack& rack, bool exploded) {
    const double W = (builtBays(rack) - 1) * kBayPitch;
    const double Hc = rackUnits(rack) * kUnit + 0.2;
    const double D = rackDepth(rack);
    Camera cam;
    cam.target = QVector3D(float(W / 2), float(Hc / 2 - 0.06), float(-D / 2));
    const double distance = (exploded ? 0.7 : 0) + D / 2 + std::max(W + 0.58, Hc) * 1.25;
    cam.position = cam.target + QVector3D(float(distance * 0.42), float(Hc * 0.25), float(distance));
    return cam;
}

Dress dress(const Rack& rack) {
    Dress d;
    d.aim = QVector3D(float((builtBays(rack) - 1) * kBayPitch / 2), float(rackUnits(rack) * kUnit / 2),
                      float(-rackDepth(rack) / 2));
    // Follows the aim sideways and in depth, while its height stays at 4 however tall the rack is.
    d.light = QVector3D(d.aim.x() + 2, 4, d.aim.z() + 3);
    return d;
}

} // namespace zr::Export3D
