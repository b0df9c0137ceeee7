/*
 * Shows a rack's wiring as an interactive diagram and turns clicks, drags and toolbar choices into
 * edits of that rack. The view keeps its own copy of the rack beside its view state: selection,
 * start port of a wire, chosen zone, signal filter and picked devices. The refresh functions push
 * that state to the toolbar, the canvas and the side columns, and the canvas answers through the
 * callbacks set in refreshCanvas. Edits leave through m_edit or m_commands, while m_rack itself is
 * replaced only by setRack, which then redraws everything. A handler that changes view state must
 * therefore call the matching refresh itself.
 */
#include "cabling/linksview.h"

#include "app/labels.h"
#include "app/settings.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "cabling/synoptiquelegend.h"
#include "cabling/zoneinspector.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr {

namespace {

// Paints the dot on 16 by 16 device pixels and then declares a pixel ratio of 2, which gives an 8
// by 8 logical icon, the size the chips ask for. The ratio is set after painting, so the ellipse
// can use plain pixel coordinates.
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

// A row of items that goes on to a next line when the width runs out, its last item at the
// right of its line: the toolbar's chips, then its commands kept together.
class FlowRow : public QLayout {
public:
    // The same spacing serves between the items of a line and between two lines.
    FlowRow(QWidget* parent, int spacing) : QLayout(parent), m_gap(spacing) {}
    // QLayout leaves its items to the subclass, so they are deleted here. takeAt returns null once
    // the list is empty, which ends the loop.
    ~FlowRow() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // An index out of range gives null, which is how QLayout's callers find the end of the items.
    QLayoutItem* itemAt(int i) const override { return m_items.value(i); }
    // QList::takeAt needs a valid index, hence the test; the caller owns the item it gets back.
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < m_items.size() ? m_items.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A dry run of the placement: the same line breaking as setGeometry, so the measured height
    // matches what is later laid out.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The preferred size puts everything on one line. Two items 50 and 70 wide with a gap of 6
    // give 50 + 6 + 70 = 126, plus the margins; hidden items add neither width nor gap.
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty()) continue;
            w += (w ? m_gap : 0) + item->sizeHint().width();
            h = std::max(h, item->sizeHint().height());
        }
        const QMargins m = contentsMargins();
        return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
    }
    // As narrow as its widest item: the others go on to further lines.
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) s = s.expandedTo(item->sizeHint());
        const QMargins m = contentsMargins();
        return s + QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Lays the items out within `rect` (or only measures them); returns the height used.
    int arrange(const QRect& rect, bool place) const {
        // When only measuring, the rectangle has no height and this area's height can be negative.
        // Nothing below reads it: only the left, top, right and width count.
        const QRect area = rect.marginsRemoved(contentsMargins());
        // Starts with one empty line so that last() is valid from the first item on.
        QList<QList<QLayoutItem*>> lines(1);
        int x = 0;
        for (QLayoutItem* item : m_items) {
            if (item->isEmpty()) continue;
            const int w = item->sizeHint().width();
            // An item opens a new line when it would pass the right edge: with 60 used, a gap of 6
            // and an item of 40, 106 does not fit in 100. The first item of a line stays there
            // even if it is too wide, since moving it on would leave an empty line behind.
            if (!lines.last().isEmpty() && x + m_gap + w > area.width()) {
                lines.append(QList<QLayoutItem*>());
                x = 0;
            }
            x += (lines.last().isEmpty() ? 0 : m_gap) + w;
            lines.last().append(item);
        }
        int y = area.top();
        // The item to push right is the last one that takes space; a hidden item at the end of the
        // list must not claim that place.
        QLayoutItem* last = nullptr;
        for (QLayoutItem* item : m_items)
            if (!item->isEmpty()) last = item;
        for (const QList<QLayoutItem*>& line : lines) {
            if (line.isEmpty()) continue;
            int height = 0;
            for (QLayoutItem* item : line) height = std::max(height, item->sizeHint().height());
            int lx = area.left();
            for (QLayoutItem* item : line) {
                const QSize hint = item->sizeHint();
                int ix = lx;
                // QRect::right() is the last pixel inside, hence the + 1: an area from 8 with
                // width 100 ends at 107, and an item 30 wide starts at 78. The maximum keeps the
                // item from sliding over those before it when the line is full.
                if (item == last) ix = std::max(lx, area.right() + 1 - hint.width());
                // Each item keeps its preferred size and is centred on the height of the tallest
                // one in its line.
                if (place) item->setGeometry(QRect(QPoint(ix, y + (height - hint.height()) / 2), hint));
                lx += hint.width() + m_gap;
            }
            y += height + m_gap;
        }
        const QMargins m = contentsMargins();
        // Takes off the gap added after the last line. Two lines of 24 with a gap of 6 and margins
        // of 8 bring y to 68, and 68 - 6 - 8 + 16 = 70, which is 24 + 6 + 24 plus both margins.
        return y - m_gap - area.top() + m.top() + m.bottom();
    }

    QList<QLayoutItem*> m_items;
    int m_gap;
};

// The legend column's scroll area: as tall as the legend at its width, no taller, so that a short
// legend keeps its place at the top of the column and a long one scrolls.
class LegendScroll : public QScrollArea {
public:
    explicit LegendScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The Maximum policy makes the hint's height an upper limit, so the column's spare height
        // goes to the stretch below and not to this area.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
    }
    // The height depends on the width the area has now, because the legend's entries wrap. The
    // width is kept at 1 or more for calls made before any layout has run.
    QSize sizeHint() const override {
        const QWidget* w = widget();
        const int inner = std::max(1, contentsRect().width());
        return QSize(QScrollArea::sizeHint().width(), w ? w->heightForWidth(inner) : 0);
    }
    // A minimum height of 0 lets the layout squeeze the area below the legend's height, and that
    // is when it scrolls.
    QSize minimumSizeHint() const override { return QSize(40, 0); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // Only a new width changes the wrapping and so the hint. Asking again on a mere height
        // change would start another layout pass for the same answer.
        if (event->size().width() != event->oldSize().width()) updateGeometry();
    }
};

// A cable end or port can name a device the rack does not hold; a question mark then stands in for
// its name.
QString deviceName(const Rack& rack, const QUuid& id) {
    const Device* d = rack.device(id);
    return d ? d->name : QStringLiteral("?");
}

} // namespace

QString LinksView::hint() {
    return QStringLiteral("Glissez d'un port à un autre pour tracer une liaison (lâchez sur un appareil : premier "
                          "port libre compatible). « Tous les ports » les affiche tous.");
}

// Builds the widgets once; later changes only show, hide or refill them. The edit callback goes to
// both m_edit and m_commands, so it must not be moved into the first of the two.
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
    // The chips go on to a second line rather than shrink; the commands stay whole together at the
    // right.
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("synoptiqueToolbar"));
    auto* flow = new FlowRow(toolbar, 6);
    flow->setContentsMargins(8, 8, 8, 8);
    auto* commands = new QWidget(toolbar);
    commands->setObjectName(QStringLiteral("synoptiqueCommands"));
    auto* bar = new QHBoxLayout(commands);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    // refreshToolbar and chip() look a chip up at index int(s), so the chips must be appended in
    // the order of the enumeration's values, counted from 0.
    for (Signal s : allCases<Signal>()) {
        auto* chip = new QToolButton(toolbar);
        chip->setObjectName(QStringLiteral("chip-") + enumName(s));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(signalDot(s));
        chip->setIconSize(QSize(8, 8));
        chip->setText(label(s));
        chip->setFont(Theme::font(TextStyle::caption));
        // refreshToolbar dims a chip through this effect; the chip owns it. Without it a
        // switched-off signal would look the same as a shown one.
        chip->setGraphicsEffect(new QGraphicsOpacityEffect(chip));
        connect(chip, &QToolButton::clicked, this, [this, s] {
            m_signals.toggle(s);
            refresh();
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    m_align = new QToolButton(commands);
    m_align->setObjectName(QStringLiteral("align"));
    m_align->setPopupMode(QToolButton::InstantPopup);
    m_align->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbolIcon(m_align, QStringLiteral("align.horizontal.center"));
    auto* menu = new QMenu(m_align);
    for (Align mode : {Align::left, Align::centerH, Align::right, Align::top, Align::centerV, Align::bottom,
                       Align::distributeH, Align::distributeV}) {
        // The separators split the menu into three groups: horizontal alignment, vertical
        // alignment and distribution.
        if (mode == Align::top || mode == Align::distributeH) menu->addSeparator();
        QAction* a = menu->addAction(alignLabel(mode), this, [this, mode] { align(mode); });
        // The mode is stored on the action so that refreshToolbar can recognise the two
        // distribution entries without relying on their position.
        a->setData(int(mode));
    }
    m_align->setMenu(menu);
    bar->addWidget(m_align);
    m_rows = new QComboBox(commands);
    m_rows->setObjectName(QStringLiteral("rows"));
    m_rows->setAccessibleName(QStringLiteral("Rangées"));
    m_rows->setToolTip(QStringLiteral("Replie le schéma sur plusieurs rangées. Changer la disposition remet les "
                                      "appareils à leur place automatique."));
    // The item data is the number of rows, with 0 for automatic; refreshToolbar maps a rack
    // without a stored number to the same 0.
    m_rows->addItem(QStringLiteral("Rangées : auto"), 0);
    for (int n = 1; n <= 4; ++n)
        m_rows->addItem(QString::number(n) + QStringLiteral(" rangée") + (n >= 2 ? QStringLiteral("s") : QString()), n);
    m_rows->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted for the user's choices only, so showing a rack's value in the box does
    // not send an edit.
    connect(m_rows, &QComboBox::activated, this, [this](int i) { m_commands.setRows(m_rows->itemData(i).toInt()); });
    bar->addWidget(m_rows);
    m_allPortsButton = new QToolButton(commands);
    m_allPortsButton->setObjectName(QStringLiteral("allPorts"));
    m_allPortsButton->setCheckable(true);
    m_allPortsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbolIcon(m_allPortsButton, QStringLiteral("circle.grid.3x3"));
    m_allPortsButton->setText(QStringLiteral("Tous les ports"));
    m_allPortsButton->setToolTip(QStringLiteral("Montre tous les ports de tous les appareils : on trace alors une "
                                                "liaison en glissant d'un port à un autre"));
    // toggled also fires when the button is set from code, so m_allPorts follows the button either
    // way.
    connect(m_allPortsButton, &QToolButton::toggled, this, [this](bool on) {
        m_allPorts = on;
        refresh();
    });
    bar->addWidget(m_allPortsButton);
    m_legendButton = new QToolButton(commands);
    m_legendButton->setObjectName(QStringLiteral("legend"));
    m_legendButton->setCheckable(true);
    m_legendButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setSymbolIcon(m_legendButton, QStringLiteral("list.bullet.rectangle"));
    m_legendButton->setText(QStringLiteral("Légende"));
    // The diagram does not depend on the legend, so only the columns are refreshed.
    connect(m_legendButton, &QToolButton::toggled, this, [this](bool on) {
        m_legend = on;
        refreshColumns();
    });
    bar->addWidget(m_legendButton);
    m_zoneButton = new QPushButton(QStringLiteral("Zone"), commands);
    setSymbolIcon(m_zoneButton, QStringLiteral("plus.rectangle.on.rectangle"));
    m_zoneButton->setObjectName(QStringLiteral("addZone"));
    m_zoneButton->setDefault(true);
    m_zoneButton->setToolTip(QStringLiteral("Ajouter une zone colorée (Scène, Régie…)"));
    connect(m_zoneButton, &QPushButton::clicked, this, [this] {
        // The new zone becomes the chosen one. A setRack that runs before addZone returns still
        // sees the former m_zoneID, so the columns are refreshed again afterwards.
        m_zoneID = m_commands.addZone(m_rack);
        refreshColumns();
    });
    bar->addWidget(m_zoneButton);
    flow->addWidget(commands);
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
    // Both bars stay visible, so the viewport does not change size with the content and
    // arrangeColumns can count the bar's width in every case.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new LinkCanvas(m_scroll);
    m_scroll->setWidget(m_canvas);
    main->addWidget(m_scroll, 1);

    // The legend and the inspector stand side by side, or one above the other when the canvas
    // would be left too narrow (see arrangeColumns).
    // One divider before them; a second one between them when they stand side by side.
    m_sideColumns = new QWidget(this);
    m_sideColumns->setObjectName(QStringLiteral("synoptiqueColumns"));
    auto* sideRow = new QHBoxLayout(m_sideColumns);
    sideRow->setContentsMargins(0, 0, 0, 0);
    sideRow->setSpacing(0);
    sideRow->addWidget(divider(m_sideColumns));
    // Left to right is only the starting direction; arrangeColumns switches it between side by
    // side and stacked.
    m_sideLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_sideLayout->setContentsMargins(0, 0, 0, 0);
    m_sideLayout->setSpacing(0);
    sideRow->addLayout(m_sideLayout);
    main->addWidget(m_sideColumns);

    m_legendColumn = new QWidget(m_sideColumns);
    auto* legendRow = new QHBoxLayout(m_legendColumn);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(0);
    m_legendBox = new QWidget(m_legendColumn);
    // The extra 20 are the left and right margins of 10 set below: a box of 280 leaves 260 for the
    // legend.
    m_legendBox->setFixedWidth(kLegendWidth + 20);
    auto* legendLayout = new QVBoxLayout(m_legendBox);
    legendLayout->setContentsMargins(10, 10, 10, 10);
    m_legendScroll = new LegendScroll(m_legendBox);
    m_legendScroll->setObjectName(QStringLiteral("synoptiqueLegendScroll"));
    m_legendView = new LegendView(m_legendScroll);
    m_legendScroll->setWidget(m_legendView);
    legendLayout->addWidget(m_legendScroll);
    legendLayout->addStretch(1);
    legendRow->addWidget(m_legendBox);
    m_sideLayout->addWidget(m_legendColumn);

    m_inspectorColumn = new QWidget(m_sideColumns);
    auto* inspectorRow = new QHBoxLayout(m_inspectorColumn);
    inspectorRow->setContentsMargins(0, 0, 0, 0);
    inspectorRow->setSpacing(0);
    m_inspectorDivider = divider(m_inspectorColumn);
    inspectorRow->addWidget(m_inspectorDivider);
    // The inspector's callbacks read m_zoneID when they run, not when they are created, so one
    // inspector serves whichever zone is chosen at that moment.
    m_inspector = new ZoneInspector(
        [this](const QString& title, std::function<void(SynoptiqueZone&)> mutation) {
            if (m_zoneID) m_commands.changeZone(*m_zoneID, title, std::move(mutation));
        },
        [this] {
            // The copy is made from the zone as the inspector holds it, and the copy then becomes
            // the chosen zone.
            m_zoneID = m_commands.duplicateZone(m_inspector->zone());
            refreshColumns();
        },
        [this] {
            // The identifier is needed for the deletion, so it is cleared only afterwards. Both
            // refreshes follow because the inspector and the canvas each show the chosen zone.
            if (m_zoneID) m_commands.deleteZone(*m_zoneID);
            m_zoneID.reset();
            refreshColumns();
            refreshCanvas();
        },
        [this](bool front) {
            if (m_zoneID) m_commands.reorderZone(*m_zoneID, front);
        },
        [this] {
            // Closing the inspector changes no rack data: with no chosen zone, refreshColumns
            // hides its column.
            m_zoneID.reset();
            refreshColumns();
            refreshCanvas();
        },
        m_inspectorColumn);
    inspectorRow->addWidget(m_inspector);
    // Folded, the inspector is a narrow strip that unfolds it.
    m_unfold = new QToolButton(m_inspectorColumn);
    m_unfold->setObjectName(QStringLiteral("unfoldZone"));
    m_unfold->setAutoRaise(true);
    setSymbolIcon(m_unfold, QStringLiteral("rectangle.dashed"));
    m_unfold->setIconSize(QSize(16, 16));
    m_unfold->setFixedWidth(kFoldedWidth);
    connect(m_unfold, &QToolButton::clicked, this, [this] {
        // Unfolding holds for this zone only; refreshColumns forgets it as soon as another zone is
        // chosen.
        m_unfolded = m_zoneID;
        arrangeColumns();
    });
    inspectorRow->addWidget(m_unfold, 0, Qt::AlignTop);
    inspectorRow->addStretch(1);
    m_sideLayout->addWidget(m_inspectorColumn, 1);
    column->addLayout(main, 1);

    // Escape gives up a click wiring under way.
    m_cancelWiring = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works wherever the focus is in the window. It therefore starts disabled, and
    // refreshCanvas enables it only while a start port is set, leaving Escape to other uses the
    // rest of the time.
    m_cancelWiring->setContext(Qt::WindowShortcut);
    m_cancelWiring->setEnabled(false);
    connect(m_cancelWiring, &QShortcut::activated, this, &LinksView::cancelWiring);

    refresh();
}

// Without a start port nothing happens, so a message on display stays. Otherwise the empty message
// brings the hint back and the canvas is redrawn without the start port.
void LinksView::cancelWiring() {
    if (!m_pending) return;
    m_pending.reset();
    setMessage(QString());
    refreshCanvas();
}

bool LinksView::inspectorFolded() const {
    // isHidden tells what was explicitly hidden, so the answer also holds before the window is
    // shown, when isVisible would be false for everything.
    return !m_inspectorColumn->isHidden() && m_inspector->isHidden();
}

void LinksView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeColumns();
}

// Chooses between side by side, stacked and folded from the room beside the canvas. In a window of
// 1200 with this view 1000 wide and a scroll bar of 15, the canvas takes 615 and leaves 385. The
// legend needs 281 and an inspector of 260 needs 261 with its divider; 542 does not fit, so they
// are stacked, and since 261 does fit, the inspector stays unfolded.
void LinksView::arrangeColumns() {
    // Both flags come from visibility set by refreshColumns, which must therefore run before this
    // when a column appears or goes.
    const bool legend = !m_legendColumn->isHidden();
    const bool zone = !m_inspectorColumn->isHidden();
    // The canvas keeps at least half the window's width; the columns share what is left.
    const int window = this->window() ? this->window()->width() : width();
    const int canvas = std::max(window / 2, width() / 3) + m_scroll->verticalScrollBar()->sizeHint().width();
    const int room = std::max(0, width() - canvas);
    const int legendWidth = kLegendWidth + 20 + 1;
    // The extra pixel is the divider between the two columns, present only with a legend.
    const int zoneWidth = m_inspector->width() + (legend ? 1 : 0);
    bool folded = false;
    bool stacked = false;
    if (legend && zone && legendWidth + zoneWidth > room) stacked = true;
    // Stacking and folding are decided separately, so the legend can stand above the folded strip.
    // An inspector unfolded by the user for this zone stays open even without room, at the
    // canvas's expense.
    if (zone && zoneWidth > room) folded = !(m_unfolded && m_unfolded == m_zoneID);
    m_inspector->setVisible(!folded);
    m_unfold->setVisible(folded);
    if (folded) {
        const SynoptiqueZone* z = shownZone();
        m_unfold->setToolTip(QStringLiteral("Afficher la zone") +
                             (z && !z->name.isEmpty() ? QStringLiteral(" « ") + z->name + QStringLiteral(" »")
                                                      : QString()));
    }
    m_sideLayout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_inspectorDivider->setVisible(legend && !stacked);
    // Stacked, the legend takes the column's width: the inspector's, or what is left when the
    // inspector is folded; its entries go on to further lines within it.
    int box = kLegendWidth + 20;
    // Stacked above the open inspector, the box takes the inspector's width without the divider
    // pixel. In the other narrow cases it takes the room less one divider, within 150 to 280: a
    // room of 200 gives 199, and a room of 100 gives 150.
    if (stacked) box = folded ? std::clamp(room - 1, kLegendMinimum, kLegendWidth + 20) : zoneWidth - 1;
    else if (legend && legendWidth > room) box = std::clamp(room - 1, kLegendMinimum, kLegendWidth + 20);
    m_legendBox->setFixedWidth(box);
}

void LinksView::followSettings(AppSettings& settings, ColorScheme fallback) {
    auto apply = [this, &settings, fallback] { setDrawStyle(DrawStyle::fromSettings(settings, fallback)); };
    // With this view as the context object the connection ends when the view is destroyed, so the
    // lambda cannot run on a dead view. The direct call after it applies the present settings,
    // since the signal only reports later changes.
    connect(&settings, &AppSettings::changed, this, apply);
    apply();
}

void LinksView::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    m_canvas->setDrawStyle(style);
    m_legendView->setDrawStyle(style);
}

void LinksView::setRack(const Rack& rack) {
    // Compared before m_rack is replaced. An edit of the same rack keeps the start port; for
    // another rack, that port would mean nothing.
    if (rack.id != m_rack.id) m_pending.reset();
    m_rack = rack;
    refresh();
}

// Takes a value from outside without calling m_setSelection, so the two sides cannot notify each
// other in a loop. An unchanged value costs no redraw.
void LinksView::setSelection(const std::optional<QUuid>& selection) {
    if (selection == m_selection) return;
    m_selection = selection;
    refreshCanvas();
}

void LinksView::setZoom(double zoom) {
    // Kept here too, because refreshCanvas hands the zoom to the canvas again each time.
    m_zoom = zoom;
    m_canvas->setZoom(zoom);
}

// Computed anew at each call, so a command started from a callback works with the rack, selection
// and filters of that moment.
LinkLayout LinksView::layout() const {
    return LinkLayout::make(m_rack, m_selection, m_signals, {}, m_allPorts);
}

QString LinksView::messageLine() const {
    const QString line = m_message.isEmpty() ? hint() : m_message;
    // The zone list is optional and is dereferenced here without a test of its own, so zonesCapped
    // may be true only for a rack that has one.
    return LinkLayout::zonesCapped(m_rack) ? line + QStringLiteral("  —  ") + cappedText(int(m_rack.zones->size()))
                                           : line;
}

QString LinksView::cappedText(int zones) {
    // The sentence is French, so its numbers are formatted the French way whatever the system's
    // locale.
    const QLocale french(QLocale::French, QLocale::France);
    return QStringLiteral("Seules les %1 premières zones sont dessinées et listées (le rack en compte %2).")
        .arg(french.toString(LinkLayout::kMaxZonesDrawn), french.toString(zones));
}

// An empty text brings the hint back, through messageLine.
void LinksView::setMessage(const QString& text) {
    m_message = text;
    m_messageLabel->setText(messageLine());
}

void LinksView::selectDevice(const QUuid& id) {
    // Stored before the callback runs, so if the owner hands the same value back, setSelection
    // finds nothing new. The redraw is left to the caller.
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
    // Aligning needs two devices, so the button appears only from there on.
    m_align->setVisible(n >= 2);
    m_align->setText(QStringLiteral("Aligner (") + QString::number(n) + QStringLiteral(")"));
    for (QAction* a : m_align->menu()->actions()) {
        if (a->isSeparator()) continue;
        const auto mode = static_cast<Align>(a->data().toInt());
        // Distribution spaces out what lies between the outer devices, so it needs at least three.
        if (mode == Align::distributeH || mode == Align::distributeV) a->setEnabled(n >= 3);
    }
    {
        const QSignalBlocker b(m_rows);
        // A number of rows the list does not offer, such as 5, is not found: findData gives -1 and
        // the box shows no choice.
        m_rows->setCurrentIndex(m_rows->findData(m_rack.synoptiqueRows.value_or(0)));
    }
    m_messageLabel->setText(messageLine());
}

// Hands the canvas a complete new snapshot of the state together with its callbacks. The callbacks
// capture this view and read its members when they run, so they see the current values and not
// those of the snapshot.
void LinksView::refreshCanvas() {
    LinkDiagram d;
    d.rack = m_rack;
    d.selection = m_selection;
    d.pending = m_pending;
    d.signalSet = m_signals;
    d.allPorts = m_allPorts;
    d.zoneSelection = m_zoneID;
    d.multi = m_multi;
    m_cancelWiring->setEnabled(m_pending.has_value());
    d.onSelect = [this](const QUuid& id) {
        // A click on the selected device deselects it, except while a wire is under way: the click
        // then picks the device to wire to, and its selection must stay.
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
        // The port is copied into the edit, so the edit does not depend on the canvas's reference.
        // A cable goes if either of its ends is this port.
        m_edit(LinkTitles::disconnect(), [port](Rack& r) {
            r.cables.removeIf([&](const Cable& c) { return c.from == port || c.to == port; });
        });
        setMessage(QString());
    };
    d.onZoneSelect = [this](const std::optional<QUuid>& id) {
        // An empty identifier clears the choice, and refreshColumns then hides the inspector.
        m_zoneID = id;
        refreshColumns();
        refreshCanvas();
    };
    d.onZoneFrame = [this](const QUuid& id, const QRectF& frame) { m_commands.moveZone(m_rack, layout(), id, frame); };
    d.onMulti = [this](const QSet<QUuid>& set) {
        // The toolbar is refreshed as well, because the align button shows the number of picked
        // devices and appears or goes with it.
        m_multi = set;
        refreshToolbar();
        refreshCanvas();
    };
    d.onDevicesMove = [this](const QHash<QUuid, QPointF>& moves) {
        m_commands.moveDevices(moves, layout().deviceOrder);
    };
    d.onDeviceReset = [this](const QUuid& id) { m_commands.resetDevice(id); };
    m_canvas->setZoom(m_zoom); // nothing when it is the canvas's already
    m_canvas->setDiagram(d);
}

// The pointer leads into m_rack and is valid only until the next setRack, so it must not be kept.
// A chosen identifier whose zone has gone from the rack gives null; the identifier stays, so the
// inspector returns if the zone does.
const SynoptiqueZone* LinksView::shownZone() const {
    if (m_zoneID && m_rack.zones)
        for (const SynoptiqueZone& z : *m_rack.zones)
            if (z.id == *m_zoneID) return &z;
    return nullptr;
}

void LinksView::refreshColumns() {
    m_legendColumn->setVisible(m_legend);
    if (m_legend) {
        m_legendView->setRack(m_rack);
        // Another rack can change the legend's height at the same width, which the scroll area's
        // resizeEvent would not notice.
        m_legendScroll->updateGeometry();
    }
    const SynoptiqueZone* shown = shownZone();
    m_inspectorColumn->setVisible(shown != nullptr);
    // Hides the whole container when both columns are gone, or its leading divider would remain.
    m_sideColumns->setVisible(m_legend || shown);
    if (shown) m_inspector->setZone(m_rack, *shown);
    if (m_unfolded != m_zoneID) m_unfolded.reset();
    // Comes last, since it reads the visibility and the unfolded zone settled above.
    arrangeColumns();
}

// Wires by two clicks: the first free port becomes the start, the second port ends the wire.
// Clicking the start port again gives up, and a port that already has a cable cannot be a start;
// the message names its other end instead.
void LinksView::tap(const PortRef& port) {
    // Cleared first, so each way out either sets its own message or leaves the hint.
    setMessage(QString());
    if (!m_pending) {
        if (const Cable* c = m_rack.cableAt(port)) {
            const PortRef other = c->from == port ? c->to : c->from;
            const Device* d = m_rack.device(other.device);
            // Stays empty when the device or the port is no longer found, and the message is still
            // shown.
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
    // Copied before the reset: whatever the outcome, the second click ends this wiring.
    const PortRef start = *m_pending;
    m_pending.reset();
    if (start == port) {
        refreshCanvas();
        return;
    }
    // Tried on a copy, so a refused connection leaves the rack untouched and sends no edit.
    Rack trial = m_rack;
    if (const std::optional<QString> refusal = trial.connect(start, port)) {
        setMessage(*refusal);
        refreshCanvas();
        return;
    }
    // The edit repeats the accepted connection on the rack it is given, with both ports held by
    // value. The refusal is not read again, since the trial has passed.
    m_edit(LinkTitles::connect(), [start, port](Rack& r) { r.connect(start, port); });
    refreshCanvas();
}

void LinksView::connectPorts(const PortRef& a, const PortRef& b) {
    // A drag brings both of its ends, so a start port left from click wiring is dropped.
    m_pending.reset();
    Rack trial = m_rack;
    if (const std::optional<QString> refusal = trial.connect(a, b)) {
        setMessage(*refusal);
        refreshCanvas();
        return;
    }
    // Composed before the edit, which may replace m_rack through setRack; the names are those of
    // the rack the user was wiring.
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
