/*
 * Checks that the 3D module loads, and that the tab, the picture export and the cover page each
 * decline when it cannot. missingModules() lists two module names that fail, with the sentence
 * expected for each. The tests put each name in place of the real module through a scoped
 * Quick3D::UseModule, and check after the loop that the real one answers again.
 */
#include "export/module3d.h"

#include "app/module.h"
#include "export/gpu.h"
#include "export/pdfpages.h"
#include "export/rack3dpage.h"
#include "export/rack3dview.h"
#include "export/snapshot3d.h"
#include "export/viewer3d.h"
#include "library/sample.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// An entry that returns null whatever version it is asked for, which stands for a version
// mismatch.
const void* fromAnotherVersion(int) { return nullptr; }

struct Case {
    const char* name;
    const char* module;
    QString reason;
};

// A module that no file holds, and one whose entry refuses this program's version.
QList<Case> missingModules() {
    // The refusing entry needs registering before its name is used; the other case works because
    // nothing is registered under its name here.
    Module::registerBuiltIn(QStringLiteral("test-3d-other-version"), fromAnotherVersion);
    return {
        {"no file", "test-3d-absent",
         QStringLiteral("Le module « test-3d-absent » est introuvable à côté du programme.")},
        {"another version", "test-3d-other-version",
         QStringLiteral("Le module « test-3d-other-version » ne correspond pas à cette version du programme.")},
    };
}

} // namespace

TEST(Module3D, IsFoundInTheBuildFolderAndDrawsTheTab) {
    ASSERT_TRUE(Gpu::available());
    QString reason;
    const Quick3D::Table* table = Quick3D::module(&reason);
    ASSERT_TRUE(table) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_TRUE(table->makeSurface && table->render);
    EXPECT_EQ(Quick3D::module(), table); // loaded once
}

TEST(Module3D, WithoutItTheTabSaysWhyAsWithoutAGpu) {
    for (const Case& c : missingModules()) {
        SCOPED_TRACE(c.name);
        // Declared before the view, so it is destroyed after it: the replacement lasts for the
        // view's whole life.
        Quick3D::UseModule use(QString::fromUtf8(c.module));
        Rack3DView view;
        view.resize(600, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setRack(Sample::project().racks.first());
        EXPECT_FALSE(view.viewer());
        EXPECT_FALSE(view.toolBar());
        ASSERT_TRUE(view.unavailableLabel());
        EXPECT_EQ(view.unavailableLabel()->text(), c.reason);
        EXPECT_TRUE(view.unavailableLabel()->isVisible());
        EXPECT_EQ(view.builds(), 0);
        QString reason;
        // The viewer's factory has to give the same sentence as the tab's label.
        EXPECT_FALSE(Viewer3D::make(nullptr, &reason));
        EXPECT_EQ(reason, c.reason);
    }
    // The module itself is still there afterwards.
    EXPECT_TRUE(Quick3D::module());
}

TEST(Module3D, WithoutItThereAreNoPicturesAndNoCoverPage) {
    const Rack rack = Sample::project().racks.first();
    for (const Case& c : missingModules()) {
        SCOPED_TRACE(c.name);
        Quick3D::UseModule use(QString::fromUtf8(c.module));
        EXPECT_FALSE(Export3D::snapshot(rack, false, false, QSize(200, 100)));
        EXPECT_FALSE(Export3D::render(Export3D::scene(rack, false, false, false), Export3D::dress(rack),
                                      Export3D::camera(rack, false), QSize(200, 100)));
        // Starts true, so the check below passes only if the callback ran and the page was
        // refused.
        bool added = true;
        (void)pdfDocument([&](PageAdder& adder) {
            added = addRack3DPage(adder, rack);
            EXPECT_EQ(adder.pageCount(), 0);
        });
        EXPECT_FALSE(added);
    }
    // The same arguments as in the loop now give a picture, so the failures above came from the
    // module and not from the rack or the size.
    EXPECT_TRUE(Export3D::snapshot(rack, false, false, QSize(200, 100)));
}
