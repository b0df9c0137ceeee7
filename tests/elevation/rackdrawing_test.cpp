#include "elevation/rackdrawing.h"

#include "elevation/facecache.h"
#include "support.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::test;

namespace {

const DeviceSpec kOneU = spec("Marque", "Boîtier 1U", FaceStyle::compact, 1, 300);
const DeviceSpec kHalf = spec("AJA", "Mini", FaceStyle::converter, 1, 100, {ports(Signal::sdi, 2)}, true);

RackDrawing drawingOf(const Rack& rack, bool rear = false) {
    RackDrawing d;
    d.rack = rack;
    d.rearView = rear;
    return d;
}

QList<QString> names(const QList<VisibleDevice>& list) {
    QList<QString> out;
    for (const VisibleDevice& v : list)
        out.append(v.device.name + (v.showRear ? QStringLiteral(" (dos)") : QString()));
    return out;
}

// Draws without the process-wide photo bank.
struct NoPhotos {
    PhotoBank bank;
    RackDrawing operator()(RackDrawing d) {
        d.photos = &bank.pictures;
        return d;
    }
};

} // namespace

namespace zr::Elevation {
void PrintTo(const Move& m, std::ostream* os) {
    *os << "{bay " << m.bay << ", start " << m.start << ", lane " << m.lane << "}";
}
} // namespace zr::Elevation

TEST(RackDrawing, TheFrontShowsFrontDevicesAndTheRearShowsTheBacksNothingHides) {
    Rack rack;
    rack.units = 6;
    rack.devices = {mount(kOneU, "A", 0, 1), mount(kOneU, "B", 0, 2), mount(kOneU, "R", 0, 2, true)};
    EXPECT_EQ(names(drawingOf(rack).visible()), (QList<QString>{"A", "B"}));
    EXPECT_EQ(names(drawingOf(rack, true).visible()), (QList<QString>{"R", "A (dos)"}));

    struct Case {
        const char* name;
        int rearLane;
        bool frontShown;
    };
    // A front half-width device on lane 0 and a rear one at the same height: lane 0 at the rear is
    // the other physical half, lane 1 the same one.
    for (const Case& c :
         {Case{"rear lane 0 leaves it visible", 0, true}, Case{"rear lane 1 hides it", 1, false}}) {
        SCOPED_TRACE(c.name);
        Rack halves;
        halves.units = 4;
        halves.devices = {mount(kHalf, "F", 0, 2, false, 0), mount(kHalf, "R", 0, 2, true, c.rearLane)};
        const QList<VisibleDevice> v = drawingOf(halves, true).visible();
        EXPECT_EQ(v.size(), c.frontShown ? 2 : 1);
        if (c.frontShown) {
            const RackMetrics m;
            EXPECT_DOUBLE_EQ(m.deviceRect(halves, v[0].device, true).left(), 34);       // its own lane 0
            EXPECT_DOUBLE_EQ(m.deviceRect(halves, v[1].device, true).left(), 34 + 220); // seen from behind
        }
    }

    // A full-width rear device hides a half-width front one, and runs that only touch do not overlap.
    Rack mixed;
    mixed.units = 6;
    mixed.devices = {mount(kHalf, "F", 0, 3, false, 1), mount(kOneU, "R", 0, 3, true),
                     mount(kOneU, "G", 0, 4)};
    EXPECT_EQ(names(drawingOf(mixed, true).visible()), (QList<QString>{"R", "G (dos)"}));
}

TEST(RackDrawing, TheTooltipGivesModelHeightPositionAndAConflict) {
    Rack rack;
    rack.depthMM = 300;
    Device deep =
        mount(spec("Dell", "R650", FaceStyle::server, 1, 750), "Serveur", 0, 5, false, std::nullopt, 2);
    Device fine = mount(spec("", "Tiroir", FaceStyle::drawer, 2, 200), "T", 0, 1);
    rack.devices = {deep, fine};
    EXPECT_EQ(Elevation::tooltip(rack, deep),
              QString::fromUtf8("Dell R650 — 1 U, U5 +2 trous à U6\n\u26A0\uFE0F Conflit de profondeur"));
    EXPECT_EQ(Elevation::tooltip(rack, fine), QString::fromUtf8("Tiroir — 2 U, U1 à U2"));
}

TEST(RackDrawing, PhotosCloseToTheBoxProportionsAreStretchedOthersFitted) {
    const QSizeF box(440, RackMetrics{1}.unitHeight());
    EXPECT_TRUE(Elevation::stretchesPhoto(QSizeF(1100, 100), box)); // r ≈ 0.96
    EXPECT_FALSE(Elevation::stretchesPhoto(QSizeF(220, 100), box)); // r ≈ 0.19
    EXPECT_TRUE(Elevation::stretchesPhoto(QSizeF(11.42 * 0.8 + 0.01, 1), box));
    EXPECT_FALSE(Elevation::stretchesPhoto(QSizeF(11.42 * 1.25 + 0.1, 1), box));
    // An image without height counts as one point high, a box of 3 points or less as 1 point.
    EXPECT_TRUE(Elevation::stretchesPhoto(QSizeF(10, 0), QSizeF(10, 3)));
    EXPECT_TRUE(Elevation::stretchesPhoto(QSizeF(10, 0.5), QSizeF(10, 0)));
    EXPECT_FALSE(Elevation::stretchesPhoto(QSizeF(10, 0), QSizeF(10, 12)));
}

TEST(RackDrawing, ADragEndBecomesABayAStartInThirdsAndALane) {
    const RackMetrics m;
    Rack rack;
    rack.bays = 3;
    rack.units = 12;
    const Device full = mount(kOneU, "F", 0, 5, false, std::nullopt, 1); // start 13
    RackDrawing front = drawingOf(rack);
    struct Case {
        const char* name;
        QPointF by;
        bool fine;
        Elevation::Move expected;
    };
    const Case cases[] = {
        {"down 1.6 units by units", {0, 1.6 * m.unitHeight()}, false, {0, 7, 0}},
        {"down 1.6 units by thirds", {0, 1.6 * m.unitHeight()}, true, {0, 8, 0}},
        {"up half a unit rounds away from zero", {0, -0.5 * m.unitHeight()}, false, {0, 16, 0}},
        {"a bay and a half to the right", {1.5 * 458, 0}, false, {2, 13, 0}},
        {"far left is clamped to the first bay", {-5000, 0}, false, {0, 13, 0}},
        {"below the bottom is not clamped", {0, 20 * m.unitHeight()}, false, {0, 13 - 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Elevation::dragTarget(front, full, c.by, c.fine), c.expected);
    }

    // Seen from behind, bay 0 is the rightmost column: one step left is bay 1.
    RackDrawing rear = drawingOf(rack, true);
    const Device back = mount(kOneU, "B", 0, 5, true);
    EXPECT_EQ(Elevation::dragTarget(rear, back, {-458, 0}, false), (Elevation::Move{1, 12, 0}));

    // Half-width devices go to the bay and half under their centre; the lane is told as seen from
    // the device's own face.
    struct LaneCase {
        const char* name;
        bool rearMounted;
        bool rearView;
        int side;
        double dx;
        Elevation::Move expected;
    };
    const LaneCase lanes[] = {
        {"front, left half to right half", false, false, 0, 220, {0, 3, 1}},
        {"front, right half into the next bay's left half", false, false, 1, 238, {1, 3, 0}},
        {"front, stays in its half", false, false, 0, 100, {0, 3, 0}},
        {"rear device on the rear face, to the right half", true, true, 0, 220, {2, 3, 1}},
        {"front device seen from behind, dropped where it is", false, true, 1, 0, {2, 3, 1}},
        {"front device seen from behind, to the right half", false, true, 1, 220, {2, 3, 0}},
    };
    for (const LaneCase& c : lanes) {
        SCOPED_TRACE(c.name);
        Rack r;
        r.bays = 3;
        r.units = 12;
        const Device d = mount(kHalf, "H", c.rearView ? 2 : 0, 2, c.rearMounted, c.side);
        RackDrawing dr = drawingOf(r, c.rearView);
        const Elevation::Move got = Elevation::dragTarget(dr, d, {c.dx, 0}, false);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(RackDrawing, TheFrameDrawsBaysRailsHolesAndCaptionsWhereTheyBelong) {
    NoPhotos none;
    Rack one;
    one.units = 4;
    const RackMetrics m;
    const QImage img = render(none(drawingOf(one)), DrawStyle::dark(), 2, false);
    // Bay ground, rails and the first hole of the left rail (centred on the top third).
    EXPECT_TRUE(isColour(img, 34 + 220, 34 + 5, grey(0.04), 2));
    EXPECT_TRUE(isColour(img, 34 + 3, 34 + 20, grey(0.24), 2));
    EXPECT_TRUE(isColour(img, 34 + 440 - 3, 34 + 20, grey(0.24), 2));
    const double holeY = 34 + m.unitHeight() * 0.5 / 3;
    EXPECT_TRUE(isColour(img, 34 + 10, holeY, Qt::black, 2));
    EXPECT_TRUE(isColour(img, 34 + 420 + 10, holeY, Qt::black, 2));
    EXPECT_TRUE(isColour(img, 34 + 15, holeY, grey(0.24), 2));
    // The outline, 8 points in from the left edge, 3 points wide.
    EXPECT_TRUE(isColour(img, 8, 100, grey(0.55), 3));

    // Captions above the bays only when there are several.
    auto captionInk = [](const QImage& im, double cx) {
        int n = 0;
        for (double y = 34 - 15; y < 34 - 3; y += 0.5)
            for (double x = cx - 30; x < cx + 30; x += 0.5)
                if (at(im, x, y).alpha() > 0 && at(im, x, y) != grey(0.55)) ++n;
        return n;
    };
    EXPECT_EQ(captionInk(img, 34 + 220), 0);
    Rack two = one;
    two.bays = 2;
    const QImage front = render(none(drawingOf(two)), DrawStyle::dark(), 2, false);
    EXPECT_GT(captionInk(front, 34 + 220), 10);
    EXPECT_GT(captionInk(front, 34 + 458 + 220), 10);

    // Unit numbers stand in the left margin, and only when asked for.
    auto marginInk = [](const QImage& im) {
        int n = 0;
        for (double y = 40; y < 34 + 4 * 40; y += 0.5)
            for (double x = 13; x < 30; x += 0.5)
                if (at(im, x, y).alpha() > 0) ++n;
        return n;
    };
    RackDrawing plain = none(drawingOf(one));
    EXPECT_GT(marginInk(render(plain, DrawStyle::dark(), 2, false)), 20);
    plain.options.unitNumbers = false;
    EXPECT_EQ(marginInk(render(plain, DrawStyle::dark(), 2, false)), 0);
}

TEST(RackDrawing, BordersShowTheSelectionBeforeTheDepthConflict) {
    NoPhotos none;
    Rack rack;
    rack.units = 4;
    rack.depthMM = 300;
    Device deep = mount(spec("", "Profond", FaceStyle::panel, 1, 500), "Profond", 0, 3);
    Device plain = mount(spec("", "Plat", FaceStyle::panel, 1, 100), "Plat", 0, 1);
    DeviceGroup g;
    g.hex = 0x32D974;
    rack.groups = {g};
    plain.groupID = g.id;
    rack.devices = {deep, plain};
    RackDrawing d = none(drawingOf(rack));
    d.options.names = false;
    const RackMetrics m;
    const QRectF deepBox = m.deviceRect(rack, deep, false).adjusted(0, 1, 0, -1);
    const QRectF plainBox = m.deviceRect(rack, plain, false).adjusted(0, 1, 0, -1);

    QImage img = render(d, DrawStyle::dark(), 4, false);
    EXPECT_TRUE(isColour(img, deepBox.center().x(), deepBox.top(), DrawStyle::red(), 30));
    EXPECT_TRUE(isColour(img, plainBox.left() + 3, plainBox.center().y(), colourOfHex(0x32D974), 4));

    d.selection = deep.id;
    img = render(d, DrawStyle::dark(), 4, false);
    EXPECT_TRUE(isColour(img, deepBox.center().x(), deepBox.top(), DrawStyle::blue(), 30));
    d.options.groupColors = false;
    img = render(d, DrawStyle::dark(), 4, false);
    EXPECT_FALSE(isColour(img, plainBox.left() + 3, plainBox.center().y(), colourOfHex(0x32D974), 20));
}

TEST(RackDrawing, PhotosAreStretchedOrFittedOnADarkGround) {
    PhotoBank bank;
    const DeviceSpec wide = spec("Sony", "Large", FaceStyle::compact, 1, 100);
    const DeviceSpec narrow = spec("Sony", "Étroit", FaceStyle::compact, 1, 100);
    bank.front.insert(wide.id, photo(1100, 100, QColor(200, 40, 40)));
    bank.front.insert(narrow.id, photo(220, 100, QColor(40, 40, 200)));
    Rack rack;
    rack.units = 3;
    rack.devices = {mount(wide, "L", 0, 3), mount(narrow, "E", 0, 1)};
    RackDrawing d = drawingOf(rack);
    d.photos = &bank.pictures;
    d.options.names = false;
    const RackMetrics m;
    const QImage img = render(d, DrawStyle::dark(), 2, false);
    const QRectF wideBox = m.deviceRect(rack, rack.devices[0], false).adjusted(0, 1, 0, -1);
    const QRectF narrowBox = m.deviceRect(rack, rack.devices[1], false).adjusted(0, 1, 0, -1);
    // Stretched: its colour reaches the right end of the box.
    EXPECT_TRUE(isColour(img, wideBox.right() - 4, wideBox.center().y(), QColor(200, 40, 40), 8));
    // Fitted: the right part of the box is the dark ground, the photo stands in the middle.
    EXPECT_TRUE(isColour(img, narrowBox.right() - 10, narrowBox.center().y(), grey(0.09), 3));
    EXPECT_TRUE(isColour(img, narrowBox.center().x() + 20, narrowBox.center().y(), QColor(40, 40, 200), 8));
}

TEST(RackDrawing, ASecondPaintAsksThePhotoBankNothing) {
    PhotoBank bank;
    int asked = 0;
    FacePictures counted(
        [&](const DeviceSpec& s, PhotoStore::Side side) {
            ++asked;
            return side == PhotoStore::Side::front ? photo(1200, 110, QColor(qHash(s.id) % 255, 90, 90))
                                                   : QImage();
        },
        [&] { return bank.revision; });
    RackDrawing d = drawingOf(demoRack());
    d.photos = &counted;
    render(d);
    const int first = asked;
    const int resampled = counted.resamplings();
    EXPECT_GT(first, 0);
    render(d);
    EXPECT_EQ(asked, first);
    EXPECT_EQ(counted.resamplings(), resampled);
    // A change in the bank is seen at the next paint.
    ++bank.revision;
    render(d);
    EXPECT_EQ(asked, 2 * first);
}

TEST(RackDrawing, DemoRackFrontRearAndStyles) {
    NoPhotos none;
    const Rack rack = demoRack();
    RackDrawing front = none(drawingOf(rack));
    RackDrawing rear = none(drawingOf(rack, true));
    save(render(front, DrawStyle::dark(), 2), QStringLiteral("demo-front-dark"));
    save(render(rear, DrawStyle::dark(), 2), QStringLiteral("demo-rear-dark"));
    save(render(front, DrawStyle::light(), 2), QStringLiteral("demo-front-light"));
    DrawStyle strong = DrawStyle::light();
    strong.highContrast = true;
    strong.labelScale = 2;
    save(render(front, strong, 2), QStringLiteral("demo-front-light-contrast-large"));
    DrawStyle small = DrawStyle::dark();
    small.labelScale = 0.5;
    front.selection = rack.devices[1].id;
    save(render(front, small, 2), QStringLiteral("demo-front-dark-small-selected"));

    // The light style changes nothing inside the bays, only what stands on the background.
    const QImage dark = render(front, DrawStyle::dark(), 1, false);
    const QImage light = render(front, DrawStyle::light(), 1, false);
    EXPECT_EQ(at(dark, 300, 300), at(light, 300, 300));
}

TEST(RackDrawing, HalfWidthDevicesOnBothLanesAndBothFaces) {
    NoPhotos none;
    Rack rack;
    rack.name = QStringLiteral("Demi-largeurs");
    rack.bays = 2;
    rack.units = 4;
    const DeviceSpec a = spec("AJA", "ROI-SDI", FaceStyle::converter, 1, 150,
                              {ports(Signal::sdi, 2), ports(Signal::hdmi, 1)}, true);
    const DeviceSpec b =
        spec("Decimator", "MD-HX", FaceStyle::compact, 1, 120, {ports(Signal::sdi, 3)}, true);
    rack.devices = {mount(a, "Avant gauche", 0, 4, false, 0),  mount(b, "Avant droite", 0, 4, false, 1),
                    mount(a, "Arrière gauche", 0, 2, true, 0), mount(b, "Arrière droite", 0, 2, true, 1),
                    mount(a, "Avant seul", 1, 3, false, 0),    mount(b, "Arrière même côté", 1, 3, true, 1),
                    mount(a, "Avant visible", 1, 1, false, 0), mount(b, "Arrière autre côté", 1, 1, true, 0)};
    const QImage front = render(none(drawingOf(rack)), DrawStyle::dark(), 2);
    const QImage rear = render(none(drawingOf(rack, true)), DrawStyle::dark(), 2);
    save(front, QStringLiteral("half-width-front"));
    save(rear, QStringLiteral("half-width-rear"));
    // From behind, bay 2 is on the left: "Avant seul" is hidden by "Arrière même côté" on the same
    // physical half, "Avant visible" shows its back beside "Arrière autre côté".
    const QList<QString> shown = names(drawingOf(rack, true).visible());
    EXPECT_FALSE(shown.contains("Avant seul (dos)"));
    EXPECT_TRUE(shown.contains("Avant visible (dos)"));
    EXPECT_TRUE(shown.contains("Avant gauche (dos)"));
}

TEST(RackDrawing, DepthConflictIsOutlinedInRed) {
    NoPhotos none;
    Rack rack;
    rack.name = QStringLiteral("Conflit");
    rack.units = 6;
    rack.depthMM = 500;
    const DeviceSpec server =
        spec("Dell", "PowerEdge R750", FaceStyle::server, 2, 700, {ports(Signal::ethernet, 4)});
    const DeviceSpec ups = spec("APC", "SRT 1000", FaceStyle::power, 2, 300, {ports(Signal::power, 6)});
    const DeviceSpec router = spec("Blackmagic", "Videohub 20x20", FaceStyle::router, 1, 150);
    rack.devices = {mount(server, "Serveur trop profond", 0, 5), mount(ups, "Onduleur", 0, 1),
                    mount(ups, "Onduleur arrière", 0, 2, true), mount(router, "Grille", 0, 4)};
    ASSERT_EQ(rack.depthConflicts().size(), 3);
    save(render(none(drawingOf(rack)), DrawStyle::dark(), 2), QStringLiteral("depth-conflict-front"));
    save(render(none(drawingOf(rack, true)), DrawStyle::dark(), 2), QStringLiteral("depth-conflict-rear"));
}

TEST(RackDrawing, APdfPageGetsVectorsAndFullPhotosNotScreenPictures) {
    PhotoBank bank;
    Rack rack = demoRack();
    bank.front.insert(rack.devices[1].spec.id, photo(1200, 220, QColor(200, 40, 40)));
    RackDrawing d = drawingOf(rack);
    d.photos = &bank.pictures;
    rack.annotations = QList<RackNote>{RackNote::postit(false)};
    d.rack = rack;
    const int painted = FaceCache::shared().paintings();
    const int resampled = bank.pictures.resamplings();

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        const double scale = std::min(writer.width() / d.size().width(), writer.height() / d.size().height());
        p.scale(scale, scale);
        Elevation::paint(p, d, DrawStyle::light());
    }
    EXPECT_GT(pdf.data().size(), 10000);
    EXPECT_TRUE(pdf.data().startsWith("%PDF"));
    EXPECT_EQ(FaceCache::shared().paintings(), painted);
    EXPECT_EQ(bank.pictures.resamplings(), resampled);
}

TEST(FaceCache, FacesPaintedSideBySideAreThePicturesEachCallPaintsAlone) {
    // Models of every face style, fronts and backs (with and without cabled ports), some asked for
    // twice, at a few sizes.
    QList<DeviceSpec> specs;
    for (int i = 0; i < 16; ++i)
        specs.append(spec("Côte à côte", QStringLiteral("Modèle %1").arg(i), FaceStyle(i), 1 + i % 3, 300,
                          {ports(Signal::sdi, 2 + i % 3), ports(Signal::hdmi, 1)}, i % 5 == 0));
    QList<FaceCache::Wanted> wanted;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        const QSize pixels(300 + 40 * int(i % 4), 44 * (1 + int(i % 3)));
        const double ratio = i % 2 ? 2.0 : 1.0;
        wanted.append({&specs[i], false, {}, pixels, ratio});
        wanted.append({&specs[i], true, i % 3 ? QSet<QString>{QStringLiteral("SDI 1")} : QSet<QString>(), pixels, ratio});
        if (i % 4 == 0) wanted.append(wanted.last());
    }
    FaceCache prepared, alone;
    prepared.prepare(wanted);
    const int painted = prepared.paintings();
    EXPECT_EQ(painted, 2 * specs.size());
    for (const FaceCache::Wanted& w : wanted) {
        SCOPED_TRACE(qPrintable(w.spec->model + (w.rear ? QStringLiteral(" (dos)") : QString())));
        const QImage kept = w.rear ? prepared.rear(*w.spec, w.cabled, w.pixels, w.pixelRatio)
                                   : prepared.front(*w.spec, w.pixels, w.pixelRatio);
        const QImage made = w.rear ? alone.rear(*w.spec, w.cabled, w.pixels, w.pixelRatio)
                                   : alone.front(*w.spec, w.pixels, w.pixelRatio);
        EXPECT_EQ(kept.size(), w.pixels);
        EXPECT_EQ(kept.devicePixelRatio(), w.pixelRatio);
        EXPECT_EQ(kept.format(), made.format());
        EXPECT_TRUE(kept == made) << "not the picture painted alone";
    }
    // Every face was taken from those prepared, and preparing them again paints nothing.
    EXPECT_EQ(prepared.paintings(), painted);
    prepared.prepare(wanted);
    EXPECT_EQ(prepared.paintings(), painted);
}

TEST(RackDrawing, AFullRackPaintsEachOfItsFacesOnce) {
    // A rack of many models: the paint prepares their faces side by side, then copies them.
    Rack rack;
    rack.units = 20;
    for (int i = 0; i < 20; ++i)
        rack.devices.append(mount(spec("Pile", QStringLiteral("Modèle %1").arg(i), FaceStyle(i % 16), 1, 300,
                                       {ports(Signal::sdi, 4)}),
                                  QStringLiteral("Appareil %1").arg(i), 0, 1 + i));
    NoPhotos none;
    const RackDrawing d = none(drawingOf(rack));
    const int before = FaceCache::shared().paintings();
    const QImage first = render(d);
    const int painted = FaceCache::shared().paintings() - before;
    // A face per model and a picture per label, each painted once.
    EXPECT_EQ(painted, 2 * 20);
    // The same pixels as a paint that finds every face kept, and nothing painted again.
    const QImage second = render(d);
    EXPECT_EQ(FaceCache::shared().paintings() - before, painted);
    EXPECT_TRUE(first == second);
}

namespace {

// Whether rear device `p` hides front device `d` from behind, as the rule reads: same bay, holes
// in common, and not two half-width devices on different physical halves.
bool hidesFromBehind(const Device& p, const Device& d) {
    if (p.bay != d.bay || p.start() > d.end() || d.start() > p.end()) return false;
    if (!p.spec.isHalf() || !d.spec.isHalf()) return true;
    const auto physical = [](const Device& x) {
        const int lane = x.side && *x.side >= 1 ? 1 : 0;
        return x.rear ? 1 - lane : lane;
    };
    return physical(p) == physical(d);
}

// A rack of `bays` bays piled with full and half-width devices on both faces, some cabled.
Rack piledRack(QRandomGenerator& random, int bays, int count) {
    Rack rack;
    rack.units = 12;
    rack.bays = bays;
    for (int i = 0; i < count; ++i) {
        const bool half = random.bounded(3) == 0;
        const DeviceSpec s = spec("Marque", QStringLiteral("Modèle %1").arg(i % 5), FaceStyle(i % 16),
                                  1 + int(random.bounded(3)), 100 + 50 * int(random.bounded(6)),
                                  {ports(Signal::sdi, 4)}, half);
        rack.devices.append(mount(s, QStringLiteral("Appareil %1").arg(i), int(random.bounded(bays)),
                                  1 + int(random.bounded(10)), random.bounded(2) == 1,
                                  half ? std::optional<int>(int(random.bounded(2))) : std::nullopt,
                                  random.bounded(3) == 0 ? std::optional<int>(int(random.bounded(3))) : std::nullopt));
    }
    for (int i = 0; i + 1 < count; i += 3) {
        Cable c;
        c.from = {rack.devices[i].id, QStringLiteral("0.0")};
        c.to = {rack.devices[i + 1].id, QStringLiteral("0.1")};
        rack.cables.append(c);
    }
    return rack;
}

} // namespace

// Piled racks as a fuzzer makes them: from behind, exactly the front devices that no rear device
// hides show their backs, in the rack's order after the rear devices.
TEST(RackDrawing, FromBehindTheFrontDevicesNoRearDeviceHides) {
    QRandomGenerator random(20261227);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const Rack rack = piledRack(random, 1 + int(random.bounded(3)), 2 + int(random.bounded(60)));
        QList<QString> expected;
        for (const Device& d : rack.devices)
            if (d.rear) expected.append(d.name);
        for (const Device& d : rack.devices) {
            if (d.rear) continue;
            const bool hidden = std::any_of(rack.devices.cbegin(), rack.devices.cend(),
                                            [&](const Device& p) { return p.rear && hidesFromBehind(p, d); });
            if (!hidden) expected.append(d.name + QStringLiteral(" (dos)"));
        }
        EXPECT_EQ(names(drawingOf(rack, true).visible()), expected);
    }
}

// On screen a paint draws only what meets the painter's clip: inside any clip the pixels are those
// of the whole drawing, whichever devices, labels, captions, holes and unit numbers it cuts through.
TEST(RackDrawing, AClippedPaintDrawsInsideTheClipWhatTheWholePaintDraws) {
    NoPhotos none;
    QRandomGenerator random(7);
    Rack rack = piledRack(random, 4, 50);
    rack.units = 12;
    for (bool rear : {false, true}) {
        SCOPED_TRACE(rear ? "rear" : "front");
        RackDrawing d = none(drawingOf(rack, rear));
        d.selection = rack.devices[3].id;
        const QImage whole = render(d, DrawStyle::dark(), 1);
        const QSizeF size = d.size();
        const QRectF bay = d.metrics.bayRect(rack, 1, rear);
        const QRectF device = d.metrics.deviceRect(rack, rack.devices[5], rear);
        const QRectF clips[] = {
            {bay.left(), bay.top() - 18, bay.width(), 14},           // a bay's caption alone
            {device.left() - 2, device.bottom() + 0.5, device.width() + 4, 3}, // just under a device
            {0, 0, size.width() / 3, size.height()},                 // the unit numbers and a bay
            {size.width() / 2 - 37, 0, 61, size.height()},           // a strip across a bay's middle
            {0, size.height() / 2 - 13, size.width(), 29},           // across every bay
            {size.width() * 0.6 + 0.5, 20.5, 83, 47},                // a corner with captions
            {size.width() * 0.3, size.height() * 0.4, 5, 5},         // a few pixels
        };
        for (const QRectF& clip : clips) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 %2 %3 %4").arg(clip.x()).arg(clip.y()).arg(clip.width()).arg(clip.height())));
            const QImage part = picture(size, 1, [&](QPainter& p) {
                p.setClipRect(clip);
                Elevation::paint(p, d, DrawStyle::dark());
            }, DrawStyle::dark().background());
            EXPECT_EQ(differingInside(whole, part, clip), 0);
        }
    }
}
