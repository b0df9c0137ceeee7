/*
 * Runs the zone, box and alignment commands against a rack in memory, then compares the rack and
 * the recorded titles. The Commands fixture hands LinkCommands a callback that notes the title and
 * applies the mutation at once, so a result can be read on the next line and an empty titles list
 * means that no edit was made. Commands that depend on where boxes stand are given a layout of the
 * current rack. LinkOps::aligned is tried on hand-built frames, since it computes corners without
 * editing anything.
 */
#include "cabling/linkcommands.h"

#include "model/links_fixtures.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// The commands' edits applied to a rack, as the editor does, with their titles kept.
struct Commands : ::testing::Test {
    Rack rack;
    QStringList titles;
    LinkCommands commands{[this](const QString& title, std::function<void(Rack&)> mutation) {
        titles.append(title);
        mutation(rack);
    }};

    QUuid addBox(const QString& name, Category category) {
        Device d = makeDevice(name, {portGroup(Signal::sdi, PortDirection::input, 1, "In")});
        d.spec.category = category;
        rack.devices.append(d);
        return d.id;
    }
    // Computed anew on each call, so boxes placed by an earlier edit are found at their new
    // corners; a layout kept across edits would be stale.
    LinkLayout layout() const { return LinkLayout::make(rack, std::nullopt, SignalSet::exported(), {}, false); }
};

TEST_F(Commands, AddedZonesTakeTheirNumberColourAndPlaceFromTheCount) {
    struct Case {
        const char* name;
        int present;
        QString expectedName;
        quint32 fill;
        double corner;
    };
    // Colour and place repeat at different counts: eight zones present bring back the first
    // colour, six bring back the first corner. With eight, the corner is 60 further along both
    // axes.
    const Case cases[] = {
        {"first zone", 0, "Zone 1", 0x1F94FF, 40},
        {"seventh", 6, "Zone 7", 0xFFD60A, 40},
        {"ninth", 8, "Zone 9", 0x1F94FF, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rack.zones.reset();
        if (c.present) rack.zones = QList<SynoptiqueZone>(c.present);
        titles.clear();
        const QUuid id = commands.addZone(rack);
        ASSERT_EQ(titles, QStringList{"Ajouter une zone"});
        const SynoptiqueZone& z = rack.zones->last();
        EXPECT_EQ(z.id, id);
        EXPECT_EQ(z.name, c.expectedName);
        EXPECT_EQ(z.fillHex, c.fill);
        EXPECT_EQ(z.x, c.corner);
        EXPECT_EQ(z.y, c.corner);
        EXPECT_EQ(z.w, 380);
        EXPECT_EQ(z.h, 240);
        EXPECT_TRUE(z.deviceIDs.isEmpty());
    }
}

TEST_F(Commands, DuplicateDeleteAndReorder) {
    const QUuid a = commands.addZone(rack);
    rack.zones->first().deviceIDs = {addBox("Caméra", Category::camera)};
    const QUuid copy = commands.duplicateZone(rack.zones->first());
    ASSERT_EQ(rack.zones->size(), 2);
    const SynoptiqueZone& c = rack.zones->at(1);
    EXPECT_EQ(c.id, copy);
    EXPECT_EQ(c.name, "Zone 1 (copie)");
    // The copy lands 30 to the right of its source and 30 below it: 40 + 30 = 70.
    EXPECT_EQ(c.x, 70);
    EXPECT_EQ(c.y, 70);
    EXPECT_EQ(c.deviceIDs, rack.zones->at(0).deviceIDs);

    commands.reorderZone(copy, true); // already in front
    EXPECT_EQ(rack.zones->at(1).id, copy);
    commands.reorderZone(copy, false);
    EXPECT_EQ(rack.zones->at(0).id, copy);
    // An unknown id leaves the order as it was but still records an edit, hence three ordering
    // titles for three calls. moveZone records nothing in that case.
    commands.reorderZone(QUuid::createUuid(), true);
    EXPECT_EQ(rack.zones->at(0).id, copy);

    commands.deleteZone(copy);
    commands.deleteZone(a);
    // Deleting the last zone leaves an empty list, unlike nodePos, which goes back to none with
    // its last entry.
    ASSERT_TRUE(rack.zones.has_value());
    EXPECT_TRUE(rack.zones->isEmpty());
    EXPECT_EQ(titles, (QStringList{"Ajouter une zone", "Dupliquer la zone", "Ordre des zones", "Ordre des zones",
                                   "Ordre des zones", "Supprimer la zone", "Supprimer la zone"}));
}

TEST_F(Commands, MovingAFreeZoneCarriesTheBoxesInsideIt) {
    const QUuid inside = addBox("Caméra", Category::camera); // at (70, 20), centre (185, 41)
    const QUuid outside = addBox("Moniteur", Category::monitor); // at (390, 20)
    SynoptiqueZone z;
    z.x = 30;
    z.y = 0;
    z.w = 300;
    z.h = 200;
    rack.zones = QList<SynoptiqueZone>{z};
    // One row puts the boxes side by side at the corners noted above, on which the expected places
    // rest.
    rack.synoptiqueRows = 1;

    struct Case {
        const char* name;
        QRectF frame;
        bool following;
        std::optional<QPointF> carriedTo;
    };
    // The box moves by the zone's offset: 30 to -20 is -50, so 70 becomes 20. At -100 the offset
    // is -130 and 70 - 130 = -60 is held at 0, while the zone itself keeps its negative corner.
    const Case cases[] = {
        {"pure move left by 50 and down by 10", {-20, 10, 300, 200}, false, QPointF(20, 30)},
        {"move far left: clamped at 0", {-100, -40, 300, 200}, false, QPointF(0, 0)},
        {"height changed: no box carried", {30, 0, 300, 210}, false, std::nullopt},
        {"a following zone carries nothing", {-20, 10, 300, 200}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rack.zones->first() = z;
        // Listed devices make the zone a following one; neither the listed box nor the one lying
        // inside is then moved.
        if (c.following) rack.zones->first().deviceIDs = {outside};
        // Places left by the previous case would shift the starting corners that layout() reports,
        // so they are dropped first.
        rack.nodePos.reset();
        titles.clear();
        commands.moveZone(rack, layout(), z.id, c.frame);
        EXPECT_EQ(titles, QStringList{"Déplacer la zone"});
        const SynoptiqueZone& moved = rack.zones->first();
        EXPECT_EQ(QRectF(moved.x, moved.y, moved.w, moved.h), c.frame);
        if (c.carriedTo) {
            ASSERT_TRUE(rack.nodePos.has_value());
            EXPECT_EQ(rack.nodePos->size(), 1);
            EXPECT_EQ(rack.nodePos->value(inside), (Point{c.carriedTo->x(), c.carriedTo->y()}));
        } else {
            EXPECT_FALSE(rack.nodePos.has_value());
        }
    }
    titles.clear();
    commands.moveZone(rack, layout(), QUuid::createUuid(), QRectF(0, 0, 100, 100));
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(Commands, ManualPlacesAndRows) {
    const QUuid a = addBox("A", Category::camera);
    const QUuid b = addBox("B", Category::monitor);
    commands.moveDevices({{a, QPointF(500, 300)}}, {a});
    ASSERT_TRUE(rack.nodePos.has_value());
    EXPECT_EQ(rack.nodePos->value(a), (Point{500, 300}));
    commands.resetDevice(a);
    EXPECT_FALSE(rack.nodePos.has_value()); // the last entry gone: none, not an empty map
    commands.moveDevices({{a, QPointF(1, 2)}, {b, QPointF(3, 4)}}, {a, b});
    // Choosing a row count discards the places set by hand; a count of 0 is stored as none.
    commands.setRows(2);
    EXPECT_EQ(rack.synoptiqueRows, 2);
    EXPECT_FALSE(rack.nodePos.has_value());
    commands.setRows(0);
    EXPECT_FALSE(rack.synoptiqueRows.has_value());
    EXPECT_EQ(titles, (QStringList{"Déplacer les appareils", "Déplacer les appareils", "Déplacer les appareils",
                                   "Rangées du synoptique", "Rangées du synoptique"}));
}

TEST(LinkOps, AlignAndDistribute) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const auto layoutOf = [&](QRectF ra, QRectF rb, QRectF rc) {
        LinkLayout l;
        l.frames = {{a, ra}, {b, rb}, {c, rc}};
        l.deviceOrder = {a, b, c};
        return l;
    };
    // Together the frames span x 0 to 500 and y 0 to 180, so the common centre is (250, 90):
    // centred vertically, a box 50 high goes to 90 - 25 = 65.
    const LinkLayout l = layoutOf({0, 0, 100, 50}, {50, 100, 100, 80}, {400, 30, 100, 60});
    struct Case {
        const char* name;
        Align mode;
        QPointF pa, pb, pc;
    };
    // Across, widths of 300 in a span of 500 leave two gaps of 100, so b starts at 200. Down,
    // heights of 190 exceed the span of 180, so the gap is 10 and boxes follow by top edge: a ends
    // at 50, c runs from 60 to 120, b starts at 130.
    const Case cases[] = {
        {"left", Align::left, {0, 0}, {0, 100}, {0, 30}},
        {"centre horizontally", Align::centerH, {200, 0}, {200, 100}, {200, 30}},
        {"right", Align::right, {400, 0}, {400, 100}, {400, 30}},
        {"top", Align::top, {0, 0}, {50, 0}, {400, 0}},
        {"centre vertically", Align::centerV, {0, 65}, {50, 50}, {400, 60}},
        {"bottom", Align::bottom, {0, 130}, {50, 100}, {400, 120}},
        {"distribute horizontally", Align::distributeH, {0, 0}, {200, 100}, {400, 30}},
        {"distribute vertically, gap at least 10", Align::distributeV, {0, 0}, {50, 130}, {400, 60}},
    };
    const QSet<QUuid> all{a, b, c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QHash<QUuid, QPointF> got;
        for (const auto& [id, p] : LinkOps::aligned(l, all, k.mode))
            got.insert(id, p);
        EXPECT_EQ(got.value(a), k.pa);
        EXPECT_EQ(got.value(b), k.pb);
        EXPECT_EQ(got.value(c), k.pc);
    }
    // No free space: 0, 110, 220.
    const LinkLayout packed = layoutOf({0, 0, 100, 10}, {100, 0, 100, 10}, {200, 0, 100, 10});
    QHash<QUuid, QPointF> got;
    for (const auto& [id, p] : LinkOps::aligned(packed, all, Align::distributeH))
        got.insert(id, p);
    EXPECT_EQ(got.value(b).x(), 110);
    EXPECT_EQ(got.value(c).x(), 220);
    // One box of the selection laid out: nothing.
    EXPECT_TRUE(LinkOps::aligned(l, {a, QUuid::createUuid()}, Align::left).isEmpty());
}

TEST_F(Commands, AligningFewerThanTwoBoxesMakesNoEdit) {
    const QUuid a = addBox("A", Category::camera);
    // The second id has no frame in the layout, so one box is left to align and the edit callback
    // is not called.
    commands.align(layout(), {a, QUuid::createUuid()}, Align::left);
    EXPECT_TRUE(titles.isEmpty());
    const QUuid b = addBox("B", Category::monitor);
    commands.align(layout(), {a, b}, Align::top);
    EXPECT_EQ(titles, QStringList{"Déplacer les appareils"});
    ASSERT_TRUE(rack.nodePos.has_value());
    EXPECT_EQ(rack.nodePos->size(), 2); // every box handled becomes placed by hand
}

} // namespace
} // namespace zr
