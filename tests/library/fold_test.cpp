#include "library/fold.h"

#include <gtest/gtest.h>

using namespace zr;

TEST(Fold, AccentsAndCaseGo) {
    struct Case {
        const char* name;
        QString text;
        QString folded;
    };
    const Case cases[] = {
        {"plain ASCII only loses its capitals", QStringLiteral("ATEM 2 M/E"), QStringLiteral("atem 2 m/e")},
        {"precomposed accents", QStringLiteral("Référence Énergie Génélock"),
         QStringLiteral("reference energie genelock")},
        {"accents already decomposed", QStringLiteral("Re\u0301fe\u0301rence"), QStringLiteral("reference")},
        {"ligatures and compatibility forms", QStringLiteral("\uFB01bre \u2460 \uFF21"),
         QStringLiteral("fibre 1 a")},
        {"capital I with a dot", QStringLiteral("\u0130P"), QStringLiteral("ip")},
        {"other scripts", QStringLiteral("\u0386\u03A3"), QStringLiteral("\u03B1\u03C3")},
        {"signs and spaces stay", QStringLiteral("« 12G » · 4×4 — 2,5"),
         QStringLiteral("« 12g » · 4×4 — 2,5")},
        {"a non-breaking space decomposes to a space", QStringLiteral("A\u00A0B"), QStringLiteral("a b")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(foldForSearch(c.text), c.folded);
    }
}
