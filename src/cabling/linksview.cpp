#include "cabling/linksview.h"

#include "app/labels.h"
#include "app/settings.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "cabling/synoptiquelegend.h"
#include "cabling/zoneinspector.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

QIcon signalDot(Signal s) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const Rgb c = color(s);
    p.setBrush(QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)));
    p.drawEllipse(QRectF(0, 0, 16, 16));
    p.end();
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QString deviceName(const Rack& rack, const QUuid& id) {
    const Device* d = rack.device(id);
    return d ? d->name : QStringLiteral("?");
}

} // namespace

QString LinksView::hint() {
    return QStringLiteral("Glissez d'un port à un autre pour tracer une liaison (lâchez sur un appareil : premier "
                          "port libre compatible). « Tous les ports » les affiche tous.");
}

LinksView::LinksView(const Rack& rack, const std::optional<QUuid>& selection, SelectionSetter setSelection,
                     RackEdit edit, double zoom, QWidget* parent)
    : QWidget(parent),
      m_rack(rack),
      m_selection(selection),
      m_setSelection(std::move(setSelection)),
      m_edit(edit),
      m_commands(edit),
      m_zoom(zoom) {
    setObjectName(QStringLiteral("linksView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar.
    auto* toolbar = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(6);
    const QColor ink = palette().color(QPalette::WindowText);
    for (Signal s : allCases<Signal>()) {
        auto* chip = new QToolButton(toolbar);
        chip->setObjectName(QStringLiteral("chip-") + enumName(s));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(signalDot(s));
        chip->setIconSize(QSize(8, 8));
        chip->setText(label(s));
        chip->setFont(Theme::font(TextStyle::caption));
        chip->setGraphicsEffect(new QGraphicsOpacityEffect(chip));
        connect(chip, &QToolButton::clicked, this, [this, s] {
            m_signals.toggle(s);
            refresh();
        });
        bar->addWidget(chip);
        m_chips.append(chip);
    }
    bar->addStretch(1);
    m_align = new QToolButton(toolbar);
    m_align->setObjectName(QStringLiteral("align"));
    m_align->setPopupMode(QToolButton::InstantPopup);
    m_align->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_align->setIcon(symbolIcon(QStringLiteral("align.horizontal.center"), ink));
    auto* menu = new QMenu(m_align);
    for (Align mode : {Align::left, Align::centerH, Align::right, Align::top, Align::centerV, Align::bottom,
                       Align::distributeH, Align::distributeV}) {
        if (mode == Align::top || mode == Align::distributeH) menu->addSeparator();
        QAction* a = menu->addAction(alignLabel(mode), this, [this, mode] { align(mode); });
        a->setData(int(mode));
    }
    m_align->setMenu(menu);
    bar->addWidget(m_align);
    m_rows = new QComboBox(toolbar);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setAccessibleName(QStringLiteral("Rangées"));
    m_rows->setToolTip(QStringLiteral("Replie le schéma sur plusieurs rangées. Changer la disposition remet les "
                                      "appareils à leur place automatique."));
    m_rows->addItem(QStringLiteral("Rangées : auto"), 0);
    for (int n = 1; n <= 4; ++n)
        m_rows->addItem(QString::number(n) + QStringLiteral(" rangée") + (n >= 2 ? QStringLiteral("s") : QString()), n);
    m_rows->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_rows, &QComboBox::activated, this, [this](int i) { m_commands.setRows(m_rows->itemData(i).toInt()); });
    bar->addWidget(m_rows);
    m_allPortsButton = new QToolButton(toolbar);
    m_allPortsButton->setObjectName(QStringLiteral("allPorts"));
    m_allPortsButton->setCheckable(true);
    m_allPortsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_allPortsButton->setIcon(symbolIcon(QStringLiteral("circle.grid.3x3"), ink));
    m_allPortsButton->setText(QStringLiteral("Tous les ports"));
    m_allPortsButton->setToolTip(QStringLiteral("Montre tous les ports de tous les appareils : on trace alors une "
                                                "liaison en glissant d'un port à un autre"));
    connect(m_allPortsButton, &QToolButton::toggled, this, [this](bool on) {
        m_allPorts = on;
        refresh();
    });
    bar->addWidget(m_allPortsButton);
    m_legendButton = new QToolButton(toolbar);
    m_legendButton->setObjectName(QStringLiteral("legend"));
    m_legendButton->setCheckable(true);
    m_legendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_legendButton->setIcon(symbolIcon(QStringLiteral("list.bullet.rectangle"), ink));
    m_legendButton->setText(QStringLiteral("Légende"));
    connect(m_legendButton, &QToolButton::toggled, this, [this](bool on) {
        m_legend = on;
        refreshColumns();
    });
    bar->addWidget(m_legendButton);
    m_zoneButton = new QPushButton(symbolIcon(QStringLiteral("plus.rectangle.on.rectangle"), Qt::white),
                                   QStringLiteral("Zone"), toolbar);
    m_zoneButton->setObjectName(QStringLiteral("addZone"));
    m_zoneButton->setDefault(true);
    m_zoneButton->setToolTip(QStringLiteral("Ajouter une zone colorée (Scène, Régie…)"));
    connect(m_zoneButton, &QPushButton::clicked, this, [this] {
        m_zoneID = m_commands.addZone(m_rack);
        refreshColumns();
    });
    bar->addWidget(m_zoneButton);
    column->addWidget(toolbar);

    m_messageLabel = secondaryLabel(hint(), this, TextStyle::caption, true);
    m_messageLabel->setObjectName(QStringLiteral("synoptiqueMessage"));
    m_messageLabel->setContentsMargins(10, 0, 10, 0);
    column->addWidget(m_messageLabel);

    auto* main = new QHBoxLayout();
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("synoptiqueScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new LinkCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);
    main->addWidget(m_scroll, 1);

    m_legendColumn = new QWidget(this);
    auto* legendRow = new QHBoxLayout(m_legendColumn);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(0);
    legendRow->addWidget(divider(m_legendColumn));
    auto* legendBox = new QWidget(m_legendColumn);
    legendBox->setFixedWidth(260 + 20);
    auto* legendLayout = new QVBoxLayout(legendBox);
    legendLayout->setContentsMargins(10, 10, 10, 10);
    m_legendView = new LegendView(legendBox);
    legendLayout->addWidget(m_legendView);
    legendLayout->addStretch(1);
    legendRow->addWidget(legendBox);
    main->addWidget(m_legendColumn);

    m_inspectorColumn = new QWidget(this);
    auto* inspectorRow = new QHBoxLayout(m_inspectorColumn);
    inspectorRow->setContentsMargins(0, 0, 0, 0);
    inspectorRow->setSpacing(0);
    inspectorRow->addWidget(divider(m_inspectorColumn));
    m_inspector = new ZoneInspector(
        [this](const QString& title, std::function<void(SynoptiqueZone&)> mutation) {
            if (m_zoneID) m_commands.changeZone(*m_zoneID, title, std::move(mutation));
        },
        [this] {
            m_zoneID = m_commands.duplicateZone(m_inspector->zone());
            refreshColumns();
        },
        [this] {
            if (m_zoneID) m_commands.deleteZone(*m_zoneID);
            m_zoneID.reset();
            refreshColumns();
            refreshCanvas();
        },
        [this](bool front) {
            if (m_zoneID) m_commands.reorderZone(*m_zoneID, front);
        },
        [this] {
            m_zoneID.reset();
            refreshColumns();
            refreshCanvas();
        },
        m_inspectorColumn);
    inspectorRow->addWidget(m_inspector);
    main->addWidget(m_inspectorColumn);
    column->addLayout(main, 1);

    refresh();
}

void LinksView::followSettings(AppSettings& settings, ColorScheme fallback) {
    auto apply = [this, &settings, fallback] { setDrawStyle(DrawStyle::fromSettings(settings, fallback)); };
    connect(&settings, &AppSettings::changed, this, apply);
    apply();
}

void LinksView::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    m_canvas->setDrawStyle(style);
    m_legendView->setDrawStyle(style);
}

void LinksView::setRack(const Rack& rack) {
    if (rack.id != m_rack.id) m_pending.reset();
    m_rack = rack;
    refresh();
}

void LinksView::setSelection(const std::optional<QUuid>& selection) {
    if (selection == m_selection) return;
    m_selection = selection;
    refreshCanvas();
}

void LinksView::setZoom(double zoom) {
    m_zoom = zoom;
    m_canvas->setZoom(zoom);
}

LinkLayout LinksView::layout() const {
    return LinkLayout::make(m_rack, m_selection, m_signals, {}, m_allPorts);
}

QString LinksView::messageLine() const {
    return m_message.isEmpty() ? hint() : m_message;
}

void LinksView::setMessage(const QString& text) {
    m_message = text;
    m_messageLabel->setText(messageLine());
}

void LinksView::selectDevice(const QUuid& id) {
    m_selection = id;
    if (m_setSelection) m_setSelection(id);
}

void LinksView::refresh() {
    refreshToolbar();
    refreshCanvas();
    refreshColumns();
}

void LinksView::refreshToolbar() {
    for (Signal s : allCases<Signal>()) {
        QToolButton* chip = m_chips.at(int(s));
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(chip->graphicsEffect()))
            effect->setOpacity(m_signals.contains(s) ? 1.0 : 0.35);
    }
    const int n = int(m_multi.size());
    m_align->setVisible(n >= 2);
    m_align->setText(QStringLiteral("Aligner (") + QString::number(n) + QStringLiteral(")"));
    for (QAction* a : m_align->menu()->actions()) {
        if (a->isSeparator()) continue;
        const auto mode = static_cast<Align>(a->data().toInt());
        if (mode == Align::distributeH || mode == Align::distributeV) a->setEnabled(n >= 3);
    }
    {
        const QSignalBlocker b(m_rows);
        m_rows->setCurrentIndex(m_rows->findData(m_rack.synoptiqueRows.value_or(0)));
    }
    m_messageLabel->setText(messageLine());
}

void LinksView::refreshCanvas() {
    LinkDiagram d;
    d.rack = m_rack;
    d.selection = m_selection;
    d.pending = m_pending;
    d.signalSet = m_signals;
    d.allPorts = m_allPorts;
    d.zoneSelection = m_zoneID;
    d.multi = m_multi;
    d.onSelect = [this](const QUuid& id) {
        if (m_selection == id && !m_pending) {
            m_selection.reset();
            if (m_setSelection) m_setSelection(std::nullopt);
        } else {
            selectDevice(id);
        }
        refreshCanvas();
    };
    d.onPort = [this](const PortRef& p) { tap(p); };
    d.onConnect = [this](const PortRef& a, const PortRef& b) { connectPorts(a, b); };
    d.onWireError = [this](const QString& text) { setMessage(text); };
    d.onDisconnect = [this](const PortRef& port) {
        m_edit(LinkTitles::disconnect(), [port](Rack& r) {
            r.cables.removeIf([&](const Cable& c) { return c.from == port || c.to == port; });
        });
        setMessage(QString());
    };
    d.onZoneSelect = [this](const std::optional<QUuid>& id) {
        m_zoneID = id;
        refreshColumns();
        refreshCanvas();
    };
    d.onZoneFrame = [this](const QUuid& id, const QRectF& frame) { m_commands.moveZone(m_rack, layout(), id, frame); };
    d.onMulti = [this](const QSet<QUuid>& set) {
        m_multi = set;
        refreshToolbar();
        refreshCanvas();
    };
    d.onDevicesMove = [this](const QHash<QUuid, QPointF>& moves) {
        m_commands.moveDevices(moves, layout().deviceOrder);
    };
    d.onDeviceReset = [this](const QUuid& id) { m_commands.resetDevice(id); };
    m_canvas->setZoom(m_zoom);
    m_canvas->setDiagram(d);
}

void LinksView::refreshColumns() {
    m_legendColumn->setVisible(m_legend);
    if (m_legend) m_legendView->setRack(m_rack);
    const SynoptiqueZone* shown = nullptr;
    if (m_zoneID && m_rack.zones)
        for (const SynoptiqueZone& z : *m_rack.zones)
            if (z.id == *m_zoneID) {
                shown = &z;
                break;
            }
    m_inspectorColumn->setVisible(shown != nullptr);
    if (shown) m_inspector->setZone(m_rack, *shown);
}

void LinksView::tap(const PortRef& port) {
    setMessage(QString());
    if (!m_pending) {
        if (const Cable* c = m_rack.cableAt(port)) {
            const PortRef other = c->from == port ? c->to : c->from;
            const Device* d = m_rack.device(other.device);
            QString portName;
            if (d)
                for (const Port& p : d->spec.allPorts())
                    if (p.id == other.port) portName = p.name;
            setMessage(QStringLiteral("Déjà relié à ") + (d ? d->name : QStringLiteral("?")) + QStringLiteral(" (") +
                       portName + QStringLiteral("). Débranchez-le dans l'inspecteur ou l'onglet Câbles."));
            return;
        }
        m_pending = port;
        const std::optional<Port> p = m_rack.port(port);
        selectDevice(port.device);
        setMessage(QStringLiteral("Départ : ") + (p ? p->name : QString()) +
                   QStringLiteral(". Sélectionnez l'appareil d'arrivée puis son port."));
        refreshCanvas();
        return;
    }
    const PortRef start = *m_pending;
    m_pending.reset();
    if (start == port) {
        refreshCanvas();
        return;
    }
    Rack trial = m_rack;
    if (const std::optional<QString> refusal = trial.connect(start, port)) {
        setMessage(*refusal);
        refreshCanvas();
        return;
    }
    m_edit(LinkTitles::connect(), [start, port](Rack& r) { r.connect(start, port); });
    refreshCanvas();
}

void LinksView::connectPorts(const PortRef& a, const PortRef& b) {
    m_pending.reset();
    Rack trial = m_rack;
    if (const std::optional<QString> refusal = trial.connect(a, b)) {
        setMessage(*refusal);
        refreshCanvas();
        return;
    }
    const QString text = QStringLiteral("Relié : ") + deviceName(m_rack, a.device) + QStringLiteral(" → ") +
                         deviceName(m_rack, b.device) + QStringLiteral(".");
    m_edit(LinkTitles::connect(), [a, b](Rack& r) { r.connect(a, b); });
    setMessage(text);
    refreshCanvas();
}

void LinksView::align(Align mode) {
    m_commands.align(layout(), m_multi, mode);
}

} // namespace zr
