/*
 * Edits a name and a label colour in place, keeping a draft until the caller reads it back through
 * draft() and draftHex(). open() loads the draft, and restyle() derives fonts, sizes, colours and
 * the chosen mark from m_zoom and m_hex, so it has to run after either changes. The field turns
 * Escape and focus loss into signals, which LabelEditor merges with Return into finished(bool).
 * The swatches work without taking the focus, because losing it ends the edit.
 */
#include "elevation/labeleditor.h"

#include "app/drawstyle.h"
#include "model/numbers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zr {

namespace {

// Rounds up, so that 22.5 gives 23 and nothing is cut off; a negative length becomes 0.
int pixels(double v) {
    return int(std::max<qint64>(0, ceiledInteger(v)));
}

} // namespace

SwatchButton::SwatchButton(quint32 hex, double diameter, double ring, double faint, QWidget* parent)
    : QAbstractButton(parent), m_hex(hex), m_diameter(diameter), m_ring(ring), m_faint(faint) {
    // A button that took the focus on a click would take it from the label field, and LabelEditor
    // would end the edit with finished(true).
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The outline is centred on the disc's edge, so half of the ring lies outside on each side:
    // one ring width in total.
    const int side = pixels(diameter + ring);
    setFixedSize(side, side);
}

void SwatchButton::setChosen(bool chosen) {
    if (m_chosen == chosen) return;
    m_chosen = chosen;
    update();
}

// Only the disc scales, the ring keeps its width: a diameter of 24 with a ring of 2 makes a side
// of 26. The fixed size has to be set again, since a new size hint alone would not change it.
void SwatchButton::setDiameter(double diameter) {
    m_diameter = diameter;
    const int side = pixels(diameter + m_ring);
    setFixedSize(side, side);
    update();
}

void SwatchButton::setRingColour(const QColor& colour) {
    m_ringColour = colour;
    update();
}

QSize SwatchButton::sizeHint() const {
    const int side = pixels(m_diameter + m_ring);
    return QSize(side, side);
}

void SwatchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double r = m_diameter / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(colourOfHex(m_hex));
    p.drawEllipse(c, r, r);
    // Chosen: the full ring width, opaque. Otherwise a line one wide at the faint opacity.
    p.setPen(QPen(withAlpha(m_ringColour, m_chosen ? 1 : m_faint), m_chosen ? m_ring : 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
}

void LabelField::keyPressEvent(QKeyEvent* event) {
    // Accepting the event keeps Escape from travelling on to the parent widgets.
    if (event->key() == Qt::Key_Escape) {
        emit cancelled();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LabelField::focusOutEvent(QFocusEvent* event) {
    // The base class finishes its own handling first, as a listener may hide the editor in
    // response to the signal.
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void LabelField::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before QLineEdit::paintEvent() opens its own: a widget
        // takes one painter at a time.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        // An inset of 0.75 is half the 1.5 pen, which keeps the whole outline inside the widget.
        back.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
        p.fillPath(back, withAlpha(Qt::black, 0.85));
        p.setPen(QPen(DrawStyle::blue(), 1.5));
        p.drawPath(back);
    }
    // The text goes over the ground just painted, which stays visible because restyle() makes the
    // palette's Base transparent.
    QLineEdit::paintEvent(event);
}

LabelEditor::LabelEditor(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_field = new LabelField(this);
    m_field->setObjectName(QStringLiteral("labelField"));
    m_field->setPlaceholderText(QStringLiteral("Nom"));
    m_field->setFrame(false);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(m_field);

    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    column->addWidget(m_row, 0, Qt::AlignHCenter);
    for (quint32 hex : colours()) {
        // 12 is the diameter at zoom 1; restyle() scales it.
        auto* b = new SwatchButton(hex, 12, 2, 0.3, m_row);
        connect(b, &QAbstractButton::clicked, this, [this, hex] { choose(hex); });
        row->addWidget(b);
        m_swatches.append(b);
    }

    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit finished(true); });
    connect(m_field, &LabelField::cancelled, this, [this] { emit finished(false); });
    connect(m_field, &LabelField::focusLost, this, [this] {
        // A focus loss that arrives when the editor is already hidden, for instance after Escape,
        // must not report a save.
        if (isVisible()) emit finished(true);
    });
    // Comes last, as it needs the field, the row and the swatches to exist.
    restyle();
}

const QList<quint32>& LabelEditor::colours() {
    static const QList<quint32> list{0xFFFFFF, 0xFFD60A, 0xFF9F0A, 0xFF453A, 0xFF6BB5,
                                     0xBF8CFF, 0x4DA3FF, 0x2AD4F5, 0x32D974};
    return list;
}

// The zoom, text and colour are stored before restyle() reads them. No position or size is set
// here.
void LabelEditor::open(const QString& name, const std::optional<quint32>& hex, double zoom) {
    m_zoom = zoom;
    m_field->setText(name);
    m_hex = hex;
    restyle();
    show();
    raise();
    m_field->setFocus(Qt::OtherFocusReason);
}

void LabelEditor::choose(quint32 hex) {
    // White is stored as no colour, so draftHex() is empty for it; restyle() maps that back to the
    // white swatch.
    m_hex = hex == 0xFFFFFF ? std::nullopt : std::optional<quint32>(hex);
    restyle();
    m_field->setFocus(Qt::OtherFocusReason);
}

void LabelEditor::restyle() {
    const double z = m_zoom;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setSpacing(pixels(4 * z));
    QFont f = DrawStyle::font(12 * z, QFont::Bold, this);
    m_field->setFont(f);
    const QFontMetricsF fm(f, this);
    m_field->setFixedHeight(pixels(fm.height() + 6 * z));
    // At zoom 1 this leaves 10 - 2 = 8 on each side, at zoom 1.5 it leaves 13.
    m_field->setTextMargins(pixels(10 * z) - 2, 0, pixels(10 * z) - 2, 0);
    QPalette pal = m_field->palette();
    // The typed name previews the colour of the draft.
    pal.setColor(QPalette::Text, colourOfHex(m_hex.value_or(0xFFFFFF)));
    pal.setColor(QPalette::PlaceholderText, withAlpha(Qt::white, 0.4));
    pal.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(pal);

    auto* row = static_cast<QHBoxLayout*>(m_row->layout());
    row->setSpacing(pixels(4 * z));
    row->setContentsMargins(pixels(6 * z), pixels(3 * z), pixels(6 * z), pixels(3 * z));
    const quint32 chosen = m_hex.value_or(0xFFFFFF);
    for (SwatchButton* b : m_swatches) {
        b->setDiameter(12 * z);
        // A colour outside the nine offered leaves every swatch unmarked.
        b->setChosen(b->hex() == chosen);
    }
    update();
}

void LabelEditor::paintEvent(QPaintEvent*) {
    // The capsule behind the swatches.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The row's geometry is in this widget's coordinates, the ones the painter uses; the swatches
    // are children and so appear on top.
    const QRectF r = QRectF(m_row->geometry());
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::black, 0.85));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

} // namespace zr
