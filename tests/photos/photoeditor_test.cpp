/*
 * Drives the photo editor through its buttons and its model, over a temporary bank. The model
 * keeps a history of pictures: the first is the starting one, a successful step adds another, undo
 * drops the last, reset goes back to the first, and save hands the current one to the store. The
 * automatic cut-out ends later, on another thread, so its tests poll busy() while events run. A
 * slow fake plays the cut-out, except in the screenshot test, which runs the real one and writes
 * the rendered window to PNG files.
 */
#include "app/settings.h"
#include "app/theme.h"
#include "photos/cropcanvas.h"
#include "photos/photo_fixtures.h"
#include "photos/photoeditor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zr;
using namespace zr::test;
using Side = PhotoStore::Side;

namespace {

// A cut-out that keeps the middle third and waits a little, like the real one does.
class FakeCutout : public SubjectCutout {
public:
    // finds = false plays a picture without a subject. waitMs keeps the work going long enough for
    // a test to act meanwhile.
    explicit FakeCutout(bool finds = true, int waitMs = 30) : m_finds(finds), m_waitMs(waitMs) {}
    std::optional<QImage> cut(const QImage& image) const override {
        ++calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_waitMs));
        if (!m_finds) return std::nullopt;
        QImage out(image.size(), QImage::Format_RGBA8888_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        // The size of the picture is kept and only its middle is filled. For 600 × 300 that is 200
        // × 100 at (200, 100), so a pixel near the corner, such as (2, 2), is transparent
        // afterwards.
        const QRect middle(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
        p.drawImage(middle, image, middle);
        return out;
    }
    // Mutable because cut is const, atomic because the worker counts up while the test reads.
    mutable std::atomic<int> calls{0};

private:
    bool m_finds;
    int m_waitMs;
};

// A product on a white background, with a darker frame so that every step shows.
QImage productPhoto(int w = 600, int h = 300) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // For 600 × 300 the frame is 400 × 150 at (100, 75), leaving a white margin on all four sides
    // for background removal and trimming to work on.
    p.fillRect(w / 6, h / 4, w * 2 / 3, h / 2, QColor(40, 40, 48));
    p.fillRect(w / 6 + 20, h / 4 + 20, 60, 20, QColor(0, 200, 80));
    return image;
}

class Editor : public ::testing::Test {
protected:
    TempBank bank;
    DeviceSpec spec = product("Barco", "E2 Gen 2");
    // makeView passes on whatever this holds at the time, so a test that needs another cut-out
    // replaces it before making the view.
    std::shared_ptr<FakeCutout> cutout = std::make_shared<FakeCutout>();
    // Counts the calls to the view's closing callback, which is how a test tells that the editor
    // asked to be closed.
    int closed = 0;

    std::unique_ptr<PhotoEditorView> makeView(Side side = Side::front) {
        auto view = std::make_unique<PhotoEditorView>(spec, side, bank.store, [this] { ++closed; }, cutout);
        view->resize(980, 720);
        return view;
    }
    // Both the object name and the type have to match, so anything other than a push button needs
    // its type given.
    template <typename T = QPushButton>
    static T* child(QWidget& view, const char* name) {
        T* w = view.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

} // namespace

TEST_F(Editor, WithoutAPhotoEverythingButOpeningIsOff) {
    auto view = makeView();
    // isVisible() is false for a child of a window that was never shown, so the placeholder check
    // needs this.
    view->show();
    EXPECT_TRUE(view->model().history().isEmpty());
    EXPECT_TRUE(child<QWidget>(*view, "photoPlaceholder")->isVisible());
    for (const char* name : {"savePhoto", "undoStep", "resetImage", "cropToSelection", "trimMargins", "autoCutout",
                             "removeBackground", "removePhoto"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(child<QAbstractButton>(*view, name)->isEnabled());
    }
    EXPECT_FALSE(child<QToolButton>(*view, "rotateLeft")->isEnabled());
    // These do not depend on a picture: two settings, and the button that brings a picture in.
    EXPECT_TRUE(child<QSlider>(*view, "tolerance")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(*view, "maxWidth")->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(*view, "openImage")->isEnabled());
}

TEST_F(Editor, UndoAndResetWalkTheHistoryBack) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    auto view = makeView();
    PhotoEditorModel& m = view->model();
    ASSERT_EQ(m.history().size(), 1);
    const QImage start = m.current();
    m.rotate(true);
    m.rotate(true);
    // Two quarter turns bring the size back to 600 × 300, so after one undo the picture is 300 ×
    // 600, and after the second it is the starting one again.
    EXPECT_EQ(m.current().size(), start.size());
    EXPECT_TRUE(child(*view, "undoStep")->isEnabled());
    m.undo();
    EXPECT_EQ(m.current().size(), QSize(300, 600));
    m.undo();
    EXPECT_EQ(m.current(), start);
    EXPECT_FALSE(child(*view, "undoStep")->isEnabled());
    EXPECT_FALSE(child(*view, "resetImage")->isEnabled());
    // Alternating directions still add a step each: 5 turns and the starting picture make 6
    // entries.
    for (int i = 0; i < 5; ++i)
        m.rotate(i % 2 == 0);
    ASSERT_EQ(m.history().size(), 6);
    m.reset();
    EXPECT_EQ(m.history().size(), 1);
    EXPECT_EQ(m.current(), start);
}

TEST_F(Editor, CropKeepsTheSelectionWhenItFailsAndClearsItWhenItWorks) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    auto view = makeView();
    PhotoEditorModel& m = view->model();
    // A selection is given in fractions of the picture: 0.001 of 600 × 300 is 0.6 × 0.3 pixel.
    m.setSelection(QRectF(0.5, 0.5, 0.001, 0.001)); // under 2 × 2 pixels
    EXPECT_TRUE(child(*view, "cropToSelection")->isEnabled());
    m.cropToSelection();
    EXPECT_EQ(m.note(), u"Sélection trop petite."_qs);
    EXPECT_TRUE(m.selection());
    EXPECT_EQ(m.history().size(), 1);
    EXPECT_EQ(child<QLabel>(*view, "editorNote")->text(), u"Sélection trop petite."_qs);

    // The right half of 600 × 300, hence 300 × 300 after the crop.
    m.setSelection(QRectF(0.5, 0, 0.5, 1));
    m.cropToSelection();
    EXPECT_EQ(m.note(), QString());
    EXPECT_FALSE(m.selection());
    EXPECT_EQ(m.current().size(), QSize(300, 300));
    EXPECT_EQ(child<QLabel>(*view, "currentSize")->text(), u"Actuelle : 300 × 300 px"_qs);

    m.trim(); // nothing transparent
    EXPECT_EQ(m.note(), u"Pas de marge transparente à rogner."_qs);
    // Turns the white margin transparent, which gives the next trim something to cut where the
    // previous one had nothing.
    m.removeBackground();
    EXPECT_EQ(m.note(), QString());
    m.trim();
    // The start, the crop, the background removal and the last trim. The refused crop and the
    // refused trim added nothing.
    EXPECT_EQ(m.history().size(), 4);
}

TEST_F(Editor, SwitchingSidesDropsTheStepsAndSavingStoresAtMostMaxWidth) {
    ASSERT_TRUE(bank.store.set(productPhoto(2000, 1000), spec, Side::front)); // stored 1600 wide
    auto view = makeView();
    PhotoEditorModel& m = view->model();
    m.rotate(true);
    // The rear has no photo, so its history is empty. Going back loads the stored front again as a
    // single entry, and the unsaved turn is lost.
    child(*view, "sideRear")->click();
    EXPECT_EQ(m.side(), Side::rear);
    EXPECT_TRUE(m.history().isEmpty());
    child(*view, "sideFront")->click();
    EXPECT_EQ(m.history().size(), 1);

    QComboBox* width = child<QComboBox>(*view, "maxWidth");
    EXPECT_EQ(width->currentText(), u"1200 px"_qs);
    // The second entry of the list is 800 px. The stored picture is 1600 wide, so saving has to
    // halve it.
    width->setCurrentIndex(1);
    EXPECT_EQ(m.maxWidth(), 800);
    child(*view, "savePhoto")->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(bank.store.image(spec, Side::front).width(), 800);

    // Never enlarged.
    m.openImage(productPhoto(600, 300));
    // The limit is still 800 here, and a picture 600 wide is stored as it is.
    ASSERT_TRUE(m.save());
    EXPECT_EQ(bank.store.image(spec, Side::front).width(), 600);
}

TEST_F(Editor, RefusedSaveKeepsTheWindowOpen) {
    spec.id = QString(300, QLatin1Char('x')); // too long to name a file
    auto view = makeView();
    view->model().openImage(productPhoto());
    child(*view, "savePhoto")->click();
    // The store refused the photo, so the closing callback is not called and the picture stays in
    // the editor for another try.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(view->model().note(), u"Enregistrement impossible."_qs);
}

TEST_F(Editor, ToleranceShowsTruncatedAndPasteNeedsAnImage) {
    auto view = makeView();
    // The slider counts in tenths of a percent: 129 is 12.9. The label drops the decimal instead
    // of rounding, so it says 12 and not 13.
    child<QSlider>(*view, "tolerance")->setValue(129);
    EXPECT_DOUBLE_EQ(view->model().tolerance(), 12.9);
    EXPECT_EQ(child<QLabel>(*view, "toleranceText")->text(), u"12 %"_qs);
    EXPECT_EQ(PhotoEditorModel::toleranceText(60), u"60 %"_qs);

    QGuiApplication::clipboard()->setText(u"pas une image"_qs);
    child(*view, "paste")->click();
    EXPECT_EQ(view->model().note(), u"Aucune image dans le presse-papiers."_qs);
    EXPECT_TRUE(view->model().history().isEmpty());
    // A successful paste also has to clear the note left by the refused one.
    QGuiApplication::clipboard()->setImage(productPhoto(120, 60));
    child(*view, "paste")->click();
    EXPECT_EQ(view->model().note(), QString());
    EXPECT_EQ(view->model().current().size(), QSize(120, 60));
}

TEST_F(Editor, OpenedFileReplacesTheHistoryAndABadFileChangesNothing) {
    auto view = makeView();
    const QString good = bank.elsewhere(u"good.png"_qs);
    writeBytes(good, pngBytes(productPhoto(90, 30)));
    const QString bad = bank.elsewhere(u"bad.png"_qs);
    writeBytes(bad, "abîmé");
    std::optional<QString> answer = good;
    // answer is captured by reference, so assigning to it later changes what the chooser returns
    // on the next call.
    view->setFileChooser([&answer](QWidget*) { return answer; });
    view->openFile();
    EXPECT_EQ(view->model().current().size(), QSize(90, 30));
    answer = bad;
    view->openFile();
    // A cancelled choice is treated like the damaged file before it: the 90 × 30 picture stays and
    // no note appears.
    answer = std::nullopt;
    view->openFile();
    EXPECT_EQ(view->model().current().size(), QSize(90, 30));
    EXPECT_EQ(view->model().note(), QString());
}

TEST_F(Editor, RemovingThePhotoEmptiesTheEditorAndKeepsItOpen) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    auto view = makeView();
    EXPECT_TRUE(child(*view, "removePhoto")->isEnabled());
    child(*view, "removePhoto")->click();
    EXPECT_TRUE(view->model().history().isEmpty());
    EXPECT_TRUE(bank.store.image(spec, Side::front).isNull());
    EXPECT_FALSE(child(*view, "removePhoto")->isEnabled());
    // Unlike saving, removing does not call the closing callback.
    EXPECT_EQ(closed, 0);
}

TEST_F(Editor, CutOutRunsOffTheMainThreadWithTheToolsOff) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    cutout = std::make_shared<FakeCutout>(true, 150);
    auto view = makeView();
    view->show();
    PhotoEditorModel& m = view->model();
    // busy() and the state of the tools are checked before any event runs, so the click itself has
    // to set them.
    child(*view, "autoCutout")->click();
    EXPECT_TRUE(m.busy());
    EXPECT_TRUE(child<QWidget>(*view, "cutoutProgress")->isVisible());
    // Beside its button, not over the picture.
    const QWidget* progress = child<QWidget>(*view, "cutoutProgress");
    const QWidget* preview = child<QWidget>(*view, "photoPreview");
    // Both rectangles are brought into the view's coordinates, since the two widgets need not
    // share a parent.
    const QRect sign(progress->mapTo(view.get(), QPoint(0, 0)), progress->size());
    const QRect picture(preview->mapTo(view.get(), QPoint(0, 0)), preview->size());
    EXPECT_FALSE(sign.intersects(picture));
    EXPECT_EQ(progress->parentWidget(), child<QWidget>(*view, "photoTools"));
    EXPECT_FALSE(child(*view, "autoCutout")->isEnabled());
    EXPECT_FALSE(child(*view, "trimMargins")->isEnabled());
    // Only the tools that would change the picture are off; the tolerance and saving stay
    // available during the cut-out.
    EXPECT_TRUE(child<QSlider>(*view, "tolerance")->isEnabled());
    EXPECT_TRUE(child(*view, "savePhoto")->isEnabled());
    m.autoCutout(); // a second one is not started
    // Polling also runs the event loop, which the result needs in order to get back to the model
    // on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(!m.busy(), 5000);
    EXPECT_EQ(cutout->calls.load(), 1);
    EXPECT_EQ(m.history().size(), 2);
    EXPECT_EQ(qAlpha(m.current().pixel(2, 2)), 0);
    EXPECT_FALSE(child<QWidget>(*view, "cutoutProgress")->isVisible());

    // The first view keeps the cut-out it was given; this one is for the next view, which loads
    // the same stored photo.
    cutout = std::make_shared<FakeCutout>(false, 1);
    auto other = makeView();
    other->model().autoCutout();
    QTRY_VERIFY_WITH_TIMEOUT(!other->model().busy(), 5000);
    EXPECT_EQ(other->model().note(), u"Aucun sujet détecté : essayez « Supprimer le fond uni »."_qs);
    // A cut-out that finds nothing adds no step, it only leaves the note.
    EXPECT_EQ(other->model().history().size(), 1);
}

TEST_F(Editor, AStaleCutOutIsDroppedAndOneAfterClosingIsHarmless) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    cutout = std::make_shared<FakeCutout>(true, 100);
    auto view = makeView();
    PhotoEditorModel& m = view->model();
    m.autoCutout();
    m.openImage(productPhoto(90, 30)); // a new image while the cut-out runs
    QTRY_VERIFY_WITH_TIMEOUT(!m.busy(), 5000);
    // Only the opened picture is there: the result belonged to the one it replaced, and it is
    // dropped without a note.
    ASSERT_EQ(m.history().size(), 1);
    EXPECT_EQ(m.current().size(), QSize(90, 30));
    EXPECT_EQ(m.note(), QString());

    m.autoCutout();
    // m refers into the view, so it must not be used from here on.
    view.reset(); // the window closes while the cut-out runs
    // 300 ms of running events is longer than the 100 ms cut-out, so its end falls after the view
    // is gone. The call count of 2 shows that this second run did start.
    QTest::qWait(300);
    EXPECT_EQ(cutout->calls.load(), 2);
}

// "Image d'origine" goes back to the starting picture, which is no new picture: a cut-out running
// meanwhile lands on top of it, as it does after undo or any other step.
TEST_F(Editor, ACutOutRunningWhenTheOriginalIsChosenLandsOnIt) {
    ASSERT_TRUE(bank.store.set(productPhoto(), spec, Side::front));
    cutout = std::make_shared<FakeCutout>(true, 150);
    auto view = makeView();
    PhotoEditorModel& m = view->model();
    m.rotate(true);
    m.rotate(true);
    ASSERT_EQ(m.history().size(), 3);
    const QImage rotated = m.current();
    m.autoCutout();
    m.reset();
    ASSERT_EQ(m.history().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m.busy(), 5000);
    // The history goes from 3 entries to 1 at the reset, then to 2 when the result arrives. Unlike
    // after openImage, it is not dropped.
    ASSERT_EQ(m.history().size(), 2);
    // The cut-out of the picture that was current when it started, on the starting picture.
    EXPECT_EQ(m.history().first().size(), productPhoto().size());
    EXPECT_EQ(m.current().size(), rotated.size());
    EXPECT_EQ(qAlpha(m.current().pixel(2, 2)), 0);
    EXPECT_TRUE(m.canUndo());
}

TEST(EditorWindow, OpensOneWindowPerCallInTheChosenAppearance) {
    TempBank bank;
    const DeviceSpec spec = product("NovaStar", "VX1000 Pro");
    // The settings are shared by the whole process, so the value is kept here and put back at the
    // end of the test.
    const QString before = AppSettings::shared().appearance();
    AppSettings::shared().setAppearance(u"light"_qs);
    QWidget* a = PhotoEditorWindow::open(spec, Side::rear, bank.store);
    AppSettings::shared().setAppearance(u"dark"_qs);
    // Same device and same side, yet a second window opens. The appearance is taken when a window
    // opens: the first one stays light although the setting is dark by now.
    QWidget* b = PhotoEditorWindow::open(spec, Side::rear, bank.store);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->windowTitle(), u"Photo : "_qs + spec.displayName());
    EXPECT_EQ(a->minimumSize(), QSize(760, 560));
    EXPECT_EQ(a->size(), QSize(980, 720));
    EXPECT_GT(a->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_LT(b->palette().color(QPalette::Window).lightness(), 128);
    EXPECT_EQ(PhotoEditorWindow::windows().size(), 2);
    // The cancel button closes the window, which is then deleted by the event loop and leaves the
    // windows() list.
    const QPointer<QWidget> gone(a);
    a->findChild<QPushButton*>(u"cancelEditor"_qs)->click();
    QTRY_VERIFY(gone.isNull());
    EXPECT_EQ(PhotoEditorWindow::windows().size(), 1);
    b->close();
    AppSettings::shared().setAppearance(before);
}

TEST(EditorScreenshots, CropSelectionAndCheckerboardAfterACutOut) {
    TempBank bank;
    const DeviceSpec spec = product("Barco", "E2 Gen 2");
    ASSERT_TRUE(bank.store.set(productPhoto(900, 450), spec, Side::front));
    // Dark, as the self-test renders it: the application's palette too, which the menus and the
    // style's own drawing take.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Theme::palette(ColorScheme::dark));
    QWidget window;
    window.setPalette(Theme::palette(ColorScheme::dark));
    window.setAutoFillBackground(true);
    // No cut-out is passed, so the view uses the real one. The window is its parent and deletes
    // it; the bank was declared first and so outlives both.
    auto* view = new PhotoEditorView(spec, Side::front, bank.store, [] {}, nullptr, &window);
    window.resize(980, 720);
    view->resize(980, 720);
    window.show();
    // Lets the layout settle and the widgets paint before the first picture of the window is
    // taken.
    QApplication::processEvents();

    view->model().setSelection(QRectF(0.12, 0.2, 0.76, 0.6));
    QApplication::processEvents();
    const QImage crop = window.grab().toImage();
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    ASSERT_TRUE(crop.save(QStringLiteral(ZR_TEST_OUTPUT "/photoeditor-crop.png")));
    // A grab is measured in device pixels, so the ratio is divided out before comparing with the
    // window's size.
    EXPECT_EQ(crop.size() / crop.devicePixelRatio(), QSize(980, 720));
    // Outside the selection the white background is darkened; inside it stays white.
    const QRectF image = view->canvas()->imageRect();
    const QPoint origin = view->canvas()->mapTo(&window, QPoint(0, 0));
    // Takes a position as fractions of the photo and reads that pixel in a shot of the whole
    // window: imageRect is in canvas coordinates, and origin moves it into the window's.
    const auto at = [&](const QImage& shot, double ux, double uy) {
        return shot.pixelColor(QPointF(origin + QPointF(image.x() + ux * image.width(), image.y() + uy * image.height()))
                                   .toPoint());
    };
    // The selection starts at 0.12 across and 0.2 down, so 0.03 is outside it. 0.22 down is just
    // inside, and still above the product's frame, which starts at a quarter of the height.
    EXPECT_LT(at(crop, 0.03, 0.5).lightness(), 160);
    EXPECT_GT(at(crop, 0.5, 0.22).lightness(), 240);

    // Clearing the selection takes its darkening away, so the second shot shows only the effect of
    // the cut-out.
    view->model().setSelection(std::nullopt);
    view->model().autoCutout(); // the real GrabCut, off the main thread
    QTRY_VERIFY_WITH_TIMEOUT(!view->model().busy(), 20000);
    ASSERT_EQ(view->model().history().size(), 2) << view->model().note().toStdString();
    QApplication::processEvents();
    const QImage cut = window.grab().toImage();
    ASSERT_TRUE(cut.save(QStringLiteral(ZR_TEST_OUTPUT "/photoeditor-cutout.png")));
    // Where the white background was, the dark checkerboard shows through; the subject stays.
    const QColor corner = at(cut, 0.02, 0.05);
    EXPECT_LT(corner.lightness(), 90);
    // Equal red and blue fit a neutral grey, as in the checkerboard, whereas the frame's own
    // colour has more blue than red.
    EXPECT_EQ(corner.red(), corner.blue());
    // The centre lies in the product's frame, whose colour (40, 40, 48) has a lightness of 44.
    EXPECT_LT(at(cut, 0.5, 0.5).lightness(), 70);
    EXPECT_NE(crop, cut);
    QApplication::setPalette(before);
}
