/*
 * Lays out the window once, in the constructor, as one column: the optional icon, three lines of
 * text, a thin divider and the credits. The constructor without an image passes the program's icon
 * to the other, which does the work. Each text goes through whiteLabel, which dims it by alpha, so
 * its grey depends on the black that paintEvent puts behind it.
 */
#include "app/aboutwindow.h"

#include "app/labels.h"
#include "app/symbols.h"
#include "app/theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zr {

namespace {

// The opacity becomes the alpha of the text colour: 0.4 over black shows as a grey of about 102
// out of 255.
QLabel* whiteLabel(const QString& text, const QFont& font, double opacity, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    keepAccentsWhole(label);
    QPalette p = label->palette();
    QColor ink(Qt::white);
    ink.setAlphaF(float(opacity));
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
    return label;
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : AboutWindow(appIconImage(), parent) {}

AboutWindow::AboutWindow(const QImage& icon, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("À propos"));
    setFixedSize(kWidth, kHeight);
    QPalette dark = Theme::palette(ColorScheme::dark);
    dark.setColor(QPalette::Window, Qt::black);
    setPalette(dark);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(18);
    column->addSpacing(8);
    // This stretch and the equal one above the divider share the spare height, which keeps the
    // credits at the bottom.
    column->addStretch(1);

    if (!icon.isNull()) {
        m_icon = new QLabel(this);
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels, then tagged with the ratio: at a ratio of 2, a square icon has
        // 520 pixels a side and still takes 260 in the layout.
        QPixmap pixmap = QPixmap::fromImage(
            icon.scaled(QSize(260, 260) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        m_icon->setPixmap(pixmap);
        m_icon->setFixedSize(260, 260);
        m_icon->setAlignment(Qt::AlignCenter);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
    }

    QFont titleFont = font();
    titleFont.setPixelSize(26);
    titleFont.setWeight(QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_title = whiteLabel(QStringLiteral("ZELVAR RACK"), titleFont, 1.0, this);
    column->addWidget(m_title);

    column->addWidget(whiteLabel(QStringLiteral("Vos racks vidéo, câblés"),
                                 Theme::font(TextStyle::title3, font()), 0.55, this));

    QFont versionFont = Theme::font(TextStyle::callout, font());
    versionFont.setWeight(QFont::DemiBold);
    column->addWidget(whiteLabel(versionText(), versionFont, 0.4, this));

    column->addSpacing(4);
    column->addStretch(1);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    // The frame is given no shape, so its filled background is the line; 63.75 is cut to an alpha
    // of 63.
    line.setColor(QPalette::Window, QColor(255, 255, 255, int(0.25 * 255)));
    divider->setPalette(line);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(30, 0, 30, 0);
    dividerRow->addWidget(divider);
    column->addLayout(dividerRow);

    auto* credits =
        whiteLabel(QStringLiteral("Conçu par Zelvar pour les techniciens vidéo de l'événementiel"),
                   Theme::font(TextStyle::callout, font()), 0.4, this);
    // The window is 460 wide and cannot grow, so the text wraps within the 400 left between the
    // margins.
    credits->setWordWrap(true);
    credits->setContentsMargins(30, 0, 30, 0);
    column->addWidget(credits);
}

QString AboutWindow::versionText() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace zr
