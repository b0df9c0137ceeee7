#include "cabling/linklayout.h"

#include "model/links_fixtures.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

Device device(const QString& name, Category category, QList<PortGroup> groups, int bay = 0, int u = 1) {
    Device d = makeDevice(name, std::move(groups));
    d.spec.category = category;
    d.bay = bay;
    d.u = u;
    return d;
}

Device noPorts(const QString& name, Category category) {
    return device(name, category, {});
}

const SignalSet kAll = SignalSet::all();

TEST(LinkLayout, EmptyRackHasNoBoxesAndNoSize) {
    Rack rack;
    rack.devices = {noPorts("Tablette", Category::accessory)};
    const LinkLayout l = LinkLayout::make(rack, std::nullopt, kAll, {}, 1, true);
    EXPECT_TRUE(l.frames.isEmpty());
    EXPECT_TRUE(l.ports.isEmpty());
    EXPECT_EQ(l.size, QSizeF(0, 0));
    EXPECT_EQ(LinkLayout::autoRows(Rack(), kAll), 1);
}

TEST(LinkLayout, BoxHeightsAndDotPlaces) {
    Rack rack;
    Device d = device("Scaler", Category::converter,
                      {portGroup(Signal::sdi, PortDirection::input, 3, "In"),
                       portGroup(Signal::sdi, PortDirection::output, 1, "Out")});
    rack.devices = {d};
    struct Case {
        const char* name;
        bool allPorts;
        std::optional<QUuid> selection;
        SignalSet signalSet;
        double height;
        int dots;
    };
    SignalSet hdmiOnly;
    hdmiOnly.insert(Signal::hdmi);
    const Case cases[] = {
        {"all ports", true, std::nullopt, kAll, 90, 4},
        {"selected device shows its ports", false, d.id, kAll, 90, 4},
        {"no cable, no selection", false, std::nullopt, kAll, 42, 0},
        {"filtered out", true, std::nullopt, hdmiOnly, 42, 0},
        {"empty filter", true, std::nullopt, SignalSet(), 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkLayout l = LinkLayout::make(rack, c.selection, c.signalSet, {}, 1, c.allPorts);
        ASSERT_TRUE(l.frames.contains(d.id));
        const QRectF f = l.frames.value(d.id);
        EXPECT_EQ(f, QRectF(70, 20, 230, c.height));
        EXPECT_EQ(l.ports.size(), c.dots);
        if (c.dots == 4) {
            EXPECT_EQ(l.ports.value({d.id, "0.0"}), QPointF(70, 20 + 42));
            EXPECT_EQ(l.ports.value({d.id, "0.1"}), QPointF(70, 20 + 58));
            EXPECT_EQ(l.ports.value({d.id, "0.2"}), QPointF(70, 20 + 74));
            EXPECT_EQ(l.ports.value({d.id, "1.0"}), QPointF(300, 20 + 42));
            EXPECT_EQ(l.portOrder.size(), 4);
        }
        EXPECT_EQ(l.size, QSizeF(360, 20 + c.height + 16));
    }
}

TEST(LinkLayout, BothPortsSitByTheCablesTheyStart) {
    Rack rack;
    Device a = device("A", Category::network,
                      {portGroup(Signal::ethernet, PortDirection::output, 1, "Out"),
                       portGroup(Signal::ethernet, PortDirection::both, 3, "LAN")});
    Device b = device("B", Category::source, {portGroup(Signal::ethernet, PortDirection::both, 2, "LAN")});
    rack.devices = {a, b};
    Cable starts;
    starts.from = {a.id, "1.1"};
    starts.to = {b.id, "0.0"};
    rack.cables = {starts};
    const LinkLayout l = LinkLayout::make(rack, std::nullopt, kAll, {}, 1, true);
    const QRectF fa = l.frames.value(a.id);
    // Outputs: "Out" then the starting LAN 2; inputs: LAN 1 and LAN 3.
    EXPECT_EQ(l.ports.value({a.id, "0.0"}), QPointF(fa.right(), fa.top() + 42));
    EXPECT_EQ(l.ports.value({a.id, "1.1"}), QPointF(fa.right(), fa.top() + 58));
    EXPECT_EQ(l.ports.value({a.id, "1.0"}), QPointF(fa.left(), fa.top() + 42));
    EXPECT_EQ(l.ports.value({a.id, "1.2"}), QPointF(fa.left(), fa.top() + 58));
    // B's port only ends the cable: input side.
    const QRectF fb = l.frames.value(b.id);
    EXPECT_EQ(l.ports.value({b.id, "0.0"}).x(), fb.left());
    EXPECT_EQ(fa.height(), 42 + 32);
}

TEST(LinkLayout, ColumnsRowsAndOrderWithinAColumn) {
    const auto ports = [] { return QList<PortGroup>{portGroup(Signal::sdi, PortDirection::input, 1, "In")}; };
    Device power = device("PDU", Category::power, {portGroup(Signal::power, PortDirection::output, 1, "PC")});
    Device srcLow = device("Source basse", Category::source, ports(), 0, 2);
    Device srcHigh = device("Source haute", Category::camera, ports(), 0, 8);
    Device srcBay1 = device("Source baie 2", Category::source, ports(), 1, 10);
    Device router = device("Grille", Category::router, ports(), 0, 5);
    Device monitor = device("Moniteur", Category::monitor, ports(), 0, 3);
    Rack rack;
    rack.devices = {srcBay1, power, srcLow, router, srcHigh, monitor};

    struct Case {
        const char* name;
        int rows;
        bool following;
        QList<std::pair<const Device*, QPointF>> origins;
    };
    const double ys = 20 + 42 + 16; // the second box of a column
    const Case cases[] = {
        {"one row",
         1,
         false,
         {{&power, {70, 20}}, {&srcHigh, {390, 20}}, {&srcLow, {390, ys}}, {&srcBay1, {390, ys + 58}},
          {&router, {710, 20}}, {&monitor, {1030, 20}}}},
        {"one row, a zone follows devices", 1, true, {{&power, {70, 80}}, {&srcHigh, {390, 80}}}},
        {"two rows: the second starts 96 below the lowest box",
         2,
         false,
         {{&power, {70, 20}}, {&srcBay1, {390, ys + 58}}, {&router, {70, ys + 58 + 42 + 96}},
          {&monitor, {390, ys + 58 + 42 + 96}}}},
        {"zero rows is one row", 0, false, {{&monitor, {1030, 20}}}},
        {"more rows than columns: one column a row", 9, false, {{&srcHigh, {70, 20 + 42 + 96}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = rack;
        if (c.following) {
            SynoptiqueZone z;
            z.deviceIDs = {QUuid::createUuid()};
            r.zones = QList<SynoptiqueZone>{z};
        }
        const LinkLayout l = LinkLayout::make(r, std::nullopt, kAll, {}, c.rows, false);
        for (const auto& [d, origin] : c.origins) {
            SCOPED_TRACE(d->name.toStdString());
            EXPECT_EQ(l.frames.value(d->id).topLeft(), origin);
        }
    }
}

TEST(LinkLayout, MovingWinsOverStoredPlacesAndTheCursorKeepsItsSlot) {
    const auto ports = [] { return QList<PortGroup>{portGroup(Signal::sdi, PortDirection::input, 1, "In")}; };
    Device a = device("A", Category::source, ports(), 0, 9);
    Device b = device("B", Category::source, ports(), 0, 5);
    Device c = device("C", Category::source, ports(), 0, 1);
    Device bare = noPorts("Étagère", Category::accessory);
    Rack rack;
    rack.devices = {a, b, c, bare};
    rack.nodePos = QMap<QUuid, Point>{{b.id, Point{900, 700}}, {bare.id, Point{5, 5}}};
    LinkLayout l = LinkLayout::make(rack, std::nullopt, kAll, {}, 1, false);
    EXPECT_EQ(l.frames.value(a.id).topLeft(), QPointF(70, 20));
    EXPECT_EQ(l.frames.value(b.id).topLeft(), QPointF(900, 700));
    EXPECT_EQ(l.frames.value(c.id).topLeft(), QPointF(70, 20 + 2 * 58)); // B's slot stays empty
    EXPECT_FALSE(l.frames.contains(bare.id));
    EXPECT_EQ(l.size, QSizeF(900 + 230 + 60, 700 + 42 + 16)); // the placed box counts
    l = LinkLayout::make(rack, std::nullopt, kAll, {{b.id, QPointF(10, 12)}}, 1, false);
    EXPECT_EQ(l.frames.value(b.id).topLeft(), QPointF(10, 12));
}

TEST(LinkLayout, AutomaticRowsAimAtAWideDiagram) {
    const auto box = [](Category c) {
        return device("X", c, {portGroup(Signal::sdi, PortDirection::input, 1, "In")});
    };
    Rack one;
    one.devices = {box(Category::source)};
    // One box: 360 × 58, a ratio of 6.2; two rows cannot make it narrower.
    EXPECT_EQ(LinkLayout::autoRows(one, kAll), 1);
    Rack wide;
    for (Category c : {Category::power, Category::network, Category::source, Category::router,
                       Category::switcher, Category::converter, Category::processor, Category::monitor,
                       Category::intercom})
        wide.devices.append(box(c));
    const int rows = LinkLayout::autoRows(wide, kAll);
    EXPECT_GT(rows, 1);
    EXPECT_LE(rows, 4);
    EXPECT_EQ(LinkLayout::rowsOf(wide, kAll), rows);
    wide.synoptiqueRows = 3;
    EXPECT_EQ(LinkLayout::rowsOf(wide, kAll), 3);
}

TEST(LinkLayout, LiveFrames) {
    const QUuid id = QUuid::createUuid();
    LinkLayout l;
    l.frames.insert(id, QRectF(100, 200, 230, 74));
    using P = SynoptiqueZone::TextPosition;
    struct Case {
        const char* name;
        P position;
        QRectF box;
        QRectF expected;
    };
    const Case cases[] = {
        {"top leading", P::topLeading, {100, 200, 230, 74}, {78, 148, 274, 148}},
        {"center", P::center, {100, 200, 230, 74}, {78, 178, 274, 118}},
        {"bottom", P::bottom, {100, 200, 230, 74}, {78, 178, 274, 148}},
        {"clamped near the corner", P::topLeading, {10, 10, 230, 74}, {4, 4, 258, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SynoptiqueZone z;
        z.textPosition = c.position;
        z.deviceIDs = {id};
        l.frames[id] = c.box;
        EXPECT_EQ(liveFrame(z, l), c.expected);
    }
    SynoptiqueZone gone;
    gone.deviceIDs = {QUuid::createUuid()};
    EXPECT_TRUE(gone.isAutomatic());
    EXPECT_EQ(liveFrame(gone, l), QRectF(40, 40, 380, 240));
}

TEST(LinkLayout, CanvasSizeGrowsToHoldTheZones) {
    LinkLayout l;
    l.size = QSizeF(1000, 600);
    Rack rack;
    EXPECT_EQ(canvasSize(rack, l), QSizeF(1000, 600));
    SynoptiqueZone inside;
    rack.zones = QList<SynoptiqueZone>{inside};
    EXPECT_EQ(canvasSize(rack, l), QSizeF(1000, 600));
    SynoptiqueZone far;
    far.x = 2000;
    far.y = 1e9; // kept as stored
    rack.zones->append(far);
    EXPECT_EQ(canvasSize(rack, l), QSizeF(2000 + 380 + 40, 1e9 + 240 + 40));
}

} // namespace
} // namespace zr
