#include "cabling/linkcanvas.h"

#include "model/links_fixtures.h"
#include "model/numbers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// Six columns of four devices, each cabled to the next column's devices, a zone around two boxes
// of the second column and a free zone: a canvas larger than its 640 × 420 window.
Rack showRack() {
    Rack rack;
    const Category columns[] = {Category::camera,  Category::router,    Category::processor,
                                Category::monitor, Category::converter, Category::recorder};
    QList<QList<QUuid>> ids;
    for (int c = 0; c < 6; ++c) {
        ids.append(QList<QUuid>());
        for (int i = 0; i < 4; ++i) {
            Device d = makeDevice(QStringLiteral("Appareil %1.%2").arg(c).arg(i),
                                  {portGroup(Signal::sdi, PortDirection::input, 4, "SDI in"),
                                   portGroup(i % 2 ? Signal::hdmi : Signal::sdi, PortDirection::output, 4, "Sortie")});
            d.spec.category = columns[c];
            d.u = 40 - 3 * i;
            ids.last().append(d.id);
            rack.devices.append(d);
        }
    }
    for (int c = 0; c + 1 < 6; ++c)
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k) {
                Cable cable;
                cable.from = {ids[c][i], QStringLiteral("1.%1").arg(k)};
                cable.to = {ids[c + 1][(i + k) % 4], QStringLiteral("0.%1").arg(i % 4)};
                if (!rack.cableAt(cable.to)) rack.cables.append(cable);
            }
    SynoptiqueZone around;
    around.name = QStringLiteral("Régie");
    around.deviceIDs = {ids[1][0], ids[1][1], ids[1][3]};
    SynoptiqueZone free;
    free.name = QStringLiteral("Plateau");
    free.x = 700;
    free.y = 500;
    free.w = 500;
    free.h = 300;
    free.border = SynoptiqueZone::Border::dashed;
    rack.zones = QList<SynoptiqueZone>{around, free};
    rack.synoptiqueRows = 1;
    return rack;
}

struct CanvasFixture : ::testing::Test {
    QScrollArea scroll;
    LinkCanvas* canvas = new LinkCanvas;
    Rack rack = showRack();

    CanvasFixture() {
        LinkDiagram d = LinkDiagram::readOnly(rack, SignalSet::exported());
        d.onDevicesMove = [](const QHash<QUuid, QPointF>&) {};
        d.onSelect = [](const QUuid&) {};
        d.onMulti = [](const QSet<QUuid>&) {};
        d.onZoneFrame = [](const QUuid&, const QRectF&) {};
        d.onZoneSelect = [](const std::optional<QUuid>&) {};
        d.zoneSelection = rack.zones->at(1).id;
        d.selection = rack.devices[6].id;
        canvas->setDiagram(d);
        scroll.setWidget(canvas);
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.resize(640, 420);
        scroll.show();
    }
    // The window as the screen shows it.
    QImage shown() {
        QApplication::processEvents();
        return scroll.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The same part of the canvas drawn from scratch: the still layer, then the live layer over it.
    QImage drawn() const {
        QImage img(scroll.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(canvas->drawStyle().background());
        QPainter p(&img);
        p.translate(canvas->pos());
        p.scale(canvas->zoom(), canvas->zoom());
        const QSet<QUuid> moving = canvas->drawnLive();
        LinkDiagram d = canvas->diagram();
        Diagram::paint(p, d, canvas->state(), canvas->layout(), canvas->drawStyle(), Diagram::Layer::still(moving));
        Diagram::paint(p, d, canvas->state(), canvas->layout(), canvas->drawStyle(), Diagram::Layer::live(moving));
        return img;
    }
    void mouse(QEvent::Type type, QPointF at) {
        const QPointF w = at * canvas->zoom();
        QMouseEvent event(type, w, canvas->mapToGlobal(w), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    QPointF middleOf(int device) const { return canvas->layout().frames.value(rack.devices[device].id).center(); }
    // Scrolls, drags a box and a zone, zooms and restyles, comparing the window at each step.
    void walk(int device);
};

// The pixels that differ by more than `levels` in a channel.
int differing(const QImage& a, const QImage& b, int levels = 0) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > levels || std::abs(qGreen(p) - qGreen(q)) > levels ||
                std::abs(qBlue(p) - qBlue(q)) > levels)
                ++n;
        }
    return n;
}

// Each step changes the canvas as a user would; the window then shows what a paint from scratch
// draws, though most of it comes from the kept picture. A scroll keeps the pixels both positions
// show, as the window itself does when it scrolls: the raster engine's antialiasing of a shape may
// then differ by one level where it was drawn at another offset; nothing else may differ. On two
// rows, the box dragged lower than its row pushes the second row down: still boxes move too.
TEST_F(CanvasFixture, TheKeptPictureShowsWhatAPaintFromScratchDraws) {
    for (const int rows : {1, 2}) {
        SCOPED_TRACE(rows);
        rack.synoptiqueRows = rows;
        LinkDiagram d = canvas->diagram();
        d.rack = rack;
        canvas->setZoom(1);
        canvas->setDrawStyle(DrawStyle::dark());
        canvas->setDiagram(d);
        scroll.horizontalScrollBar()->setValue(0);
        scroll.verticalScrollBar()->setValue(0);
        walk(rows == 1 ? 4 : 7);
    }
}

void CanvasFixture::walk(int device) {
    {
    struct Step {
        const char* name;
        std::function<void()> act;
        QSet<QUuid> live;
        bool scrolledBefore = true; // pixels kept from another scroll position may be shown
    };
    const QUuid dragged = rack.devices[device].id; // followed by the zone "Régie"
    const QPointF grip = middleOf(device);
    const Step steps[] = {
        {"at rest", [] {}, {}, false},
        {"scrolled right and down",
         [&] {
             scroll.horizontalScrollBar()->setValue(300);
             scroll.verticalScrollBar()->setValue(120);
         },
         {}},
        {"scrolled back a little", [&] { scroll.horizontalScrollBar()->setValue(170); }, {}},
        {"a box drag starts",
         [&] {
             mouse(QEvent::MouseButtonPress, grip);
             mouse(QEvent::MouseMove, grip + QPointF(30, 20));
         },
         {dragged}},
        {"the drag goes on", [&] { mouse(QEvent::MouseMove, grip + QPointF(90, 140)); }, {dragged}},
        {"and on, lower",
         [&] {
             const QRectF before = canvas->layout().frames.value(rack.devices[20].id);
             mouse(QEvent::MouseMove, grip + QPointF(60, 260));
             // On two rows the last column is on the second row, pushed down by the dragged box.
             EXPECT_EQ(canvas->layout().frames.value(rack.devices[20].id) != before,
                       rack.synoptiqueRows == 2);
         },
         {dragged}},
        {"and back up", [&] { mouse(QEvent::MouseMove, grip + QPointF(90, 140)); }, {dragged}},
        {"scrolled during the drag", [&] { scroll.verticalScrollBar()->setValue(60); }, {dragged}},
        {"the drag ends", [&] { mouse(QEvent::MouseButtonRelease, grip + QPointF(90, 140)); }, {}},
        {"the free zone is moved",
         [&] {
             const QPointF in(710, 520);
             mouse(QEvent::MouseButtonPress, in);
             mouse(QEvent::MouseMove, in + QPointF(-60, -50));
         },
         {}},
        {"the zone is let go", [&] { mouse(QEvent::MouseButtonRelease, QPointF(650, 470)); }, {}},
        {"another box selected",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.selection = rack.devices[9].id;
             canvas->setDiagram(d);
         },
         {}},
        {"two more boxes in the multiple selection",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.multi = {rack.devices[9].id, rack.devices[14].id, rack.devices[2].id};
             canvas->setDiagram(d);
         },
         {}},
        {"the selection back and the other zone selected",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.selection = rack.devices[6].id;
             d.multi = {rack.devices[2].id};
             d.zoneSelection = rack.zones->at(0).id;
             canvas->setDiagram(d);
         },
         {}},
        {"no zone selected", 
         [&] {
             LinkDiagram d = canvas->diagram();
             d.zoneSelection.reset();
             canvas->setDiagram(d);
         },
         {}},
        {"the selection cleared, every cable lit",
         [&] {
             QTest::qWait(2 * LinkCanvas::restDelay());
             EXPECT_TRUE(canvas->keepsSpare());
             LinkDiagram d = canvas->diagram();
             d.selection.reset();
             canvas->setDiagram(d);
         },
         {}},
        {"a first selection, the cables dimmed but its own",
         [&] {
             QTest::qWait(2 * LinkCanvas::restDelay());
             EXPECT_TRUE(canvas->keepsSpare());
             LinkDiagram d = canvas->diagram();
             d.selection = rack.devices[9].id;
             canvas->setDiagram(d);
         },
         {}},
        {"a port of it pending",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending = PortRef{rack.devices[9].id, QStringLiteral("0.2")};
             EXPECT_TRUE(canvas->layout().ports.contains(*d.pending));
             EXPECT_FALSE(d.rack.cableAt(*d.pending));
             canvas->setDiagram(d);
         },
         {}},
        {"the pending port given up",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending.reset();
             canvas->setDiagram(d);
         },
         {}},
        {"every port shown, then one pending once the canvas rests: the rows dimmed before, those it "
         "lights drawn again",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.allPorts = true;
             canvas->setDiagram(d);
             shown();
             EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->keepsRowsSpare(); }, 5000));
             d = canvas->diagram();
             d.pending = PortRef{rack.devices[9].id, QStringLiteral("0.2")};
             // What makes the case: free ports of its signal on other boxes stay bright.
             const QRect on = canvas->visibleRegion().boundingRect();
             const QRectF shownArea(QPointF(on.topLeft()) / canvas->zoom(), QSizeF(on.size()) / canvas->zoom());
             const QList<QRectF> lit = Diagram::litRows(d, canvas->layout(), *d.pending).value_or(QList<QRectF>());
             EXPECT_GE(std::count_if(lit.cbegin(), lit.cend(), [&](const QRectF& r) { return r.intersects(shownArea); }), 4);
             canvas->setDiagram(d);
         },
         {}},
        {"another port pending, on a box whose other free port it dims",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending = PortRef{rack.devices[4].id, QStringLiteral("0.1")};
             EXPECT_FALSE(d.rack.cableAt(*d.pending));
             canvas->setDiagram(d);
         },
         {}},
        {"given up once the canvas rests: every row bright again",
         [&] {
             EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->keepsRowsSpare(); }, 5000));
             LinkDiagram d = canvas->diagram();
             d.pending.reset();
             canvas->setDiagram(d);
         },
         {}},
        {"the selection cleared once the canvas rests",
         [&] {
             EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->keepsRowsSpare(); }, 5000));
             LinkDiagram d = canvas->diagram();
             d.selection.reset();
             canvas->setDiagram(d);
         },
         {}},
        {"another box selected once the canvas rests, then at once a port of it pending",
         [&] {
             EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->keepsRowsSpare(); }, 5000));
             LinkDiagram d = canvas->diagram();
             d.selection = rack.devices[6].id;
             canvas->setDiagram(d);
             shown();
             EXPECT_FALSE(canvas->keepsRowsSpare());
             d = canvas->diagram();
             d.pending = PortRef{rack.devices[6].id, QStringLiteral("1.3")};
             canvas->setDiagram(d);
         },
         {}},
        {"a box selected, then at once a port pending",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.selection = rack.devices[5].id;
             canvas->setDiagram(d);
             shown();
             d = canvas->diagram();
             d.pending = PortRef{rack.devices[6].id, QStringLiteral("1.3")};
             EXPECT_FALSE(d.rack.cableAt(*d.pending));
             canvas->setDiagram(d);
         },
         {}},
        {"given up at once, as a double click does: the picture left when the port came is taken back",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending.reset();
             canvas->setDiagram(d);
             EXPECT_TRUE(canvas->keepsRowsSpare());
         },
         {}},
        {"pending again at once",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending = PortRef{rack.devices[6].id, QStringLiteral("1.3")};
             canvas->setDiagram(d);
         },
         {}},
        {"that port given up, then a wire traced from another once the canvas rests",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.pending.reset();
             d.onConnect = [](const PortRef&, const PortRef&) {};
             canvas->setDiagram(d);
             EXPECT_TRUE(QTest::qWaitFor([&] { return canvas->keepsRowsSpare(); }, 5000));
             const PortRef from{rack.devices[5].id, QStringLiteral("0.2")};
             EXPECT_FALSE(rack.cableAt(from));
             const QPointF row = Diagram::portRowRect(canvas->layout().ports.value(from),
                                                      canvas->layout().frames.value(from.device))
                                     .center();
             mouse(QEvent::MouseButtonPress, row);
             mouse(QEvent::MouseMove, row + QPointF(-40, 30));
             EXPECT_TRUE(canvas->state().wire.has_value());
         },
         {}},
        {"the wire let go over nothing",
         [&] {
             mouse(QEvent::MouseButtonRelease, QPointF(5, 5));
             EXPECT_FALSE(canvas->state().wire.has_value());
         },
         {}},
        {"only the ports in use shown again",
         [&] {
             LinkDiagram d = canvas->diagram();
             d.allPorts = false;
             canvas->setDiagram(d);
         },
         {}},
        {"a scroll step within the picture drawn at rest",
         [&] {
             QTest::qWait(2 * LinkCanvas::restDelay());
             scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->value() + 60);
         },
         {}},
        {"zoomed in, drawn sharp once the zoom rests",
         [&] {
             canvas->setZoom(1.5);
             EXPECT_TRUE(canvas->showsScaled());
             shown();
             QTest::qWait(2 * LinkCanvas::sharpDelay());
             EXPECT_FALSE(canvas->showsScaled());
         },
         {},
         false},
        {"two zoom steps in a row and a click before the zoom rests",
         [&] {
             canvas->setZoom(1.25);
             shown();
             canvas->setZoom(1.5);
             shown();
             EXPECT_TRUE(canvas->showsScaled());
             mouse(QEvent::MouseButtonPress, QPointF(5, 5));
             mouse(QEvent::MouseButtonRelease, QPointF(5, 5));
             EXPECT_FALSE(canvas->showsScaled());
         },
         {},
         false},
        {"another style", [&] { canvas->setDrawStyle(DrawStyle::light()); }, {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        const QImage window = shown();
        EXPECT_EQ(canvas->drawnLive(), s.live);
        const QImage scratch = drawn();
        EXPECT_EQ(differing(window, scratch, s.scrolledBefore ? 1 : 0), 0);
        EXPECT_LE(differing(window, scratch), window.width() * window.height() / 1000);
    }
    }
    const QImage kept = shown();
    canvas->setKeepsPicture(false);
    EXPECT_EQ(differing(kept, shown()), 0);
    canvas->setKeepsPicture(true);
}

// Two cameras and two monitors, every port cabled: selecting a box changes neither its size nor any
// other box's place, so only what the old and the new selection touch tells the picture what to
// draw again.
Rack fullyCabledRack() {
    Rack rack;
    QList<QUuid> cameras, monitors;
    for (int i = 0; i < 2; ++i) {
        Device camera = makeDevice(QStringLiteral("Caméra %1").arg(i + 1),
                                   {portGroup(Signal::sdi, PortDirection::output, 2, "SDI")});
        camera.spec.category = Category::camera;
        camera.u = 10 - 2 * i;
        Device monitor = makeDevice(QStringLiteral("Moniteur %1").arg(i + 1),
                                    {portGroup(Signal::sdi, PortDirection::input, 2, "SDI in")});
        monitor.spec.category = Category::monitor;
        monitor.u = 5 - 2 * i;
        cameras.append(camera.id);
        monitors.append(monitor.id);
        rack.devices += {camera, monitor};
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k) {
            Cable cable;
            cable.from = {cameras[c], QStringLiteral("0.%1").arg(k)};
            cable.to = {monitors[k], QStringLiteral("0.%1").arg(c)};
            rack.cables.append(cable);
        }
    rack.synoptiqueRows = 1;
    return rack;
}

// The selection moves between fully cabled boxes, starts and ends: each time the window shows
// what a paint from scratch draws, the old selection's outline and bright cables gone, whether the
// picture came from the one shown before or from the one kept in the other state.
TEST_F(CanvasFixture, ASelectionMovedBetweenFullyCabledBoxesLeavesNothingBehind) {
    rack = fullyCabledRack();
    LinkDiagram d = canvas->diagram();
    d.rack = rack;
    d.zoneSelection.reset();
    d.selection.reset();
    canvas->setDiagram(d);
    shown();
    const QUuid first = rack.devices[0].id, second = rack.devices[2].id;
    const QHash<QUuid, QRectF> unselected = canvas->layout().frames;
    const std::optional<QUuid> selections[] = {first, second, first, std::nullopt, second, std::nullopt};
    for (const std::optional<QUuid>& selection : selections) {
        SCOPED_TRACE(selection ? selection->toString().toStdString() : "none");
        // At rest the canvas keeps the picture of the other state of the cables.
        QTest::qWait(2 * LinkCanvas::restDelay());
        EXPECT_TRUE(canvas->keepsSpare());
        d = canvas->diagram();
        d.selection = selection;
        canvas->setDiagram(d);
        // What makes the case: no box changes size or place.
        EXPECT_EQ(canvas->layout().frames, unselected);
        // The canvas is smaller than its window: its own part is compared.
        const QRect part = canvas->geometry() & scroll.viewport()->rect();
        EXPECT_EQ(differing(shown().copy(part), drawn().copy(part)), 0);
    }
}

// A scroll that goes on, down then up, without a pause and past what the picture reached at rest:
// at each step the window shows what a paint from scratch draws. The canvas draws ahead of the
// scroll on its own thread; once it has, the picture reaches far beyond the window in the scroll's
// direction. A canvas that goes while it draws ahead waits for its thread.
TEST_F(CanvasFixture, AScrollThatGoesOnShowsWhatAPaintFromScratchDraws) {
    canvas->setZoom(3);
    QScrollBar* bar = scroll.verticalScrollBar();
    const auto view = [this] { return QRect(-canvas->pos(), scroll.viewport()->size()); };
    const auto ahead = [&](int direction) {
        const QRect area = canvas->pictureArea();
        return direction > 0 ? std::min(area.bottom() - view().bottom(), canvas->height() - 1 - view().bottom())
                             : std::min(view().top() - area.top(), view().top());
    };
    const auto drawnAhead = [this] {
        QElapsedTimer t;
        t.start();
        while (canvas->drawsAhead() && t.elapsed() < 10000)
            QTest::qWait(5);
        return !canvas->drawsAhead();
    };
    shown();
    QTest::qWait(2 * LinkCanvas::restDelay());
    ASSERT_TRUE(drawnAhead());
    QTest::qWait(2 * LinkCanvas::restDelay());
    ASSERT_TRUE(drawnAhead());
    ASSERT_GT(bar->maximum(), 3 * LinkCanvas::aheadReach());
    // At rest the picture reaches far below the window.
    EXPECT_GE(ahead(1), std::min(LinkCanvas::aheadReach(), canvas->height() - 1 - view().bottom()));
    bool drewAhead = false;
    for (const int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        for (int step = 0; step < 30; ++step) {
            SCOPED_TRACE(step);
            bar->setValue(bar->value() + 60 * direction);
            QImage window = shown();
            if (canvas->drawsAhead() && !drewAhead) {
                // Another selection, drawn at once, while the canvas draws ahead: what it draws
                // shows the old one and is left.
                drewAhead = true;
                LinkDiagram d = canvas->diagram();
                for (const Device& device : rack.devices) {
                    const QRectF f = canvas->layout().frames.value(device.id);
                    if (view().intersects(QRectF(f.topLeft() * 3, f.size() * 3).toRect()) && d.selection != device.id)
                        d.selection = device.id;
                }
                canvas->setDiagram(d);
                scroll.viewport()->repaint();
                ASSERT_TRUE(drawnAhead());
                window = shown();
            }
            EXPECT_EQ(differing(window, drawn(), 1), 0);
            if (step == 12) {
                // What the canvas drew ahead, taken up: the scroll finds it drawn far ahead.
                ASSERT_TRUE(drawnAhead());
                shown();
                EXPECT_GE(ahead(direction), LinkCanvas::aheadReach() / 2);
            }
        }
    }
    EXPECT_TRUE(drewAhead);
    {
        QScrollArea other;
        auto* going = new LinkCanvas;
        going->setDiagram(canvas->diagram());
        going->setZoom(3);
        other.setWidget(going);
        other.resize(640, 420);
        other.show();
        other.viewport()->grab();
        other.verticalScrollBar()->setValue(600);
        other.viewport()->grab();
        EXPECT_TRUE(going->drawsAhead());
    }
}

// Racks a file can hold but no show does: the layout holds every place within reach, the numbers
// turned into pixels stay in range, and the canvas shows at once.
TEST(CanvasOfAbsurdRacks, GeometryIsHeldWhenTheLayoutIsMade) {
    const auto withBoxesAt = [](double far) {
        Rack r = showRack();
        r.zones.reset();
        QMap<QUuid, Point> places;
        const double xs[] = {far, -far, far, -far, 0, far};
        const double ys[] = {far, far, -far, -far, far, 0};
        for (int i = 0; i < 6; ++i)
            places.insert(r.devices[i].id, Point{xs[i], ys[i]});
        r.nodePos = places;
        return r;
    };
    const auto withZonesOfSide = [](double side, int count) {
        Rack r = showRack();
        QList<SynoptiqueZone> zones;
        for (int i = 0; i < count; ++i) {
            SynoptiqueZone z;
            z.name = QStringLiteral("Zone %1").arg(i);
            z.x = i % 2 ? -side : 10.0 * (i % 100);
            z.y = 10.0 * (i / 100);
            z.w = side;
            z.h = side;
            z.padding = i % 3 ? side : 22;
            z.textSize = i % 5 ? 16 : side;
            z.borderWidth = i % 7 ? 1 : side;
            z.border = SynoptiqueZone::Border(i % 4);
            if (i % 2) z.deviceIDs = {r.devices[i % r.devices.size()].id};
            zones.append(z);
        }
        r.zones = zones;
        return r;
    };
    struct Case {
        const char* name;
        Rack rack;
    };
    const Case cases[] = {
        {"six boxes at plus or minus 1e300", withBoxesAt(1e300)},
        {"six boxes at the largest double", withBoxesAt(1.7976931348623157e308)},
        {"six boxes at infinity", withBoxesAt(INFINITY)},
        {"zones of 1e308 sides", withZonesOfSide(1e308, 12)},
        {"zones of infinite sides", withZonesOfSide(INFINITY, 12)},
        {"10 000 zones", withZonesOfSide(300, 10000)},
    };
    constexpr double most = LinkLayout::kMaxCoordinate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkDiagram d = LinkDiagram::readOnly(c.rack);
        const LinkLayout l = Diagram::layout(d);
        for (const QRectF& f : l.frames) {
            EXPECT_LE(std::abs(f.left()), most);
            EXPECT_LE(std::abs(f.top()), most);
        }
        EXPECT_LE(l.zoneFrames.size(), LinkLayout::kMaxZonesDrawn);
        for (const QRectF& f : l.zoneFrames) {
            EXPECT_TRUE(std::isfinite(f.left()) && std::isfinite(f.top()));
            EXPECT_GE(f.width(), 0);
            EXPECT_GE(f.height(), 0);
            EXPECT_LE(std::abs(f.left()) + f.width(), 3 * most);
            EXPECT_LE(std::abs(f.top()) + f.height(), 3 * most);
        }
        const QSizeF size = canvasSize(c.rack, l);
        ASSERT_TRUE(std::isfinite(size.width()) && std::isfinite(size.height()));
        // The numbers the canvas turns into pixels.
        const qint64 w = ceiledInteger(size.width()), h = ceiledInteger(size.height());
        EXPECT_GE(w, 0);
        EXPECT_LE(w, qint64(3 * most + 40));
        EXPECT_GE(h, 0);
        EXPECT_LE(h, qint64(3 * most + 40));

        QScrollArea scroll;
        auto* canvas = new LinkCanvas;
        canvas->setDiagram(d);
        scroll.setWidget(canvas);
        scroll.resize(800, 600);
        EXPECT_GE(canvas->width(), 1);
        EXPECT_LE(canvas->width(), 100000);
        EXPECT_GE(canvas->height(), 1);
        EXPECT_LE(canvas->height(), 100000);
        const QPoint corner = canvas->toWidget(l.size.isValid() ? QPointF(l.size.width(), l.size.height()) : QPointF());
        EXPECT_LE(std::abs(qint64(corner.x())), qint64(3 * most + 40));
        EXPECT_LE(std::abs(qint64(corner.y())), qint64(3 * most + 40));
        // A generous guard, not a speed goal: a frozen window would take many seconds.
        QElapsedTimer timer;
        timer.start();
        scroll.show();
        scroll.viewport()->grab();
        scroll.horizontalScrollBar()->setValue(scroll.horizontalScrollBar()->maximum());
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        scroll.viewport()->grab();
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

} // namespace
} // namespace zr
