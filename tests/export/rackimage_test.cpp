/*
 * Checks the PNG export of a rack: scale, proposed name, colours, label sizes, size limits and
 * saving. Three tests ask the export for bytes, decode them with QImage and measure the picture,
 * which covers painting and encoding together. The list of bools handed to the export picks the
 * faces, false for the front and true for the rear. The light or dark setting is shared by the
 * whole process, so the test that changes it goes through a guard.
 */
#include "export/rackimage.h"

#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "export/labelink.h"
#include "library/sample.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Holds the shared setting at one value for a scope. The old value is read in the initialiser
// list, before the body overwrites it, and the destructor restores it even when a failed ASSERT
// leaves the test early.
struct LightExports {
    bool before;
    explicit LightExports(bool on) : before(AppSettings::shared().lightExports()) {
        AppSettings::shared().setLightExports(on);
    }
    ~LightExports() { AppSettings::shared().setLightExports(before); }
};

Rack baysOf(int bays, int units = 12) {
    Rack rack;
    rack.bays = bays;
    rack.units = units;
    rack.name = QStringLiteral("Régie 1");
    return rack;
}

} // namespace

TEST(RackImage, ScaleCapsTheWidthNear8000Pixels) {
    struct Case {
        const char* name;
        int bays, faces;
        double expected;
    };
    // The scale is 3 unless the picture would then pass 8000 pixels across. Six bays take 2798
    // points a face plus 90 once: two faces make 2 × 2798 + 90 = 5686 and a scale of about 1.41,
    // one face 2888 and about 2.77.
    const Case cases[] = {
        {"one bay, both faces", 1, 2, 3},
        {"six bays, both faces", 6, 2, 8000.0 / 5686},
        {"six bays, one face", 6, 1, 8000.0 / (2798 + 90)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(Export::rackImageScale(baysOf(c.bays), c.faces), c.expected);
    }
}

TEST(RackImage, ProposedNames) {
    Rack rack = baysOf(1);
    EXPECT_EQ(Export::rackImageFileName(rack, {false, true}), QStringLiteral("Régie 1 — avant et arrière.png"));
    EXPECT_EQ(Export::rackImageFileName(rack, {false}), QStringLiteral("Régie 1 — avant.png"));
    EXPECT_EQ(Export::rackImageFileName(rack, {true}), QStringLiteral("Régie 1 — arrière.png"));
    // A slash would read as a folder in the proposed path, so it becomes a hyphen.
    rack.name = QStringLiteral("A/B");
    EXPECT_EQ(Export::rackImageFileName(rack, {true}), QStringLiteral("A-B — arrière.png"));
}

TEST(RackImage, FollowsTheLightExportsSetting) {
    const Rack rack = Sample::project().racks.front();
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    for (const bool light : {true, false}) {
        SCOPED_TRACE(light);
        LightExports setting(light);
        const QByteArray png = Export::imageData(rack, {false, true});
        ASSERT_FALSE(png.isEmpty());
        const QImage image = QImage::fromData(png, "PNG");
        ASSERT_FALSE(image.isNull());
        // Three pixels a point: the natural width times 3.
        const QSizeF natural = Export::rackImageSize(rack, {false, true});
        EXPECT_NEAR(image.width(), natural.width() * 3, 2);
        EXPECT_NEAR(image.height(), natural.height() * 3, 2);
        const QColor corner = image.pixelColor(5, 5);
        if (light) EXPECT_EQ(corner, QColor(Qt::white));
        else EXPECT_LT(corner.lightness(), 60);
        // The title is drawn in black or white at the top left.
        bool titleInk = false;
        // At three pixels a point this window spans 30 to 60 points down and 30 to about 133
        // across. The search stops at the first pixel of clear ink.
        for (int y = 90; y < 180 && !titleInk; ++y)
            for (int x = 90; x < 400 && !titleInk; ++x) {
                const QColor c = image.pixelColor(x, y);
                titleInk = light ? c.lightness() < 40 : c.lightness() > 215;
            }
        EXPECT_TRUE(titleInk);
        image.save(QStringLiteral(ZR_TEST_OUTPUT "/rack_image_%1.png").arg(light ? "light" : "dark"));
    }
}

// The labels take the picture's scale like the rest of it: in the exported picture of both faces
// (three pixels a point), each label's ink is three times as tall as in the same picture drawn at
// one pixel a point, and sits centred in its pill.
TEST(RackImage, LabelsScaleWithThePicture) {
    Rack rack = Sample::project().racks.front();
    const testlabels::GreyFaces faces(rack);
    const QList<bool> both{false, true};
    // The cases below write the factor 3 out, so their limits hold only while the sample rack is
    // narrow enough not to be scaled down.
    ASSERT_EQ(Export::rackImageScale(rack, 2), 3);
    const QImage exported = QImage::fromData(Export::imageData(rack, both), "PNG").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(exported.isNull());
    const QSizeF natural = Export::rackImageSize(rack, both);
    QImage plain(natural.toSize(), QImage::Format_RGB32);
    // 2835 dots a metre is 72 dpi (2835 × 0.0254 ≈ 72), so a font size in points gives as many
    // pixels.
    plain.setDotsPerMeterX(2835);
    plain.setDotsPerMeterY(2835);
    {
        QPainter painter(&plain);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        Export::paintRackImage(painter, rack, both, true);
    }
    exported.save(QStringLiteral(ZR_TEST_OUTPUT "/rack_image_labels.png"));

    struct Case {
        const char* name;
        const QImage& image;
        int scale;
    };
    const Case cases[] = {{"one pixel a point", plain, 1}, {"exported, three pixels a point", exported, 3}};
    std::vector<double> heights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QRect> labels;
        // The limits grow with the picture: a box must measure 4 by 3 pixels at scale 1 and 12 by
        // 9 at scale 3, which drops specks of ink.
        for (const QRect& box : testlabels::inkGroups(c.image, testlabels::magenta, 8 * c.scale, c.scale))
            if (box.width() >= 4 * c.scale && box.height() >= 3 * c.scale) labels.push_back(box);
        size_t expected = 0;
        for (const bool rear : both) {
            RackDrawing drawing;
            drawing.rack = rack;
            drawing.rearView = rear;
            expected += size_t(drawing.visible().size());
        }
        ASSERT_EQ(labels.size(), expected);
        std::vector<int> tall;
        for (const QRect& ink : labels) tall.push_back(ink.height());
        std::sort(tall.begin(), tall.end());
        // The median is hardly moved by one label with unusually tall or short letters. Dividing
        // by the picture's height takes the scale out: 7 pixels in a height H and 21 in 3H give
        // the same figure.
        heights.push_back(double(tall[tall.size() / 2]) / c.image.height());
        if (c.scale < 3) continue; // one pixel a point is too coarse for the pill's edges
        for (const QRect& ink : labels) {
            SCOPED_TRACE(QStringLiteral("label at %1, %2").arg(ink.x()).arg(ink.y()).toStdString());
            const int left = testlabels::pillRun(c.image, ink, -1, 0);
            const int right = testlabels::pillRun(c.image, ink, 1, 0);
            EXPECT_GT(left, 2 * c.scale);
            EXPECT_GT(right, 2 * c.scale);
            EXPECT_GT(testlabels::pillRun(c.image, ink, 0, -1), 0);
            EXPECT_GT(testlabels::pillRun(c.image, ink, 0, 1), 0);
            // The difference is twice the distance off centre: 20 and 26 just pass the limit of 6,
            // with the ink 3 pixels, or one point, to the side.
            EXPECT_LE(std::abs(left - right), 2 * c.scale) << left << " left, " << right << " right";
        }
    }
    // The labels' height against the picture's: the same at both scales, to a pixel of the small one.
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_NEAR(heights[1], heights[0], 1.0 / plain.height());
}

TEST(RackImage, HugeRacksStayWithinBounds) {
    const QByteArray png = Export::imageData(baysOf(8, 1000), {false, true});
    ASSERT_FALSE(png.isEmpty());
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_LE(image.height(), 16384);
    // The product is taken in double because an oversized picture, the very case looked for, could
    // overflow int.
    EXPECT_LE(static_cast<double>(image.width()) * image.height(), 48.1e6);
}

TEST(RackImage, SavedThroughTheChooser) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.png"));
    QString proposed;
    // Answers for the user: it notes the proposed name and returns a path, and the export then
    // writes there.
    FileChooser::FakeGuard fake([&](const SaveRequest& r) {
        proposed = r.suggestedName;
        return path;
    });
    Export::image(baysOf(1), {false});
    EXPECT_EQ(proposed, QStringLiteral("Régie 1 — avant.png"));
    EXPECT_FALSE(QImage(path).isNull());
}
