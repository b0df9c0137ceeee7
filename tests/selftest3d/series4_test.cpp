#include "selftest/series.h"

#include "app/templates.h"
#include "cabling/builtintemplates.h"
#include "export/gpu.h"
#include "export/module3d.h"
#include "library/catalogue.h"
#include "library/sample.h"
#include "selftest/harness.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "selftest/support.h"

// The fourth self-test series on a machine that can draw in 3D (Xvfb's software OpenGL): its five
// 3D pictures are written beside the elevations, and the checks come out as without OpenGL.

using namespace zr;
using namespace zr::SelfTest;
using namespace zr::SelfTest::testing;

namespace {

// The sample rack cabled by series 1, and the rack "Demi" as series 3 leaves it ("TX" on lane 0 of U5).
Fixtures beforeSeries4(const QString& folder) {
    TemplateStore::setSharedBuiltins(&builtinTemplates);
    Fixtures run;
    run.folder = folder;
    run.sample = Sample::project().racks.first();
    run.catalogue = BuiltinLibrary::all();
    {
        Lines quiet;
        series1(run);
    }
    run.demi = demiAsSeries3Leaves(run);
    return run;
}

// The share of pixels that differ between two pictures of one size, sampled.
double changed(const QImage& a, const QImage& b) {
    int n = 0, all = 0;
    for (int y = 0; y < a.height(); y += 4)
        for (int x = 0; x < a.width(); x += 4, ++all)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return all ? double(n) / all : 0;
}

struct Picture {
    QString name;
    QSize size;
};
const std::vector<Picture> kPictures = {
    {QStringLiteral("demi-largeur-3d.png"), QSize(1000, 800)},
    {QStringLiteral("vue-3d-hauteurs.png"), QSize(1400, 1000)},
    {QStringLiteral("vue-3d-explosee.png"), QSize(1400, 1000)},
    {QStringLiteral("vue-3d.png"), QSize(1400, 1000)},
    {QStringLiteral("vue-3d-couvercles.png"), QSize(1400, 1000)},
};

} // namespace

TEST(SelfTestSeries4With3D, WritesTheFive3DPictures) {
    ASSERT_TRUE(Gpu::available());
    QTemporaryDir dir;
    Fixtures run = beforeSeries4(dir.path());
    const int before = failures();
    Lines out;
    Complaints said;
    series4(run);
    EXPECT_TRUE(said.lines.isEmpty()) << said.lines.join(u'\n').toStdString();
    EXPECT_EQ(out.lines.size(), 28);
    for (const QString& line : out.lines) EXPECT_TRUE(line.startsWith(QStringLiteral("ok  "))) << line.toStdString();
    EXPECT_EQ(failures(), before);

    const QDir folder(dir.path());
    QHash<QString, QImage> images;
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name.toStdString());
        const QImage image(folder.filePath(p.name));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), p.size);
        EXPECT_GE(colours(image, 32), 32); // lit, shaded model, not a flat background
        images.insert(p.name, image);
    }
    // The lids close the cases, and the exploded rack stands apart: each changes much of the picture.
    EXPECT_GT(changed(images[QStringLiteral("vue-3d.png")], images[QStringLiteral("vue-3d-couvercles.png")]), 0.05);
    EXPECT_GT(changed(images[QStringLiteral("vue-3d.png")], images[QStringLiteral("vue-3d-explosee.png")]), 0.05);

    const QString shown = QStringLiteral(ZR_TEST_OUTPUT "/selftest");
    QDir().mkpath(shown);
    for (const Picture& p : kPictures) {
        QFile::remove(shown + QLatin1Char('/') + p.name);
        QFile::copy(folder.filePath(p.name), shown + QLatin1Char('/') + p.name);
    }
}

// Where no OpenGL context can be made, or the 3D module cannot be loaded, the same checks run and
// print the same lines; the 3D pictures are not there, and each one is named on the error sink with
// why.
TEST(SelfTestSeries4With3D, WithoutOpenGLOrItsModuleTheSameLinesAndEachPictureNamed) {
    QTemporaryDir withGpu;
    QStringList linesWith;
    {
        Fixtures run = beforeSeries4(withGpu.path());
        Lines out;
        Complaints said;
        series4(run);
        linesWith = out.lines;
        EXPECT_TRUE(said.lines.isEmpty()) << said.lines.join(u'\n').toStdString();
    }
    struct Case {
        const char* name;
        bool gpu;
        const char* why;
    };
    const Case cases[] = {
        {"no OpenGL", false, "pas de contexte OpenGL."},
        {"no 3D module", true, "Le module « absent-3d » est introuvable à côté du programme."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Gpu::ForceOff> off;
        if (!c.gpu) off.emplace();
        Quick3D::UseModule absent(QStringLiteral("absent-3d"));
        QTemporaryDir without;
        Fixtures run = beforeSeries4(without.path());
        const int before = failures();
        Lines out;
        Complaints said;
        series4(run);
        EXPECT_EQ(out.lines, linesWith);
        EXPECT_EQ(failures(), before);
        const QDir folder(without.path());
        QStringList named;
        for (const Picture& p : kPictures) {
            EXPECT_FALSE(folder.exists(p.name)) << p.name.toStdString();
            named << QStringLiteral("Image « ") + p.name + QStringLiteral(" » non faite : ") + QString::fromUtf8(c.why);
        }
        EXPECT_EQ(said.lines, named);
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("demi-largeur-arriere.png"), QStringLiteral("demi-largeur-avant.png"),
                               QStringLiteral("image-hauteurs.png")}));
    }
}
