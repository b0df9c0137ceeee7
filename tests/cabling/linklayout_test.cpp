/*
 * Checks LinkLayout::make, which places device boxes and port dots for a cabling diagram. One test
 * compares it with referenceLayout, a slower port-by-port version, on racks that mixedRack builds
 * from fixed seeds. The others build small racks by hand and pin exact coordinates, so a change of
 * margin, pitch or gap shows up as a wrong number. The automatic row count, the zone frames from
 * liveFrame and the outer size from canvasSize are checked as well, the last two on a LinkLayout
 * filled in by hand. A change to the placement rules has to be made in referenceLayout and in the
 * expected numbers too.
 */
#include "cabling/linklayout.h"

#include "model/links_fixtures.h"

#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// Category picks the column a box goes to; bay and u order the boxes within that column, so the
// tests set them through here.
Device device(const QString& name, Category category, QList<PortGroup> groups, int bay = 0, int u = 1) {
    Device d = makeDevice(name, std::move(groups));
    d.spec.category = category;
    d.bay = bay;
    d.u = u;
    return d;
}

// With no port groups the device gets no box at all, unlike a device whose ports are merely
// filtered out, which keeps an empty box.
Device noPorts(const QString& name, Category category) {
    return device(name, category, {});
}

const SignalSet kAll = SignalSet::all();

// The layout's rules written plainly, port by port from allPorts(), to check the quick one against.
struct Placed {
    // Points into rack.devices, so the rack must stay alive and unchanged while the layout is
    // computed.
    const Device* device = nullptr;
    // Owns the ports that the per-side pointer lists in referenceLayout point into; it must not
    // change once those lists are filled.
    QList<Port> ports;
};

// Works in passes: collect the cabled ports, keep the devices that have ports, group them into
// columns, place the columns row by row, and last write the orders. The drawing order of boxes and
// the order reported in deviceOrder differ, which is why the orders come from a separate loop at
// the end.
LinkLayout referenceLayout(const Rack& rack, const std::optional<QUuid>& selection, SignalSet signalSet,
                           const QHash<QUuid, QPointF>& moving, int rows, bool allPorts) {
    LinkLayout out;
    // Every cable is read once: its two ends, and which ports start one.
    QSet<PortRef> cabled;
    // Ports that a cable leaves from. This decides the side on which a port of direction both is
    // drawn.
    QSet<PortRef> starts;
    cabled.reserve(rack.cables.size() * 2);
    starts.reserve(rack.cables.size());
    for (const Cable& c : rack.cables) {
        cabled.insert(c.from);
        cabled.insert(c.to);
        starts.insert(c.from);
    }

    QList<Placed> laid;
    laid.reserve(rack.devices.size());
    for (const Device& d : rack.devices) {
        // The test for emptiness is on the unfiltered ports, so the signal set and the selection
        // never make a box disappear, only its dots.
        QList<Port> ports = d.spec.allPorts();
        if (ports.isEmpty()) continue;
        laid.append(Placed{&d, std::move(ports)});
    }
    // Returning here leaves the layout as constructed; the size is written only when at least one
    // box exists.
    if (laid.isEmpty()) return out;

    // Columns by key, each with its members in rack order, then sorted by bay, higher first.
    std::map<int, QList<int>> columns;
    // Categories that share a key share a column, as source and camera do in the column test
    // below. The map iterates its keys in ascending order, which gives the columns from left to
    // right.
    for (int i = 0; i < laid.size(); ++i)
        columns[LinkLayout::columnKey(laid[i].device->spec.category)].append(i);
    const int columnCount = int(columns.size());
    // Columns per row, rounded up, with a row count below 1 taken as 1. Five columns in 2 rows
    // give (5 + 1) / 2 = 3 a row; four columns in 9 rows give (4 + 8) / 9 = 1, so there may be
    // fewer rows than asked for.
    const int perRow = std::max(1, (columnCount + std::max(rows, 1) - 1) / std::max(rows, 1));

    // A zone counts as following as soon as it names a device, whether or not that device is in
    // the rack. It pushes the first row down from 20 to 80.
    bool following = false;
    if (rack.zones)
        for (const SynoptiqueZone& z : *rack.zones)
            if (!z.deviceIDs.isEmpty()) following = true;
    const double top = following ? 80 : 20;

    // Indexed by place in the laid list, not by column, so that portOrder can follow the rack
    // although the boxes are visited column by column.
    QList<QList<PortRef>> shownOf(laid.size());
    double rowTop = 0;
    double bottom = 0;
    double width = 0;
    int i = 0;
    out.frames.reserve(laid.size());
    for (auto& [key, members] : columns) {
        const int c = i % perRow;
        // At the start of each row after the first. The bottom already includes 16 under the
        // lowest box, so with 30 here and 50 in columnTop the next row starts 16 + 30 + 50 = 96
        // below that box.
        if (c == 0 && i != 0) rowTop = bottom + 30;
        const double columnTop = i < perRow ? rowTop + top : rowTop + 50;
        const double x = LinkLayout::leftMargin + LinkLayout::columnPitch * c;
        // Lower bay first, then higher u first. The sort is stable, so devices with the same bay
        // and u stay in rack order.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
            const Device& da = *laid[a].device;
            const Device& db = *laid[b].device;
            if (da.bay != db.bay) return da.bay < db.bay;
            return da.u > db.u;
        });
        double cursor = columnTop;
        for (int m : members) {
            const Device& d = *laid[m].device;
            // Selecting a device shows its uncabled ports too, still subject to the signal set.
            const bool selected = selection && *selection == d.id;
            QList<const Port*> inputs;
            QList<const Port*> outputs;
            QList<const Port*> bothIn;
            QList<const Port*> bothOut;
            QList<PortRef>& shown = shownOf[m];
            for (const Port& p : laid[m].ports) {
                // The signal filter comes first and has no exception: a cabled port or a port of
                // the selected device is still left out when its signal is not in the set.
                if (!signalSet.contains(p.signal)) continue;
                const PortRef ref{d.id, p.id};
                if (!allPorts && !selected && !cabled.contains(ref)) continue;
                // Recorded before the ports are split by side, so portOrder keeps the order of
                // allPorts() and not the order of the dots.
                shown.append(ref);
                switch (p.direction) {
                case PortDirection::input:
                    inputs.append(&p);
                    break;
                case PortDirection::output:
                    outputs.append(&p);
                    break;
                // A port of direction both goes to the output side if a cable starts from it; if
                // it is free or only ends a cable, it goes to the input side.
                case PortDirection::both:
                    (starts.contains(ref) ? bothOut : bothIn).append(&p);
                    break;
                }
            }
            // Appended after the one-way ports, so on each side the ports of direction both come
            // last whatever their place in the device.
            inputs += bothIn;
            outputs += bothOut;
            // The side with more dots sets the height: 3 inputs against 1 output make a box for 3
            // rows.
            const double h = LinkLayout::boxHeight(int(std::max(inputs.size(), outputs.size())));
            QPointF origin(x, cursor);
            // A box being dragged takes precedence over a stored place, and a stored place over
            // the slot in the column.
            if (auto it = moving.constFind(d.id); it != moving.constEnd())
                origin = *it;
            else if (rack.nodePos)
                if (auto n = rack.nodePos->constFind(d.id); n != rack.nodePos->constEnd())
                    origin = QPointF(n->x, n->y);
            const QRectF frame(origin, QSizeF(LinkLayout::boxWidth, h));
            out.frames.insert(d.id, frame);
            // Dots sit in the middle of their row, hence the half pitch. With the values pinned
            // below, the first dot is 42 under the top of the box and the next ones 16 further
            // each.
            for (int j = 0; j < inputs.size(); ++j)
                out.ports.insert(PortRef{d.id, inputs[j]->id},
                                 QPointF(frame.left(), frame.top() + LinkLayout::headerHeight + (j + 0.5) * LinkLayout::dotPitch));
            for (int j = 0; j < outputs.size(); ++j)
                out.ports.insert(PortRef{d.id, outputs[j]->id},
                                 QPointF(frame.right(), frame.top() + LinkLayout::headerHeight + (j + 0.5) * LinkLayout::dotPitch));
            // Measured from the frame really used, so a moved box can enlarge the drawing and also
            // push down the rows that follow.
            bottom = std::max(bottom, frame.bottom() + 16);
            width = std::max(width, frame.right() + 60);
            // Advances by the slot even when the box was placed elsewhere, so moving one box does
            // not shift those under it.
            cursor += h + 16;
        }
        ++i;
    }
    out.size = QSizeF(width, bottom);
    out.deviceOrder.reserve(laid.size());
    // Both orders follow the rack, not the columns, and leave out devices without ports.
    for (int m = 0; m < laid.size(); ++m) {
        out.deviceOrder.append(laid[m].device->id);
        out.portOrder += shownOf[m];
    }
    return out;
}


// The same seed gives the same choices on each run, so a failure can be repeated from the seed in
// the trace. The racks include awkward cases on purpose: devices without ports, empty groups and
// cables to ports that do not exist.
Rack mixedRack(int seed) {
    QRandomGenerator random(seed);
    Rack rack;
    rack.bays = 3;
    const Category categories[] = {Category::power,  Category::network,   Category::source,   Category::camera,
                                   Category::router, Category::switcher,  Category::converter, Category::processor,
                                   Category::recorder, Category::monitor, Category::intercom, Category::accessory};
    for (int i = 0; i < 40; ++i) {
        QList<PortGroup> groups;
        // From 0 to 3 groups, as the upper bound is excluded. The port count below runs from -1 to
        // 4, so groups of zero or negative size occur too.
        const int n = random.bounded(0, 4);
        for (int g = 0; g < n; ++g)
            groups.append(portGroup(Signal(random.bounded(10)), PortDirection(random.bounded(3)), random.bounded(-1, 5),
                                    QStringLiteral("P%1").arg(g)));
        Device d = device(QStringLiteral("D%1").arg(i), categories[random.bounded(12)], groups, random.bounded(3),
                          random.bounded(1, 40));
        rack.devices.append(d);
    }
    // The ends are drawn without looking at earlier cables, so a port may carry several cables and
    // a cable may join a device to itself.
    for (int k = 0; k < 80; ++k) {
        const Device& a = rack.devices[random.bounded(int(rack.devices.size()))];
        const Device& b = rack.devices[random.bounded(int(rack.devices.size()))];
        const QList<Port> pa = a.spec.allPorts(), pb = b.spec.allPorts();
        Cable c;
        // Every 17th cable (k = 0, 17, 34, 51, 68) starts from port 9.9, which no device has since
        // groups stop at index 2. Both layouts must ignore such an end without losing the other
        // one.
        c.from = {a.id, pa.isEmpty() || k % 17 == 0 ? QStringLiteral("9.9") : pa[random.bounded(int(pa.size()))].id};
        c.to = {b.id, pb.isEmpty() ? QStringLiteral("0.0") : pb[random.bounded(int(pb.size()))].id};
        rack.cables.append(c);
    }
    // One stored place, on another device than the one the comparison test moves, so both sources
    // of position are exercised.
    rack.nodePos = QMap<QUuid, Point>{{rack.devices[3].id, Point{700, 900}}};
    return rack;
}

TEST(LinkLayout, TheQuickLayoutFollowsThePlainRules) {
    for (int seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const Rack rack = mixedRack(seed);
        struct Case {
            std::optional<QUuid> selection;
            SignalSet signalSet;
            int rows;
            bool allPorts;
        };
        // Between them the cases cover a selection or none, both signal sets, cabled ports or all
        // ports, and 0 to 3 rows, where 0 has to behave as 1.
        const Case cases[] = {{std::nullopt, SignalSet::exported(), 1, false},
                              {rack.devices[5].id, SignalSet::all(), 2, false},
                              {std::nullopt, SignalSet::all(), 3, true},
                              {rack.devices[0].id, SignalSet::exported(), 0, true}};
        for (const Case& c : cases) {
            const QHash<QUuid, QPointF> moving{{rack.devices[7].id, QPointF(12, 34)}};
            const LinkLayout quick = LinkLayout::make(rack, c.selection, c.signalSet, moving, c.rows, c.allPorts);
            const LinkLayout plain = referenceLayout(rack, c.selection, c.signalSet, moving, c.rows, c.allPorts);
            EXPECT_EQ(quick.frames, plain.frames);
            EXPECT_EQ(quick.ports, plain.ports);
            EXPECT_EQ(quick.size, plain.size);
            // Order matters in these two comparisons: the right boxes and dots listed in another
            // sequence would fail.
            EXPECT_EQ(quick.deviceOrder, plain.deviceOrder);
            EXPECT_EQ(quick.portOrder, plain.portOrder);
        }
    }
}

// A rack holding only a portless device lays out like an empty one, with a size of exactly 0 by 0,
// and the automatic row count of an empty rack is 1 rather than 0.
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
    // Three inputs against one output: the input side sets the height, 42 + 3 × 16 = 90. With no
    // dot shown, the box falls back to 42.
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
    // Each case shows either the four ports or none. Where none is shown the frame must still
    // exist, at its smallest height.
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
        // Left margin 70, top 20 as no zone follows a device, and width 230; of the frame, only
        // the height varies between the cases.
        EXPECT_EQ(f, QRectF(70, 20, 230, c.height));
        EXPECT_EQ(l.ports.size(), c.dots);
        if (c.dots == 4) {
            // Port identifiers are the group index, a dot, then the index in the group. Inputs sit
            // on the left edge at x = 70, outputs on the right edge at 70 + 230 = 300, and each
            // side counts its rows from the top.
            EXPECT_EQ(l.ports.value({d.id, "0.0"}), QPointF(70, 20 + 42));
            EXPECT_EQ(l.ports.value({d.id, "0.1"}), QPointF(70, 20 + 58));
            EXPECT_EQ(l.ports.value({d.id, "0.2"}), QPointF(70, 20 + 74));
            EXPECT_EQ(l.ports.value({d.id, "1.0"}), QPointF(300, 20 + 42));
            EXPECT_EQ(l.portOrder.size(), 4);
        }
        // The width is 70 + 230 + 60 = 360. The height adds 16 under the box: 20 + 90 + 16 = 126
        // for the tall one.
        EXPECT_EQ(l.size, QSizeF(360, 20 + c.height + 16));
    }
}

TEST(LinkLayout, BothPortsSitByTheCablesTheyStart) {
    Rack rack;
    // Group 0 is the fixed output and group 1 the three LAN ports, so LAN 2 is port 1.1.
    Device a = device("A", Category::network,
                      {portGroup(Signal::ethernet, PortDirection::output, 1, "Out"),
                       portGroup(Signal::ethernet, PortDirection::both, 3, "LAN")});
    Device b = device("B", Category::source, {portGroup(Signal::ethernet, PortDirection::both, 2, "LAN")});
    rack.devices = {a, b};
    Cable starts;
    starts.from = {a.id, "1.1"};
    starts.to = {b.id, "0.0"};
    rack.cables = {starts};
    // All ports are asked for, as the uncabled LAN ports would otherwise have no dot to check.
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
    // Two dots on each side, so two rows of 16 on top of the bare 42.
    EXPECT_EQ(fa.height(), 42 + 32);
}

TEST(LinkLayout, ColumnsRowsAndOrderWithinAColumn) {
    const auto ports = [] { return QList<PortGroup>{portGroup(Signal::sdi, PortDirection::input, 1, "In")}; };
    Device power = device("PDU", Category::power, {portGroup(Signal::power, PortDirection::output, 1, "PC")});
    // These three share one column. The bay 1 device has the highest u, yet it goes last because
    // the bay is compared first.
    Device srcLow = device("Source basse", Category::source, ports(), 0, 2);
    Device srcHigh = device("Source haute", Category::camera, ports(), 0, 8);
    Device srcBay1 = device("Source baie 2", Category::source, ports(), 1, 10);
    Device router = device("Grille", Category::router, ports(), 0, 5);
    Device monitor = device("Moniteur", Category::monitor, ports(), 0, 3);
    Rack rack;
    // Listed out of the expected order, so that a layout that skipped the sorting would fail.
    rack.devices = {srcBay1, power, srcLow, router, srcHigh, monitor};

    struct Case {
        const char* name;
        int rows;
        bool following;
        QList<std::pair<const Device*, QPointF>> origins;
    };
    const double ys = 20 + 42 + 16; // the second box of a column
    // Columns stand 320 apart: 70, 390, 710, 1030. No port is cabled or selected, so each box is
    // 42 high and slots are 58 apart. In two rows, the lowest box of the first row ends at 78 + 58
    // + 42 = 178, and the second row starts at 178 + 96 = 274.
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
        // The zone names a device that is not in the rack; naming one is enough to lower the first
        // row to 80.
        if (c.following) {
            SynoptiqueZone z;
            z.deviceIDs = {QUuid::createUuid()};
            r.zones = QList<SynoptiqueZone>{z};
        }
        // The copied rack keeps the device identifiers, so the frames can be looked up through the
        // devices declared above.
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
    // The portless device has a stored place as well, to show that a place alone does not give it
    // a box.
    rack.nodePos = QMap<QUuid, Point>{{b.id, Point{900, 700}}, {bare.id, Point{5, 5}}};
    LinkLayout l = LinkLayout::make(rack, std::nullopt, kAll, {}, 1, false);
    EXPECT_EQ(l.frames.value(a.id).topLeft(), QPointF(70, 20));
    EXPECT_EQ(l.frames.value(b.id).topLeft(), QPointF(900, 700));
    EXPECT_EQ(l.frames.value(c.id).topLeft(), QPointF(70, 20 + 2 * 58)); // B's slot stays empty
    EXPECT_FALSE(l.frames.contains(bare.id));
    EXPECT_EQ(l.size, QSizeF(900 + 230 + 60, 700 + 42 + 16)); // the placed box counts
    // The same rack with b in the moving set: the point given there replaces the stored 900, 700.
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
    // Only bounds are checked here; the test of known diagrams below pins exact counts.
    const int rows = LinkLayout::autoRows(wide, kAll);
    EXPECT_GT(rows, 1);
    EXPECT_LE(rows, 4);
    EXPECT_EQ(LinkLayout::rowsOf(wide, kAll), rows);
    // A row count stored in the rack replaces the automatic one in rowsOf.
    wide.synoptiqueRows = 3;
    EXPECT_EQ(LinkLayout::rowsOf(wide, kAll), 3);
}

// The automatic row count of known diagrams, exactly: columns of boxes 230 × 42 without dots, 16
// apart; a row 320 wide per column and 138 tall per row of one box. Each diagram sits near a
// change of answer, so that aiming at another ratio than 1.7 (as near as 1.675 or 1.75), or laying
// the rows out differently, changes one count.
TEST(LinkLayout, AutomaticRowsOfKnownDiagramsExactly) {
    const Category columns[] = {Category::power,    Category::network,   Category::source,
                                Category::router,   Category::switcher,  Category::converter,
                                Category::processor, Category::monitor};
    struct Case {
        int columns;
        int boxesPerColumn;
        QSizeF sizes[4]; // the layout with 1, 2, 3 and 4 rows
        int rows;
    };
    // With 4 columns, 2 and 3 rows both put 2 columns in a row, hence the repeated 680 × 796. For
    // 3 columns, 680 × 216 is 3.15, a factor of 1.85 from 1.7, while 360 × 354 is 1.02, a factor
    // of 1.67, so 3 rows win.
    const Case cases[] = {
        // 1 row: 680 × 194 is 3.51, 2 rows: 360 × 448 is 0.80; 3.51 is nearer 1.7 in ratio.
        {2, 3, {{680, 194}, {360, 448}, {360, 448}, {360, 448}}, 1},
        {4, 6, {{1320, 368}, {680, 796}, {680, 796}, {360, 1652}}, 2},
        {3, 1, {{1000, 78}, {680, 216}, {360, 354}, {360, 354}}, 3},
        {7, 4, {{2280, 252}, {1320, 564}, {1000, 876}, {680, 1188}}, 2},
        {8, 1, {{2600, 78}, {1320, 216}, {1000, 354}, {680, 492}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns of " + std::to_string(c.boxesPerColumn));
        Rack rack;
        for (int i = 0; i < c.columns; ++i)
            for (int b = 0; b < c.boxesPerColumn; ++b)
                rack.devices.append(device("X", columns[i], {portGroup(Signal::sdi, PortDirection::input, 1, "In")}));
        // Checking the four sizes first tells a changed layout apart from a changed choice between
        // unchanged layouts.
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(LinkLayout::make(rack, std::nullopt, kAll, {}, r, false).size, c.sizes[r - 1]) << r << " rows";
        EXPECT_EQ(LinkLayout::autoRows(rack, kAll), c.rows);
        EXPECT_EQ(LinkLayout::rowsOf(rack, kAll), c.rows);
    }
}

// The layout is built by hand with a single frame, as liveFrame needs just the boxes of the
// devices the zone names.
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
    // The margin is 22 around the box, plus 30 on the side of the title: top leading starts at 200
    // - 52 = 148, bottom ends at 274 + 52 = 326. Near the corner, left and top are held at 4 while
    // right and bottom stay put: 10 + 230 + 22 = 262, so the width is 262 - 4 = 258.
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
    // The zone names a device that has no frame, so there is nothing to surround. It still counts
    // as automatic, but its frame is the default rectangle.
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
    // The zone and its frame are added as a pair and in the same order. This one ends at 420 by
    // 280, inside the drawing, so the size does not change.
    l.zoneFrames = {liveFrame(inside, l)};
    EXPECT_EQ(canvasSize(rack, l), QSizeF(1000, 600));
    SynoptiqueZone far;
    far.x = 2000;
    far.y = 1e9; // held within reach of the drawing
    rack.zones->append(far);
    l.zoneFrames.append(liveFrame(far, l));
    // Each side grows to the far edge of the zone plus 40: 2000 + 380 + 40 = 2420 across. Down,
    // the zone's y is first brought back to kMaxCoordinate.
    EXPECT_EQ(canvasSize(rack, l), QSizeF(2000 + 380 + 40, LinkLayout::kMaxCoordinate + 240 + 40));
}

} // namespace
} // namespace zr
