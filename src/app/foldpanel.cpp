/*
 * Draws sections that fold away and keeps their state in the settings. A click on a header does
 * not fold its panel directly: the panel asks its state object to store the opposite state, the
 * store is written, a signal goes out, and the panels listening with that key, the clicked one
 * included, fold or open. The header paints itself, and its chevron's angle is the one value the
 * animation drives.
 */
#include "app/foldpanel.h"

#include "app/symbols.h"
#include "app/theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zr {

// ---------------------------------------------------------------- FoldStates

FoldStates& FoldStates::shared() {
    // Neither object is deleted: panels keep a plain pointer to the states, and the states one to
    // the store, so both last as long as the process.
    static QSettings* store = new QSettings();
    static FoldStates* states = new FoldStates(store);
    return *states;
}

FoldStates::FoldStates(QSettings* store, QObject* parent) : QObject(parent), m_store(store) {}

const QList<FoldStates::KeyInfo>& FoldStates::keyTable() {
    static const QList<KeyInfo> table = {
        {"audit", false},     {"rack", false},      {"versions", false}, {"totals", false},
        {"conflicts", false}, {"libSearch", false}, {"formats", false},  {"cat.", false},
        {"device", false},    {"groups", false},    {"power", false},    {"projectInfo", false},
        {"blanks", true},     {"ups", false},       {"thermal", true},
    };
    return table;
}

// Keys are compared whole, so "cat.camera" does not match the "cat." entry; like a key missing
// from the table, it gets the open default.
bool FoldStates::defaultFolded(const QString& key) {
    for (const KeyInfo& info : keyTable())
        if (key == QLatin1String(info.key)) return info.folded;
    return false;
}

bool FoldStates::folded(const QString& key) const {
    const QVariant v = m_store->value(settingsKey(key));
    // A value set in this run comes back as a bool, but one read from a text settings file comes
    // back as the string "true" or "false". Anything else, an absent value included, falls through
    // to the default.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s == QLatin1String("true")) return true;
        if (s == QLatin1String("false")) return false;
        break;
    }
    default:
        break;
    }
    return defaultFolded(key);
}

void FoldStates::setFolded(const QString& key, bool folded) {
    // Stored before the signal, so that a slot calling folded() already reads the new state.
    m_store->setValue(settingsKey(key), folded);
    emit changed(key, folded);
}

// ---------------------------------------------------------------- FoldHeader

FoldHeader::FoldHeader(const QString& title, const QString& icon, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_tint(tint), m_animation(new QVariantAnimation(this)) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // A mouse click does not take the focus, so the focus ring appears for those who move with the
    // keyboard.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation->setDuration(180);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toDouble();
        update();
    });
}

void FoldHeader::setFolded(bool folded, bool animated) {
    const double target = folded ? -90 : 0;
    // A running turn is stopped first, or its next step would overwrite the angle set here. The
    // new turn starts from the current angle: a click while the chevron is at -40 brings it back
    // from -40 to 0, without a jump.
    m_animation->stop();
    if (animated) {
        m_animation->setStartValue(m_angle);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_angle = target;
        update();
    }
}

QSize FoldHeader::sizeHint() const {
    // The three line heights beside the title hold the icon, the chevron and the gaps: a line
    // height of 20 gives the title's width plus 60, by 24.
    const QFontMetrics fm(Theme::font(TextStyle::headline, font()));
    return QSize(fm.horizontalAdvance(text()) + fm.height() * 3, fm.height() + 4);
}

void FoldHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont headline = Theme::font(TextStyle::headline, font());
    const QFontMetrics fm(headline);
    const QRectF r = rect();
    const double iconSide = fm.height() * 0.95;
    const double chevronSide = QFontMetrics(Theme::font(TextStyle::caption, font())).height() * 0.85;

    const QRectF iconRect(r.left(), r.center().y() - iconSide / 2, iconSide, iconSide);
    // The tint, darkened as far as a light background needs for the title to read.
    const QColor ink = Theme::legible(m_tint, palette());
    paintSymbol(p, iconRect, m_icon, ink);
    const QRectF chevron(r.right() - chevronSide, r.center().y() - chevronSide / 2, chevronSide, chevronSide);
    // The title runs from 6 pixels after the icon to 8 before the chevron. In a header 300 wide
    // with an icon of 19 and a chevron of 12, it starts at 25 and is 288 - 8 - 19 - 6 = 255 wide,
    // ending at 280.
    const QRectF titleRect(iconRect.right() + 6, r.top(), chevron.left() - 8 - iconRect.right() - 6,
                           r.height());
    p.setFont(headline);
    p.setPen(ink);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text(), Qt::ElideRight, int(titleRect.width())));

    p.save();
    // Turned about its own centre: at -90 the downward chevron points right. The saved state is
    // restored so that the focus ring is not turned too.
    p.translate(chevron.center());
    p.rotate(m_angle);
    p.translate(-chevron.center());
    paintSymbol(p, chevron, QStringLiteral("chevron.down"), Theme::secondaryText(palette()));
    p.restore();

    if (hasFocus()) {
        QColor focus = palette().color(QPalette::Highlight);
        focus.setAlphaF(0.6f);
        p.setPen(QPen(focus, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---------------------------------------------------------------- FoldPanel

FoldPanel::FoldPanel(const QString& title, const QString& icon, const QColor& tint, const QString& key,
                     QWidget* parent, FoldStates* states)
    : QWidget(parent), m_states(states ? states : &FoldStates::shared()), m_key(key),
      m_header(new FoldHeader(title, icon, tint, this)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_layout->addWidget(m_header);
    connect(m_header, &QAbstractButton::clicked, this, [this] { m_states->setFolded(m_key, !m_folded); });
    // The clicked panel also folds through this signal, which keeps it in step with the others. A
    // hidden panel takes its state without a turn nobody would see.
    connect(m_states, &FoldStates::changed, this, [this](const QString& changedKey, bool folded) {
        if (changedKey == m_key) apply(folded, isVisible());
    });
    apply(m_states->folded(m_key), false);
}

void FoldHeader::setSymbol(const QString& icon, const QColor& tint) {
    if (icon == m_icon && tint == m_tint) return;
    m_icon = icon;
    m_tint = tint;
    update();
}

void FoldPanel::setContent(QWidget* content) {
    // The former body is destroyed at once, so a pointer got earlier from content() is dead after
    // this. Null leaves the header alone.
    if (m_content) delete m_content;
    m_content = content;
    if (!m_content) return;
    m_layout->addWidget(m_content);
    // The constructor applied the stored state before there was a body, so a new body has to be
    // given it here.
    m_content->setVisible(!m_folded);
}

// Shows a state without storing it, so no further signal follows. The body appears or goes at once
// while the chevron is still turning, and the layout gives a hidden body no room.
void FoldPanel::apply(bool folded, bool animated) {
    m_folded = folded;
    m_header->setFolded(folded, animated);
    m_header->setAccessibleDescription(folded ? QStringLiteral("replié") : QStringLiteral("ouvert"));
    if (m_content) m_content->setVisible(!folded);
}

} // namespace zr
