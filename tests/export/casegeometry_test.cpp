/*
 * Builds the 3D case of one bay and checks the resulting list of nodes: how many there are, where
 * they stand and what they are made of. `caseOf` starts from an empty scene, so indexes count from
 * the first part of the case; several tests rely on the four panels coming first and the lids
 * last. Other parts are found by shape and size, which means a changed radius in the scene must be
 * changed here too. Positions are in metres, with the bay's front near z = 0 and its depth running
 * towards negative z.
 */
#include "export/scene3d.h"

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::Export3D;

namespace {

Rack bay(int units, double depthMM = 600) {
    Rack rack;
    rack.units = units;
    rack.depthMM = depthMM;
    return rack;
}

// `b` is the bay's index. It may lie past the rack's own bay count, as when a one-bay rack is
// placed as the second case.
Scene caseOf(const Rack& rack, bool lids, const std::optional<QImage>& logo, int b = 0) {
    Scene s;
    addCase(rack, b, lids, s, logo);
    return s;
}

// Twice as wide as high, the proportion the logo planes are later checked against.
QImage logoPicture() {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// Starts inside out, so the first point added sets both corners.
struct Bounds {
    QVector3D lo{1e9f, 1e9f, 1e9f};
    QVector3D hi{-1e9f, -1e9f, -1e9f};
    void add(const QVector3D& p) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    }
    // Takes width, height and length along x, y and z and ignores the node's rotation, so it suits
    // only boxes that are not turned.
    void addBox(const Node& n) {
        const QVector3D half(float(n.shape.width / 2), float(n.shape.height / 2), float(n.shape.length / 2));
        add(n.position - half);
        add(n.position + half);
    }
};

// A rivet is known only by its size, 3 mm in radius and in height. Castors and handles are
// cylinders too, with radii of 40 and 7 mm.
bool isRivet(const Node& n) {
    return n.shape.kind == Shape::Kind::cylinder && qFuzzyCompare(n.shape.radius, 0.003) &&
           qFuzzyCompare(n.shape.height, 0.003);
}

} // namespace

TEST(CaseGeometry, PartCountsOfOneBay) {
    struct Case {
        const char* name;
        int units;
        bool lids;
        bool logo;
        int expected;
    };
    // Without logo or lids 12 U has 153 parts, 24 of them rivets in four columns of six. The logo
    // adds 2 planes and the lids 18 parts; 4 U keeps two rivets per column, hence 153 − 24 + 8 =
    // 137.
    const Case cases[] = {
        {"12 U with the logo", 12, false, true, 155},
        {"12 U without the logo", 12, false, false, 153},
        {"12 U with the logo and lids", 12, true, true, 173},
        // 4 U: columns at y = 0.045 and 0.135 only (below H − 0.025 = 0.1528), and no logo.
        {"4 U never shows the logo", 4, false, true, 153 - 24 + 8},
        {"1 U has no rivet columns", 1, false, false, 153 - 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene s = caseOf(bay(c.units), c.lids, c.logo ? std::optional(logoPicture()) : std::nullopt);
        EXPECT_EQ(s.nodes.size(), c.expected);
    }
}

TEST(CaseGeometry, RivetColumnsFollowTheHeight) {
    // 12 U: six rivets per column, y = 0.045 to 0.495; 1 U: only the two rows of each end face.
    const Scene tall = caseOf(bay(12), false, std::nullopt);
    QList<float> column;
    int rivets = 0;
    for (const Node& n : tall.nodes) {
        if (!isRivet(n)) continue;
        ++rivets;
        // Keeps one column of the four: x = −0.2743 is the left face, half of the 0.5486 width,
        // and z > 0 selects the front.
        if (qAbs(n.position.x() + 0.2743f) < 1e-5f && n.position.z() > 0) column.append(n.position.y());
    }
    // 24 in the columns and 20 on the end faces, the same 20 that remain at 1 U.
    EXPECT_EQ(rivets, 44);
    ASSERT_EQ(column.size(), 6);
    EXPECT_NEAR(column.first(), 0.045, 1e-6);
    EXPECT_NEAR(column.last(), 0.495, 1e-6);

    const Scene low = caseOf(bay(1), false, std::nullopt);
    int lowRivets = 0;
    for (const Node& n : low.nodes)
        if (isRivet(n)) {
            ++lowRivets;
            // The two rows lie 15 mm below the bay and 15 mm above it: 0.04445 + 0.015 = 0.05945.
            EXPECT_TRUE(qAbs(n.position.y() + 0.015f) < 1e-5f || qAbs(n.position.y() - 0.059450f) < 1e-4f)
                << n.position.y();
        }
    EXPECT_EQ(lowRivets, 20);
}

TEST(CaseGeometry, FourPanelsMakeTheOuterCase) {
    // 12 U, 600 mm, second bay: 0.5486 wide, 0.79 long (z from +0.07 to −0.72), y from −0.015 to
    // 0.5484, the case size the sibling application is given.
    const Scene s = caseOf(bay(12), false, std::nullopt, 1);
    Bounds panels;
    // Depends on `addCase` appending the four panels before anything else.
    for (int i = 0; i < 4; ++i) panels.addBox(s.nodes[i]);
    // The second bay is centred 0.64 m to the right of the first.
    EXPECT_NEAR(panels.lo.x(), 0.64 - 0.2743, 1e-5);
    EXPECT_NEAR(panels.hi.x(), 0.64 + 0.2743, 1e-5);
    EXPECT_NEAR(panels.lo.y(), -0.015, 1e-5);
    EXPECT_NEAR(panels.hi.y(), 0.5484, 1e-5);
    EXPECT_NEAR(panels.lo.z(), -0.72, 1e-5);
    EXPECT_NEAR(panels.hi.z(), 0.07, 1e-5);
}

TEST(CaseGeometry, CastorsTouchTheFloorAndHandlesReachOut) {
    const Scene s = caseOf(bay(12), false, std::nullopt);
    float lowest = 1e9f, outermost = -1e9f;
    int wheels = 0;
    for (const Node& n : s.nodes) {
        if (n.shape.kind == Shape::Kind::cylinder && qFuzzyCompare(n.shape.radius, 0.04)) {
            ++wheels;
            // The wheel's centre less its radius is the point that touches the ground.
            lowest = std::min(lowest, n.position.y() - 0.04f);
            EXPECT_EQ(n.materials.first()->color, QColor::fromRgbF(0.08f, 0.27f, 0.85f));
        }
        if (n.shape.kind == Shape::Kind::cylinder && qFuzzyCompare(n.shape.radius, 0.007))
            outermost = std::max(outermost, n.position.x() + 0.007f);
    }
    EXPECT_EQ(wheels, 4);
    EXPECT_NEAR(lowest, dress(bay(12)).floorY, 1e-5);
    // The handles reach 23 mm past the side face at 0.2743.
    EXPECT_NEAR(outermost, 0.2973, 1e-5);
}

TEST(CaseGeometry, LogoFromFiveUnitsFacingOutwards) {
    for (int units : {4, 5, 12}) {
        SCOPED_TRACE(units);
        const Scene s = caseOf(bay(units), false, logoPicture());
        QList<Node> planes;
        for (const Node& n : s.nodes)
            if (n.shape.kind == Shape::Kind::plane) planes.append(n);
        if (units <= 4) {
            EXPECT_TRUE(planes.isEmpty());
            continue;
        }
        ASSERT_EQ(planes.size(), 2);
        // Each plane's normal (+z turned) points away from the case.
        const QVector3D leftNormal = planes[0].rotation.rotatedVector(QVector3D(0, 0, 1));
        const QVector3D rightNormal = planes[1].rotation.rotatedVector(QVector3D(0, 0, 1));
        // 0.8 mm outside the side face at −0.2743, so the picture does not coincide with the
        // panel.
        EXPECT_NEAR(planes[0].position.x(), -0.2751, 1e-5);
        EXPECT_NEAR(leftNormal.x(), -1, 1e-5);
        EXPECT_NEAR(rightNormal.x(), 1, 1e-5);
        // Twice as wide as high, like the picture, and never wider than 0.14 × 2.
        EXPECT_NEAR(planes[0].shape.width, 2 * planes[0].shape.height, 1e-6);
        EXPECT_LE(planes[0].shape.width, 0.28 + 1e-9);
        EXPECT_EQ(planes[0].materials.first()->lighting, Material::Lighting::constant);
        // Drawn from one side only, which is why the direction of the normals above matters:
        // turned inwards, the logo could not be seen from outside.
        EXPECT_FALSE(planes[0].materials.first()->doubleSided);
    }
}

TEST(CaseGeometry, LidsStandBeforeAndBehindTheCase) {
    const Scene open = caseOf(bay(12), false, std::nullopt);
    const Scene closed = caseOf(bay(12), true, std::nullopt);
    // Nine parts per lid, appended after the open case: the front lid first, then the back one
    // from offset 9.
    ASSERT_EQ(closed.nodes.size(), open.nodes.size() + 18);
    const Node& frontPanel = closed.nodes[open.nodes.size()];
    const Node& backPanel = closed.nodes[open.nodes.size() + 9];
    // 12 mm in front of the case's front edge at 0.07; the back panel stands 12 mm behind the rear
    // edge at −0.72.
    EXPECT_NEAR(frontPanel.position.z(), 0.082, 1e-6);
    EXPECT_NEAR(backPanel.position.z(), -0.012 - 0.72, 1e-6);
    EXPECT_NEAR(frontPanel.shape.width, 0.5186, 1e-6);
    EXPECT_NEAR(frontPanel.shape.height, 0.5634 - 0.03, 1e-6);
    // The back lid's keepers take the same +z offsets as the front one's.
    EXPECT_NEAR(closed.nodes[open.nodes.size() + 9 + 5].position.z(), -0.732 + 0.012, 1e-6);
}

TEST(CaseGeometry, RailsCarryTheirPictureOnTheFrontOnly) {
    const Scene s = caseOf(bay(12), false, std::nullopt);
    int rails = 0;
    for (const Node& n : s.nodes) {
        // Six materials mean one per face, which here marks a rail.
        if (n.materials.size() != 6) continue;
        ++rails;
        EXPECT_EQ(n.shape.chamfer, 0);
        ASSERT_TRUE(n.materials[BoxFace::front]->picture);
        // Starts at 1 because the front is face 0, checked just above.
        for (int f = 1; f < 6; ++f) EXPECT_FALSE(n.materials[f]->picture);
    }
    EXPECT_EQ(rails, 4);
}

TEST(CaseGeometry, PicturesArePaintedFromTheBottom) {
    const QImage rail = *railTexture(12);
    // 112 pixels per unit, so 12 U make 1344 rows.
    EXPECT_EQ(rail.size(), QSize(64, 1344));
    // The first hole's centre lies 18.7 px above the bottom edge; the edge itself is rail.
    EXPECT_LT(qGray(rail.pixel(32, rail.height() - 19)), 10);
    EXPECT_GT(qGray(rail.pixel(32, rail.height() - 1)), 35);
    EXPECT_GT(qGray(rail.pixel(4, rail.height() - 19)), 35);

    const QImage studioImage = *studio();
    EXPECT_EQ(studioImage.size(), QSize(1024, 512));
    EXPECT_GT(qGray(studioImage.pixel(20, 2)), 180);  // bright at the top
    EXPECT_LT(qGray(studioImage.pixel(20, 509)), 20); // dark at the bottom
    // 385 from the bottom is halfway up the soft box; 300, checked next, is below it.
    EXPECT_EQ(qGray(studioImage.pixel(270, 512 - 385)), 255); // a soft box, 330 to 440 from the bottom
    EXPECT_LT(qGray(studioImage.pixel(270, 512 - 300)), 200);

    EXPECT_EQ(laminateTexture()->size(), QSize(64, 64));
    EXPECT_EQ(laminateTexture().get(), laminateTexture().get()); // made once
}

// At 1000 U uncapped, rivets every 0.09 m would come to nearly 500 per column and the rail picture
// to 112,000 rows. Height and depth are therefore cut to their limits before parts are made.
TEST(CaseGeometry, AbsurdBaysAreCapped) {
    Rack rack = bay(1000, 1e6);
    const Scene s = caseOf(rack, false, std::nullopt);
    EXPECT_EQ(caseUnits(rack, 0), kMaxBayUnits);
    EXPECT_EQ(caseDepth(rack, 0), kMaxBayDepth);
    EXPECT_EQ(railTexture(1000)->height(), int(std::lround(kMaxBayUnits * 112.0)));
    EXPECT_LT(s.nodes.size(), 400);
}
