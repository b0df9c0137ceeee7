/*
 * Builds the library side panel: search and filter controls, rack formats, and fold sections of
 * draggable device rows. LibraryPanel indexes the joined library in libraryChanged() and hands the
 * models to its RowSections; refresh() then applies m_filter by showing and hiding entries. A
 * RowSection keeps its entries in a RowColumn, which places the rows itself and builds them late,
 * sizing the others from one shared probe row. Changes in the stores come back as signals that
 * refill or refresh the sections, so user actions write to a store and leave the lists alone. The
 * filter is the single source for the controls and the rows.
 */
#include "panels/librarypanel.h"

#include "app/foldpanel.h"
#include "app/labels.h"
#include "app/rackformats.h"
#include "app/segments.h"
#include "app/symbols.h"
#include "app/theme.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/librarylists.h"
#include "photos/photobuttons.h"
#include "photos/photostore.h"
#include "power/panelparts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace zr {

namespace {

QColor systemYellow() {
    return QColor::fromRgbF(1.0f, 0.8f, 0.0f);
}

QLabel* captionLabel(const QString& text, QWidget* parent, TextStyle style = TextStyle::caption) {
    // The secondary colour of the palette in use, after a change of appearance too.
    auto* label = new SecondaryLabel(text, parent);
    label->setFont(Theme::font(style));
    label->setWordWrap(true);
    return label;
}

QPushButton* wideButton(const QString& text, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol, Theme::blue()), text, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
    return button;
}

// A photo that opens the photo editor on a single click.
class PhotoThumb : public QLabel {
public:
    PhotoThumb(const QImage& image, std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), m_onClick(std::move(onClick)) {
        setFixedSize(44, 30);
        setAlignment(Qt::AlignCenter);
        // Scaled to fit the box with its proportions kept, then centred: a 400 x 100 picture
        // becomes 44 x 11, with empty bands above and below.
        setPixmap(QPixmap::fromImage(image.scaled(44, 30, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        setToolTip(QStringLiteral("Modifier la photo : rogner, redimensionner, supprimer le fond"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release and only with the pointer still on the photo, so a press can be given up
        // by moving off before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

// ---------------------------------------------------------------- TwoLineLabel

TwoLineLabel::TwoLineLabel(const QString& text, QWidget* parent) : WrapLabel(text, parent) {
    setTextFormat(Qt::PlainText); // a name from a file is never markup
    setWordWrap(true);
}

// Splits the name into at most two lines for a width. computeHeight() and paintEvent() both go
// through here, so the height reserved and the lines drawn agree for the same width. An empty text
// gives no line at all.
QStringList TwoLineLabel::lines(int width) const {
    QString text = this->text();
    // Line breaks become spaces, one for one, so that the width alone decides where the name
    // wraps.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    QStringList out;
    if (text.isEmpty()) return out;
    // A width less its margins can come out as zero or negative; the layout below is given at
    // least one pixel.
    width = std::max(width, 1);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    out.append(text.mid(first.textStart(), first.textLength()).trimmed());
    // An invalid second line means that the first one took the whole text, so there is nothing to
    // elide.
    QTextLine second = layout.createLine();
    if (second.isValid()) second.setLineWidth(width);
    layout.endLayout();
    if (!second.isValid()) return out;

    // The second line holds the rest of the name, or as much of it as fits before "…".
    const QString rest = text.mid(second.textStart()).trimmed();
    const QFontMetricsF metrics(font());
    if (metrics.horizontalAdvance(rest) <= width) {
        out.append(rest);
        return out;
    }
    const QString ellipsis(QChar(0x2026));
    const auto elided = [&](qsizetype n) {
        // A cut between the two halves of a surrogate pair steps back one unit, so that a
        // character outside the basic plane is dropped whole instead of leaving half of it before
        // the ellipsis.
        if (n > 0 && rest[n - 1].isHighSurrogate()) --n;
        return rest.left(n).trimmed() + ellipsis;
    };
    qsizetype lo = 0, hi = rest.size(); // elided(lo) fits (or lo is 0); elided(hi) does not
    // Halves the range until lo and hi are neighbours. With 20 characters of which 12 fit beside
    // the ellipsis: 10 fits, 15 does not, 12 fits, 13 does not, so lo ends at 12. The starting hi
    // is known not to fit, because the rest was already too wide without an ellipsis. If not even
    // one character fits, lo stays 0 and the line is the ellipsis alone.
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (metrics.horizontalAdvance(elided(mid)) <= width)
            lo = mid;
        else
            hi = mid;
    }
    out.append(elided(lo));
    return out;
}

int TwoLineLabel::computeHeight(int width) const {
    const QMargins margins = contentsMargins();
    // One line takes the font's height and the second adds a line spacing: with a height of 16 and
    // a spacing of 18, two lines need 34, plus the margins. paintEvent() uses the same sum for its
    // block, so change both together.
    const qsizetype n = lines(width - margins.left() - margins.right()).size();
    const QFontMetrics metrics(font());
    return (n == 0 ? 0 : metrics.height() + int(n - 1) * metrics.lineSpacing()) + margins.top() +
           margins.bottom();
}

void TwoLineLabel::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    const QStringList shown = lines(area.width());
    if (shown.isEmpty()) return;
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    const int block = metrics.height() + int(shown.size() - 1) * metrics.lineSpacing();
    int y = area.top();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. In an area 40 high
    // starting at 0, a block of 34 starts at 39 + 1 - 34 = 6 and ends flush with the bottom edge.
    if (alignment() & Qt::AlignBottom)
        y = area.bottom() + 1 - block;
    else if (alignment() & Qt::AlignVCenter)
        y = area.top() + (area.height() - block) / 2;
    for (const QString& line : shown) {
        p.drawText(QRect(area.left(), y, area.width(), metrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
    }
}

// ---------------------------------------------------------------- LibraryRow

LibraryRow::LibraryRow(const DeviceSpec& spec, bool favorite, const QImage& photo, QWidget* parent)
    : QFrame(parent), m_spec(spec), m_photo(photo) {
    setAccessibleName(spec.displayName());
    setObjectName(spec.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(8);
    if (!photo.isNull())
        row->addWidget(new PhotoThumb(
            photo, [this] { emit photoClicked(m_spec); }, this));

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    auto* name = new TwoLineLabel(spec.model, this);
    QFont nameFont = Theme::font(TextStyle::callout);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setObjectName(QStringLiteral("model"));
    column->addWidget(name);
    auto* caption = captionLabel(LibraryLists::rowCaption(spec), this);
    caption->setObjectName(QStringLiteral("caption"));
    QFont small = caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.92);
    caption->setFont(small);
    column->addWidget(caption);
    row->addLayout(column, 1);

    // In the tint, kept legible on the appearance in use.
    auto* height = new panel::InkLabel(QString::number(spec.units) + QStringLiteral(" U"), this);
    QFont heightFont = Theme::font(TextStyle::caption);
    heightFont.setBold(true);
    height->setFont(Theme::monospacedDigits(heightFont));
    height->setInk(LibraryPanel::tint());
    height->setObjectName(QStringLiteral("height"));
    row->addWidget(height);

    m_star = new QToolButton(this);
    m_star->setAutoRaise(true);
    // Set to the opposite first, because setFavorite() returns at once when nothing changes; the
    // new star would otherwise be left without an icon or a tooltip.
    m_favorite = !favorite;
    setFavorite(favorite);
    // The click only reports the identifier. The star itself changes when the store announces its
    // new favourites and the sections call setFavorite().
    connect(m_star, &QToolButton::clicked, this, [this] { emit starToggled(m_spec.id); });
    row->addWidget(m_star);
}

// Keeps the heights of the last few widths asked for, replacing the oldest in turn, because
// RowColumn asks for the same height many times while it measures, places and paints. A kept
// height stays in use until changeEvent() clears it, so anything new that alters a row's height
// must clear the entries too.
int LibraryRow::heightForWidth(int width) const {
    for (const auto& [w, h] : m_heights)
        if (w == width) return h;
    const int height = layout()->totalHeightForWidth(width);
    m_heights[m_nextHeight] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % int(m_heights.size());
    return height;
}

void LibraryRow::changeEvent(QEvent* event) {
    // A width of -1 marks an entry as empty. Both kinds of change can alter the size of the texts,
    // which makes the heights kept so far stale.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.fill({-1, 0});
    // The empty star is drawn in the secondary colour of the appearance in use.
    if (event->type() == QEvent::PaletteChange && m_star && !m_favorite)
        m_star->setIcon(symbolIcon(QStringLiteral("star"), Theme::secondaryText(palette())));
    QFrame::changeEvent(event);
}

void LibraryRow::setFavorite(bool favorite) {
    if (favorite == m_favorite) return;
    m_favorite = favorite;
    m_star->setIcon(favorite ? symbolIcon(QStringLiteral("star.fill"), systemYellow())
                             : symbolIcon(QStringLiteral("star"), Theme::secondaryText()));
    m_star->setToolTip(favorite ? QStringLiteral("Retirer des favoris")
                                : QStringLiteral("Ajouter aux favoris"));
}

QMimeData* LibraryRow::dragData(const DeviceSpec& spec) {
    auto* data = new QMimeData;
    // The drag carries nothing but the identifier as plain text, so whoever receives the drop has
    // to look the model up by it.
    data->setText(spec.id);
    return data;
}

void LibraryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressAt = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void LibraryRow::mouseMoveEvent(QMouseEvent* event) {
    // A drag starts once the pointer has moved far enough from the press, counted as horizontal
    // plus vertical distance: with a start distance of 10, moving 6 across and 4 down is enough.
    // Shorter moves go to the base class.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QFrame::mouseMoveEvent(event);
        return;
    }
    // Cleared before exec(), which runs its own event loop until the drop: a move handled
    // meanwhile, or after it, cannot start a second drag from the same press.
    m_pressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(m_spec));
    drag->setPixmap(grab().scaledToWidth(qMin(width(), 240), Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction);
}

void LibraryRow::contextMenuEvent(QContextMenuEvent* event) {
    emit menuRequested(m_spec, event->globalPos());
}

void LibraryRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same shape and colour as the empty place RowColumn paints for a row not built yet. Keep
    // the two alike, or rows will seem to change as they are built.
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, Theme::background(palette()));
}

// ---------------------------------------------------------------- RowSection

namespace {

// The body of a library section: its models one under the other, 4 points apart, placed by the
// body itself. A model's row is built only once it comes near the part of the body on screen (or
// is asked for), and none before the window's first paint, which shows the places of the rows in
// view so that the window shows sooner; until then a row never shown, the probe, stands for its
// size. A layout would lay the whole list out again each time one of its rows is shown, and would
// ask every row, hidden ones included, for its size; this asks the shown rows only, once per width.
class RowColumn : public QWidget {
public:
    static constexpr int kSpacing = 4;
    // How far beyond the part on screen rows are built ahead, above and below.
    static constexpr int kAhead = 400;

    using MakeRow = std::function<LibraryRow*(const DeviceSpec&, const QImage&, QWidget* parent)>;

    // The outcome of the filter is kept in the entry and not just on the widget, because an entry
    // may have no row yet; build() passes it on to the row when it makes one.
    struct Entry {
        DeviceSpec spec;
        LibraryRow* row = nullptr; // null until built
        bool shown = true;
    };
    // A model's photo, asked for only when its row is built: no picture is read before it is drawn.
    using Photo = std::function<QImage(const DeviceSpec&)>;

    RowColumn(QWidget* parent, const LibraryRow* probe, MakeRow make)
        : QWidget(parent), m_probe(probe), m_make(std::move(make)) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Whoever changes which entries there are, their order or their shown flags through this
    // reference must call rowsChanged() afterwards: the sizes kept here and the places of the rows
    // do not follow by themselves.
    QList<Entry>& entries() { return m_entries; }
    const QList<Entry>& entries() const { return m_entries; }
    void setPhoto(Photo photo) { m_photo = std::move(photo); }
    QImage photo(const DeviceSpec& spec) const { return m_photo ? m_photo(spec) : QImage(); }

    // Builds the row of an entry (at once shown or hidden as the entry is).
    LibraryRow* build(Entry& e) {
        // Makes the row at most once and does not place it or drop the sizes kept. The callers see
        // to that: place() in its own loop, shownRows() through rowsChanged() once all its rows
        // exist.
        if (!e.row) {
            e.row = m_make(e.spec, photo(e.spec), this);
            e.row->setVisible(e.shown);
        }
        return e.row;
    }

    // Entries were replaced, shown, hidden or built: the column's height changes and the shown
    // rows move.
    void rowsChanged() {
        // -1 and an invalid QSize mark the kept sizes as stale, which heightForWidth() and
        // measure() test. place() is called directly because a change that leaves the total height
        // as it was, such as a new order, brings no resize event.
        m_hfwWidth = -1;
        m_hint = QSize();
        updateGeometry();
        place();
    }

    // Places the built rows and builds those that have come into view, until none is missing there.
    void place() {
        const int w = width();
        if (w <= 0) return;
        // Once the window has been painted: the rows on screen, and those ahead once the column
        // itself has been (at the next turn after its first paint).
        const int margin = m_ahead ? kAhead : 0;
        // Each pass builds the missing rows that overlap the band on screen. A built row counts
        // with its own height instead of the probe's, and if it is shorter, later entries move up
        // into the band, so passes repeat until one builds nothing. A pass that goes on has built
        // at least one entry, which bounds the loop.
        while (m_painted || windowExposed()) {
            // The margin stretches the rectangle vertically only, so an empty one keeps its zero
            // width and stays empty. A column that is hidden, or wholly outside the part on
            // screen, therefore builds nothing, however near it is.
            const QRect ahead = onScreen().adjusted(0, -margin, 0, margin);
            bool built = false;
            int y = 0;
            for (Entry& e : m_entries) {
                if (!e.shown) continue;
                // With rows 50 high, entries start at 0, 54, 108 and so on. If the first 100
                // pixels are on screen, the band ends at 99 and the first two entries are built;
                // with the margin of 400 it ends at 499, and the first ten are, the last starting
                // at 486.
                if (!e.row && !ahead.isEmpty() && y <= ahead.bottom() && y + heightOf(e, w) >= ahead.top()) {
                    build(e);
                    built = true;
                }
                // The height is asked for again because build() may just have replaced the probe's
                // estimate with the row's own height.
                y += heightOf(e, w) + kSpacing;
            }
            if (!built) break;
            m_hfwWidth = -1;
            m_hint = QSize();
            updateGeometry();
        }
        // A second walk gives the rows their places once the heights have settled. An entry
        // without a row still takes up its height, so the rows after it sit where they belong.
        int y = 0;
        for (Entry& e : m_entries) {
            if (!e.shown) continue;
            const int h = heightOf(e, w);
            if (e.row) e.row->setGeometry(0, y, w, h);
            y += h + kSpacing;
        }
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override {
        // Keeps the result for the last width only. Three shown rows of 50 give 150 + 2 x 4 = 158;
        // hidden entries add neither height nor spacing, and a column with nothing shown is 0
        // high, the max() keeping the spacing from going negative.
        if (width != m_hfwWidth) {
            int height = 0;
            int shown = 0;
            for (const Entry& e : m_entries) {
                if (!e.shown) continue;
                height += heightOf(e, width);
                ++shown;
            }
            m_hfwWidth = width;
            m_hfwHeight = height + kSpacing * std::max(0, shown - 1);
        }
        return m_hfwHeight;
    }

    QSize sizeHint() const override {
        measure();
        return QSize(m_hint.width(), heightForWidth(m_hint.width()));
    }

    QSize minimumSizeHint() const override {
        measure();
        return m_minimum;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // While the column was hidden onScreen() was empty and no row could be built for it, so
        // the rows in view are made up for here.
        place();
    }

    // A part not built yet that is painted has come into view some way nothing told the column
    // about: it is drawn as an empty row, and its rows are built at the next turn of the loop.
    void paintEvent(QPaintEvent* event) override {
        // The first paint starts a sequence over several turns of the loop: this paint shows empty
        // places, the next turn builds the rows on screen, and the one after, with m_ahead set,
        // builds those just beyond. The timers are tied to the column and do not fire once it is
        // gone.
        if (!m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] {
                place();
                m_ahead = true;
                QTimer::singleShot(0, this, [this] { place(); });
            });
        }
        const int w = width();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        int y = 0;
        bool missing = false;
        for (const Entry& e : m_entries) {
            if (!e.shown) continue;
            const int h = heightOf(e, w);
            if (!e.row && event->rect().intersects(QRect(0, y, w, h))) {
                QPainterPath path;
                path.addRoundedRect(QRectF(0, y, w, h).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
                p.fillPath(path, Theme::background(palette()));
                missing = true;
            }
            y += h + kSpacing;
        }
        // Building a row adds a child widget and asks for a new layout, so it is put off until the
        // painting is over. The flag keeps repeated paints down to one pending call.
        if (missing && !m_placeLater) {
            m_placeLater = true;
            QTimer::singleShot(0, this, [this] {
                m_placeLater = false;
                place();
            });
        }
    }

private:
    bool windowExposed() const {
        // A window has no handle until its native window is created; that counts as not exposed.
        const QWindow* handle = window()->windowHandle();
        return handle && handle->isExposed();
    }

    int heightOf(const Entry& e, int width) const {
        // An entry without a row is given the probe's height at that width. The probe's name is
        // short, so a row whose name wraps onto two lines turns out taller once built, and the
        // column grows then.
        return (e.row ? static_cast<const QWidget*>(e.row) : m_probe)->heightForWidth(width);
    }

    // The part of the column inside every widget around it, in the column's coordinates (empty
    // while it is not shown).
    QRect onScreen() const {
        if (!isVisible()) return {};
        QRect r = rect();
        QPoint offset(0, 0);
        // Climbs to the window, cutting the column down to what each widget around it lets
        // through. The offset is the column's origin as seen from the current parent, so moving
        // the parent's rectangle back by it gives column coordinates. A tall column at y = -200 in
        // a viewport 300 high has its rows of pixels 200 to 499 on screen.
        for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
            offset += w->pos();
            r &= w->parentWidget()->rect().translated(-offset);
        }
        return r;
    }

    void measure() const {
        if (m_hint.isValid()) return;
        int hint = 0;
        QSize minimum(0, 0);
        int shown = 0;
        for (const Entry& e : m_entries) {
            if (!e.shown) continue;
            // The probe stands in for a missing row here too, so the width hint can change when
            // rows are built; place() and rowsChanged() drop the kept hint for that reason.
            const QWidget* r = e.row ? static_cast<const QWidget*>(e.row) : m_probe;
            hint = std::max(hint, r->sizeHint().width());
            const QSize least = r->minimumSizeHint();
            minimum = QSize(std::max(minimum.width(), least.width()), minimum.height() + least.height());
            ++shown;
        }
        // The height is left at 0 because sizeHint() works it out from the width. A size of 0 x 0
        // is still valid, so an empty column is not measured again at each call.
        m_hint = QSize(hint, 0);
        m_minimum = minimum + QSize(0, kSpacing * std::max(0, shown - 1));
    }

    const LibraryRow* m_probe;
    MakeRow m_make;
    Photo m_photo;
    QList<Entry> m_entries;
    // Sizes worked out on demand by const methods, hence mutable. The height goes with the width
    // beside it, and the minimum is current whenever the hint is valid.
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
    mutable QSize m_hint;
    mutable QSize m_minimum;
    bool m_placeLater = false;
    bool m_painted = false;
    bool m_ahead = false; // rows beyond the part on screen are built too
};

} // namespace

// A library section: a fold panel whose body lists one row per model. When its list changes, a row
// whose model and photo are unchanged stays as it is; a filter only shows and hides rows, so that
// neither creates a widget. Rows are built as they come into view.
class RowSection {
public:
    using Photo = RowColumn::Photo;

    // Both widgets belong to Qt's parent tree, the body starting as a child of the panel. The
    // section holds plain pointers and deletes neither, so it must not be used once the panel is
    // gone.
    RowSection(FoldPanel* panel, const LibraryRow* probe, RowColumn::MakeRow make)
        : m_panel(panel), m_body(new RowColumn(panel, probe, std::move(make))) {
        m_panel->setContent(m_body);
    }

    FoldPanel* panel() const { return m_panel; }
    qsizetype size() const { return m_body->entries().size(); }

    // The rows of the shown models, in order, built now for those not built yet.
    QList<LibraryRow*> shownRows() {
        QList<LibraryRow*> out;
        bool built = false;
        for (RowColumn::Entry& e : m_body->entries()) {
            if (!e.shown) continue;
            // Read before build(), which fills in the row. The column is told once after the loop,
            // instead of being laid out again for each new row.
            built = built || !e.row;
            out.append(m_body->build(e));
        }
        if (built) m_body->rowsChanged();
        return out;
    }

    // Lists `models`, in order; `positions` gives each one's place in the library list, by which
    // `showKept` filters (empty for a section that is never filtered).
    void setModels(const QList<DeviceSpec>& models, QList<qsizetype> positions,
                   const QSet<QString>& favorites, const Photo& photo) {
        // The rows built so far, by identifier. The library list keeps duplicates, so several rows
        // may share an identifier, hence the multi-hash. A row that is reused is taken out, which
        // stops one widget from serving two entries, and what remains at the end belongs to no
        // model any more.
        QMultiHash<QString, LibraryRow*> spare;
        for (const RowColumn::Entry& e : std::as_const(m_body->entries()))
            if (e.row) spare.insert(e.spec.id, e.row);
        m_body->setPhoto(photo);
        QList<RowColumn::Entry> entries;
        entries.reserve(models.size());
        bool changed = models.size() != m_body->entries().size();
        for (const DeviceSpec& spec : models) {
            // A filtered section shows its new models once `showKept` says so.
            RowColumn::Entry e{spec, nullptr, positions.isEmpty()};
            // A row built before has had its photo read: asking again costs no reading.
            std::optional<qint64> photoKey;
            // Equal keys sit next to each other in the hash, so the walk ends at the first
            // different one. The photo is asked for at most once per model, and not at all without
            // a candidate row. Its cache key tells whether it is still the same picture; a missing
            // photo has the key 0, so two missing photos match and a newly added one does not.
            for (auto it = spare.find(spec.id); it != spare.end() && it.key() == spec.id; ++it) {
                if (!photoKey) photoKey = photo(spec).cacheKey();
                if ((*it)->spec() == spec && (*it)->photo().cacheKey() == *photoKey) {
                    e.row = *it;
                    // isHidden() tells whether the row itself was hidden. isVisible() would also
                    // be false for a row inside a hidden panel, and the row would be taken for one
                    // the filter had removed.
                    e.shown = !e.row->isHidden();
                    e.row->setFavorite(favorites.contains(spec.id));
                    spare.erase(it);
                    break;
                }
            }
            const qsizetype at = entries.size();
            // As long as nothing has changed, both lists have the same length, so the old entry at
            // this place exists. A reused row already stands for an equal model; two entries
            // without rows have to be compared by model.
            if (!changed) {
                const RowColumn::Entry& old = m_body->entries()[at];
                changed = old.row != e.row || (!e.row && old.spec != e.spec);
            }
            entries.append(std::move(e));
        }
        for (LibraryRow* gone : std::as_const(spare)) {
            // Its own context menu may be what removed it: it goes at the next turn of the loop.
            gone->hide();
            gone->setParent(nullptr); // out of the panel's children at once
            gone->deleteLater();
        }
        // Entries of a filtered section that have no row come in hidden, even where the same model
        // was shown before. The caller must therefore go on to showKept(), as libraryChanged()
        // does by ending with refresh().
        m_body->entries() = std::move(entries);
        m_positions = std::move(positions);
        if (changed) m_body->rowsChanged();
    }

    // Shows the models whose place in the library list is kept and hides the others; returns how
    // many are shown.
    qsizetype showKept(const QList<bool>& kept) {
        qsizetype shown = 0;
        bool changed = false;
        QList<RowColumn::Entry>& entries = m_body->entries();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The flags follow the library list, not this section. With positions {2, 5} and only
            // place 5 kept, the first entry is hidden, the second is shown and 1 is returned. An
            // entry without a position gives -1 and is hidden, so this must not be called on the
            // favourites or the recents.
            const qsizetype at = m_positions.value(i, -1);
            const bool keep = at >= 0 && at < kept.size() && kept[at];
            RowColumn::Entry& e = entries[i];
            if (e.shown != keep) {
                e.shown = keep;
                // An entry without a row only has its flag changed; the column builds the row
                // later if its place comes into view.
                if (e.row) e.row->setVisible(keep);
                changed = true;
            }
            shown += keep ? 1 : 0;
        }
        if (changed) m_body->rowsChanged();
        return shown;
    }

    // Updates the stars only (a row built later reads them itself).
    void setFavorites(const QSet<QString>& favorites) {
        for (const RowColumn::Entry& e : std::as_const(m_body->entries()))
            if (e.row) e.row->setFavorite(favorites.contains(e.spec.id));
    }

    // Builds the rows that have come into view.
    void reveal() {
        if (!m_panel->isHidden()) m_body->place();
    }

private:
    FoldPanel* m_panel;
    RowColumn* m_body;
    // Runs parallel to the column's entries, so the two are replaced together in setModels().
    QList<qsizetype> m_positions;
};

// ---------------------------------------------------------------- LibraryPanel

QColor LibraryPanel::tint() {
    return QColor::fromRgbF(0.85f, 0.5f, 1.0f, 1.0f);
}

LibraryPanel::LibraryPanel(LibraryStore& library, RackFormatStore& formats, PhotoStore& photos,
                           QWidget* parent, FoldStates* folds)
    : QWidget(parent), m_library(library), m_formats(formats), m_photos(photos),
      m_folds(folds ? folds : &FoldStates::shared()) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(10);

    // "Matériel vidéo": built once, so that the search field keeps its focus while the lists change.
    auto* top = new FoldPanel(QStringLiteral("Matériel vidéo"), QStringLiteral("books.vertical"), tint(),
                              QStringLiteral("libSearch"), this, m_folds);
    auto* body = new QWidget(top);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);

    m_search = new QLineEdit(body);
    m_search->setPlaceholderText(QStringLiteral("Rechercher…"));
    // The clear button, drawn with the program's own symbol: the style's own looks its picture up
    // in the desktop's icon theme, which under X costs more at start-up than the whole field.
    auto* clear = m_search->addAction(symbolIcon(QStringLiteral("xmark.circle.fill"), Theme::secondaryText()),
                                      QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearSearch"));
    clear->setVisible(false);
    connect(m_search, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    connect(clear, &QAction::triggered, m_search, [search = m_search] {
        if (search->text().isEmpty()) return;
        search->clear();
        // clear() emits textChanged(), which updates the filter, but not textEdited(), which Qt
        // keeps for typing. It is sent by hand so that listeners to edits hear of this one.
        emit search->textEdited(QString());
    });
    col->addWidget(m_search);

    auto* pickers = new QHBoxLayout;
    m_brand = new QComboBox(body);
    m_brand->setAccessibleName(QStringLiteral("Marque"));
    m_height = new QComboBox(body);
    m_height->setAccessibleName(QStringLiteral("Hauteur"));
    m_height->addItem(QStringLiteral("Toute hauteur"));
    // The item's index and its height are the same number from 1 to 5, and index 0 stands for no
    // filter. syncControls() relies on it to choose the item, so an item inserted here has to be
    // allowed for there.
    for (int u = 1; u <= 4; ++u)
        m_height->addItem(QString::number(u) + QStringLiteral(" U"), u);
    m_height->addItem(QStringLiteral("5 U et plus"), 5);
    pickers->addWidget(m_brand, 1);
    pickers->addWidget(m_height, 1);
    col->addLayout(pickers);

    auto* toggles = new QHBoxLayout;
    m_favOnly = new QPushButton(symbolIcon(QStringLiteral("star.fill"), systemYellow()),
                                QStringLiteral("Favoris seuls"), body);
    m_favOnly->setCheckable(true);
    // On, it is filled with the accent as a chosen segment is: plain to see from off. Its text is
    // then bold, and keeps the room that takes.
    styleSegment(m_favOnly);
    QFont bold = m_favOnly->font();
    bold.setWeight(QFont::DemiBold);
    // The room for the bold text is the usual width plus what bold adds and some slack: with a
    // hint of 110 and a text of 80, or 86 in bold, the minimum is 110 + 86 - 80 + 12 = 128. The
    // button then keeps its width when it is switched on.
    m_favOnly->setMinimumWidth(m_favOnly->sizeHint().width() + QFontMetrics(bold).horizontalAdvance(m_favOnly->text()) -
                               m_favOnly->fontMetrics().horizontalAdvance(m_favOnly->text()) + 12);
    toggles->addWidget(m_favOnly);
    toggles->addStretch(1);
    m_count = captionLabel(QString(), body);
    m_count->setWordWrap(false);
    toggles->addWidget(m_count);
    m_clear = new QPushButton(QStringLiteral("Effacer"), body);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(Theme::blue().name()));
    toggles->addWidget(m_clear);
    col->addLayout(toggles);

    auto* create = wideButton(QStringLiteral("Créer un matériel"), QStringLiteral("plus"), body);
    col->addWidget(create);
    auto* sheets = wideButton(QStringLiteral("Importer des fiches PDF…"), QStringLiteral("doc.on.doc"), body);
    sheets->setToolTip(QStringLiteral(
        "Plusieurs fiches techniques d'un coup : lecture automatique, vérification, puis ajout"));
    col->addWidget(sheets);
    m_verify = wideButton(QString(), QStringLiteral("checkmark.seal"), body);
    m_verify->setToolTip(
        QStringLiteral("Produits dont la profondeur, le poids ou la puissance est encore une estimation"));
    col->addWidget(m_verify);
    auto* photosButton =
        wideButton(QStringLiteral("Importer des photos…"), QStringLiteral("photo.on.rectangle.angled"), body);
    photosButton->setToolTip(QStringLiteral("Un dossier d'images nommées comme le matériel"));
    col->addWidget(photosButton);
    auto* backup = wideButton(QStringLiteral("Sauvegarde des photos"), QStringLiteral("externaldrive"), body);
    backup->setToolTip(
        QStringLiteral("Emporter ou récupérer toutes vos photos de produits sur un autre ordinateur"));
    auto* backupMenu = new QMenu(backup);
    // Makes a slot that passes a tool's name on, with no model. The callback is looked up at the
    // time of the click, so it may be set after the panel is built.
    const auto tool = [this](const QString& name) {
        return [this, name] {
            if (onPhotoTool) onPhotoTool(name, nullptr);
        };
    };
    backupMenu->addAction(QStringLiteral("Exporter les photos (zip)…"), this,
                          tool(QStringLiteral("exportArchive")));
    backupMenu->addAction(QStringLiteral("Importer une archive de photos…"), this,
                          tool(QStringLiteral("importArchive")));
    backupMenu->addSeparator();
    backupMenu->addAction(QStringLiteral("Nettoyer les photos (fonds blancs, marges)…"), this,
                          tool(QStringLiteral("tidy")));
    backup->setMenu(backupMenu);
    col->addWidget(backup);
    col->addWidget(captionLabel(
        QStringLiteral("Glissez dans le rack. Hauteur, poids, puissance et ports sont indicatifs."), body));
    top->setContent(body);
    outer->addWidget(top);

    m_dynamic = new QWidget(this);
    m_dynLayout = new QVBoxLayout(m_dynamic);
    m_dynLayout->setContentsMargins(0, 0, 0, 0);
    m_dynLayout->setSpacing(10);
    // The order in which sections are added below is their order on screen, and sectionTitles()
    // reads it back from the layout. The formats come first, at index 0, where rebuildFormats()
    // puts their replacement.
    m_formatsSection = formatsSection();
    m_dynLayout->addWidget(m_formatsSection);
    DeviceSpec sample;
    sample.brand = QStringLiteral("Marque");
    sample.model = QStringLiteral("Modèle");
    sample.units = 1;
    sample.powerW = 20;
    sample.weightKG = 2;
    // Made before the sections, because librarySection() hands them this pointer as it is at that
    // moment. It is hidden and in no layout; its sample texts merely give it the size of a plain
    // row with a name on one line and no photo.
    m_probe = new LibraryRow(sample, false, QImage(), m_dynamic);
    m_probe->hide();
    m_favorites = librarySection(QStringLiteral("star.fill"), QStringLiteral("fav"));
    m_recents = librarySection(QStringLiteral("clock"), QStringLiteral("recent"));
    // One section per category, in the order of allCases(). libraryChanged() and refresh() find a
    // category's section by its index in that order.
    for (Category c : allCases<Category>())
        m_categories.push_back(librarySection(icon(c), QStringLiteral("cat.") + enumName(c)));
    m_empty = captionLabel(QStringLiteral("Aucun matériel trouvé."), m_dynamic, TextStyle::body);
    m_dynLayout->addWidget(m_empty);
    outer->addWidget(m_dynamic);
    outer->addStretch(1);

    // These slots carry the user's choices into m_filter. They return early while refresh() is
    // writing the filter into the same controls, so that its own changes are not read back as
    // input.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_refreshing) return;
        m_filter.search = text;
        refresh();
    });
    connect(m_brand, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing) return;
        // Index 0 is the entry for all brands and -1 is a box without a choice; both mean no brand
        // filter.
        m_filter.brand = index <= 0 ? std::nullopt : std::optional<QString>(m_brand->itemText(index));
        refresh();
    });
    connect(m_height, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_refreshing) return;
        m_filter.height = index <= 0 ? std::nullopt : std::optional<int>(m_height->itemData(index).toInt());
        refresh();
    });
    connect(m_favOnly, &QPushButton::toggled, this, [this](bool on) {
        if (m_refreshing) return;
        m_filter.favoritesOnly = on;
        refresh();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { setFilter(LibraryFilter{}); });
    connect(create, &QPushButton::clicked, this, [this] {
        if (onEdit) onEdit(LibraryLists::newModel());
    });
    connect(sheets, &QPushButton::clicked, this, &LibraryPanel::chooseSheets);
    connect(m_verify, &QPushButton::clicked, this, [this] {
        if (onVerify) onVerify(m_usedIDs);
    });
    connect(photosButton, &QPushButton::clicked, this, tool(QStringLiteral("folder")));

    connect(&m_library, &LibraryStore::userItemsChanged, this, &LibraryPanel::libraryChanged);
    // A change of stars leaves the models of the categories alone, so their icons are simply
    // updated. The favourites and the recents are filled again, and their reused rows get their
    // star in setModels().
    connect(&m_library, &LibraryStore::favoritesChanged, this, [this] {
        for (const auto& section : m_categories)
            section->setFavorites(m_library.favorites());
        refreshLists();
        refresh(); // "Favoris seuls" follows the stars
    });
    connect(&m_library, &LibraryStore::recentsChanged, this, [this] {
        refreshLists();
        refresh();
    });
    connect(&m_library, &LibraryStore::pendingSearchChanged, this, [this] {
        // A hidden panel leaves the search in the store; showEvent() takes it when the panel
        // appears.
        if (isVisible()) takePendingSearch();
    });
    connect(&m_formats, &RackFormatStore::changed, this, [this] {
        rebuildFormats();
        // The new section starts without regard to the filter; refresh() hides it again if one is
        // active.
        refresh();
    });
    connect(&m_photos, &PhotoStore::changed, this, [this] {
        // A row whose photo changed is built again; the others stay.
        libraryChanged();
    });

    // The first fill. It creates m_index, which refresh() reads, and so comes after all the
    // controls and sections exist.
    libraryChanged();
}

LibraryPanel::~LibraryPanel() = default;

QList<DeviceSpec> LibraryPanel::libraryList() const {
    return LibraryLists::libraryList(m_library.userItems(), BuiltinLibrary::all());
}

QList<DeviceSpec> LibraryPanel::filtered() const {
    QList<DeviceSpec> out;
    const QList<DeviceSpec>& specs = m_index->specs();
    // matching() gives places in the index's own list, so they have to be read against specs() and
    // not against a list joined anew.
    for (qsizetype i : m_index->matching(m_filter, m_library.favorites()))
        out.append(specs[i]);
    return out;
}

void LibraryPanel::setFilter(const LibraryFilter& filter) {
    // Only the filter is set here; refresh() copies it into the search field, the boxes and the
    // button, then shows the matching rows.
    m_filter = filter;
    refresh();
}

void LibraryPanel::setUsedIDs(const QSet<QString>& ids) {
    m_usedIDs = ids;
    refresh();
}

void LibraryPanel::saveEdited(const DeviceSpec& spec) {
    m_library.upsert(spec);
}

void LibraryPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The rows are built as they scroll into view.
    QAbstractScrollArea* scroller = nullptr;
    // Looks for the nearest scroll area at each show, as the panel may have been put elsewhere
    // since. The connection is made only when the area differs, so a second show does not connect
    // revealRows() twice.
    for (QWidget* w = parentWidget(); w && !scroller; w = w->parentWidget())
        scroller = qobject_cast<QAbstractScrollArea*>(w);
    if (scroller != m_scroller) {
        if (m_scroller) m_scroller->verticalScrollBar()->disconnect(this);
        m_scroller = scroller;
        if (scroller)
            connect(scroller->verticalScrollBar(), &QScrollBar::valueChanged, this,
                    &LibraryPanel::revealRows);
    }
    takePendingSearch();
}

bool LibraryPanel::event(QEvent* event) {
    const bool done = QWidget::event(event);
    // The sections have just been laid out again: some may have moved into view.
    if (event->type() == QEvent::LayoutRequest) revealRows();
    return done;
}

void LibraryPanel::revealRows() {
    m_favorites->reveal();
    m_recents->reveal();
    for (const auto& section : m_categories)
        section->reveal();
}

void LibraryPanel::takePendingSearch() {
    if (m_library.takePendingSearch(m_filter)) refresh();
}

void LibraryPanel::syncControls() {
    // Brands follow the library; the choice stays on its text.
    QStringList current;
    // Starts at 1 to leave out the entry for all brands. The box is filled again only if its
    // brands differ from the library's.
    for (int i = 1; i < m_brand->count(); ++i)
        current.append(m_brand->itemText(i));
    if (m_brand->count() == 0 || current != m_brands) {
        m_brand->clear();
        m_brand->addItem(QStringLiteral("Toute marque"));
        m_brand->addItems(m_brands);
    }
    int brandIndex = 0;
    if (m_filter.brand) {
        brandIndex = m_brand->findText(*m_filter.brand, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (brandIndex < 0) {
            // With the brands A and B and a filter on Z, the box ends with Z at index 3. At the
            // next call its content no longer equals m_brands, so it is filled again, and Z comes
            // back only if the filter still names it.
            m_brand->addItem(*m_filter.brand); // a brand given from elsewhere stays visible
            brandIndex = m_brand->count() - 1;
        }
    }
    m_brand->setCurrentIndex(brandIndex);
    // Heights outside the list go to its nearest end: 7 U chooses the item for 5 U and more.
    m_height->setCurrentIndex(m_filter.height ? qBound(1, *m_filter.height, 5) : 0);
    m_favOnly->setChecked(m_filter.favoritesOnly);
    // setText() moves the cursor to the end of the field, so it is skipped when the text already
    // matches; otherwise typing in the middle of a word would throw the cursor about.
    if (m_search->text() != m_filter.search) m_search->setText(m_filter.search);
}

QStringList LibraryPanel::sectionTitles() const {
    QStringList titles{QStringLiteral("Matériel vidéo")};
    for (int i = 0; i < m_dynLayout->count(); ++i)
        if (auto* section = qobject_cast<FoldPanel*>(m_dynLayout->itemAt(i)->widget());
            section && !section->isHidden())
            titles.append(section->header()->text());
    return titles;
}

QList<LibraryRow*> LibraryPanel::rows() const {
    QList<LibraryRow*> out;
    const auto add = [&out](RowSection& section) {
        // Asking for the rows builds those that are shown but have not come into view yet, so this
        // call creates widgets although it is const. Rows of hidden sections are left out.
        if (!section.panel()->isHidden()) out.append(section.shownRows());
    };
    add(*m_favorites);
    add(*m_recents);
    for (const auto& section : m_categories)
        add(*section);
    return out;
}

void LibraryPanel::libraryChanged() {
    // Replaces the list that all places refer to. The positions held by the sections are out of
    // date from here until setModels() gives them new ones below, and references to the old
    // specs() are no longer valid.
    m_index = std::make_unique<LibrarySearch>(libraryList());
    const QList<DeviceSpec>& list = m_index->specs();
    m_brands = LibraryLists::brands(list);
    m_unverified = LibraryLists::unverifiedCount(list);

    // Each category lists all its models; the filter then shows some of them.
    const QList<Category> categories = allCases<Category>();
    QList<QList<DeviceSpec>> models(categories.size());
    QList<QList<qsizetype>> positions(categories.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Sorts the models by category and notes where each one stood: if places 0 and 2 of the
        // list share a category and place 1 has another, the first gets the positions {0, 2}. The
        // filter answers in these places.
        const qsizetype c = categories.indexOf(list[i].category);
        if (c < 0) continue;
        models[c].append(list[i]);
        positions[c].append(i);
    }
    // The column keeps this function and calls it long after this method has returned, when a row
    // comes into view, so it must capture nothing local.
    const RowSection::Photo photo = [this](const DeviceSpec& spec) {
        return m_photos.image(spec, PhotoStore::Side::front);
    };
    for (qsizetype c = 0; c < categories.size(); ++c)
        m_categories[size_t(c)]->setModels(models[c], positions[c], m_library.favorites(), photo);
    refreshLists();
    refresh();
}

void LibraryPanel::refreshLists() {
    const QList<DeviceSpec>& list = m_index->specs();
    const RowSection::Photo photo = [this](const DeviceSpec& spec) {
        return m_photos.image(spec, PhotoStore::Side::front);
    };
    const QList<DeviceSpec> favs = LibraryLists::favorites(list, m_library.favorites());
    // Without positions the entries start as shown and showKept() is not used. These sections are
    // shown or hidden as a whole in refresh(), which the callers run right after this method.
    m_favorites->setModels(favs, {}, m_library.favorites(), photo);
    m_favorites->panel()->header()->setText(QStringLiteral("Favoris (%1)").arg(favs.size()));
    const QList<DeviceSpec> recent = LibraryLists::recents(list, m_library.recents());
    m_recents->setModels(recent, {}, m_library.favorites(), photo);
    m_recents->panel()->header()->setText(QStringLiteral("Récents (%1)").arg(recent.size()));
}

void LibraryPanel::refresh() {
    // Writes the filter into the controls. The flag stops the slots of this class, and the
    // blockers, which last until the end of the method, hold back the controls' signals for other
    // listeners too.
    m_refreshing = true;
    const QSignalBlocker b1(m_brand), b2(m_height), b3(m_favOnly), b4(m_search);
    syncControls();
    m_refreshing = false;

    const QList<qsizetype> kept = m_index->matching(m_filter, m_library.favorites());
    const bool active = m_filter.isActive();
    m_count->setVisible(active);
    m_clear->setVisible(active);
    m_count->setText(QString::number(kept.size()) + QStringLiteral(" produit(s)"));
    m_verify->setText(QStringLiteral("Fiches à vérifier (") + QString::number(m_unverified) +
                      QStringLiteral(")"));

    // The fields above are untouched and keep their focus; below, sections and rows are only shown
    // or hidden.
    m_formatsSection->setVisible(!active);
    m_favorites->panel()->setVisible(!active && m_favorites->size() > 0);
    m_recents->panel()->setVisible(!active && m_recents->size() > 0);
    // Turns the list of kept places into one flag per model, which the sections can read directly:
    // places 1 and 3 out of five give false, true, false, true, false.
    QList<bool> keep(m_index->specs().size(), false);
    for (qsizetype i : kept)
        keep[i] = true;
    const QList<Category> categories = allCases<Category>();
    for (size_t c = 0; c < m_categories.size(); ++c) {
        RowSection& section = *m_categories[c];
        const qsizetype shown = section.showKept(keep);
        section.panel()->header()->setText(label(categories[qsizetype(c)]) +
                                           QStringLiteral(" (%1)").arg(shown));
        section.panel()->setVisible(shown > 0);
    }
    m_empty->setVisible(kept.isEmpty());
}

std::unique_ptr<RowSection> LibraryPanel::librarySection(const QString& symbol, const QString& key) {
    auto* panel = new FoldPanel(QString(), symbol, tint(), key, m_dynamic, m_folds);
    m_dynLayout->addWidget(panel);
    return std::make_unique<RowSection>(panel, m_probe,
                                        [this](const DeviceSpec& spec, const QImage& photo, QWidget* parent) {
                                            return row(spec, photo, parent);
                                        });
}

LibraryRow* LibraryPanel::row(const DeviceSpec& spec, const QImage& photo, QWidget* parent) {
    // The star is read from the store when the row is built, so a row that comes into view long
    // after a change of favourites still starts out right.
    auto* row = new LibraryRow(spec, m_library.favorites().contains(spec.id), photo, parent);
    connect(row, &LibraryRow::starToggled, this, [this](const QString& id) { m_library.toggleFavorite(id); });
    connect(row, &LibraryRow::menuRequested, this, [this](const DeviceSpec& s, const QPoint& at) {
        // Not modal: deleting the model removes its row while the menu closes.
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fillRowMenu(*menu, s);
        menu->popup(at);
    });
    connect(row, &LibraryRow::photoClicked, this, [this](const DeviceSpec& s) {
        // The pointer leads to the signal's argument and holds for the length of this call; a
        // receiver that needs the model later has to copy it.
        if (onPhotoTool) onPhotoTool(QStringLiteral("edit"), &s);
    });
    return row;
}

void LibraryPanel::fillRowMenu(QMenu& menu, const DeviceSpec& spec) {
    // The actions capture the model by value, because the row it came from may be gone by the time
    // one is chosen.
    menu.addAction(QStringLiteral("Ajouter au rack"), this, [this, spec] {
        if (onAdd) onAdd(spec);
    });
    // Ownership is decided by identifier against the user's list, each time the menu is filled.
    // The user's models can be edited and removed; the others offer a copy under a new identifier.
    const bool mine = std::any_of(m_library.userItems().begin(), m_library.userItems().end(),
                                  [&](const DeviceSpec& s) { return s.id == spec.id; });
    menu.addSeparator();
    PhotoButtons::fill(menu, spec, m_photos);
    menu.addSeparator();
    if (mine) {
        menu.addAction(QStringLiteral("Modifier la fiche"), this, [this, spec] {
            if (onEdit) onEdit(spec);
        });
        menu.addAction(QStringLiteral("Supprimer de la bibliothèque"), this,
                       [this, id = spec.id] { m_library.remove(id); });
    } else {
        menu.addAction(QStringLiteral("Créer une copie modifiable"), this, [this, spec] {
            // The copy is handed to the editor and not stored here; the library receives it if it
            // is given to saveEdited().
            if (onEdit) onEdit(LibraryLists::editableCopy(spec));
        });
    }
}

void LibraryPanel::rebuildFormats() {
    FoldPanel* old = m_formatsSection;
    m_formatsSection = formatsSection();
    // The replacement goes in at the old section's place before the old one leaves, so the formats
    // stay first in the panel.
    m_dynLayout->insertWidget(0, m_formatsSection);
    old->hide(); // its own menu may have removed the format: it goes at the next turn of the loop
    m_dynLayout->removeWidget(old);
    old->setParent(nullptr); // out of the panel's children at once
    old->deleteLater();
}

FoldPanel* LibraryPanel::formatsSection() {
    const QList<RackFormat>& mine = m_formats.user();
    const QList<RackFormat>& builtin = RackFormat::builtin();
    auto* section =
        new FoldPanel(QStringLiteral("Formats de rack (%1)").arg(mine.size() + builtin.size()),
                      QStringLiteral("server.rack"), tint(), QStringLiteral("formats"), m_dynamic, m_folds);
    auto* body = new QWidget(section);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    const auto heading = [body](const QString& text) {
        QLabel* label = captionLabel(text, body);
        QFont f = label->font();
        f.setWeight(QFont::DemiBold);
        label->setFont(f);
        label->setObjectName(QStringLiteral("heading"));
        return label;
    };
    // The headings serve to tell two groups apart, so with no format of the user's own the common
    // ones are listed without any.
    if (!mine.isEmpty()) {
        col->addWidget(heading(QStringLiteral("Mes favoris")));
        for (const RackFormat& f : mine)
            col->addWidget(formatRow(f, true));
        col->addSpacing(4);
        col->addWidget(heading(QStringLiteral("Formats courants")));
    }
    for (const RackFormat& f : builtin)
        col->addWidget(formatRow(f, false));
    col->addWidget(captionLabel(
        QStringLiteral("Appliquer change les dimensions du rack ouvert, sans toucher au matériel."), body));
    section->setContent(body);
    return section;
}

namespace {

// A plain widget that passes a right click on as a function call, so that formatRow() can give
// each row its own menu without another signal.
class FormatRowWidget : public QWidget {
public:
    std::function<void(const QPoint&)> onMenu;
    using QWidget::QWidget;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (onMenu) onMenu(event->globalPos());
    }
};

} // namespace

QWidget* LibraryPanel::formatRow(const RackFormat& format, bool mine) {
    // Made without a parent: it gets one when formatsSection() adds it to a layout, and goes with
    // that section when the formats are rebuilt.
    auto* w = new FormatRowWidget;
    w->setObjectName(QStringLiteral("format:") + format.name);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(6);
    auto* icon = new QLabel(w);
    icon->setPixmap((mine ? symbolIcon(QStringLiteral("star.fill"), systemYellow())
                          : symbolIcon(QStringLiteral("server.rack"), tint()))
                        .pixmap(16, 16));
    row->addWidget(icon);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    auto* name = new TwoLineLabel(format.name, w);
    QFont nf = Theme::font(TextStyle::callout);
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    name->setObjectName(QStringLiteral("formatName"));
    col->addWidget(name);
    col->addWidget(captionLabel(format.summary(), w));
    row->addLayout(col, 1);
    // Both actions hold a copy of the format, since the button and the menu use them after this
    // method has returned, and the menu may still be closing when the user's list has changed.
    const auto apply = [this, format] {
        if (onApplyFormat) onApplyFormat(format);
    };
    const auto newRack = [this, format] {
        if (onNewRack) onNewRack(format);
    };
    auto* applyButton = new QPushButton(QStringLiteral("Appliquer"), w);
    applyButton->setToolTip(QStringLiteral("Donne ces dimensions au rack ouvert"));
    connect(applyButton, &QPushButton::clicked, this, apply);
    row->addWidget(applyButton);
    auto* plus = new QToolButton(w);
    plus->setIcon(symbolIcon(QStringLiteral("plus"), Theme::blue()));
    plus->setToolTip(QStringLiteral("Nouveau rack à ces dimensions"));
    connect(plus, &QToolButton::clicked, this, newRack);
    row->addWidget(plus);
    w->onMenu = [this, apply, newRack, mine, id = format.id](const QPoint& at) {
        auto* menu = new QMenu(this); // not modal: removing a format rebuilds its row
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Appliquer au rack ouvert"), this, apply);
        menu->addAction(QStringLiteral("Nouveau rack à ces dimensions"), this, newRack);
        if (mine) {
            menu->addSeparator();
            menu->addAction(QStringLiteral("Retirer des favoris"), this,
                            [this, id] { m_formats.remove(id); });
        }
        menu->popup(at);
    };
    return w;
}

void LibraryPanel::chooseSheets() {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Fiches techniques des produits (plusieurs possibles)"), QString(),
        QStringLiteral("PDF (*.pdf)"));
    // Cancelling the dialog gives an empty list, and then nothing is started.
    if (!files.isEmpty() && onBatch) onBatch(files);
}

} // namespace zr
