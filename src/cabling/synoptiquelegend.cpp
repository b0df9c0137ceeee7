/*
 * Turns a rack into legend entries, breaks them into lines, then measures or paints those lines.
 * Measuring and painting go through the same line breaking, and painting asks for the measured
 * size to draw its background, so box and contents agree only when both get the same rack, compact
 * flag, device and width. The widget keeps its own rack and style and uses the compact form
 * throughout.
 */
#include "cabling/synoptiquelegend.h"

#include "cabling/linklayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr double kMargin = 10;
constexpr double kItemGap = 16;
constexpr double kLineGap = 5;

QColor qcolour(const Rgb& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

// Unhinted, so that a text measured at its size in points keeps its width on a picture drawn at
// twice that scale.
QFont legendFont(double size, QFont::Weight weight, const QPaintDevice* device) {
    QFont f = DrawStyle::font(size, weight, device);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// These widths must match the bar and the swatch drawn in paint(), or the texts shift from where
// they were measured.
double markWidth(const LegendItem& item) {
    return item.signal ? 22 : 16;
}

// One item as drawn: its text, elided when the item alone is wider than the line, and its width.
struct Placed {
    LegendItem item;
    QString text;
    double width = 0;
};

// The lines the rows are drawn on. Without a width (0) a row is one line; within a width, the
// items of a row that do not fit go on to the next line, and an item wider than a whole line
// is elided.
QList<QList<Placed>> lines(const Rack& rack, bool compact, const QFontMetricsF& text, double width) {
    // The floor of 1 keeps a box narrower than its margins in wrapping mode, since 0 here means no
    // limit: a width of 15 gives 1, not -5.
    const double inner = width > 0 ? std::max(1.0, width - 2 * kMargin) : 0;
    QList<QList<Placed>> out;
    for (const QList<LegendItem>& row : Legend::rows(rack, compact)) {
        QList<Placed> line;
        double used = 0;
        for (const LegendItem& item : row) {
            Placed placed{item, item.text, markWidth(item) + 5 + text.horizontalAdvance(item.text)};
            // With a width of 200 the inner width is 180; after 100 used, an item of 70 needs 100
            // + 16 + 70 = 186 and starts a new line. The first item of a line is exempt, so no
            // empty line is ever added.
            if (inner > 0 && !line.isEmpty() && used + kItemGap + placed.width > inner) {
                out.append(line);
                line.clear();
                used = 0;
            }
            // An item this wide has already moved to a fresh line, so it is cut against the whole
            // inner width. A zone in a box of 100 has 80 - 16 - 5 = 59 for its text, and its width
            // is measured again after the cut.
            if (inner > 0 && placed.width > inner) {
                const double room = std::max(0.0, inner - markWidth(item) - 5);
                placed.text = text.elidedText(item.text, Qt::ElideRight, room);
                placed.width = markWidth(item) + 5 + text.horizontalAdvance(placed.text);
            }
            used += (line.isEmpty() ? 0 : kItemGap) + placed.width;
            line.append(placed);
        }
        // Closes the row even when its last line has space left: the next row never continues on
        // it.
        if (!line.isEmpty()) out.append(line);
    }
    return out;
}

} // namespace

namespace Legend {

QString title() {
    return QStringLiteral("Légende");
}

QList<LegendItem> items(const Rack& rack) {
    // One flag per signal, indexed by the enum's integer value, so those values must stay below
    // the number of cases. Many cables of one signal still give one entry.
    QList<bool> seen(int(allCases<Signal>().size()), false);
    for (const Cable& c : rack.cables) {
        // A cable whose start device or port is not found adds nothing.
        const Device* d = rack.device(c.from.device);
        if (!d) continue;
        if (auto found = d->spec.portGroup(c.from.port)) seen[int(found->first->signal)] = true;
    }
    QList<LegendItem> out;
    for (Signal s : allCases<Signal>())
        if (seen[int(s)]) out.append(LegendItem{s, {}, label(s)});
    // The zones the diagram draws.
    if (rack.zones)
        for (qsizetype i = 0; i < rack.zones->size() && i < LinkLayout::kMaxZonesDrawn; ++i)
            if (const SynoptiqueZone& z = rack.zones->at(i); !z.name.isEmpty())
                out.append(LegendItem{std::nullopt, z, z.name});
    return out;
}

QList<QList<LegendItem>> rows(const Rack& rack, bool compact) {
    const QList<LegendItem> all = items(rack);
    const int per = compact ? 4 : 8;
    QList<QList<LegendItem>> out;
    // Ten items in compact form give rows of 4, 4 and 2, as mid() stops at the end of the list.
    for (int i = 0; i < all.size(); i += per)
        out.append(all.mid(i, per));
    return out;
}

QSizeF size(const Rack& rack, bool compact, const QPaintDevice* device, double width) {
    const QFontMetricsF titleMetrics(legendFont(10, QFont::Bold, device), device);
    const QFontMetricsF text(legendFont(11, QFont::Normal, device), device);
    // Measured in capitals, as it is drawn, because they change the width.
    double w = titleMetrics.horizontalAdvance(title().toUpper());
    double h = titleMetrics.height();
    for (const QList<Placed>& line : lines(rack, compact, text, width)) {
        double rw = 0;
        for (int i = 0; i < line.size(); ++i)
            rw += (i ? kItemGap : 0) + line[i].width;
        w = std::max(w, rw);
        // With a title 12 high and two lines of 14, the box is 12 + 2 * (5 + 14) + 20 = 70 high.
        h += kLineGap + text.height();
    }
    w += 2 * kMargin;
    // The title is not wrapped or elided, so it alone could push the box past the width given.
    if (width > 0) w = std::min(w, width);
    return QSizeF(w, h + 2 * kMargin);
}

void paint(QPainter& p, const Rack& rack, bool compact, QPointF origin, const DrawStyle& style, double width) {
    // Measured on the painter's own device, so that the background fits the text metrics used
    // below.
    const QSizeF s = size(rack, compact, p.device(), width);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(std::round(0.06 * 255))));
    p.drawRoundedRect(QRectF(origin, s), 8, 8);
    const QFont titleFont = legendFont(10, QFont::Bold, p.device());
    const QFont textFont = legendFont(11, QFont::Normal, p.device());
    const QFontMetricsF titleMetrics(titleFont, p.device());
    const QFontMetricsF text(textFont, p.device());
    double y = origin.y() + kMargin;
    p.setFont(titleFont);
    p.setPen(style.secondaryText());
    p.drawText(QRectF(origin.x() + kMargin, y, s.width() - kMargin, titleMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, title().toUpper());
    y += titleMetrics.height();
    p.setFont(textFont);
    for (const QList<Placed>& line : lines(rack, compact, text, width)) {
        y += kLineGap;
        // Marks are centred on this height: the bar reaches 1.5 either way, the swatch 5.5.
        const double mid = y + text.height() / 2;
        double x = origin.x() + kMargin;
        for (const Placed& placed : line) {
            const LegendItem& item = placed.item;
            if (item.signal) {
                p.setPen(Qt::NoPen);
                p.setBrush(qcolour(color(*item.signal)));
                p.drawRoundedRect(QRectF(x, mid - 1.5, 22, 3), 1.5, 1.5);
            } else {
                const SynoptiqueZone& z = item.zone;
                // A very faint zone would leave its swatch hard to see, so 0.1 is raised to 0.3. A
                // value that is not finite also gives 0.3, and anything above 1 is brought down
                // below.
                const double opacity = std::isfinite(z.fillOpacity) ? std::max(z.fillOpacity, 0.3) : 0.3;
                p.setBrush(withAlpha(colourOfHex(z.fillHex), std::min(opacity, 1.0)));
                p.setPen(QPen(colourOfHex(z.borderHex.value_or(z.fillHex)), 1));
                p.drawRoundedRect(QRectF(x, mid - 5.5, 16, 11), 3, 3);
            }
            x += markWidth(item) + 5;
            p.setPen(style.text());
            const double tw = text.horizontalAdvance(placed.text);
            // The rectangle has 2 units to spare against rounding, but x moves on by the measured
            // width alone, which keeps the spacing counted in lines().
            p.drawText(QRectF(x, y, tw + 2, text.height()), Qt::AlignLeft | Qt::AlignVCenter, placed.text);
            x += tw + kItemGap;
        }
        y += text.height();
    }
    p.restore();
}

} // namespace Legend

LegendView::LegendView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("synoptiqueLegend"));
    // Its height follows its width: a fixed one would cut the lines its entries wrap on to.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LegendView::setRack(const Rack& rack) {
    m_rack = rack;
    // New entries can change both the hint and the height for a given width, so the layout must
    // ask again before the repaint is enough.
    updateGeometry();
    update();
}

void LegendView::setDrawStyle(const DrawStyle& style) {
    m_style = style;
    // A style changes colours only, so a repaint will do.
    update();
}

QSize LegendView::sizeHint() const {
    // No width is passed, so this is the natural size with each row on a single line.
    return Legend::size(m_rack, true, this).toSize();
}

QSize LegendView::minimumSizeHint() const {
    // The low minimum lets a layout narrow the legend, whose entries then wrap and are elided.
    return QSize(40, 0);
}

int LegendView::heightForWidth(int width) const {
    // Rounded up, so that a fraction of a pixel does not cut the last line. The flag and width
    // must stay those used in paintEvent().
    return int(std::ceil(Legend::size(m_rack, true, this, width).height()));
}

void LegendView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    Legend::paint(p, m_rack, true, QPointF(0, 0), m_style, width());
}

} // namespace zr
