/*
 * Checks the geometry, selection rules and painting of the cable diagram on a rack of three boxes
 * in one row. Tests set fields of d, such as the selection, callbacks or zones, and pass it on
 * with a layout, which has to be retaken once box places or shown ports change. Drops, drags and
 * hits are compared as returned values. Painting is judged from the pixels of images in memory,
 * or, for absurd input, by coming through at all.
 */
#include "cabling/linkdiagram.h"

#include "model/links_fixtures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

Device box(const QString& name, Category category, QList<PortGroup> groups, int u = 1) {
    Device d = makeDevice(name, std::move(groups));
    d.spec.category = category;
    d.u = u;
    return d;
}

// A source with an SDI output and an HDMI output, a monitor with an HDMI input, a "both" HDMI and
// an HDMI output, and a recorder whose SDI input is cabled.
struct DiagramFixture : ::testing::Test {
    Rack rack;
    Device source = box("Source", Category::source,
                        {portGroup(Signal::sdi, PortDirection::output, 1, "SDI"),
                         portGroup(Signal::hdmi, PortDirection::output, 1, "HDMI"),
                         portGroup(Signal::hdmi, PortDirection::input, 1, "HDMI in")});
    Device monitor = box("Moniteur", Category::monitor,
                         {portGroup(Signal::hdmi, PortDirection::both, 1, "HDMI io"),
                          portGroup(Signal::hdmi, PortDirection::output, 1, "Loop"),
                          portGroup(Signal::hdmi, PortDirection::input, 1, "HDMI in")},
                         5);
    Device recorder = box("Enregistreur", Category::processor,
                          {portGroup(Signal::sdi, PortDirection::input, 1, "SDI in")}, 3);
    LinkDiagram d;

    DiagramFixture() {
        // The monitor is listed second but stands rightmost, at x 710 against the recorder's 390,
        // so list order does not give the order in the row.
        rack.devices = {source, monitor, recorder};
        rack.synoptiqueRows = 1;
        Cable c;
        // Port keys are group index and port index: "0.0" is the source's SDI output here, and
        // "2.0" would be its HDMI input.
        c.from = {source.id, "0.0"};
        c.to = {recorder.id, "0.0"};
        rack.cables = {c};
        d = LinkDiagram::readOnly(rack, SignalSet::all());
        // DropTargets looks up the dot of the monitor's 1.0, which has no cable, so uncabled ports
        // need a place in the layout as well.
        d.allPorts = true;
    }
    LinkLayout layout() const { return Diagram::layout(d); }
};

TEST_F(DiagramFixture, DropTargets) {
    const LinkLayout l = layout();
    const QRectF mon = l.frames.value(monitor.id);
    const PortRef hdmiOut{source.id, "1.0"};
    const PortRef hdmiIn{source.id, "2.0"};
    const QPointF loopDot = l.ports.value({monitor.id, "1.0"});
    struct Case {
        const char* name;
        QPointF at;
        PortRef from;
        std::optional<PortRef> ref;
        bool error;
    };
    // On a body the opposite direction wins over the "both" port, although that one, 0.0, is
    // listed first: a dragged input gets 1.0, a dragged output 2.0. Empty space and the own box
    // give neither port nor error; the recorder gives an error because its one SDI input is
    // cabled.
    const Case cases[] = {
        {"on a strip: that port, whatever its direction", loopDot + QPointF(-20, 0), hdmiOut, PortRef{monitor.id, "1.0"},
         false},
        {"input dropped on a body: the output is preferred", {mon.center().x(), mon.top() + 4}, hdmiIn,
         PortRef{monitor.id, "1.0"}, false},
        {"output dropped on a body: the input comes first", {mon.center().x(), mon.top() + 4}, hdmiOut,
         PortRef{monitor.id, "2.0"}, false},
        {"nothing there", {-50, -50}, hdmiOut, std::nullopt, false},
        {"own box, outside the strips", l.frames.value(source.id).center(), hdmiOut, std::nullopt, false},
        {"no free compatible port", l.frames.value(recorder.id).center() + QPointF(0, -10), PortRef{source.id, "0.0"},
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagram::Drop drop = Diagram::dropTarget(rack, l, c.at, c.from);
        EXPECT_EQ(drop.ref, c.ref);
        EXPECT_EQ(drop.error.has_value(), c.error);
    }
    const Diagram::Drop refused =
        Diagram::dropTarget(rack, l, l.frames.value(recorder.id).center() + QPointF(0, -10), PortRef{source.id, "0.0"});
    EXPECT_EQ(refused.error, QStringLiteral("Enregistreur n'a pas de port SDI libre compatible."));

    // With only the port of direction both free, it is taken.
    Rack r = rack;
    Cable a, b;
    // These two cables use up the monitor's output 1.0 and input 2.0 and leave 0.0 as its one free
    // HDMI port.
    a.from = {monitor.id, "1.0"};
    a.to = {source.id, "2.0"};
    rack.cables.append(a);
    b.from = {source.id, "1.0"};
    b.to = {monitor.id, "2.0"};
    rack.cables.append(b);
    Device other = box("Autre", Category::source, {portGroup(Signal::hdmi, PortDirection::input, 1, "In")});
    rack.devices.append(other);
    const LinkLayout l2 = LinkLayout::make(rack, std::nullopt, SignalSet::all(), {}, 1, true);
    const QRectF m2 = l2.frames.value(monitor.id);
    EXPECT_EQ(Diagram::dropTarget(rack, l2, {m2.center().x(), m2.top() + 4}, PortRef{other.id, "0.0"}).ref,
              (PortRef{monitor.id, "0.0"}));
}

TEST_F(DiagramFixture, BoxDragsRoundSnapAndClamp) {
    d.onDevicesMove = [](const QHash<QUuid, QPointF>&) {};
    const LinkLayout base = layout();
    const QRectF rec = base.frames.value(recorder.id);
    const QRectF mon = base.frames.value(monitor.id);
    struct Case {
        const char* name;
        QPointF translation;
        QPointF corner;
        bool guideX;
    };
    // The recorder (x 390) and the monitor (x 710) stand 90 apart, right edge 620 to left 710.
    const Case cases[] = {
        {"rounded to ten", {13, -4}, rec.topLeft() + QPointF(10, 0), false},
        {"no offset", {4, -4.5}, rec.topLeft(), false},
        {"right edge 5 from the next box's left edge: lands against it", {85, 200}, {mon.left() - 230, rec.top() + 200},
         true},
        {"8 away: no snap", {82, 200}, {rec.left() + 80, rec.top() + 200}, false},
        {"past the corner: clamped at 0", {-2000, -2000}, {0, 0}, false},
    };
    // A shift of 13 becomes 10. At 85 the right edge comes to 705, near enough to 710 to snap;
    // rounding to 90 would give the same corner, so the guide is what tells them apart. At 82 it
    // comes to 702 and is merely rounded to 80.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Diagram::BoxDrag drag = Diagram::dragBoxes(d, base, recorder.id, c.translation);
        EXPECT_EQ(drag.corners.size(), 1);
        EXPECT_EQ(drag.corners.value(recorder.id), c.corner);
        EXPECT_EQ(drag.guideX.has_value(), c.guideX);
        if (c.guideX) {
            EXPECT_EQ(*drag.guideX, mon.left());
        }
    }
    // A multiple selection moves together, and none of its boxes is a snap target.
    d.multi = {recorder.id, monitor.id, source.id};
    // With the monitor in the selection, the same 85 finds no edge to snap to and is rounded to
    // 90, which the monitor takes too.
    const Diagram::BoxDrag group = Diagram::dragBoxes(d, base, recorder.id, {85, 200});
    EXPECT_EQ(group.corners.size(), 3);
    EXPECT_EQ(group.corners.value(monitor.id), mon.topLeft() + QPointF(90, 200));
    EXPECT_FALSE(group.guideX.has_value());
    d.multi = {recorder.id};
    EXPECT_EQ(Diagram::dragBoxes(d, base, recorder.id, {0, 0}).corners.size(), 1);
}

TEST_F(DiagramFixture, SelectionsByShiftClickAndMarquee) {
    d.selection = source.id;
    EXPECT_EQ(Diagram::shiftClick(d, monitor.id), (QSet<QUuid>{source.id, monitor.id}));
    EXPECT_TRUE(Diagram::shiftClick(d, source.id).isEmpty());
    d.multi = {monitor.id, recorder.id};
    // The source is still the single selection, but a filled multi takes precedence, so it does
    // not enter the result.
    EXPECT_EQ(Diagram::shiftClick(d, recorder.id), QSet<QUuid>{monitor.id});
    const LinkLayout l = layout();
    const QRectF a = l.frames.value(recorder.id), b = l.frames.value(monitor.id);
    // The rectangle runs from centre to centre and encloses neither box: overlapping is enough.
    EXPECT_EQ(Diagram::inMarquee(l, QRectF(a.center(), b.center())), (QSet<QUuid>{recorder.id, monitor.id}));
    EXPECT_TRUE(Diagram::inMarquee(l, QRectF(-100, -100, 50, 50)).isEmpty());
}

TEST(Diagram, ZoneMovesAndResizes) {
    SynoptiqueZone z;
    // The point is an offset from the default frame, 380 × 240 at (40, 40): 14 and 26 count as 10
    // and 30.
    EXPECT_EQ(Diagram::movedZone(z, {14, 26}), QRectF(50, 70, 380, 240));
    // The top-left handle dragged past the bottom-right corner: 60 × 40, that corner kept.
    EXPECT_EQ(Diagram::resizedZone(z, 0, {900, 900}), QRectF(360, 240, 60, 40));
    // Here the point is the pointer's position, not an offset: 503 and 296 round to 500 and 300,
    // and less the fixed corner at 40 that makes 460 × 260. Handle 3 is the bottom-right one, so
    // the top-left corner stays put.
    EXPECT_EQ(Diagram::resizedZone(z, 3, {503, 296}), QRectF(40, 40, 460, 260));
    EXPECT_EQ(Diagram::resizedZone(z, 3, {0, 0}), QRectF(40, 40, 60, 40));
}

TEST_F(DiagramFixture, HitsFromTheTopLayerDown) {
    SynoptiqueZone free;
    free.x = 0;
    free.y = 0;
    free.w = 2000;
    free.h = 1000;
    SynoptiqueZone locked = free;
    locked.id = QUuid::createUuid();
    locked.locked = true;
    d.rack.zones = QList<SynoptiqueZone>{free};
    const LinkLayout l = layout();
    const QPointF dot = l.ports.value({source.id, "0.0"});
    using K = Diagram::Hit::Kind;
    EXPECT_EQ(Diagram::hitTest(d, l, {}, dot).kind, K::port);
    EXPECT_EQ(Diagram::hitTest(d, l, {}, l.frames.value(monitor.id).topLeft() + QPointF(100, 5)).kind, K::box);
    // A corner of the rectangle, outside the rounded shape, is the zone's.
    EXPECT_EQ(Diagram::hitTest(d, l, {}, {0.5, 0.5}).kind, K::zone);
    d.zoneSelection = free.id;
    EXPECT_EQ(Diagram::hitTest(d, l, {}, {0.5, 0.5}).kind, K::zone); // no handles without onZoneFrame
    d.onZoneFrame = [](const QUuid&, const QRectF&) {};
    const Diagram::Hit h = Diagram::hitTest(d, l, {}, {1995, 995});
    EXPECT_EQ(h.kind, K::handle);
    EXPECT_EQ(h.corner, 3);
    // The frame is the same, so l still fits. The zone is selected and the callback set, so it is
    // the lock that removes the handles.
    d.rack.zones = QList<SynoptiqueZone>{locked};
    d.zoneSelection = locked.id;
    EXPECT_EQ(Diagram::hitTest(d, l, {}, {1995, 995}).kind, K::zone);
    EXPECT_EQ(Diagram::hitTest(d, l, {}, {2100, 995}).kind, K::background);
    // A handle drag starts at once, while a box has to be pulled by 6 first, which keeps a
    // slightly shaky click from moving it.
    EXPECT_EQ(Diagram::dragThreshold(K::handle), 0);
    EXPECT_EQ(Diagram::dragThreshold(K::box), 6);
}

// Paints with an empty interaction state onto an image the size of the canvas. The fill comes
// first because a new QImage holds undefined pixels.
QImage render(const LinkDiagram& d, const DrawStyle& style) {
    const LinkLayout l = Diagram::layout(d);
    const QSizeF s = canvasSize(d.rack, l);
    QImage img(s.toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(style.background());
    QPainter p(&img);
    Diagram::paint(p, d, {}, l, style);
    return img;
}

TEST_F(DiagramFixture, CablesFadeAwayFromTheSelectedDevice) {
    // The cable runs straight along y 62 from the source's right edge to the recorder's left one.
    const LinkLayout l = layout();
    const QPointF a = l.ports.value({source.id, "0.0"});
    const QPointF b = l.ports.value({recorder.id, "0.0"});
    // At different heights the midpoint would miss the cable and the colour distances would mean
    // nothing, so the test stops here.
    ASSERT_EQ(a.y(), b.y());
    const QPoint mid(int((a.x() + b.x()) / 2), int(a.y()));
    const QColor bg = DrawStyle::dark().background();
    const auto distance = [&](QColor c) {
        return std::abs(c.red() - bg.red()) + std::abs(c.green() - bg.green()) + std::abs(c.blue() - bg.blue());
    };
    const int plain = distance(render(d, DrawStyle::dark()).pixelColor(mid));
    // The cable does not end at the monitor, so it fades to under a third of its plain distance
    // from the background; high contrast keeps more of it. Selecting the recorder, one of its
    // ends, leaves the pixel unchanged.
    d.selection = monitor.id;
    const int faded = distance(render(d, DrawStyle::dark()).pixelColor(mid));
    DrawStyle contrast = DrawStyle::dark();
    contrast.highContrast = true;
    const int contrasted = distance(render(d, contrast).pixelColor(mid));
    d.selection = recorder.id;
    const int own = distance(render(d, DrawStyle::dark()).pixelColor(mid));
    EXPECT_GT(plain, 100);
    EXPECT_LT(faded, plain / 3);
    EXPECT_GT(contrasted, faded);
    EXPECT_EQ(own, plain);
}

TEST_F(DiagramFixture, TheStillAndLiveLayersDrawTheWholeCanvas) {
    // Two more cables, one of which moves with the dragged monitor.
    Cable a, b;
    a.from = {source.id, "1.0"};
    a.to = {monitor.id, "2.0"};
    b.from = {monitor.id, "1.0"};
    b.to = {source.id, "2.0"};
    d.rack.cables += {a, b};
    d.allPorts = false;
    const LinkLayout base = layout();
    LinkDiagramState s;
    s.deviceDrag = {{monitor.id, base.frames.value(monitor.id).topLeft() + QPointF(-40, 120)}};
    const LinkLayout moving = Diagram::layout(d, s);
    const QSizeF size = canvasSize(d.rack, moving);
    const auto draw = [&](const QList<Diagram::Layer>& layers) {
        QImage img(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        for (const Diagram::Layer& layer : layers)
            Diagram::paint(p, d, s, moving, DrawStyle::dark(), layer);
        return img;
    };
    const QImage plain = draw({Diagram::Layer{}});
    // Order matters: the still layer is painted first and the live one over it, into the same
    // image.
    const QImage layered = draw({Diagram::Layer::still({monitor.id}), Diagram::Layer::live({monitor.id})});
    const QImage stillOnly = draw({Diagram::Layer::still({monitor.id})});
    int differing = 0, lit = 0, left = 0;
    const QRect monitorBox = moving.frames.value(monitor.id).toAlignedRect();
    // The moving cables are drawn over the still boxes and their rows, not under them.
    const auto underStill = [&](int x, int y) {
        for (const Device* still : {&source, &recorder})
            if (moving.frames.value(still->id).adjusted(-10, -10, 10, 10).contains(x, y)) return true;
        return false;
    };
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb p = plain.pixel(x, y), q = layered.pixel(x, y);
            if (qGray(p) > 20) ++lit;
            // Differences of up to 12 over the three channels are let pass, and pixels on or
            // within 10 of a still box are skipped, since the drawing order differs there.
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 12 &&
                !underStill(x, y))
                ++differing;
            if (monitorBox.contains(x, y) && qGray(stillOnly.pixel(x, y)) > 20) ++left;
        }
    // Two blank images would agree as well, so the comparison means something only if enough was
    // drawn.
    EXPECT_GT(lit, 1000);
    EXPECT_LT(differing, 20); // only where a moving cable crosses a still one
    EXPECT_EQ(left, 0);       // the still layer leaves the moving box out
}

TEST_F(DiagramFixture, BadInputDrawsWithoutACrash) {
    Rack r = rack;
    Cable dangling;
    // One end names a device that is not in the rack, the other a port that the monitor does not
    // have.
    dangling.from = {QUuid::createUuid(), "9.9"};
    dangling.to = {monitor.id, "7.7"};
    r.cables.append(dangling);
    SynoptiqueZone z;
    z.deviceIDs = {QUuid::createUuid(), source.id};
    z.x = 1e9;
    SynoptiqueZone far;
    far.x = -1e9;
    far.w = 1e9;
    r.zones = QList<SynoptiqueZone>{z, far};
    r.nodePos = QMap<QUuid, Point>{{monitor.id, Point{1e7, -5e6}}};
    LinkDiagram rd = LinkDiagram::readOnly(r);
    const LinkLayout l = Diagram::layout(rd);
    // The size is fixed because an image stretched to these coordinates could not be allocated.
    QImage img(400, 300, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    Diagram::paint(p, rd, {}, l, DrawStyle::light());
    p.end();
    // A drag whose starting device is unknown still gets an answer, and it is no port.
    EXPECT_FALSE(Diagram::dropTarget(r, l, {0, 0}, dangling.from).ref.has_value());
}

} // namespace
} // namespace zr
