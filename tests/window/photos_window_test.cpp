// The photo bank on a real project window: the photo editor opened from the inspector's photo menu,
// a crop drawn with the mouse, a turn, the cut-out, undo, the front photo saved and seen on the front
// elevation; then a folder of photos imported from the library panel, with its alert read.

#include "editor/editorview.h"
#include "editor/elevationpane.h"
#include "editor/sidebar.h"
#include "elevation/rackview.h"
#include "panels/inspectorpanel.h"
#include "panels/librarypanel.h"
#include "photos/cropcanvas.h"
#include "photos/photocommands.h"
#include "photos/photoeditor.h"
#include "photos/photostore.h"

#include "window_fixture.h"

#include <QBuffer>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

const QString kRouter = QStringLiteral("Blackmagic|Videohub 20x20 12G");

// A product photo on white: an orange front panel with a dark display, with some background around it.
QImage productPhoto() {
    QImage image(1200, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(60, 25, 1080, 150, QColor(240, 120, 20));
    p.fillRect(140, 60, 200, 80, QColor(20, 20, 30));
    return image;
}

// The share of pixels of `rect` in the picture close to the photo's orange.
double orangeShare(const QImage& shot, const QRect& rect) {
    int orange = 0;
    int all = 0;
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            ++all;
            if (c.red() > 200 && c.green() > 80 && c.green() < 160 && c.blue() < 70) ++orange;
        }
    return all ? double(orange) / all : 0;
}

class PhotoWindow : public WindowFixture {
protected:
    void TearDown() override {
        for (QWidget* w : PhotoEditorWindow::windows())
            w->close();
        PhotoCommands::dialogs() = PhotoCommands::platformDialogs();
        WindowFixture::TearDown();
    }
};

} // namespace

TEST_F(PhotoWindow, EditTheFrontPhotoFromTheInspectorAndSeeItOnTheElevation) {
    DocumentWindow* window = openWindow();
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    const std::optional<DeviceSpec> spec = editor.services().findModel(kRouter);
    ASSERT_TRUE(spec);
    const RackMetrics m = view->frontPane()->metrics();
    dragModel(view, *spec, {m.margin() + 100 * m.zoom, m.margin() + 0.5 * m.unitHeight()});
    ASSERT_EQ(editor.rack().devices.size(), 1);
    const QUuid id = editor.rack().devices.front().id;
    RackView* front = view->frontPane()->rackView();
    QTest::mouseClick(front, Qt::LeftButton, {}, centre(view, id));
    settle();
    ASSERT_EQ(editor.side(), SideTab::edit);
    const RackDrawing& drawing = front->drawing();
    const QRect face = drawing.metrics.deviceRect(drawing.rack, *drawing.rack.device(id), false).toRect().adjusted(3, 3, -3, -3);
    EXPECT_LT(orangeShare(front->grab().toImage(), face), 0.01);

    // The inspector's "Photos du produit" menu, its first item.
    QPushButton* photos = nullptr;
    for (QPushButton* b : view->sidebar()->inspector()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Photos du produit")) photos = b;
    ASSERT_TRUE(photos && photos->isVisible());
    QMenu* menu = photos->menu();
    ASSERT_TRUE(menu);
    QAction* edit = nullptr;
    whenShown<QMenu>([&edit](QMenu* shown) {
        for (QAction* a : shown->actions())
            if (a->text() == QStringLiteral("Éditer la photo…")) edit = a;
        shown->close();
    });
    photos->showMenu(); // runs until the menu closes
    ASSERT_TRUE(edit);
    edit->trigger();
    settle();
    const QList<QWidget*> editors = PhotoEditorWindow::windows();
    ASSERT_EQ(editors.size(), 1);
    QWidget* editorWindow = editors.front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWindow));
    EXPECT_EQ(editorWindow->windowTitle(), QStringLiteral("Photo : ") + spec->displayName());
    auto* photoView = editorWindow->findChild<PhotoEditorView*>();
    ASSERT_TRUE(photoView);
    PhotoEditorModel& model = photoView->model();
    EXPECT_TRUE(model.history().isEmpty());
    const auto button = [editorWindow](const char* name) {
        auto* b = editorWindow->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    };
    EXPECT_FALSE(button("savePhoto")->isEnabled());

    // A picture file, opened through the editor's own button.
    const QString file = m_dir.filePath(QStringLiteral("videohub.png"));
    ASSERT_TRUE(productPhoto().save(file));
    photoView->setFileChooser([file](QWidget*) { return std::optional<QString>(file); });
    QTest::mouseClick(button("openImage"), Qt::LeftButton);
    settle();
    ASSERT_EQ(model.current().size(), QSize(1200, 200));

    // A crop drawn with the mouse from just inside the white margin to the opposite corner.
    CropCanvas* canvas = photoView->canvas();
    const QRectF image = canvas->imageRect();
    const auto at = [&image](double ux, double uy) {
        return QPointF(image.x() + ux * image.width(), image.y() + uy * image.height()).toPoint();
    };
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(0.02, 0.05));
    for (int i = 1; i <= 6; ++i)
        QTest::mouseMove(canvas, at(0.02 + 0.96 * i / 6, 0.05 + 0.9 * i / 6));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(0.98, 0.95));
    settle();
    ASSERT_TRUE(model.selection());
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    editorWindow->grab().save(QStringLiteral(ZR_TEST_OUTPUT "/photoeditor-window-crop.png"));
    QTest::mouseClick(button("cropToSelection"), Qt::LeftButton);
    settle();
    const QSize cropped = model.current().size();
    EXPECT_NEAR(cropped.width(), 1152, 4);
    EXPECT_NEAR(cropped.height(), 180, 4);
    EXPECT_FALSE(model.selection());

    // A quarter turn and back, the cut-out, then undo of the cut-out.
    QTest::mouseClick(button("rotateRight"), Qt::LeftButton);
    EXPECT_EQ(model.current().size(), cropped.transposed());
    QTest::mouseClick(button("rotateLeft"), Qt::LeftButton);
    EXPECT_EQ(model.current().size(), cropped);
    QTest::mouseClick(button("autoCutout"), Qt::LeftButton);
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(button("autoCutout")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!model.busy(), 30000);
    ASSERT_EQ(model.history().size(), 5) << model.note().toStdString();
    EXPECT_EQ(qAlpha(model.current().pixel(2, 2)), 0);
    settle();
    editorWindow->grab().save(QStringLiteral(ZR_TEST_OUTPUT "/photoeditor-window-cutout.png"));
    QTest::mouseClick(button("undoStep"), Qt::LeftButton);
    EXPECT_EQ(model.history().size(), 4);
    EXPECT_EQ(qAlpha(model.current().pixel(2, 2)), 255);

    // Saved as the front photo: the window closes and the elevation shows the photo.
    const QPointer<QWidget> closing(editorWindow);
    QTest::mouseClick(button("savePhoto"), Qt::LeftButton);
    QTRY_VERIFY(closing.isNull());
    EXPECT_FALSE(PhotoStore::shared().image(*spec, PhotoStore::Side::front).isNull());
    settle();
    const QImage after = front->grab().toImage();
    after.save(QStringLiteral(ZR_TEST_OUTPUT "/photoeditor-window-elevation.png"));
    EXPECT_GT(orangeShare(after, face), 0.1); // the photo, under the model's name label

    PhotoStore::shared().remove(*spec, PhotoStore::Side::front);
}

TEST_F(PhotoWindow, ImportAFolderFromTheLibraryPanelAndReadTheAlert) {
    DocumentWindow* window = openWindow();
    EditorView* view = window->editor();
    view->controller()->setSide(SideTab::library);
    settle();
    const QString folder = m_dir.filePath(QStringLiteral("Photos à importer"));
    QDir().mkpath(folder);
    ASSERT_TRUE(productPhoto().save(QDir(folder).filePath(QStringLiteral("blackmagic videohub 20x20 12G arrière.png"))));
    ASSERT_TRUE(productPhoto().save(QDir(folder).filePath(QStringLiteral("vacances.jpg"))));
    PhotoCommands::dialogs().chooseFolder = [folder](QWidget*, const QString&) { return std::optional<QString>(folder); };

    QPushButton* import = nullptr;
    for (QPushButton* b : view->sidebar()->library()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Importer des photos…")) import = b;
    ASSERT_TRUE(import && import->isVisible());
    QString message;
    QString informative;
    int width = 0;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        message = box->text();
        informative = box->informativeText();
        // The texts on lines of a usual length, not in a narrow column.
        width = box->width();
        const QString folder = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("window"));
        QDir().mkpath(folder);
        box->grab().save(QDir(folder).filePath(QStringLiteral("alert-photo-import.png")));
        box->accept();
    });
    QTest::mouseClick(import, Qt::LeftButton); // the alert is modal: returns when it is closed
    settle();
    EXPECT_EQ(message, QStringLiteral("1 photo importée"));
    EXPECT_EQ(informative, QStringLiteral("Non reconnues : vacances.jpg"));
    EXPECT_GE(width, 440);
    const std::optional<DeviceSpec> spec = view->controller()->services().findModel(kRouter);
    ASSERT_TRUE(spec);
    EXPECT_EQ(PhotoStore::shared().image(*spec, PhotoStore::Side::rear).size(), QSize(1200, 200));
    PhotoStore::shared().remove(*spec, PhotoStore::Side::rear);
}
