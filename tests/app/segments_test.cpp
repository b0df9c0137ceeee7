#include "app/segments.h"

#include "app/theme.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// The mean grey level of a button's face, away from its border.
double meanGrey(QWidget& w) {
    const QImage img = w.grab().toImage();
    double sum = 0;
    int n = 0;
    for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
        for (int x = img.width() / 8; x < img.width() * 7 / 8; ++x, ++n)
            sum += qGray(img.pixel(x, y));
    return n ? sum / n : 0;
}

// The darkest or brightest text pixel's distance from the background, in grey levels.
int textContrast(QWidget& w, const QColor& background) {
    const QImage img = w.grab().toImage();
    int best = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            best = std::max(best, std::abs(qGray(img.pixel(x, y)) - qGray(background.rgb())));
    return best;
}

// The most saturated pixel of a widget.
int saturation(QWidget& w) {
    const QImage img = w.grab().toImage();
    int best = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            best = std::max(best, QColor(img.pixel(x, y)).hsvSaturation());
    return best;
}

class Appearance : public ::testing::TestWithParam<ColorScheme> {
protected:
    void SetUp() override {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(Theme::palette(GetParam()));
    }
    void TearDown() override { QGuiApplication::setPalette(m_saved); }
    QPalette m_saved;
};

} // namespace

// The selected segment stands apart from the others by far more than a shade (it had 16 grey
// levels), and a disabled link is dimmed against an enabled one.
TEST_P(Appearance, SelectedSegmentsAndDisabledLinksArePlainToSee) {
    QWidget window;
    window.setAutoFillBackground(true);
    QPushButton on(QStringLiteral("+1 trou"), &window), off(QStringLiteral("+1 trou"), &window);
    for (QPushButton* b : {&on, &off}) {
        b->setCheckable(true);
        styleSegment(b);
        b->resize(90, 28);
    }
    on.setChecked(true);
    off.move(0, 40);
    window.resize(200, 120);
    window.show();
    QApplication::processEvents();
    EXPECT_GT(std::abs(meanGrey(on) - meanGrey(off)), 45) << meanGrey(on) << " vs " << meanGrey(off);

    QPushButton enabled(QStringLiteral("Même hauteur partout (12 U)"), &window),
        disabled(QStringLiteral("Même hauteur partout (12 U)"), &window);
    for (QPushButton* b : {&enabled, &disabled}) {
        b->setFlat(true);
        styleLink(b);
        b->adjustSize();
    }
    disabled.setEnabled(false);
    disabled.move(0, 80);
    QApplication::processEvents();
    // Enabled, the link is in its colour; disabled, it is grey and fainter than a plain text.
    const QPalette p = QGuiApplication::palette();
    const QColor background = p.color(QPalette::Window);
    const int plain = std::abs(qGray(p.color(QPalette::WindowText).rgb()) - qGray(background.rgb()));
    EXPECT_LT(textContrast(disabled, background), plain / 2) << textContrast(disabled, background);
    EXPECT_GT(saturation(enabled), 120);
    EXPECT_LT(saturation(disabled), 45);
}

INSTANTIATE_TEST_SUITE_P(Segments, Appearance, ::testing::Values(ColorScheme::light, ColorScheme::dark));

// The look follows the application's palette when the appearance changes.
TEST(Segments, TheSheetFollowsTheApplicationPalette) {
    const QPalette saved = QGuiApplication::palette();
    QGuiApplication::setPalette(Theme::palette(ColorScheme::light));
    QPushButton b(QStringLiteral("0"));
    b.setCheckable(true);
    styleSegment(&b);
    const QString light = b.styleSheet();
    EXPECT_EQ(light, segmentSheet(Theme::palette(ColorScheme::light)));
    QGuiApplication::setPalette(Theme::palette(ColorScheme::dark));
    QApplication::processEvents();
    EXPECT_EQ(b.styleSheet(), segmentSheet(Theme::palette(ColorScheme::dark)));
    EXPECT_NE(b.styleSheet(), light);
    QGuiApplication::setPalette(saved);
    EXPECT_EQ(cssColour(QColor(10, 20, 30, 128)), QStringLiteral("rgba(10, 20, 30, 128)"));
}
