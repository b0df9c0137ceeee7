#include "elevation/annotatemenu.h"

#include <QDir>
#include <QMenu>
#include <gtest/gtest.h>

using namespace zr;

namespace {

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

    menu.setFace(true, 2);
    EXPECT_EQ(menu.text(), QStringLiteral("Annoter (2)"));
    EXPECT_EQ(texts(menu.items()), (QStringList{"Post-it", QString::fromUtf8("Flèche"), "—",
                                                "Effacer les annotations de cette face (2)"}));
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

    menu.show();
    const QImage look = menu.grab().toImage();
    const QString folder = QStringLiteral(ZR_TEST_OUTPUT) + QStringLiteral("/elevation");
    QDir().mkpath(folder);
    look.save(folder + QStringLiteral("/annotate-menu.png"));
}
