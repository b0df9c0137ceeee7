// The flight case of one bay: laminate panels, aluminium profiles and corners, rivets, front frame,
// rails, handles and latches, the logo, the skid, castors and the lids; and the materials and the
// generated pictures the whole 3D model uses.

#include "export/scene3d.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr::Export3D {

QColor grey(double white) {
    return QColor::fromRgbF(float(white), float(white), float(white));
}

MaterialRef material(const QColor& color, double roughness, double metalness) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->roughness = roughness;
    m->metalness = metalness;
    return m;
}

MaterialRef material(const Picture& picture, double roughness, double metalness) {
    auto m = std::make_shared<Material>();
    m->picture = picture;
    m->roughness = roughness;
    m->metalness = metalness;
    return m;
}

// ---------------------------------------------------------------- pictures
// The pictures are described with y counting from the bottom; QPainter counts from the top, so each
// y is turned over (height − y) where it is placed.

const Picture& laminateTexture() {
    // Drawn at the first call and shared from then on, so the materials that use it point at one
    // image.
    static const Picture picture = [] {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(grey(0.05));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(grey(0.11), 2));
        // The lines start a full tile to the left and run past the right edge, so the corners are
        // crossed too. Their step of 16 divides the tile's 64 pixels, which makes the pattern meet
        // itself when the tile repeats.
        for (int l = -64; l <= 128; l += 16) {
            p.drawLine(QPointF(l, 64 - 0), QPointF(l + 64, 64 - 64));
            p.drawLine(QPointF(l, 64 - 64), QPointF(l + 64, 64 - 0));
        }
        p.end();
        return std::make_shared<const QImage>(image);
    }();
    return picture;
}

const Picture& laminateNormalMap() {
    static const Picture picture = [] {
        // The tile read as a height field (its grey level), differentiated across the tile's edges
        // since it repeats; the grain's lines stand out of the panel.
        const QImage& tile = *laminateTexture();
        const int w = tile.width(), h = tile.height();
        // The size is added before the remainder because -1 % 64 is -1 in C++; with it, x = -1
        // reads column 63.
        const auto height = [&](int x, int y) { return qGray(tile.pixel((x + w) % w, (y + h) % h)) / 255.0; };
        constexpr double relief = 24; // the slope of one grey step across a pixel
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double dx = (height(x + 1, y) - height(x - 1, y)) / 2 * relief;
                const double dy = (height(x, y + 1) - height(x, y - 1)) / 2 * relief;
                const double len = std::sqrt(dx * dx + dy * dy + 1);
                // Brings a component of the unit normal from -1 … 1 to 0 … 255. Where the tile is
                // flat, dx and dy are 0 and the pixel becomes (128, 128, 255).
                const auto channel = [&](double v) { return int(std::lround((v / len * 0.5 + 0.5) * 255)); };
                image.setPixel(x, y, qRgb(channel(-dx), channel(-dy), channel(1)));
            }
        return std::make_shared<const QImage>(image);
    }();
    return picture;
}

Picture railTexture(int units) {
    const int u = std::clamp(units, 1, kMaxBayUnits);
    // 64 pixels to the inch (0.0254 m), the same scale as across, since the rail that carries the
    // picture is one inch wide. The holes therefore keep their proportions.
    const int height = int(std::lround(u * kUnit / 0.0254 * 64));
    QImage image(64, height, QImage::Format_RGB32);
    image.fill(grey(0.17));
    QPainter p(&image);
    const double holeW = 64 * 0.2559055118110236;  // 6.5 mm
    const double holeH = 64 * 0.37401574803149606; // 9.5 mm
    for (int i = 0; i < u * 3; ++i) {
        // Three holes share the 1.75 inches of a unit, each in the middle of its third: the first
        // centre lies about 18.7 pixels above the bottom, the next about 37.3 higher.
        const double centreFromBottom = 64 * 1.75 * (i + 0.5) / 3;
        const double centreY = height - centreFromBottom;
        p.fillRect(QRectF(32 - holeW / 2, centreY - holeH / 2, holeW, holeH), grey(0.015));
    }
    p.end();
    return std::make_shared<const QImage>(image);
}

const Picture& studio() {
    static const Picture picture = [] {
        const int w = 1024, h = 512;
        QImage image(w, h, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs from y = 512 up to y = 0, so stop 0 is the dark bottom and stop 1 the
        // light top.
        QLinearGradient gradient(QPointF(0, h - 0), QPointF(0, h - h)); // bottom to top
        gradient.setColorAt(0, grey(0.04));
        gradient.setColorAt(0.5, grey(0.32));
        gradient.setColorAt(1, grey(0.78));
        p.fillRect(image.rect(), gradient);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // Turned over, the two white panels cover rows 72 to 182, in the upper half of the
        // picture.
        p.drawRoundedRect(QRectF(160, h - (330 + 110), 220, 110), 14, 14);
        p.drawRoundedRect(QRectF(600, h - (330 + 110), 220, 110), 14, 14);
        p.fillRect(QRectF(0, h - (250 + 6), 1024, 6), grey(0.9));
        p.end();
        return std::make_shared<const QImage>(image);
    }();
    return picture;
}

// ---------------------------------------------------------------- the case

int caseUnits(const Rack& rack, int bay) {
    // At least one unit, so that the case built from it keeps a height above zero whatever the
    // rack holds.
    return std::clamp(rack.unitsOf(bay), 1, kMaxBayUnits);
}

double caseDepth(const Rack& rack, int bay) {
    const double d = rack.depthOf(bay) / 1000;
    // Tested before the clamp, which would let NaN through, as each of its comparisons with NaN is
    // false.
    if (!std::isfinite(d)) return 0.6;
    return std::clamp(d, kMinBayDepth, kMaxBayDepth);
}

namespace {

enum class Axis { y, x, z };

QQuaternion axisRotation(Axis axis) {
    // A cylinder's axis is y; Euler angles (π/2, 0, 0) turn it onto z, (0, 0, π/2) onto x.
    switch (axis) {
    case Axis::z: return QQuaternion::fromAxisAndAngle(1, 0, 0, 90);
    case Axis::x: return QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    case Axis::y: break;
    }
    return {};
}

// Appends parts to the scene as nodes, each placed by its centre. It holds the scene by reference,
// so it must not outlive it.
struct Builder {
    Scene& scene;
    double chamferLimit = 0.0025;

    void box(double w, double h, double l, const MaterialRef& m, double x, double y, double z) {
        Node n;
        n.shape.kind = Shape::Kind::box;
        n.shape.width = w;
        n.shape.height = h;
        n.shape.length = l;
        // A chamfer of at most a third of the thinnest side leaves a flat face between two
        // opposite edges: a 4 mm sheet gets 1.33 mm, a 13 mm panel the full 2.5 mm limit.
        n.shape.chamfer = std::min(chamferLimit, std::min({w, h, l}) / 3);
        n.position = QVector3D(float(x), float(y), float(z));
        n.materials = {m};
        scene.nodes.append(n);
    }
    void cylinder(double r, double h, const MaterialRef& m, double x, double y, double z, Axis axis) {
        Node n;
        n.shape.kind = Shape::Kind::cylinder;
        n.shape.radius = r;
        n.shape.height = h;
        n.shape.segments = 24;
        n.position = QVector3D(float(x), float(y), float(z));
        n.rotation = axisRotation(axis);
        n.materials = {m};
        scene.nodes.append(n);
    }
};

// The pattern keeps its size on any panel, one tile per 30 mm, because the repeat counts follow
// the face: a side of 0.6 m takes 20 tiles. Panels of different sizes therefore need a material
// each.
MaterialRef laminateMaterial(double w, double h) {
    auto m = std::make_shared<Material>();
    m->picture = laminateTexture();
    m->roughness = 0.8;
    m->metalness = 0.05;
    m->repeatU = w / 0.03;
    m->repeatV = h / 0.03;
    m->normalMap = laminateNormalMap();
    m->normalIntensity = 0.25;
    return m;
}

} // namespace

// Appends the whole case of one bay to the scene, in metres. Heights count from the bottom of the
// lowest unit at y = 0 to H, the front is towards +z, and x is centred on the bay's multiple of
// kBayPitch. Most measures below are chosen so that neighbouring parts touch or overlap, so a
// change to one usually calls for a change to its neighbours.
void addCase(const Rack& rack, int bay, bool lids, Scene& scene, const std::optional<QImage>& logo) {
    // Quantities of the case.
    const int U = caseUnits(rack, bay);
    const double d = caseDepth(rack, bay);
    const double H = U * kUnit;
    // The end faces stand at z = 0.07 and z = -L; c is the length between them and zc its middle.
    // For a depth of 0.6, L is 0.72, c is 0.79 and zc is -0.325.
    const double L = d + 0.12;
    const double c = d + 0.19;
    const double zc = (0.07 - L) / 2;
    // top and bottom are the centre lines of the horizontal profiles, and also the outer faces of
    // the top and bottom panels, whose 13 mm end exactly there.
    const double top = H + 0.015;
    const double bottom = -0.015;
    const double bx = bay * kBayPitch;

    // Materials.
    const MaterialRef aluminium = material(grey(0.88), 0.3, 0.72);
    const MaterialRef blue = material(QColor::fromRgbF(0.08f, 0.27f, 0.85f), 0.55, 0);
    const MaterialRef steel = material(grey(0.55), 0.3, 0.95);
    const MaterialRef darkMetal = material(grey(0.2), 0.45, 0.6);
    const MaterialRef nearBlack = material(grey(0.02), 0.7, 0.1);
    const MaterialRef chrome = material(grey(0.9), 0.2, 1.0);
    const MaterialRef sideLaminate = laminateMaterial(c, H + 0.03);
    const MaterialRef topLaminate = laminateMaterial(kCaseWidth, c);
    const MaterialRef rail = material(railTexture(U), 0.5, 0.3);

    Builder b{scene};

    // 1. Panels.
    b.box(0.013, H + 0.03, c, sideLaminate, bx - 0.2678, H / 2, zc);   // left side panel
    // Half of the 13 mm thickness added to 0.2678 puts the outer face at 0.2743, the centre line
    // of the profiles that cover the panel's edges.
    b.box(0.013, H + 0.03, c, sideLaminate, bx + 0.2678, H / 2, zc);   // right side panel
    b.box(0.5486, 0.013, c, topLaminate, bx, H + 0.0085, zc);          // top panel
    b.box(0.5486, 0.013, c, topLaminate, bx, -0.0085, zc);             // bottom panel

    // 2. End-face profiles, front face then back face.
    for (double ze : {0.07, -L}) {
        b.box(0.016, H + 0.03, 0.016, aluminium, bx - 0.2743, H / 2, ze);
        b.box(0.016, H + 0.03, 0.016, aluminium, bx + 0.2743, H / 2, ze);
        b.box(0.5486, 0.016, 0.016, aluminium, bx, bottom, ze);
        b.box(0.5486, 0.016, 0.016, aluminium, bx, top, ze);
    }

    // 3. Length profiles.
    b.box(0.016, 0.016, c, aluminium, bx - 0.2743, bottom, zc);
    b.box(0.016, 0.016, c, aluminium, bx - 0.2743, top, zc);
    b.box(0.016, 0.016, c, aluminium, bx + 0.2743, bottom, zc);
    b.box(0.016, 0.016, c, aluminium, bx + 0.2743, top, zc);

    // 4. Corners.
    for (double ze : {0.07, -L}) {
        // Cubes of 26 mm cover the points where three 16 mm profiles meet, standing 5 mm proud of
        // them on each side.
        b.box(0.026, 0.026, 0.026, aluminium, bx - 0.2743, bottom, ze);
        b.box(0.026, 0.026, 0.026, aluminium, bx - 0.2743, top, ze);
        b.box(0.026, 0.026, 0.026, aluminium, bx + 0.2743, bottom, ze);
        b.box(0.026, 0.026, 0.026, aluminium, bx + 0.2743, top, ze);
    }

    // 5. Rivets. Positions are counted by step (no sum of steps drifting past a bound).
    for (double ze : {0.07, -L}) {
        // 8 mm is half a profile, so the rivet is centred on the profile's outer face and half of
        // its 3 mm stands out, forwards on the front face and backwards on the other.
        const double zr = ze > 0 ? ze + 0.008 : ze - 0.008;
        // Comes down to H above 0.07: a case of one unit is too low for upright rivets.
        if (top - 0.04 > 0.045) {
            for (int k = 0;; ++k) {
                const double y = 0.045 + k * 0.09;
                // The small margin keeps a position that falls on the bound out of the row,
                // whichever way rounding tips it.
                if (!(y < H - 0.025 - 1e-9)) break;
                b.cylinder(0.003, 0.003, chrome, bx - 0.2743, y, zr, Axis::z);
                b.cylinder(0.003, 0.003, chrome, bx + 0.2743, y, zr, Axis::z);
            }
        }
        for (int k = 0;; ++k) {
            // Gives five rivets, from -0.2043 to 0.1557; the sixth would be at 0.2457, past the
            // bound.
            const double s = -0.2043 + k * 0.09;
            if (!(s < 0.2243 - 1e-9)) break;
            b.cylinder(0.003, 0.003, chrome, bx + s, bottom, zr, Axis::z);
            b.cylinder(0.003, 0.003, chrome, bx + s, top, zr, Axis::z);
        }
    }

    // 6. Front frame.
    b.box(0.008, H + 0.004, 0.014, aluminium, bx - 0.2573, H / 2, 0.058);
    b.box(0.008, H + 0.004, 0.014, aluminium, bx + 0.2573, H / 2, 0.058);
    // 0.5226 is the clear width between the inner faces of the side panels (2 × 0.2613), and the
    // uprights end on those same faces.
    b.box(0.5226, 0.008, 0.014, aluminium, bx, 0.002, 0.058);
    b.box(0.5226, 0.008, 0.014, aluminium, bx, H - 0.002, 0.058);

    // 7. Rails: the rail picture on the front face, dark metal on the five others; no chamfer.
    const QList<MaterialRef> railFaces{rail, darkMetal, darkMetal, darkMetal, darkMetal, darkMetal};
    // The rails are 20 mm deep, so these centres put the outer faces of the front and back pairs
    // half a millimetre inside z = 0 and z = -d: the bay's depth is measured over the rails.
    for (const QVector3D& at : {QVector3D(float(bx - 0.2258), float(H / 2), float(-0.0105)),
                                QVector3D(float(bx - 0.2258), float(H / 2), float(-(d - 0.0105))),
                                QVector3D(float(bx + 0.2258), float(H / 2), float(-0.0105)),
                                QVector3D(float(bx + 0.2258), float(H / 2), float(-(d - 0.0105)))}) {
        Node n;
        n.shape.kind = Shape::Kind::box;
        n.shape.width = 0.0254;
        // The full H, since the rail picture was made for the same U: its holes line up with the
        // units only while both agree.
        n.shape.height = H;
        n.shape.length = 0.02;
        n.shape.chamfer = 0;
        n.position = at;
        n.materials = railFaces;
        scene.nodes.append(n);
    }

    // 8. Handles and latches, left side then right side.
    for (double s : {-1.0, 1.0}) {
        // Two handles per side, 22 % of the length either way from the middle; s mirrors each x
        // offset onto the other side.
        for (double zh : {zc + 0.22 * c, zc - 0.22 * c}) {
            // Reaches from 1 mm inside the panel to 5 mm outside it, so no gap shows behind the
            // dish.
            b.box(0.006, 0.075, 0.17, aluminium, bx + 0.2763 * s, H / 2, zh);             // dish
            // Nothing is cut out of the boxes: the recess is a dark block whose face stands 3 mm
            // in front of the dish.
            b.box(0.008, 0.05, 0.14, nearBlack, bx + 0.2783 * s, H / 2, zh);              // recess
            b.cylinder(0.007, 0.12, steel, bx + 0.2903 * s, H / 2, zh, Axis::z);          // grip
            // The legs span from inside the dish to inside the grip, and sit 5 mm short of the
            // grip's ends.
            b.cylinder(0.005, 0.016, steel, bx + 0.2853 * s, H / 2, zh - 0.055, Axis::x); // leg
            b.cylinder(0.005, 0.016, steel, bx + 0.2853 * s, H / 2, zh + 0.055, Axis::x); // leg
        }
        for (double yl : {0.2 * H, 0.8 * H}) {
            b.box(0.006, 0.055, 0.045, aluminium, bx + 0.2783 * s, yl, 0.03);                // plate
            b.box(0.012, 0.02, 0.03, steel, bx + 0.2863 * s, yl + 0.014, 0.03);              // body
            b.box(0.004, 0.034, 0.012, steel, bx + 0.2923 * s, yl - 0.01, 0.03);             // lever
            b.cylinder(0.004, 0.014, chrome, bx + 0.2863 * s, yl + 0.014, 0.03, Axis::x);    // pin
        }
    }

    // 9. Logo, in the band above the handles, on both sides.
    if (logo && !logo->isNull() && logo->height() > 0 && logo->width() > 0) {
        const double yb = H / 2 + 0.05;
        // The band runs from 50 mm above the middle, clear of the handles' 37.5 mm, to 20 mm below
        // the top. It equals H / 2 - 0.055, so with the test below the logo appears from five
        // units up.
        const double e = top - 0.02 - yb;
        if (e > 0.04) {
            const double pw = logo->width(), ph = logo->height();
            // The height is held to 90 % of the band and to 0.14, the width to 70 % of the case.
            // With a band of 0.2, a case of 0.79 and a picture of 400 × 100, the height limit
            // would give 0.56, so the width limit wins: 0.553.
            const double width = std::min(0.7 * c, std::min(0.9 * e, 0.14) * pw / ph);
            // Taken back from the final width, so the picture's proportions hold whichever limit
            // applied.
            const double height = width * ph / pw;
            auto m = std::make_shared<Material>();
            m->picture = std::make_shared<const QImage>(*logo);
            m->lighting = Material::Lighting::constant;
            m->doubleSided = false;
            m->seeThrough = true;
            const MaterialRef logoMaterial = m;
            // Each plane floats 0.8 mm outside its panel, as two surfaces in the same place would
            // flicker. The quarter turns make the left one face -x and the right one +x, which
            // matters because they are single-sided.
            for (const auto& [x, turn] : {std::pair{bx - 0.2751, -90.0}, std::pair{bx + 0.2751, 90.0}}) {
                Node n;
                n.shape.kind = Shape::Kind::plane;
                n.shape.width = width;
                n.shape.height = height;
                n.position = QVector3D(float(x), float(yb + e / 2), float(zc));
                n.rotation = QQuaternion::fromAxisAndAngle(0, 1, 0, float(turn));
                n.materials = {logoMaterial};
                scene.nodes.append(n);
            }
        }
    }

    // 10. Skid.
    b.box(0.5286, 0.016, c - 0.03, nearBlack, bx, -0.023, zc);

    // 11. Castors, left then right, front then back; the wheels touch y = −0.129.
    for (double s : {-1.0, 1.0}) {
        // Both rows stand 70 mm in from their end face: z = 0 from the front at 0.07, and 0.07 - L
        // from the back at -L.
        for (double zk : {0.0, 0.07 - L}) {
            const double xk = bx + 0.2193 * s;
            // Downwards the parts stack without a gap: the skid ends at -0.031 where the plate
            // starts, and the plate at -0.037 where the fork cheeks start.
            b.box(0.06, 0.006, 0.08, steel, xk, -0.034, zk);                           // plate
            b.cylinder(0.003, 0.004, chrome, xk - 0.022, -0.0305, zk - 0.03, Axis::y); // bolts
            b.cylinder(0.003, 0.004, chrome, xk - 0.022, -0.0305, zk + 0.03, Axis::y);
            b.cylinder(0.003, 0.004, chrome, xk + 0.022, -0.0305, zk - 0.03, Axis::y);
            b.cylinder(0.003, 0.004, chrome, xk + 0.022, -0.0305, zk + 0.03, Axis::y);
            b.box(0.004, 0.06, 0.04, steel, xk - 0.019, -0.067, zk);                   // fork cheeks
            b.box(0.004, 0.06, 0.04, steel, xk + 0.019, -0.067, zk);
            // 28 mm wide between cheeks 34 mm apart, which leaves 3 mm on each side; the hub
            // enters the cheeks and the axle ends flush with their outer faces.
            b.cylinder(0.04, 0.028, blue, xk, -0.089, zk, Axis::x);                    // wheel
            b.cylinder(0.02, 0.036, aluminium, xk, -0.089, zk, Axis::x);               // hub
            b.cylinder(0.006, 0.042, chrome, xk, -0.089, zk, Axis::x);                 // axle
        }
    }

    // 12. Lids, 12 mm in front of the front face and behind the back face.
    if (lids) {
        const MaterialRef lidLaminate = laminateMaterial(kCaseWidth, H + 0.03);
        lid(0.082, bay, kCaseWidth, -0.015, H + 0.015, scene, lidLaminate, aluminium, steel);
        lid(-0.012 - L, bay, kCaseWidth, -0.015, H + 0.015, scene, lidLaminate, aluminium, steel);
    }
}

// Builds one lid centred on z from its outer outline. The outline must be more than 30 mm wide and
// high, or the panel's size falls to zero or below; addCase passes H + 0.03, which leaves a panel
// of height H.
void lid(double z, int bay, double outerW, double outerBottom, double outerTop, Scene& scene,
         const MaterialRef& laminate, const MaterialRef& alu, const MaterialRef& steel) {
    const double x0 = bay * kBayPitch;
    const double w = outerW - 0.03;
    const double h = outerTop - outerBottom - 0.03;
    const double ym = (outerBottom + outerTop) / 2;
    Builder b{scene, 0.002};
    b.box(w, h, 0.014, laminate, x0, ym, z);                                        // panel
    // Centred 16 mm inside the outline and 16 mm wide, the edge covers the panel's border, which
    // ends 15 mm inside it.
    b.box(0.016, h, 0.02, alu, x0 - (outerW / 2 - 0.016), ym, z);                   // left edge
    b.box(0.016, h, 0.02, alu, x0 + (outerW / 2 - 0.016), ym, z);                   // right edge
    b.box(w, 0.016, 0.02, alu, x0, outerBottom + 0.016, z);                         // bottom edge
    b.box(w, 0.016, 0.02, alu, x0, outerTop - 0.016, z);                            // top edge
    // The plate starts at z + 0.007, right on the panel's face, and the handle sinks 3 mm into the
    // plate.
    b.box(0.05, 0.03, 0.01, alu, x0 - 0.09, outerBottom + 0.06, z + 0.012);         // left keeper plate
    b.box(0.03, 0.012, 0.012, steel, x0 - 0.09, outerBottom + 0.06, z + 0.02);      // left handle
    b.box(0.05, 0.03, 0.01, alu, x0 + 0.09, outerBottom + 0.06, z + 0.012);         // right keeper plate
    b.box(0.03, 0.012, 0.012, steel, x0 + 0.09, outerBottom + 0.06, z + 0.02);      // right handle
}

} // namespace zr::Export3D
