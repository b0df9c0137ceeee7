/*
 * Checks the ready-made notes a rack can carry and how they are sorted by face. The presets are
 * compared field by field, then as whole values, and the rack is asked for each face in turn after
 * its list is set.
 */
#include "model/model.h"

#include <gtest/gtest.h>

using namespace zr;

TEST(RackNotes, PresetsCarryTheirFixedValuesAndAFreshId) {
    const RackNote p = RackNote::postit(false);
    EXPECT_EQ(p.kind, RackNote::Kind::postit);
    EXPECT_FALSE(p.rear);
    EXPECT_EQ(p.text, QStringLiteral("Attention"));
    EXPECT_EQ(p.hex, 0xFFD60Au);
    EXPECT_EQ(p.x, 0.5);
    EXPECT_EQ(p.y, 0.45);
    EXPECT_EQ(p.x2, 0.7);
    EXPECT_EQ(p.y2, 0.5);

    const RackNote a = RackNote::arrow(true);
    EXPECT_EQ(a.kind, RackNote::Kind::arrow);
    EXPECT_TRUE(a.rear);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_EQ(a.hex, 0xFF453Au);
    EXPECT_EQ(a.x, 0.35);
    EXPECT_EQ(a.y, 0.3);
    EXPECT_EQ(a.x2, 0.55);
    EXPECT_EQ(a.y2, 0.4);

    // The rear post-it differs from the front one only in its face and its id.
    RackNote rear = RackNote::postit(true);
    EXPECT_NE(rear.id, p.id);
    EXPECT_NE(RackNote::postit(false).id, p.id);
    // With the id and the face made equal, the whole-value comparison covers the remaining fields,
    // including any added later.
    rear.id = p.id;
    rear.rear = false;
    EXPECT_EQ(rear, p);
}

// A rack whose notes were never set and one given an empty list must both answer with an empty
// list.
TEST(RackNotes, EachFaceGetsItsOwnNotesInListOrder) {
    Rack rack;
    EXPECT_TRUE(rack.notesRear(false).isEmpty());
    EXPECT_TRUE(rack.notesRear(true).isEmpty());

    const RackNote front1 = RackNote::postit(false);
    const RackNote back = RackNote::postit(true);
    const RackNote front2 = RackNote::arrow(false);
    // The rear note sits between two front ones, so the front list must skip it and still keep
    // their order.
    rack.annotations = QList<RackNote>{front1, back, front2};
    EXPECT_EQ(rack.notesRear(false), (QList<RackNote>{front1, front2}));
    EXPECT_EQ(rack.notesRear(true), QList<RackNote>{back});

    rack.annotations = QList<RackNote>{};
    EXPECT_TRUE(rack.notesRear(false).isEmpty());
}
