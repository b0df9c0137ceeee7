/*
 * Checks the annotation button in two ways: by what it reports and by how it looks. The first test
 * builds it with two callbacks, changes its face and note count, triggers the menu's actions
 * directly and then reads what the callbacks recorded. The second puts it on a widget filled with
 * the canvas colour, grabs that widget once per colour scheme and measures contrast and the place
 * of the indicator. Both tests create widgets, so a QApplication must exist before they run.
 */
#include "elevation/annotatemenu.h"

#include "app/theme.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

using namespace zr;

namespace {

// A separator is written as a dash, so that a position in this list is also the position in
// actions() and the indices triggered below can be read off it.
QStringList texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

} // namespace

TEST(AnnotateMenu, ItsLabelCountsTheNotesOfTheFaceAndTheClearItemNeedsOne) {
    QList<RackNote> added;
    int cleared = 0;
    AnnotateMenu menu(
        false, 0, [&](const RackNote& n) { added.append(n); }, [&] { ++cleared; });
    EXPECT_EQ(menu.text(), QStringLiteral("Annoter"));
    EXPECT_EQ(texts(menu.items()), (QStringList{"Post-it", QString::fromUtf8("Flèche")}));
    EXPECT_EQ(menu.toolTip(),
              QStringLiteral("Poser un post-it ou une flèche sur le rack ; ils figurent aussi dans "
                             "les exports. Double-clic : modifier."));

    // With notes on the face, a separator and the clear item join the list, which makes the clear
    // item action 3.
    menu.setFace(true, 2);
    EXPECT_EQ(menu.text(), QStringLiteral("Annoter (2)"));
    EXPECT_EQ(texts(menu.items()), (QStringList{"Post-it", QString::fromUtf8("Flèche"), "—",
                                                "Effacer les annotations de cette face (2)"}));
    // Triggered twice so that two notes made by the same item can be compared by id below.
    menu.items()->actions()[0]->trigger();
    menu.items()->actions()[0]->trigger();
    menu.items()->actions()[1]->trigger();
    menu.items()->actions()[3]->trigger();
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(added.size(), 3);
    // Presets of the face shown, each with its own id.
    EXPECT_EQ(added[0].kind, RackNote::Kind::postit);
    EXPECT_TRUE(added[0].rear);
    EXPECT_EQ(added[0].text, QStringLiteral("Attention"));
    EXPECT_NE(added[0].id, added[1].id);
    EXPECT_EQ(added[2].kind, RackNote::Kind::arrow);
    EXPECT_EQ(added[2].hex, 0xFF453Au);
}

// On the dark rack canvas, in either appearance, the capsule stands out of the canvas, and its ▾
// sits on the label's line inside the capsule, not apart below it.
TEST(AnnotateMenu, TheCapsuleShowsOnTheDarkCanvasWithItsIndicatorBesideTheLabel) {
    const QColor canvas(0x14, 0x15, 0x18);
    const QString folder = QStringLiteral(ZR_TEST_OUTPUT) + QStringLiteral("/elevation");
    QDir().mkpath(folder);
    for (const auto& [scheme, name] :
         {std::pair{ColorScheme::dark, "dark"}, std::pair{ColorScheme::light, "light"}}) {
        SCOPED_TRACE(name);
        QWidget back;
        back.setPalette(Theme::palette(scheme));
        QPalette bg = back.palette();
        bg.setColor(QPalette::Window, canvas);
        back.setPalette(bg);
        back.setAutoFillBackground(true);
        AnnotateMenu menu(false, 2, {}, {}, &back);
        // A child takes over its parent's palette, so the menu gets the plain theme back after the
        // canvas colour was set on the parent.
        menu.setPalette(Theme::palette(scheme));
        menu.adjustSize();
        menu.move(10, 10);
        back.resize(menu.width() + 20, menu.height() + 20);
        back.show();
        QApplication::processEvents();
        const QImage look = back.grab().toImage();
        look.save(folder + QStringLiteral("/annotate-menu-") + QString::fromLatin1(name) +
                  QStringLiteral(".png"));

        // Most of the capsule differs from the canvas.
        const QRect capsule = menu.geometry().adjusted(menu.height() / 2, 2, -menu.height() / 2, -2);
        // The sampled rectangle leaves out half the height at each end, where the background may
        // show round the capsule's ends. The inner loop advances `all` together with x, so it ends
        // as the number of pixels sampled.
        int apart = 0, all = 0;
        for (int y = capsule.top(); y <= capsule.bottom(); ++y)
            for (int x = capsule.left(); x <= capsule.right(); ++x, ++all)
                if (std::abs(qGray(look.pixel(x, y)) - qGray(canvas.rgb())) > 18) ++apart;
        EXPECT_GT(apart, all * 8 / 10);

        // The ▾ inside the capsule, centred on its height, right of the label.
        const QRect indicator = menu.indicatorRect();
        EXPECT_TRUE(menu.rect().contains(indicator));
        // One pixel of slack covers rounding: a rectangle filling 20 rows has its centre at row 9,
        // while height() / 2 gives 10.
        EXPECT_LE(std::abs(indicator.center().y() - menu.height() / 2), 1);
        EXPECT_GT(indicator.left(), menu.fontMetrics().horizontalAdvance(menu.text()));
        EXPECT_GE(menu.width(), menu.QToolButton::sizeHint().width() / 2);
    }
}
