// Pictures of the side panels, the sheets and the tables with the demonstration project, written
// to the test output folder for a person to look at.

#include "app/sidebartabbar.h"
#include "cabling/networktable.h"
#include "editor/mainarea.h"
#include "library/sample.h"
#include "model/coding.h"
#include "panels/inspectorpanel.h"
#include "panels/quicksearch.h"
#include "panels/replacesheet.h"
#include "panels/characteristicseditor.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>

using namespace zr;
using namespace zr::test;

namespace {

// Opens the demonstration project in a real window, brings the editor into one state after another
// and saves a picture of each as a PNG. The test writes the project to m_path, opens it through
// the controller, and hands the window, its sidebar or a sheet to the shot helpers. No picture is
// compared with a reference; the assertions only check that what is to be shown exists and that
// each image was written. The steps share one window and one selection, so a step moved elsewhere
// changes the pictures after it.
const QString kPatchBar = QStringLiteral("Générique|Barre de patch personnalisable");

class Screenshots : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_folder = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("window"));
        QDir().mkpath(m_folder);
    }
    // Settles first, so callers can change the editor and take the picture at once. The ASSERT
    // leaves only this helper: a failed save marks the test as failed, but the remaining pictures
    // are still taken.
    void shot(QWidget* w, const QString& name) {
        settle();
        ASSERT_TRUE(w->grab().save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
    }
    // The sidebar in a window tall enough for most of its column.
    void sidebarShot(DocumentWindow* window, const QString& name) {
        const QSize size = window->size();
        window->resize(size.width(), 1900);
        settle();
        shot(window->editor()->sidebar(), name);
        // The old size comes back so that later whole-window pictures keep the 1500 by 1000 set at
        // the start.
        window->resize(size);
        settle();
    }

    QString m_folder;
};

TEST_F(Screenshots, PanelsSheetsAndTablesOfTheDemonstrationProject) {
    QSaveFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeProject(Sample::project()).value());
    // QSaveFile puts the data at m_path only on commit, so the project can be opened only after
    // this.
    ASSERT_TRUE(file.commit());
    DocumentWindow* window = m_controller->openFile(m_path);
    ASSERT_TRUE(window);
    window->resize(1500, 1000);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    settle();
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    settle();
    // A patch bar in the free place, for its editor.
    if (const std::optional<DeviceSpec> bar = editor.services().findModel(kPatchBar)) editor.add(*bar);
    settle();

    // The library, as it opens and searched.
    shot(window, QStringLiteral("window-library"));
    LibraryPanel* library = view->sidebar()->library();
    QTest::keyClicks(library->searchField(), QStringLiteral("videohub"));
    shot(window, QStringLiteral("window-library-search"));
    library->searchField()->clear();

    // The inspector on a device, then on the patch bar.
    const Rack rack = editor.rack();
    ASSERT_GE(rack.devices.size(), 3);
    editor.setSelection(rack.devices[1].id);
    editor.setSide(SideTab::edit);
    shot(window, QStringLiteral("window-inspector"));
    sidebarShot(window, QStringLiteral("panel-inspector"));
    for (const Device& d : editor.rack().devices)
        if (d.spec.id == kPatchBar) editor.setSelection(d.id);
    sidebarShot(window, QStringLiteral("panel-patch-bar"));

    // The rack tab: information, shape, racks, versions and groups.
    editor.setSide(SideTab::rack);
    shot(window, QStringLiteral("window-rack-tab"));
    sidebarShot(window, QStringLiteral("panel-rack-tab"));

    // The sheets.
    editor.setSelection(rack.devices[1].id);
    editor.setSide(SideTab::library);
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    settle();
    QuickSearch* search = view->sidebar()->quickSearch();
    ASSERT_TRUE(search);
    QTest::keyClicks(search->searchField(), QStringLiteral("sdi"));
    shot(search, QStringLiteral("sheet-quick-search"));
    search->reject();
    settle();

    editor.setSide(SideTab::edit);
    settle();
    InspectorPanel* inspector = view->sidebar()->inspector();
    QPushButton* replace = nullptr;
    for (QPushButton* b : inspector->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Remplacer par un autre produit…")) replace = b;
    ASSERT_TRUE(replace);
    // The handler is registered before the click that opens the sheet. It takes the picture and
    // rejects the sheet, so the project stays unchanged.
    whenShown<ReplaceSheet>([this](ReplaceSheet* sheet) {
        shot(sheet, QStringLiteral("sheet-replacement"));
        sheet->reject();
    });
    QTest::mouseClick(replace, Qt::LeftButton);
    settle();

    editor.menuModify(rack.devices[1].id);
    settle();
    ASSERT_TRUE(view->characteristicsSheet());
    shot(view->characteristicsSheet(), QStringLiteral("sheet-characteristics-device"));
    view->characteristicsSheet()->reject();
    settle();
    library->onEdit(rack.devices[1].spec);
    settle();
    ASSERT_TRUE(view->modelSheet());
    shot(view->modelSheet(), QStringLiteral("sheet-characteristics-model"));
    view->modelSheet()->reject();
    settle();

    // The tables.
    QTest::mouseClick(view->mainArea()->tabButton(Tab::cables), Qt::LeftButton);
    shot(window, QStringLiteral("window-cables"));
    QTest::mouseClick(view->mainArea()->tabButton(Tab::network), Qt::LeftButton);
    // The addresses are assigned before the picture is taken, and shot() settles the view.
    view->networkView()->assign();
    shot(window, QStringLiteral("window-network"));
}

} // namespace
