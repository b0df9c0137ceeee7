/*
 * Provides labels and button icons whose size, margins and colours follow the font and the
 * palette. Wrapping labels measure plain text themselves and keep the results, dropping them when
 * a size query finds that an input has changed. Colours are worked out again on a palette change:
 * ink labels do it in changeEvent, other widgets through an event filter that holds a function to
 * call. Since both set a palette in answer to a palette change, both carry a flag against
 * re-entry. A second event filter keeps vertical margins wide enough for accented capitals.
 */
#include "app/labels.h"

#include "app/symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>

namespace zr {

namespace {

// Keeps a label's top margin equal to its font's accent room, whenever its font changes.
class AccentRoom : public QObject {
public:
    // The label is the parent, so the filter goes when the label does.
    explicit AccentRoom(QLabel* label) : QObject(label) {
        label->installEventFilter(this);
        apply(label);
    }
    static void apply(QLabel* label) {
        // Top and bottom belong to this class: a vertical margin set elsewhere is replaced at the
        // next font change, while left and right are kept.
        const QMargins m = label->contentsMargins();
        const QMargins room = accentRoom(label->font());
        if (m.top() != room.top() || m.bottom() != room.bottom())
            label->setContentsMargins(m.left(), room.top(), m.right(), room.bottom());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange)
            if (auto* label = qobject_cast<QLabel*>(watched)) apply(label);
        // The event goes on to the label, which still has to handle its own font change.
        return false;
    }
};

} // namespace

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// What refresh() compares to decide whether kept sizes still hold. A property added to the
// measuring code must be added here too, or a change to it would leave old sizes in use. The
// pixmap counts by its cache key, which avoids comparing pixels.
WrapLabel::Inputs WrapLabel::inputs() const {
    Inputs in;
    in.text = text();
    in.font = font();
    in.margins = contentsMargins();
    in.margin = margin();
    in.indent = indent();
    in.frameWidth = frameWidth();
    in.alignment = int(alignment());
    in.format = int(textFormat());
    in.wordWrap = wordWrap();
    in.scaled = hasScaledContents();
    in.pixmap = pixmap().cacheKey();
    in.policy = sizePolicy();
    in.minimum = minimumSize();
    in.maximum = maximumSize();
    return in;
}

// Called at the start of a size query instead of from the setters, because QLabel's setters, such
// as setText, are not virtual and cannot be intercepted.
void WrapLabel::refresh() const {
    Inputs now = inputs();
    if (now == m_inputs) return;
    m_inputs = std::move(now);
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
    m_heights.clear();
    m_unlimitedBox.reset();
    m_boxes.clear();
}

// The text is first measured with practically no width limit. A width at least as large as that
// result changes nothing: a text 180 wide gets the same box for 200 as for 500. Narrower widths
// are kept one by one, and dropped together once there are more than 16. The flags are not part of
// the key: they must derive from the inputs refresh() compares, as plainSize's do.
QRect WrapLabel::textBox(int width, int flags) const {
    const QFontMetrics metrics(font());
    if (!m_unlimitedBox) m_unlimitedBox = metrics.boundingRect(0, 0, QWIDGETSIZE_MAX, 2000, flags, text());
    if (width >= m_unlimitedBox->width()) return *m_unlimitedBox;
    if (const auto hit = m_boxes.constFind(width); hit != m_boxes.constEnd()) return *hit;
    if (m_boxes.size() > 16) m_boxes.clear();
    const QRect box = metrics.boundingRect(0, 0, width, 2000, flags, text());
    m_boxes.insert(width, box);
    return box;
}

// Computes the size QLabel would give a simple left-to-right text, for an outer width w, or for a
// free choice of width when w is negative. Nothing is returned for content QLabel lays out
// otherwise (rich or selectable text, a buddy, an image, a movie), and callers then ask QLabel
// itself.
std::optional<QSize> WrapLabel::plainSize(int w) const {
    constexpr auto selectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    const bool rich = textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
                      (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()));
    if (rich || (textInteractionFlags() & selectable) || buddy() || !pixmap().isNull() ||
        !picture().isNull() || movie() || text().isRightToLeft())
        return std::nullopt;

    if (minimumWidth() > 0) w = std::max(w, minimumWidth());
    const QMargins margins = contentsMargins();
    const QSize marginsSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    const QFontMetrics fm(font());
    // A label expands its tabs, always.
    const int textFlags = Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const int align =
        int(QStyle::visualAlignment(Qt::LeftToRight, Qt::Alignment(int(alignment()) | textFlags)));
    // A negative indent means automatic, and gives one only to a framed label. The indent then
    // counts only on an edge the text is aligned to.
    int m = indent();
    if (m < 0 && frameWidth()) m = fm.horizontalAdvance(u'x') - margin() * 2;
    if (m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += m;
    }
    // Without centring, as QLabel measures: only the size counts.
    const int flags = align & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const bool tryWidth = w < 0 && (align & Qt::TextWordWrap);
    if (tryWidth)
        w = std::min(fm.averageCharWidth() * 80, maximumSize().width());
    else if (w < 0)
        w = 2000;
    // From here w is the width left for the text; the margins and indent taken off are added back
    // to the result.
    w -= hextra + marginsSize.width();
    QRect box = textBox(w, flags);
    if (tryWidth && box.height() < 4 * fm.lineSpacing() && box.width() > w / 2) box = textBox(w / 2, flags);
    if (tryWidth && box.height() < 2 * fm.lineSpacing() && box.width() > w / 4) box = textBox(w / 4, flags);
    return (QSize(box.width() + hextra, box.height() + vextra) + marginsSize).expandedTo(minimumSize());
}

QSize WrapLabel::sizeHint() const {
    // Polishing can change the font, so it comes before the inputs are compared.
    ensurePolished();
    refresh();
    if (!m_sizeHint) {
        m_sizeHint = plainSize(-1);
        if (!m_sizeHint) m_sizeHint = QLabel::sizeHint();
    }
    return *m_sizeHint;
}

QSize WrapLabel::minimumSizeHint() const {
    ensurePolished();
    refresh();
    if (!m_minimumSizeHint) {
        const std::optional<QSize> preferred = plainSize(-1);
        if (preferred) {
            // As QLabel: the height of one line per paragraph, no taller than the preferred size,
            // and the width of the longest word.
            const QSize oneLine = *plainSize(QWIDGETSIZE_MAX);
            // A width of 0 breaks the text wherever it can, which leaves the longest word as the
            // width. The results are used unchecked because whether plainSize answers does not
            // depend on the width: it has just answered for -1.
            m_minimumSizeHint = QSize(plainSize(0)->width(), std::min(oneLine.height(), preferred->height()));
        } else {
            m_minimumSizeHint = QLabel::minimumSizeHint();
        }
    }
    return *m_minimumSizeHint;
}

int WrapLabel::heightForWidth(int width) const {
    refresh();
    if (!wordWrap()) return computeHeight(width);
    // Keyed by the label's outer width, whereas textBox keys on what is left for the text. Layouts
    // tend to ask for the same few widths again.
    if (const auto hit = m_heights.constFind(width); hit != m_heights.constEnd()) return *hit;
    if (m_heights.size() > 16) m_heights.clear();
    const int height = computeHeight(width);
    m_heights.insert(width, height);
    return height;
}

int WrapLabel::computeHeight(int width) const {
    if (const std::optional<QSize> size = plainSize(width)) return size->height();
    return QLabel::heightForWidth(width);
}

MarkedLabel::MarkedLabel(const QString& text, QWidget* parent) : InkLabel(text, parent) {
    keepAccentsWhole(this);
}

void MarkedLabel::setMark(const QString& symbol) {
    if (m_mark == symbol) return;
    m_mark = symbol;
    updateIndent();
    update();
}

// The mark is a square as high as the font. Lines are counted with the leading added back, since
// the last line has none below it: with a height of 16 and a leading of 2, two lines take 34
// pixels, and (34 + 2) / 18 gives 2 where 34 / 18 would give 1.
QRect MarkedLabel::markRect() const {
    if (m_mark.isEmpty()) return {};
    const QFontMetrics fm(font());
    const int side = fm.height();
    const QRect r = contentsRect();
    // Beside the first line: at the top when the text wraps, else centred as the text is.
    const int lines = std::max(1, (r.height() + fm.leading()) / std::max(1, fm.lineSpacing()));
    const int top = wordWrap() && lines > 1 ? r.top() : r.top() + (r.height() - side) / 2;
    return QRect(r.left(), top, side, side);
}

// The indent reserves the mark's square and a gap of 4 pixels. It also enters the size hint, so a
// marked label asks for the extra width. Without a mark, -1 returns to QLabel's automatic indent.
void MarkedLabel::updateIndent() {
    setIndent(m_mark.isEmpty() ? -1 : QFontMetrics(font()).height() + 4);
}

void MarkedLabel::changeEvent(QEvent* event) {
    InkLabel::changeEvent(event);
    // The mark's side comes from the font's height, so the reserved strip must be resized with it.
    if (event->type() == QEvent::FontChange) updateIndent();
}

void MarkedLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (m_mark.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The text colour, so the mark takes the label's ink. The active group is used even in a
    // window that is not in front.
    const QColor colour =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    paintSymbol(p, QRectF(markRect()).adjusted(1, 1, -1, -1), m_mark, colour);
}

QMargins accentRoom(const QFont& font) {
    // Measured on the glyphs as they are drawn (hinted), once per font.
    static QHash<QString, QMargins> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    const QFontMetrics fm(font);
    const QString probe = QStringLiteral("ÉÈÊËÀÂÔÎÛÇçgjpqy");
    // The baseline lies two font heights down in an image four high, so ink beyond the font's
    // ascent or descent still lands inside it and is counted.
    const int baseline = 2 * fm.height();
    QImage img(fm.horizontalAdvance(probe) + 2 * fm.height(), 4 * fm.height(),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(fm.height(), baseline, probe);
    }
    int top = -1, bottom = -1;
    // The first row with ink gives the top and the last one the bottom; a faint edge pixel counts
    // as ink.
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) != 0) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    }
    QMargins room;
    // With an ascent of 12 and a descent of 4, the baseline is at 32 and the line covers rows 20
    // to 35. Ink on rows 18 to 36 then gives 20 - 18 + 1 = 3 above and 36 - 35 + 1 = 2 below. Ink
    // that already leaves a clear row gives 0.
    if (top >= 0) {
        // One clear pixel between the ink and the label's edge.
        room.setTop(std::max(0, (baseline - fm.ascent()) - top + 1));
        room.setBottom(std::max(0, bottom - (baseline + fm.descent() - 1) + 1));
    }
    known.insert(key, room);
    return room;
}

void keepAccentsWhole(QLabel* label) {
    if (!label || label->findChild<AccentRoom*>(QString(), Qt::FindDirectChildrenOnly)) return;
    new AccentRoom(label);
}

namespace {

// Calls its function now and whenever its widget's palette changes; the palette it sets itself
// does not call it again.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, const QString& key, std::function<void()> apply) : QObject(widget) {
        setObjectName(key);
        widget->installEventFilter(this);
        setApply(std::move(apply));
    }
    // Also used to replace the function of an existing follower; the new one runs at once, so the
    // widget does not wait for a palette change to look right.
    void setApply(std::function<void()> apply) {
        m_apply = std::move(apply);
        run();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) run();
        return false;
    }

private:
    void run() {
        // The function usually sets a palette or an icon. Setting a palette sends PaletteChange
        // straight away, which comes back here while the function is still running.
        if (m_applying || !m_apply) return;
        m_applying = true;
        m_apply();
        m_applying = false;
    }
    std::function<void()> m_apply;
    bool m_applying = false;
};

} // namespace

// A widget holds one function per key, and a later call with the same key replaces it. The two
// icon setters share "icon", so the last one wins, while "ink" lives beside it. The follower is a
// child of the widget, so a function may capture the widget's pointer.
void followPalette(QWidget* widget, const QString& key, std::function<void()> apply) {
    if (!widget) return;
    const QString name = QStringLiteral("palette:") + key;
    for (QObject* child : widget->children())
        if (auto* follower = dynamic_cast<PaletteFollower*>(child); follower && follower->objectName() == name) {
            follower->setApply(std::move(apply));
            return;
        }
    new PaletteFollower(widget, name, std::move(apply));
}

// The palette a widget would have without colours of its own. Colours must be derived from it and
// not from the widget's palette, which already holds the result of the previous run.
QPalette inheritedPalette(const QWidget* widget) {
    return widget && widget->parentWidget() && !widget->isWindow() ? widget->parentWidget()->palette()
                                                                   : QGuiApplication::palette();
}

void setSymbolIcon(QAbstractButton* button, const QString& name, const QColor& colour) {
    // An icon is drawn in a fixed colour, so it has to be made again when the palette changes. An
    // invalid colour stands for the button's own text colour.
    followPalette(button, QStringLiteral("icon"), [button, name, colour] {
        const QPalette p = button->palette();
        const QColor ink = colour.isValid() ? Theme::legibleOnButton(colour, p)
                                            : p.color(QPalette::Active, QPalette::ButtonText);
        button->setIcon(symbolIcon(name, ink));
    });
}

void setSecondarySymbolIcon(QAbstractButton* button, const QString& name) {
    followPalette(button, QStringLiteral("icon"), [button, name] {
        button->setIcon(symbolIcon(name, Theme::secondaryText(inheritedPalette(button))));
    });
}

void setButtonInk(QAbstractButton* button, const QColor& colour) {
    followPalette(button, QStringLiteral("ink"), [button, colour] {
        const QPalette inherited = inheritedPalette(button);
        QPalette p = button->palette();
        const QColor ink = Theme::legibleOnButton(colour, p);
        p.setColor(QPalette::ButtonText, ink);
        p.setColor(QPalette::WindowText, ink);
        // Setting a colour without naming a group sets it for the disabled one too, so the
        // inherited disabled text colour is put back, or a disabled button would look enabled.
        p.setColor(QPalette::Disabled, QPalette::ButtonText, inherited.color(QPalette::Disabled, QPalette::ButtonText));
        button->setPalette(p);
    });
}

InkLabel::InkLabel(const QString& text, QWidget* parent) : WrapLabel(text, parent) {}

void InkLabel::setInk(const QColor& colour, bool secondary) {
    // The attribute is set once the label has a palette of its own. Without that test, a first
    // call whose values equal the stored ones would return before colouring the label.
    if (m_secondary == secondary && m_ink == colour && testAttribute(Qt::WA_SetPalette)) return;
    m_ink = colour;
    m_secondary = secondary;
    recolour();
}

void InkLabel::changeEvent(QEvent* event) {
    WrapLabel::changeEvent(event);
    // recolour() sets the palette, which sends this same event again; the flag stops it there.
    if (event->type() == QEvent::PaletteChange && !m_recolouring) recolour();
}

void InkLabel::recolour() {
    m_recolouring = true;
    // Only the text colour is the label's own: everything else keeps following the window.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    QPalette p = palette();
    // Secondary wins over a given ink, and an invalid ink falls back to the parent's text colour,
    // which undoes an earlier one.
    if (m_secondary)
        p.setColor(QPalette::WindowText, Theme::secondaryText(inherited));
    else if (m_ink.isValid())
        p.setColor(QPalette::WindowText, Theme::legible(m_ink, inherited));
    else
        p.setColor(QPalette::WindowText, inherited.color(QPalette::WindowText));
    setPalette(p);
    m_recolouring = false;
}

SecondaryLabel::SecondaryLabel(const QString& text, QWidget* parent) : InkLabel(text, parent) {
    setInk(QColor(), true);
}

QLabel* styledLabel(const QString& text, QWidget* parent, TextStyle style, const QColor& colour, bool wrap) {
    auto* label = new InkLabel(text, parent);
    // The font is set before the accent room is measured, so the margins are right from the start.
    label->setFont(Theme::font(style));
    label->setWordWrap(wrap);
    keepAccentsWhole(label);
    // The secondary colour, and any other, follow the appearance.
    if (colour.isValid()) {
        // A colour equal to the secondary one is recorded as secondary instead of as a fixed ink,
        // so it is looked up again when the appearance changes. An invalid colour sets no ink, and
        // the label keeps its inherited palette.
        if (colour == Theme::secondaryText(parent ? parent->palette() : QGuiApplication::palette()) ||
            colour == Theme::secondaryText())
            label->setInk(QColor(), true);
        else
            label->setInk(colour);
    }
    return label;
}

QLabel* sheetTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = Theme::font(TextStyle::title2);
    font.setBold(true);
    label->setFont(font);
    keepAccentsWhole(label);
    return label;
}

SecondaryLabel* secondaryLabel(const QString& text, QWidget* parent, TextStyle style, bool wrap) {
    auto* label = new SecondaryLabel(text, parent);
    label->setFont(Theme::font(style));
    label->setWordWrap(wrap);
    keepAccentsWhole(label);
    return label;
}

void setSecondary(QWidget* widget) {
    // An ink label recolours itself; a follower as well would have two pieces of code setting one
    // palette.
    if (auto* ink = qobject_cast<InkLabel*>(widget)) {
        ink->setInk(QColor(), true);
        return;
    }
    followPalette(widget, QStringLiteral("secondary"), [widget] {
        QPalette p = widget->palette();
        const QColor secondary = Theme::secondaryText(inheritedPalette(widget));
        // Both roles are set because labels draw with WindowText and entry fields with Text.
        p.setColor(QPalette::WindowText, secondary);
        p.setColor(QPalette::Text, secondary);
        widget->setPalette(p);
    });
}

void showText(QLineEdit* field, const QString& text) {
    // An equal text is not set again, as that would move the cursor and drop the selection while
    // the user types. Signals are blocked for the rest, so a value shown by the program is not
    // taken for an edit.
    if (field->text() == text) return;
    const QSignalBlocker block(field);
    field->setText(text);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Plain text, because cutting a text with markup could split a tag.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

// Worked out at each call from the width inside the frame and margins, so it follows a resize;
// text() keeps the whole string.
QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    // As QLabel draws a plain text, with the cut text in its place.
    QPainter p(this);
    // QLabel's own painting is not called, so the frame has to be drawn here.
    drawFrame(&p);
    style()->drawItemText(&p, contentsRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine,
                          palette(), isEnabled(), shownText(), foregroundRole());
}

} // namespace zr
