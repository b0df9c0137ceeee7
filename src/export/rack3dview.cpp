#include "export/rack3dview.h"

#include "app/symbols.h"
#include "app/theme.h"
#include "export/gpu.h"
#include "export/module3d.h"
#include "export/viewer3d.h"

#include <QApplication>
#include <QBitmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <functional>
#include <thread>
#include <malloc.h>

namespace zr {

namespace {

// A small window of its own above the view's window (a plain widget would be drawn under it); the
// widgets around it stay plain widgets.
void makeNative(QWidget* w) {
    w->setAttribute(Qt::WA_DontCreateNativeAncestors);
    w->setAttribute(Qt::WA_NativeWindow);
}

// The pixels a widget paints on a clear background, any coverage counting: the shape its window is
// cut to, so that the frame shows around it. Painted whole, whatever shape it was cut to before (a
// new text cut to the old one's letters would keep only the pixels both share).
QBitmap paintedShape(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::IgnoreMask);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = qAlpha(row[x]) > 16 ? 0xff000000u : 0u;
    }
    return QBitmap::fromImage(image.createAlphaMask(Qt::ThresholdAlphaDither));
}

// The bar's capsule: black at 60 %, outlined in white at 15 %, over the view's background.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent) : QWidget(parent) { makeNative(this); }

protected:
    void resizeEvent(QResizeEvent*) override {
        QBitmap shape(size());
        shape.fill(Qt::color0);
        QPainter p(&shape);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.end();
        setMask(shape);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(QColor(255, 255, 255, 38), 1));
        p.setBrush(QColor(0, 0, 0, 153));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRectF(4, 0, 1, 18), QColor(255, 255, 255, 60));
    }
};

// A ring turning once a second, an arc of it brighter: the tab is on its way.
class ProgressMark : public QWidget {
public:
    explicit ProgressMark(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("progress3D"));
        makeNative(this);
        setFixedSize(36, 36);
        setAutoFillBackground(true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 18) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(5, 5, -5, -5);
        p.setPen(QPen(QColor(255, 255, 255, 40), 3));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, -m_angle * 16, 90 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

} // namespace

Tool3DButton::Tool3DButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol) {
    setObjectName(QStringLiteral("tool:") + symbol);
    setFixedSize(30, 28);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Tool3DButton::setActive(bool on) {
    if (m_active == on) return;
    m_active = on;
    update();
}

void Tool3DButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1, 0, 28, 28);
    if (m_active) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::blue());
        p.drawEllipse(circle);
    }
    const QColor colour = m_active ? QColor(Qt::white) : QColor(255, 255, 255, 150);
    paintSymbol(p, circle.adjusted(7, 7, -7, -7), m_symbol, colour);
}

QString Rack3DView::hintText(bool hand) {
    return hand ? QStringLiteral("Main : glisser pour déplacer la vue")
                : QStringLiteral("Glisser : tourner · Alt + glisser ou bouton du milieu : déplacer · Molette : zoom");
}

Rack3DView::Rack3DView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rack3DView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Export3D::grey(0.09));
    setPalette(pal);
}

void Rack3DView::prepare() {
    if (!Gpu::available()) return;
    if (const Quick3D::Table* module = Quick3D::module()) module->prepare();
}

void Rack3DView::prepareAhead() {
    static bool started = false;
    if (started) return;
    started = true;
    // Without a GPU (known already, or under a platform without OpenGL) there is nothing to make.
    if (!Gpu::warmUp()) return;
    static std::atomic<bool> loaded{false};
    static std::thread loader;
    loader = std::thread([] {
        (void)Quick3D::module();
        loaded = true;
    });
    // Joined at the latest as the application object goes.
    qAddPostRoutine([] {
        if (loader.joinable()) loader.join();
    });
    auto* watch = new QTimer(QCoreApplication::instance());
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, watch, [watch] {
        if (!loaded || !Gpu::warmedUp()) return;
        watch->stop();
        watch->deleteLater();
        // The probe now, with the driver loaded; the scene at the next turn.
        if (Gpu::available()) QTimer::singleShot(0, QCoreApplication::instance(), [] { prepare(); });
    });
    watch->start();
}

void Rack3DView::showUnavailable(const QString& reason) {
    if (m_progress) m_progress->hide();
    if (m_unavailable) return;
    m_unavailable = new QLabel(reason, this);
    m_unavailable->setObjectName(QStringLiteral("unavailable3D"));
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    QPalette text = m_unavailable->palette();
    text.setColor(QPalette::WindowText, QColor(255, 255, 255, 170));
    m_unavailable->setPalette(text);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_unavailable);
    m_unavailable->show();
}

void Rack3DView::start() {
    // Made while the tab is on screen only: no OpenGL probe nor Qt Quick scene for a window that never
    // shows its 3D tab, and none kept once another tab is chosen.
    if (m_unavailable || m_viewer || m_pending) return;
    // Only the windows made here are native: the widgets beside them stay plain widgets.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // The mark first, on screen at once; the view is made just after, once this showing is painted.
    if (!m_progress) m_progress = new ProgressMark(this);
    place();
    m_progress->show();
    m_progress->raise();
    // Without a GPU, or without the 3D module that draws, a sentence says why. The OpenGL driver
    // loads on a thread while the module is loaded and its scene compiled here.
    QString reason = unavailableText();
    const Quick3D::Table* module = Gpu::warmUp() ? Quick3D::module(&reason) : nullptr;
    if (!module) {
        showUnavailable(Gpu::available() ? reason : unavailableText());
        return;
    }
    m_pending = true;
    QTimer::singleShot(0, this, [this, module] {
        // What the tab's showing painted reaches the screen before the view is made.
        repaint();
        if (m_progress) m_progress->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_pending = false;
        if (!isVisible() || m_viewer) return;
        if (module->prepare) module->prepare();
        if (!Gpu::available()) {
            showUnavailable(unavailableText());
            return;
        }
        emit makingView();
        makeViewer();
    });
}

void Rack3DView::makeViewer() {
    if (m_viewer) return;
    QString reason = unavailableText();
    m_viewer = Viewer3D::make(this, &reason);
    if (!m_viewer) {
        showUnavailable(reason);
        return;
    }
    connect(m_viewer, &Viewer3D::frameShown, this, [this] {
        if (m_progress) m_progress->hide();
        emit frameShown();
    });
    m_viewer->setHand(m_hand);
    makeTools();
    m_built.reset();
    place();
    // The model before the window is shown: its first frame, drawn as it appears, shows the rack.
    rebuildIfNeeded();
    m_viewer->show();
    place();
}

void Rack3DView::makeTools() {
    if (m_bar) return;
    m_bar = new Capsule(this);
    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(2);
    struct ToolDef {
        const char* symbol;
        std::function<void()> action;
    };
    const QList<ToolDef> defs{
        {"rotate.3d", [this] { setHand(false); }},
        {"hand.raised.fill", [this] { setHand(true); }},
        {nullptr, {}},
        {"cable.connector", [this] { setShowCables(!m_showCables); }},
        {"door.left.hand.closed", [this] { setLids(!m_lids); }},
        {"arrow.up.left.and.arrow.down.right", [this] { setExploded(!m_exploded); }},
        {"arrow.counterclockwise", [this] { recentre(); }},
    };
    for (const ToolDef& d : defs) {
        if (!d.symbol) {
            row->addWidget(new Divider(m_bar));
            continue;
        }
        auto* b = new Tool3DButton(QString::fromLatin1(d.symbol), m_bar);
        connect(b, &QAbstractButton::clicked, this, d.action);
        row->addWidget(b);
        m_tools.append(b);
    }
    m_bar->adjustSize();

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hint3D"));
    makeNative(m_hint);
    m_hint->setFont(Theme::font(TextStyle::caption));
    QPalette hint = m_hint->palette();
    hint.setColor(QPalette::WindowText, QColor(255, 255, 255, 150));
    m_hint->setPalette(hint);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->show();
    m_hint->show();
    refreshTools();
}

Tool3DButton* Rack3DView::tool(const QString& symbol) const {
    for (Tool3DButton* b : m_tools)
        if (b->symbol() == symbol) return b;
    return nullptr;
}

void Rack3DView::refreshTools() {
    if (!m_bar) return;
    const auto set = [this](const char* symbol, bool active, const QString& help) {
        Tool3DButton* b = tool(QString::fromLatin1(symbol));
        b->setActive(active);
        b->setToolTip(help);
    };
    set("rotate.3d", !m_hand, QStringLiteral("Tourner : glisser fait pivoter le rack, molette ou pincement pour zoomer"));
    set("hand.raised.fill", m_hand,
        QStringLiteral("Main : glisser déplace la vue, molette ou pincement pour avancer et reculer"));
    set("cable.connector", m_showCables,
        m_showCables ? QStringLiteral("Masquer les câbles") : QStringLiteral("Afficher les câbles (couleur du signal)"));
    set("door.left.hand.closed", m_lids,
        m_lids ? QStringLiteral("Retirer les couvercles") : QStringLiteral("Fermer la caisse avec ses couvercles"));
    set("arrow.up.left.and.arrow.down.right", m_exploded,
        m_exploded ? QStringLiteral("Rassembler les appareils")
                   : QStringLiteral("Vue explosée : sortir les appareils de la caisse"));
    set("arrow.counterclockwise", false, QStringLiteral("Recentrer la vue"));
    m_hint->setText(m_capped ? hintText(m_hand) + QStringLiteral("  —  ") + cappedText() : hintText(m_hand));
    place();
}

void Rack3DView::setRack(const Rack& rack) {
    m_rack = rack;
    rebuildIfNeeded();
}

void Rack3DView::reset() {
    m_hand = false;
    m_showCables = true;
    m_lids = false;
    m_exploded = false;
    m_built.reset();
    // The view with its scene, its pictures and its window is released; a new one is made when
    // the tab is shown again.
    if (m_viewer) {
        delete m_viewer;
        m_viewer = nullptr;
        // What the renderer freed goes back to the system rather than staying with the process.
        malloc_trim(0);
    }
    refreshTools();
    if (isVisible()) start();
}

void Rack3DView::setHand(bool on) {
    m_hand = on;
    if (m_viewer) m_viewer->setHand(on);
    refreshTools();
}

void Rack3DView::setShowCables(bool on) {
    m_showCables = on;
    refreshTools();
    rebuildIfNeeded();
}

void Rack3DView::setLids(bool on) {
    m_lids = on;
    refreshTools();
    rebuildIfNeeded();
}

void Rack3DView::setExploded(bool on) {
    m_exploded = on;
    refreshTools();
    rebuildIfNeeded();
}

void Rack3DView::recentre() {
    if (m_viewer && m_rack) m_viewer->setCamera(Export3D::camera(*m_rack, m_exploded));
}

void Rack3DView::rebuildIfNeeded() {
    if (!m_viewer || !m_rack || !isVisible()) return;
    Key key{*m_rack, m_showCables, m_lids, m_exploded};
    if (m_built == key) return;
    const Export3D::Scene scene = Export3D::scene(*m_rack, m_showCables, m_lids, m_exploded);
    m_viewer->setScene(scene, Export3D::dress(*m_rack));
    m_viewer->setCamera(Export3D::camera(*m_rack, m_exploded));
    m_built = std::move(key);
    ++m_builds;
    m_capped = scene.capped;
    refreshTools();
}

void Rack3DView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    start();
    rebuildIfNeeded();
}

void Rack3DView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void Rack3DView::place() {
    if (m_viewer) m_viewer->setGeometry(rect());
    if (m_progress) {
        m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
        m_progress->raise();
    }
    if (!m_bar) return;
    m_bar->move(12, 12);
    m_bar->raise();
    m_hint->adjustSize();
    m_hint->setMask(paintedShape(m_hint));
    m_hint->move(10, height() - m_hint->height() - 10);
    m_hint->raise();
}

} // namespace zr
