#include "export/rack3dview.h"

#include "app/symbols.h"
#include "app/theme.h"
#include "export/gpu.h"
#include "export/viewer3d.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <functional>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace zr {

namespace {

// The bar's capsule: black at 60 %, outlined in white at 15 %.
class Capsule : public QWidget {
public:
    explicit Capsule(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

protected:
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

void Rack3DView::build() {
    // Made the first time the tab is on screen: no OpenGL probe nor Qt Quick scene for a window
    // that never shows its 3D tab.
    if (m_made) return;
    m_made = true;
    // Without a GPU, or without the 3D module that draws, a sentence says why.
    QString reason = unavailableText();
    if (Gpu::available()) m_viewer = Viewer3D::make(this, &reason);
    if (!m_viewer) {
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
        return;
    }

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
    m_hint->setFont(Theme::font(TextStyle::caption));
    QPalette hint = m_hint->palette();
    hint.setColor(QPalette::WindowText, QColor(255, 255, 255, 150));
    m_hint->setPalette(hint);
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_viewer->show();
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
    if (!m_viewer) return;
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
    if (m_viewer) {
        m_viewer->setHand(false);
        m_viewer->setScene(Export3D::Scene{}, Export3D::Dress{});
    }
    refreshTools();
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
    build();
    rebuildIfNeeded();
}

void Rack3DView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void Rack3DView::place() {
    if (!m_viewer) return;
    m_viewer->setGeometry(rect());
    m_bar->move(12, 12);
    m_bar->raise();
    m_hint->adjustSize();
    m_hint->move(10, height() - m_hint->height() - 10);
    m_hint->raise();
}

} // namespace zr
