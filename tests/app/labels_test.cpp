#include "app/labels.h"

#include <QImage>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;

namespace {

// The first row, from the top, holding a pixel with any ink (black text on white).
int firstInkRow(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 230) return y;
    return -1;
}

int lastInkRow(const QImage& img) {
    for (int y = img.height() - 1; y >= 0; --y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 230) return y;
    return -1;
}

QImage grabbed(QLabel& label) {
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(p);
    label.setAutoFillBackground(true);
    label.adjustSize();
    return label.grab().toImage();
}

} // namespace

// A label as tall as its font's height cuts the accent off "É" at the usual caption sizes: the
// theme's labels keep room above the ascent, so the accent is drawn whole below the label's top.
TEST(Labels, AccentedCapitalsKeepTheirFullHeightInEveryTextStyle) {
    for (double points : {7.0, 8.0, 8.5, 9.0, 10.0, 11.0, 13.0}) {
        for (TextStyle style : {TextStyle::caption, TextStyle::callout, TextStyle::body, TextStyle::headline,
                                TextStyle::title3, TextStyle::title2}) {
            QFont base;
            base.setPointSizeF(points);
            SCOPED_TRACE(std::to_string(points) + " pt, style " + std::to_string(int(style)));
            for (const char* text : {"Étiquette", "À propos", "Être"}) {
                SCOPED_TRACE(text);
                std::unique_ptr<QLabel> label(styledLabel(QString::fromUtf8(text), nullptr, style));
                label->setFont(Theme::font(style, base));
                const QImage img = grabbed(*label);
                const int top = firstInkRow(img);
                EXPECT_GT(top, 0) << "the accent touches the label's top";
                // Without the accent, the capital starts lower: the accent is drawn.
                std::unique_ptr<QLabel> plain(styledLabel(QStringLiteral("Etiquette"), nullptr, style));
                plain->setFont(label->font());
                EXPECT_LT(top, firstInkRow(grabbed(*plain)));
            }
            // The cedilla stays above the label's bottom.
            std::unique_ptr<QLabel> cedilla(styledLabel(QStringLiteral("Ça"), nullptr, style));
            cedilla->setFont(Theme::font(style, base));
            const QImage img = grabbed(*cedilla);
            EXPECT_LT(lastInkRow(img), img.height() - 1);
        }
    }
}

TEST(Labels, TheRoomFollowsAFontChange) {
    std::unique_ptr<SecondaryLabel> label(secondaryLabel(QStringLiteral("Étiquette"), nullptr));
    QFont big = label->font();
    big.setPointSizeF(30);
    label->setFont(big);
    EXPECT_EQ(label->contentsMargins().top(), accentRoom(big).top());
    EXPECT_EQ(label->contentsMargins().bottom(), accentRoom(big).bottom());
    keepAccentsWhole(label.get()); // a second call adds nothing
    EXPECT_EQ(label->findChildren<QObject*>().size(), 1);
}

// A marked line draws its symbol before the text, in the text's colour, and leaves room for it.
TEST(Labels, AMarkedLabelDrawsItsSymbolBeforeItsText) {
    MarkedLabel label(QStringLiteral("Puissance estimée"));
    const QImage plain = grabbed(label);
    label.setMark(QStringLiteral("circle.dashed"));
    const QImage marked = grabbed(label);
    EXPECT_GT(marked.width(), plain.width());
    const QRect mark = label.markRect();
    ASSERT_FALSE(mark.isEmpty());
    int ink = 0;
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            if (qGray(marked.pixel(x, y)) < 200) ++ink;
    EXPECT_GT(ink, 4);
    label.setMark(QString());
    EXPECT_TRUE(label.markRect().isEmpty());
    EXPECT_EQ(grabbed(label).width(), plain.width());
}

// A wrap label answers exactly what a plain QLabel set up the same way answers, whatever the order
// of the questions, and again after each of its inputs changes.
TEST(WrapLabel, AnswersAsAPlainLabelAtEveryWidthAndAfterEveryChange) {
    const QString longText =
        QStringLiteral("Appliquer change les dimensions du rack ouvert, sans toucher à ses appareils.");
    struct Change {
        const char* name;
        std::function<void(QLabel&)> apply;
    };
    const Change changes[] = {
        {"as built", [](QLabel&) {}},
        {"text", [&](QLabel& l) { l.setText(longText); }},
        {"shorter text", [](QLabel& l) { l.setText(QStringLiteral("Apple · 370 W · 4,5 kg")); }},
        {"font", [](QLabel& l) { l.setFont(zr::Theme::font(zr::TextStyle::title2)); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(3, 5, 7, 2); }},
        {"indent", [](QLabel& l) { l.setIndent(20); }},
        {"margin", [](QLabel& l) { l.setMargin(3); }},
        {"right aligned", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignBottom); }},
        {"centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }},
        {"framed, no indent",
         [](QLabel& l) {
             l.setIndent(-1);
             l.setFrameShape(QFrame::Box);
         }},
        {"paragraphs and a tab",
         [](QLabel& l) { l.setText(QStringLiteral("Baie 1\tfaçade\nArrière  ouverte  ")); }},
        {"one long word",
         [](QLabel& l) { l.setText(QStringLiteral("Télécommandes-et-câbles-de-secours-sans-espace")); }},
        {"empty", [](QLabel& l) { l.setText(QString()); }},
        {"long again", [&](QLabel& l) { l.setText(longText + QLatin1Char(' ') + longText); }},
        {"no wrap", [](QLabel& l) { l.setWordWrap(false); }},
        {"wrap again", [](QLabel& l) { l.setWordWrap(true); }},
        {"minimum width", [](QLabel& l) { l.setMinimumWidth(90); }},
        {"maximum width", [](QLabel& l) { l.setMaximumWidth(150); }},
        {"rich text",
         [](QLabel& l) { l.setText(QStringLiteral("<b>Gras</b> et <i>penché</i>, sur deux lignes")); }},
        {"selectable",
         [](QLabel& l) {
             l.setText(QStringLiteral("Texte que l'on peut choisir à la souris"));
             l.setTextInteractionFlags(Qt::TextSelectableByMouse);
         }},
    };
    const int widths[] = {400, 60, 220, 1, 0, 221, 100, 2000, 99, 400, 37, 150};
    const QString first = QStringLiteral("Glissez dans le rack");
    // The wrap label goes through every change in turn; each plain label is made afresh with the
    // changes so far (QLabel itself keeps its hints across a change of its minimum or maximum size).
    zr::WrapLabel wrap(first);
    wrap.setWordWrap(true);
    for (size_t done = 0; done < std::size(changes); ++done) {
        const Change& change = changes[done];
        SCOPED_TRACE(change.name);
        change.apply(wrap);
        QLabel plain(first);
        plain.setWordWrap(true);
        for (size_t i = 0; i <= done; ++i)
            changes[i].apply(plain);
        for (int round = 0; round < 2; ++round) { // the second round is answered from what was kept
            EXPECT_EQ(wrap.sizeHint(), plain.sizeHint());
            EXPECT_EQ(wrap.minimumSizeHint(), plain.minimumSizeHint());
            for (int w : widths) {
                SCOPED_TRACE(w);
                EXPECT_EQ(wrap.heightForWidth(w), plain.heightForWidth(w));
            }
        }
    }
}
