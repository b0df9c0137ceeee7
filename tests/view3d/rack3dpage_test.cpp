/*
 * Checks the cover page by reading the finished PDF back, both as text and as a rendered picture,
 * then its refusal without a GPU and the wording of the summary line. The page receives only the
 * adder and the rack: the project information reaches it through the shared Export::info(), which
 * has to be set before drawing and is reset afterwards.
 */
#include "export/rack3dpage.h"

#include "export/gpu.h"
#include "export/pdfpages.h"
#include "export/pdfread.h"
#include "library/sample.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// Creates the folder when needed and gives the path for a picture kept for viewing by eye.
// ZR_TEST_OUTPUT must be a string literal, as QStringLiteral accepts nothing else.
QString output(const QString& name) {
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    return QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(name);
}

Project sample() {
    Project p = Sample::project();
    p.info = ProjectInfo{QStringLiteral("Festival d'été"), QStringLiteral("12 juillet 2026"),
                         QStringLiteral("Arènes de Nîmes"), QStringLiteral("Régie : 06 12 34 56 78")};
    return p;
}

} // namespace

TEST(Rack3DPage, CoverPageOfTheSampleRackWithItsInformation) {
    const Project project = sample();
    Export::info() = project.info;
    const Rack& rack = project.racks.first();
    bool added = false;
    const QByteArray pdf = pdfDocument([&](PageAdder& adder) { added = addRack3DPage(adder, rack); });
    ASSERT_TRUE(added);
    const QString text = testpdf::pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Festival d'été"))) << text.toStdString();
    // The layout of pdftotext widens spaces: the words and their separators, in order.
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("12 juillet 2026 · Arènes de Nîmes · Régie : 06 12 34 56 78")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(rack.name));
    EXPECT_TRUE(text.contains(rack3DSummary(rack)));
    EXPECT_TRUE(text.contains(QStringLiteral("Caisse ouverte")));
    EXPECT_TRUE(text.contains(QStringLiteral("Caisse fermée")));
    const QImage page = testpdf::renderPage(pdf, 1, 110);
    // Fatal, because the pixel checks below need a real picture.
    ASSERT_FALSE(page.isNull());
    page.save(output(QStringLiteral("3d-cover-page.png")));
    // The two pictures are there: the middle of each is the dark 3D background, not white paper.
    EXPECT_LT(qGray(page.pixel(page.width() / 4, page.height() * 2 / 5)), 120);
    EXPECT_LT(qGray(page.pixel(page.width() * 3 / 4, page.height() * 2 / 5)), 120);
    Export::info().reset();
}

TEST(Rack3DPage, NoCoverWithoutGpu) {
    Gpu::ForceOff off;
    bool added = true;
    const QByteArray pdf = pdfDocument([&](PageAdder& adder) {
        added = addRack3DPage(adder, Sample::project().racks.first());
        // A refusal must come before any page is begun, so the document is still empty here.
        EXPECT_EQ(adder.pageCount(), 0);
    });
    EXPECT_FALSE(added);
}

TEST(Rack3DPage, SummaryWords) {
    struct Case {
        const char* name;
        int bays;
        int devices;
        const char* expected;
    };
    // The power loses its decimals without rounding: one device of 950.6 W reads 950 W, not 951 W.
    // "baie" takes its plural at 2, while "appareils" keeps it even for 1. The 12 U come from a
    // default Rack, as the loop sets no height.
    const Case cases[] = {
        {"one bay, one device", 1, 1, "1 baie · 12 U · 1 appareils · 950 W"},
        {"two bays", 2, 0, "2 baies · 12 U · 0 appareils · 0 W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r;
        r.bays = c.bays;
        for (int i = 0; i < c.devices; ++i) {
            Device d;
            d.spec.powerW = 950.6;
            r.devices.append(d);
        }
        EXPECT_EQ(rack3DSummary(r), QString::fromUtf8(c.expected));
    }
}
