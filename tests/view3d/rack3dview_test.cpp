#include "export/rack3dview.h"

#include "app/module.h"
#include "editor/mainarea.h"
#include "export/module3d.h"
#include "export/gpu.h"
#include "export/viewer3d.h"
#include "library/sample.h"
#include "window/window_fixture.h"

#include <QBitmap>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <xcb/xcb.h>

using namespace zr;

namespace {

// Whether the tab's view came and drew its first frame.
bool firstFrame(Rack3DView& view) {
    return QTest::qWaitFor([&] { return view.viewer() && view.viewer()->frames() >= 1; }, 60000);
}

QString output(const QString& name) {
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    return QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(name);
}

class Rack3DViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = std::make_unique<Rack3DView>();
        view->resize(1000, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        rack = Sample::project().racks.first();
        view->setRack(rack);
        ASSERT_TRUE(firstFrame(*view));
    }
    Viewer3D& viewer() { return *view->viewer(); }
    void drag(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint from, QPoint to) {
        QTest::mousePress(&viewer(), button, modifiers, from);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(&viewer(), from + (to - from) * i / 4);
        QTest::mouseRelease(&viewer(), button, modifiers, to);
    }
    void wheel(int notches) {
        QWheelEvent e(QPointF(500, 350), viewer().mapToGlobal(QPointF(500, 350)), QPoint(), QPoint(0, notches * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&viewer(), &e);
    }
    // The 3D picture with the tool bar and the hint drawn over it, as on screen.
    QImage shot() {
        QCoreApplication::processEvents();
        QImage frame = viewer().grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        QPainter p(&frame);
        view->toolBar()->render(&p, view->toolBar()->pos(), QRegion(), QWidget::DrawChildren);
        view->hintLabel()->render(&p, view->hintLabel()->pos(), QRegion(), QWidget::DrawChildren);
        p.end();
        return frame;
    }

    std::unique_ptr<Rack3DView> view;
    Rack rack;
};

double difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 255;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); y += 5)
        for (int x = 0; x < a.width(); x += 5, ++n) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / std::max(n, 1);
}

} // namespace

TEST_F(Rack3DViewTest, StartsTurningWithCablesOnLidsOffNotExploded) {
    EXPECT_FALSE(view->hand());
    EXPECT_TRUE(view->showCables());
    EXPECT_FALSE(view->lids());
    EXPECT_FALSE(view->exploded());
    EXPECT_EQ(view->builds(), 1);
    EXPECT_TRUE(view->tool(QStringLiteral("rotate.3d"))->active());
    EXPECT_FALSE(view->tool(QStringLiteral("hand.raised.fill"))->active());
    EXPECT_TRUE(view->tool(QStringLiteral("cable.connector"))->active());
    EXPECT_EQ(view->tool(QStringLiteral("cable.connector"))->toolTip(), QStringLiteral("Masquer les câbles"));
    EXPECT_EQ(view->tool(QStringLiteral("door.left.hand.closed"))->toolTip(),
              QStringLiteral("Fermer la caisse avec ses couvercles"));
    EXPECT_EQ(view->hintLabel()->text(), Rack3DView::hintText(false));
    EXPECT_TRUE(view->hintLabel()->text().contains(QStringLiteral("bouton du milieu")));
    EXPECT_LT((viewer().cameraPosition() - Export3D::camera(rack, false).position).length(), 1e-4);
}

TEST_F(Rack3DViewTest, HandToolTurnsFreeControlOffAndPans) {
    QTest::mouseClick(view->tool(QStringLiteral("hand.raised.fill")), Qt::LeftButton);
    EXPECT_TRUE(view->hand());
    EXPECT_FALSE(viewer().freeControl());
    EXPECT_EQ(view->hintLabel()->text(), QStringLiteral("Main : glisser pour déplacer la vue"));
    EXPECT_EQ(view->builds(), 1); // the hand tool never rebuilds
    const QVector3D camera0 = viewer().cameraPosition(), target0 = viewer().target();
    const QVector3D right = viewer().cameraRight();
    drag(Qt::LeftButton, Qt::NoModifier, QPoint(400, 300), QPoint(500, 300));
    const QVector3D moved = viewer().cameraPosition() - camera0;
    EXPECT_GT(moved.length(), 0.01);
    EXPECT_LT((moved - (viewer().target() - target0)).length(), 1e-4);
    EXPECT_LT(QVector3D::dotProduct(moved.normalized(), right), -0.99);
    EXPECT_EQ(viewer().cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseClick(view->tool(QStringLiteral("rotate.3d")), Qt::LeftButton);
    EXPECT_TRUE(viewer().freeControl());
}

TEST_F(Rack3DViewTest, FreeControlTurnsAndBothGesturesPan) {
    const QVector3D target0 = viewer().target();
    const double distance0 = viewer().control().distance();
    const QVector3D camera0 = viewer().cameraPosition();
    drag(Qt::LeftButton, Qt::NoModifier, QPoint(400, 300), QPoint(520, 330));
    EXPECT_EQ(viewer().target(), target0); // turning keeps the target
    EXPECT_NEAR(viewer().control().distance(), distance0, 1e-5);
    EXPECT_GT((viewer().cameraPosition() - camera0).length(), 0.05);

    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Case& c : {Case{"Alt-drag", Qt::LeftButton, Qt::AltModifier},
                          Case{"middle-button drag", Qt::MiddleButton, Qt::NoModifier}}) {
        SCOPED_TRACE(c.name);
        const QVector3D t = viewer().target(), p = viewer().cameraPosition();
        drag(c.button, c.modifiers, QPoint(300, 300), QPoint(360, 260));
        EXPECT_GT((viewer().target() - t).length(), 0.01);
        EXPECT_LT(((viewer().target() - t) - (viewer().cameraPosition() - p)).length(), 1e-4);
    }
}

TEST_F(Rack3DViewTest, TheMouseOnTheSurfaceWindowReachesTheView) {
    // The module's window covers the view and receives the mouse from the X server: a drag given
    // to it turns the camera, and the hand tool's cursor shows over it.
    EXPECT_EQ(viewer().surface()->geometry(), viewer().rect());
    EXPECT_EQ(view->childAt(QPoint(500, 400)), &viewer());
    QWindow* window = viewer().surfaceWindow();
    ASSERT_TRUE(window);
    EXPECT_NE(window, view->windowHandle());
    const QVector3D camera0 = viewer().cameraPosition();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(window, QPoint(400 + 30 * i, 300));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(520, 300));
    EXPECT_GT((viewer().cameraPosition() - camera0).length(), 0.05);
    EXPECT_EQ(viewer().target(), Export3D::camera(rack, false).target);
    const double d0 = viewer().control().distance();
    QWheelEvent wheel(QPointF(500, 350), window->mapToGlobal(QPointF(500, 350)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
    EXPECT_LT(viewer().control().distance(), d0);
    view->setHand(true);
    EXPECT_EQ(window->cursor().shape(), Qt::OpenHandCursor);
    view->setHand(false);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Rack3DViewTest, ShadowsAndMultisamplingLeaveDuringADragOnly) {
    // What the QML scene of the module reads.
    QObject* scene = viewer().surfaceWindow()->findChild<QObject*>(QStringLiteral("scene3d"));
    ASSERT_TRUE(scene);
    const auto shadows = [&] {
        EXPECT_EQ(scene->property("shadows").toBool(), viewer().shadows());
        EXPECT_EQ(scene->property("multisampling").toBool(), viewer().shadows());
        return viewer().shadows();
    };
    // Not on the first frame: on the finished one that follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer().shadows(); }, 20000));
    EXPECT_TRUE(shadows());
    QTest::mousePress(&viewer(), Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QTest::mouseMove(&viewer(), QPoint(430, 300));
    EXPECT_FALSE(shadows());
    QTest::mouseRelease(&viewer(), Qt::LeftButton, Qt::NoModifier, QPoint(430, 300));
    EXPECT_TRUE(shadows());
}

TEST_F(Rack3DViewTest, WheelZooms) {
    const double d0 = viewer().control().distance();
    wheel(2);
    EXPECT_LT(viewer().control().distance(), d0);
    wheel(-4);
    EXPECT_GT(viewer().control().distance(), d0);
}

TEST_F(Rack3DViewTest, SwitchesRebuildAndRecentreDoesNot) {
    const QImage normal = shot();
    normal.save(output(QStringLiteral("3d-tab-normal.png")));
    struct Case {
        const char* name;
        const char* symbol;
        const char* picture;
    };
    int builds = view->builds();
    for (const Case& c : {Case{"exploded", "arrow.up.left.and.arrow.down.right", "3d-tab-exploded.png"},
                          Case{"lids", "door.left.hand.closed", "3d-tab-lids.png"},
                          Case{"cables", "cable.connector", nullptr}}) {
        SCOPED_TRACE(c.name);
        drag(Qt::LeftButton, Qt::NoModifier, QPoint(400, 300), QPoint(450, 300)); // the user's orbit
        QTest::mouseClick(view->tool(QString::fromLatin1(c.symbol)), Qt::LeftButton);
        EXPECT_EQ(view->builds(), ++builds);
        // A rebuild puts the default camera back.
        EXPECT_LT((viewer().cameraPosition() - Export3D::camera(rack, view->exploded()).position).length(), 1e-4);
        if (c.picture) {
            const QImage picture = shot();
            picture.save(output(QString::fromLatin1(c.picture)));
            EXPECT_GT(difference(picture, normal), 1.0);
            // The laminate stays black after a rebuild (pictures uploaded again, not lost).
            if (view->lids()) {
                EXPECT_LT(qGray(picture.pixel(600, 400)), 90);
            }
        }
        QTest::mouseClick(view->tool(QString::fromLatin1(c.symbol)), Qt::LeftButton);
        ++builds;
    }
    EXPECT_TRUE(view->showCables());
    // Recentring after panning gives the default framing back, without a rebuild.
    QTest::mouseClick(view->tool(QStringLiteral("arrow.up.left.and.arrow.down.right")), Qt::LeftButton);
    ++builds;
    drag(Qt::MiddleButton, Qt::NoModifier, QPoint(300, 300), QPoint(400, 400));
    QTest::mouseClick(view->tool(QStringLiteral("arrow.counterclockwise")), Qt::LeftButton);
    EXPECT_EQ(view->builds(), builds);
    EXPECT_LT((viewer().cameraPosition() - Export3D::camera(rack, true).position).length(), 1e-4);
    // The same rack value keeps its scene; an edit rebuilds.
    view->setRack(rack);
    EXPECT_EQ(view->builds(), builds);
    Rack edited = rack;
    edited.devices.removeLast();
    view->setRack(edited);
    EXPECT_EQ(view->builds(), builds + 1);
}

namespace {

// What the X server shows of a widget, as the user sees it.
QImage onScreen(QWidget* w) {
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A hint made anew with `text`, as it first paints over the view's background: its picture, and
// the pixels its text covers.
struct FreshHint {
    QImage picture;
    QRegion shape; // where its text paints
};

FreshHint freshHint(const QLabel& hint, const QColor& background) {
    QLabel fresh(hint.text());
    fresh.setFont(hint.font());
    fresh.setPalette(hint.palette());
    fresh.adjustSize();
    FreshHint out;
    out.picture = QImage(fresh.size(), QImage::Format_RGB32);
    out.picture.fill(background);
    fresh.render(&out.picture, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage clear(fresh.size(), QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    fresh.render(&clear, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x)
            if (qAlpha(clear.pixel(x, y)) > 16) out.shape += QRect(x, y, 1, 1);
    return out;
}

} // namespace

TEST_F(Rack3DViewTest, HintReadsAsWrittenAfterEveryToolSequence) {
    // Each sequence starts from the first state; after it the hint on screen is the hint a fresh
    // label of the same text paints, pixel for pixel where its text is.
    struct Case {
        const char* name;
        QStringList tools;
    };
    const QString rotate = QStringLiteral("rotate.3d"), hand = QStringLiteral("hand.raised.fill"),
                  lids = QStringLiteral("door.left.hand.closed"), cables = QStringLiteral("cable.connector"),
                  exploded = QStringLiteral("arrow.up.left.and.arrow.down.right");
    const Case cases[] = {
        {"hand, lids", {hand, lids}},
        {"hand, lids, rotate", {hand, lids, rotate}},
        {"lids, hand, rotate", {lids, hand, rotate}},
        {"hand, rotate, hand", {hand, rotate, hand}},
        {"exploded, hand, cables, lids, rotate", {exploded, hand, cables, lids, rotate}},
    };
    const QColor background = view->palette().color(QPalette::Window);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the first state, with the view kept.
        view->setHand(false);
        view->setShowCables(true);
        view->setLids(false);
        view->setExploded(false);
        QTest::qWait(100);
        for (const QString& symbol : c.tools) {
            QTest::mouseClick(view->tool(symbol), Qt::LeftButton);
            QTest::qWait(100);
        }
        QLabel* hint = view->hintLabel();
        EXPECT_EQ(hint->text(), Rack3DView::hintText(view->hand()));
        // The frames settle, and what the hint's window shows reaches the screen.
        const int frames = viewer().frames();
        QTest::qWaitFor([&] { return viewer().frames() > frames; }, 20000);
        QTest::qWait(300);
        const FreshHint fresh = freshHint(*hint, background);
        ASSERT_EQ(hint->size(), fresh.picture.size());
        const QImage shown = onScreen(hint);
        shown.scaled(shown.size() * 3).save(output(QStringLiteral("3d-hint-%1.png").arg(++n)));
        qint64 inside = 0, wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (!fresh.shape.contains(QPoint(x, y))) continue;
                ++inside;
                if (std::abs(qGray(shown.pixel(x, y)) - qGray(fresh.picture.pixel(x, y))) > 24) ++wrong;
            }
        ASSERT_GT(inside, 200);
        EXPECT_LT(double(wrong) / double(inside), 0.02) << wrong << " of " << inside << " text pixels";
        // Nor does the hint's window show anything where the fresh text does not paint: the view
        // shows around the letters.
        EXPECT_TRUE((hint->mask() ^ fresh.shape).isEmpty());
    }
}

namespace {

double meanBrightness(const QImage& image) {
    double sum = 0;
    qint64 n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2, ++n) sum += qGray(image.pixel(x, y));
    return n ? sum / double(n) : 0;
}

} // namespace

TEST_F(Rack3DViewTest, DraggingUpKeepsTheCaseInView) {
    // What the screen shows once the frame after the last gesture is drawn.
    const auto settled = [&] {
        const int frames = viewer().frames();
        QTest::qWaitFor([&] { return viewer().frames() > frames; }, 20000);
        QTest::qWait(300);
        return onScreen(&viewer());
    };
    const QImage start = settled();
    const double brightness = meanBrightness(start);
    ASSERT_GT(brightness, 20);
    struct Case {
        const char* name;
        QPoint from, to;
        const char* picture;
    };
    const Case cases[] = {
        {"50 points up", QPoint(500, 400), QPoint(500, 350), "3d-drag-up-50.png"},
        {"300 points further up", QPoint(500, 600), QPoint(500, 300), "3d-drag-up-350.png"},
        {"turning while low", QPoint(300, 400), QPoint(700, 380), "3d-drag-up-turned.png"},
        {"all the way down again", QPoint(500, 100), QPoint(500, 690), "3d-drag-down.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(Qt::LeftButton, Qt::NoModifier, c.from, c.to);
        const QImage shown = settled();
        shown.save(output(QString::fromLatin1(c.picture)));
        EXPECT_GT(meanBrightness(shown), brightness * 0.5);
        EXPECT_GE(viewer().cameraPosition().y(), Export3D::dress(rack).floorY);
    }
}

TEST(Rack3DViewNoGpu, ShowsItsSentence) {
    Gpu::ForceOff off;
    Rack3DView view;
    view.resize(600, 400);
    view.show();
    view.setRack(Sample::project().racks.first());
    EXPECT_FALSE(view.viewer());
    ASSERT_TRUE(view.unavailableLabel());
    EXPECT_EQ(view.unavailableLabel()->text(), Rack3DView::unavailableText());
    EXPECT_EQ(view.builds(), 0);
}

class Window3DTest : public test::WindowFixture {};

TEST_F(Window3DTest, TabFollowsTheRackAndStartsAgainWhenChosenAgain) {
    DocumentWindow* window = openWindow();
    EditorView* editor = window->editor();
    QTest::mouseClick(editor->mainArea()->tabButton(Tab::view3D), Qt::LeftButton);
    Rack3DView* view = editor->view3D();
    ASSERT_TRUE(firstFrame(*view));
    EXPECT_TRUE(view->isVisible());
    const int builds = view->builds();
    EXPECT_GE(builds, 1);
    view->setExploded(true);
    // An edit of the rack rebuilds the model.
    editor->controller()->edit(QStringLiteral("Renommer"), [](Rack& r) { r.name = QStringLiteral("Autre"); });
    EXPECT_GT(view->builds(), builds + 1);
    // Another tab releases the view and what it holds; choosing the tab again makes a new one.
    QTest::mouseClick(editor->mainArea()->tabButton(Tab::front), Qt::LeftButton);
    EXPECT_FALSE(view->viewer());
    QTest::mouseClick(editor->mainArea()->tabButton(Tab::view3D), Qt::LeftButton);
    EXPECT_FALSE(view->exploded());
    ASSERT_TRUE(firstFrame(*view));
}

// The share of the pixels outside `hole` at least 60 grey levels darker in `after` than in `before`.
double darkenedShare(const QImage& before, const QImage& after, const QRect& hole) {
    if (before.size() != after.size()) return 1;
    qint64 darker = 0, all = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (hole.contains(x, y)) continue;
            ++all;
            if (qGray(after.pixel(x, y)) + 60 <= qGray(before.pixel(x, y))) ++darker;
        }
    return all ? double(darker) / double(all) : 0;
}

TEST_F(Window3DTest, FirstOpeningKeepsTheWindowAndDarkensNothingAroundTheView) {
    DocumentWindow* window = openWindow();
    EditorView* editor = window->editor();
    QTest::qWait(300);
    const WId id = window->winId();
    QScreen* screen = window->screen();
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    // What the X server shows of the main window.
    const auto grab = [&] {
        return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = grab();
    Rack3DView* view = editor->view3D();
    QImage making;
    QObject::connect(view, &Rack3DView::makingView, view, [&] { making = grab(); });
    QTest::mouseClick(editor->mainArea()->tabButton(Tab::view3D), Qt::LeftButton);
    // The tab answers at once with its progress mark, until the first frame.
    ASSERT_TRUE(view->progressMark());
    EXPECT_TRUE(view->progressMark()->isVisible());
    const QRect area(view->mapTo(window, QPoint(0, 0)), view->size());
    QList<QImage> frames;
    for (int i = 0; i < 1200 && !(view->viewer() && view->viewer()->frames() >= 1); ++i) {
        QTest::qWait(50);
        frames.append(grab());
    }
    ASSERT_TRUE(view->viewer() && view->viewer()->frames() >= 1);
    EXPECT_FALSE(view->progressMark()->isVisible());
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(50);
        frames.append(grab());
    }
    ASSERT_FALSE(making.isNull());
    frames.prepend(making);
    making.save(output(QStringLiteral("3d-tab-opening-first.png")));
    frames.last().save(output(QStringLiteral("3d-tab-opening-last.png")));
    EXPECT_EQ(window->winId(), id);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(darkenedShare(before, frames[i], area), 0.01);
    }
    // The mark was on screen before the view was made, the model in the last picture.
    const QPoint centre = area.center();
    int lit = 0;
    for (int y = centre.y() - 18; y <= centre.y() + 18; ++y)
        for (int x = centre.x() - 18; x <= centre.x() + 18; ++x) lit += qGray(frames.first().pixel(x, y)) > 120;
    EXPECT_GT(lit, 20);
    EXPECT_GT(difference(frames.first().copy(area), frames.last().copy(area)), 1.0);
}

namespace {

// Grabs a rectangle of the X screen every few milliseconds on a thread of its own, through a
// connection of its own: it keeps looking while the window's thread is busy, as the user does.
class ScreenSampler {
public:
    struct Sample {
        double ms; // since the sampler started
        QImage image;
    };

    explicit ScreenSampler(const QRect& rect) : m_rect(rect) {
        m_thread = std::thread([this] { run(); });
    }
    ~ScreenSampler() { stop(); }

    QList<Sample> stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        std::lock_guard lock(m_mutex);
        return m_samples;
    }

private:
    void run() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto start = std::chrono::steady_clock::now();
        while (!m_stop) {
            const xcb_get_image_cookie_t cookie =
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, qint16(m_rect.x()), qint16(m_rect.y()),
                              quint16(m_rect.width()), quint16(m_rect.height()), ~0u);
            xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (reply && xcb_get_image_data_length(reply) >= m_rect.width() * m_rect.height() * 4) {
                const QImage image = QImage(xcb_get_image_data(reply), m_rect.width(), m_rect.height(),
                                            QImage::Format_RGB32)
                                         .copy();
                std::lock_guard lock(m_mutex);
                m_samples.append({ms, image});
            }
            free(reply);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        xcb_disconnect(c);
    }

    QRect m_rect;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QList<ScreenSampler::Sample> m_samples;
    std::thread m_thread;
};

double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / std::max(1, a.width() * a.height());
}

} // namespace

TEST_F(Window3DTest, TheProgressMarkTurnsUntilTheFirstFrameAndGoesWithIt) {
    DocumentWindow* window = openWindow();
    EditorView* editor = window->editor();
    QTest::qWait(300);
    Rack3DView* view = editor->view3D();
    QTest::mouseClick(editor->mainArea()->tabButton(Tab::view3D), Qt::LeftButton);
    QWidget* mark = view->progressMark();
    ASSERT_TRUE(mark);
    // The mark with a band of the view around it, where the model comes.
    const QRect markRect(mark->mapToGlobal(QPoint(0, 0)), mark->size());
    const int band = 60;
    ScreenSampler sampler(markRect.adjusted(-band, -band, band, band));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewer() && view->viewer()->frames() >= 1; }, 60000));
    QTest::qWait(1500);
    const QList<ScreenSampler::Sample> samples = sampler.stop();
    ASSERT_GT(samples.size(), 10);

    const QColor background = view->palette().color(QPalette::Window);
    const QRect inner(band, band, markRect.width(), markRect.height());
    // Whether the model shows in the band around the mark.
    const auto modelShown = [&](const QImage& image) {
        qint64 differ = 0, all = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                if (inner.contains(x, y)) continue;
                ++all;
                differ += std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 20;
            }
        return differ > all / 20;
    };
    // The mark's pictures while the view is prepared, and when the model first shows.
    QList<QImage> marks;
    double modelAt = -1;
    double preparing = 0;
    for (const ScreenSampler::Sample& s : samples) {
        if (modelShown(s.image)) {
            modelAt = s.ms;
            break;
        }
        preparing = s.ms;
        const QImage picture = s.image.copy(inner);
        if (std::none_of(marks.begin(), marks.end(), [&](const QImage& m) { return meanDifference(m, picture) < 1; }))
            marks.append(picture);
    }
    ASSERT_GE(modelAt, 0) << "the model never showed around the mark";
    ASSERT_FALSE(marks.isEmpty());
    marks.first().scaled(marks.first().size() * 4).save(output(QStringLiteral("3d-progress-mark.png")));
    // It turns all along: a new picture at least every few samples.
    if (preparing > 300) {
        EXPECT_GE(marks.size(), 4) << "over " << preparing << " ms";
    }
    // And it goes with the first frame: shortly after the model shows, no picture of the mark stays.
    for (const ScreenSampler::Sample& s : samples) {
        if (s.ms < modelAt + 250) continue;
        const QImage picture = s.image.copy(inner);
        for (const QImage& m : marks) {
            EXPECT_GT(meanDifference(m, picture), 3) << "the mark still on screen " << s.ms - modelAt
                                                     << " ms after the model";
        }
    }
    samples.last().image.save(output(QStringLiteral("3d-progress-after.png")));
}

namespace {

// A 3D module that counts how often it is asked to load and to prepare, and draws nothing.
int loads = 0, preparations = 0;
void countPreparation() { ++preparations; }
const Quick3D::Table countingTable{nullptr, nullptr, countPreparation};
const void* countingEntry(int version) {
    ++loads;
    return version == Module::kInterface ? &countingTable : nullptr;
}

} // namespace

TEST_F(Window3DTest, TheModuleIsPreparedWhenThePointerComesOverTheTabAndNotBefore) {
    Module::registerBuiltIn(QStringLiteral("test-3d-counting"), countingEntry);
    Quick3D::UseModule use(QStringLiteral("test-3d-counting"));
    DocumentWindow* window = openWindow();
    EditorView* editor = window->editor();
    // The window painted and idle for a while, the pointer elsewhere: nothing of the 3D yet.
    QTest::qWait(500);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(preparations, 0);
    QAbstractButton* tab = editor->mainArea()->tabButton(Tab::view3D);
    QAbstractButton* other = editor->mainArea()->tabButton(Tab::rear);
    // Over another tab: still nothing.
    QEnterEvent overOther(QPointF(2, 2), other->mapTo(window, QPointF(2, 2)), other->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(other, &overOther);
    QTest::qWait(100);
    EXPECT_EQ(preparations, 0);
    // Over the 3D tab: prepared once, after the pointer's event (the driver and the module loaded
    // on threads first), however often it comes back.
    for (int i = 0; i < 3; ++i) {
        QEnterEvent over(QPointF(2, 2), tab->mapTo(window, QPointF(2, 2)), tab->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(tab, &over);
        if (i == 0) EXPECT_EQ(preparations, 0);
        QTest::qWait(50);
    }
    EXPECT_TRUE(QTest::qWaitFor([] { return preparations == 1; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(preparations, 1);
    Module::registerBuiltIn(QStringLiteral("test-3d-counting"), nullptr);
}
