/*
 * Checks how the products that may replace a device are chosen and captioned. Candidates are
 * filtered by id, by search words and by a cap on their number, and the results are compared by
 * id.
 */
#include "panels/replacerules.h"

#include <gtest/gtest.h>

using namespace zr;

namespace {

DeviceSpec model(const QString& id, const QString& brand, const QString& name,
                 Category c = Category::converter) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = name;
    s.category = c;
    return s;
}

QStringList ids(const QList<DeviceSpec>& list) {
    QStringList out;
    for (const DeviceSpec& s : list)
        out.append(s.id);
    return out;
}

} // namespace

TEST(ReplaceRules, Candidates) {
    // Two entries carry the id "cur": the current product is left out by id, so "Mini copie" goes
    // as well although its name differs.
    const QList<DeviceSpec> list{model("cur", "AJA", "Mini"), model("a", "AJA", "Hi5 Écran"),
                                 model("b", "Blackmagic", "Micro"), model("cur", "AJA", "Mini copie")};
    struct Case {
        const char* name;
        QString search;
        QStringList expected;
    };
    // Both "a" and "b" are converters by default, so the first five letters of that category's
    // label find both. Quick search, by contrast, does not search the label.
    const QList<Case> cases{
        {"empty: everything but the current product", "", {"a", "b"}},
        {"spaces only", "   ", {"a", "b"}},
        {"two words in either order, accents ignored", "ecran aja", {"a"}},
        {"same words reversed", "AJA écran", {"a"}},
        {"category label searched", label(Category::converter).left(5), {"a", "b"}},
        {"no match", "zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(Replacement::candidates(list, c.search, "cur")), c.expected);
    }
    QList<DeviceSpec> many;
    // Seventy products against a cap of 60: the first 60 are kept in list order, so the last one
    // has id "59".
    for (int i = 0; i < 70; ++i)
        many.append(model(QString::number(i), "X", "Y"));
    // No product has the id "none", so the cap alone shortens this list.
    const QList<DeviceSpec> first = Replacement::candidates(many, "", "none");
    ASSERT_EQ(first.size(), 60);
    EXPECT_EQ(first.last().id, "59");
}

TEST(ReplaceRules, Caption) {
    DeviceSpec s = model("x", "AJA", "Mini");
    s.units = 1;
    EXPECT_EQ(Replacement::candidateCaption(s),
              label(Category::converter) + QStringLiteral(" · 1 U · 0 ports"));
    s.half = true;
    // The caption adds up the port counts and not the entries: 3 inputs and 0 outputs read "3
    // ports", though there are two entries.
    s.ports = {{Signal::sdi, PortDirection::input, 3, "SDI", std::nullopt},
               {Signal::hdmi, PortDirection::output, 0, "HDMI", std::nullopt}};
    EXPECT_EQ(Replacement::candidateCaption(s),
              label(Category::converter) + QStringLiteral(" · 1 U (½) · 3 ports"));
    s.half = false;
    EXPECT_EQ(Replacement::candidateCaption(s),
              label(Category::converter) + QStringLiteral(" · 1 U · 3 ports"));
}
