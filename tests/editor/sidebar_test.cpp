// The library panel's photo tools as the sidebar runs them: each tool name reaches its command on
// the shared photo bank, with its panel and alert.

#include "editor/resultpanels.h"
#include "editor/sidebar.h"
#include "panels/inspectorpanel.h"
#include "panels/librarypanel.h"
#include "photos/photocommands.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"
#include "power/powerpanel.h"

#include "editor_fixture.h"
#include "support/wheel.h"

#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace zr;
using namespace zr::test;

namespace {

class SidebarPhotoTools : public EditorFixture {
protected:
    void SetUp() override {
        PhotoCommands::dialogs().saveZip = [this](QWidget*, const QString& name) {
            asked.append(name);
            return std::optional<QString>(zip);
        };
        PhotoCommands::dialogs().openZip = [this](QWidget*, const QString& message) {
            asked.append(message);
            return std::optional<QString>(zip);
        };
        PhotoCommands::dialogs().chooseFolder = [this](QWidget*, const QString& message) {
            asked.append(message);
            return std::optional<QString>();
        };
        PhotoCommands::dialogs().show = [this](QWidget*, const PhotoCommands::Alert& alert) {
            shown.append(alert.message);
            return answer;
        };
    }
    void TearDown() override {
        PhotoCommands::dialogs() = PhotoCommands::platformDialogs();
        for (QWidget* w : PhotoEditorWindow::windows())
            w->close();
    }
    void run(const QString& tool, const DeviceSpec* spec = nullptr) {
        EditorSidebar sidebar(&editor());
        ASSERT_TRUE(sidebar.library()->onPhotoTool);
        sidebar.library()->onPhotoTool(tool, spec);
    }

    QTemporaryDir dir;
    QString zip = QDir(dir.path()).filePath(QStringLiteral("photos.zip"));
    QStringList asked;
    QStringList shown;
    int answer = 0;
};

} // namespace

TEST_F(SidebarPhotoTools, EachToolRunsItsCommand) {
    run(QStringLiteral("exportArchive"));
    EXPECT_EQ(asked.value(0), QStringLiteral("Photos produits Zelvar Rack.zip"));
    EXPECT_EQ(shown.value(0), QStringLiteral("0 photo exportée"));
    EXPECT_TRUE(QFileInfo(zip).isFile());

    answer = 2; // "Annuler" at the question
    run(QStringLiteral("importArchive"));
    EXPECT_EQ(asked.value(1), QStringLiteral("Archive de photos exportée depuis Zelvar Rack"));
    EXPECT_EQ(shown.value(1), QStringLiteral("Si une photo existe déjà ?"));
    EXPECT_EQ(shown.size(), 2);

    run(QStringLiteral("folder")); // cancelled: no alert
    EXPECT_TRUE(asked.value(2).startsWith(QStringLiteral("Dossier de photos nommées")));
    EXPECT_EQ(shown.size(), 2);

    run(QStringLiteral("tidy"));
    EXPECT_EQ(shown.value(2), QStringLiteral("Rien à nettoyer"));
}

TEST_F(SidebarPhotoTools, TheThumbnailOpensTheEditorOnTheFrontPhoto) {
    DeviceSpec spec;
    spec.id = QStringLiteral("Marque|Modèle");
    spec.brand = QStringLiteral("Marque");
    spec.model = QStringLiteral("Modèle");
    run(QStringLiteral("edit"), &spec);
    const QList<QWidget*> windows = PhotoEditorWindow::windows();
    ASSERT_EQ(windows.size(), 1);
    auto* view = windows[0]->findChild<PhotoEditorView*>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model().side(), PhotoStore::Side::front);
    EXPECT_EQ(view->model().spec().id, spec.id);
    run(QStringLiteral("edit"), nullptr); // no model: nothing opens
    EXPECT_EQ(PhotoEditorWindow::windows().size(), 1);
}

namespace {

// The brand header's logos fit its box (240 × 100 points) at the screen's pixel ratio, keeping
// their shape, and each is scaled once: the start-up makes the default one ahead on its thread.
TEST(EditorSidebarBrand, LogosFitTheBoxOnceForEachRatio) {
    QImage wide(720, 200, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::red);
    QImage tall(100, 400, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::blue);
    struct Case {
        const char* name;
        const QImage* logo;
        qreal ratio;
        QSize pixels;
    };
    const QList<Case> cases{{"wide", &wide, 1, QSize(240, 66)},
                            {"wide, twice as many pixels", &wide, 2, QSize(480, 133)},
                            {"tall", &tall, 1, QSize(25, 100)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = zr::EditorSidebar::brandPicture(*c.logo, c.ratio);
        EXPECT_EQ(picture.size(), c.pixels);
        EXPECT_EQ(picture.devicePixelRatio(), c.ratio);
        EXPECT_EQ(zr::EditorSidebar::brandPicture(*c.logo, c.ratio).cacheKey(), picture.cacheKey());
    }
    // Another logo, even one drawn over a copy of the first, is another picture.
    QImage changed = wide;
    changed.fill(Qt::green);
    EXPECT_EQ(QColor(zr::EditorSidebar::brandPicture(changed, 1).pixel(10, 10)), QColor(Qt::green));
}

} // namespace

namespace {

// The sidebar in a window too short for its pages, on a rack of powered devices fed by two circuits.
class SidebarWheel : public EditorFixture {
protected:
    void SetUp() override {
        Rack rack = makeRack(24);
        QList<Circuit> circuits(2);
        circuits[0].name = QStringLiteral("Départ 1");
        circuits[1].name = QStringLiteral("Départ 2");
        rack.circuits = circuits;
        for (int i = 0; i < 8; ++i) {
            DeviceSpec spec = makeSpec({.units = 1}, QStringLiteral("Appareil %1").arg(i + 1));
            spec.powerW = 100;
            spec.ports = {ports(Signal::power, PortDirection::input, QStringLiteral("Secteur"))};
            Device d = makeDevice(spec, {.u = 1 + 2 * i});
            d.circuitID = circuits[0].id;
            rack.devices.append(d);
        }
        setRack(rack);
        recreate();
        window.resize(380, 460);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        sidebar = new EditorSidebar(&editor(), &window);
        column->addWidget(sidebar);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        scroll = sidebar->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        ASSERT_TRUE(scroll);
    }

    // Brings `field` into the sidebar's view, sends `notches` over it and says whether the column
    // moved; the project must be as it was.
    void notchesScrollOnly(QWidget* field, int notches) {
        QApplication::processEvents();
        scroll->ensureWidgetVisible(field, 0, 80);
        QScrollBar* bar = scroll->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the page must be taller than the window";
        const int before = bar->value();
        // Towards the end unless the column is there already.
        const int direction = before == bar->maximum() ? 1 : -1;
        const QList<Rack> racks = m_document.project().racks;
        const int undoSteps = steps();
        zr::test::wheelOver(field, direction * notches);
        EXPECT_TRUE(m_document.project().racks == racks) << "the project changed";
        EXPECT_EQ(steps(), undoSteps);
        EXPECT_NE(bar->value(), before) << "the sidebar must scroll";
        EXPECT_FALSE(field->hasFocus());
    }

    QWidget window;
    EditorSidebar* sidebar = nullptr;
    QScrollArea* scroll = nullptr;
};

} // namespace

TEST_F(SidebarWheel, NotchesOverTheMountingAndTheCircuitScrollTheSidebarAndChangeNothing) {
    const QUuid first = firstRack().devices.first().id;
    editor().setSelection(first);
    editor().setSide(SideTab::edit);
    QComboBox* face = sidebar->inspector()->facePicker();
    ASSERT_TRUE(face->isVisible());
    notchesScrollOnly(face, 1);
    EXPECT_FALSE(device(first)->rear);

    editor().setSide(SideTab::result);
    PowerPanel* power = sidebar->results()->power();
    ASSERT_TRUE(power);
    ASSERT_FALSE(power->consumers().empty());
    QComboBox* circuit = power->consumers().front().circuit;
    ASSERT_TRUE(circuit->isVisible());
    notchesScrollOnly(circuit, 2);
    EXPECT_EQ(firstRack().devices.first().circuitID, firstRack().circuits->first().id);

    // Once focused (a click or Tab), the field is the user's: the wheel changes it.
    editor().setSide(SideTab::edit);
    QApplication::processEvents();
    scroll->ensureWidgetVisible(face, 0, 80);
    face->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(face->hasFocus());
    zr::test::wheelOver(face, -1);
    EXPECT_TRUE(device(first)->rear);
}
