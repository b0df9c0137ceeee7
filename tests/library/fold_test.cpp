#include "library/fold.h"

#include <gtest/gtest.h>

#include <QList>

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

namespace {

// The fold written the plain way, over the whole text at once.
QString plainFold(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    for (const char32_t c : decomposed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        kept += QString::fromUcs4(&c, 1);
    }
    return kept.toCaseFolded();
}

} // namespace

// Characters are folded one by one, most of them through a table: every character, alone and in
// company, folds as the whole-text rule says.
TEST(Fold, AgreesWithTheWholeTextRule) {
    QList<char32_t> samples;
    for (char32_t c = 1; c < 0x0700; ++c)
        samples.append(c);
    for (const char32_t c : {0x1E9EU, 0x2126U, 0x212BU, 0x2460U, 0x3000U, 0xAC00U, 0xFB01U, 0xFF21U, 0x1D400U,
                             0x1F600U, 0x10400U})
        samples.append(c);
    QString all;
    for (const char32_t c : samples) {
        const QString one = QString::fromUcs4(&c, 1);
        ASSERT_EQ(foldForSearch(one), plainFold(one)) << "U+" << std::hex << quint32(c);
        all += one;
    }
    EXPECT_EQ(foldForSearch(all), plainFold(all));
    // Decomposed accents, a dotted capital, an astral letter with an accent.
    const QString mixed = QStringLiteral("Ve\u0301lo \u0130\u0307 Stra\u00DFe \U0001D400\u0301 x");
    EXPECT_EQ(foldForSearch(mixed), plainFold(mixed));
    // A lone surrogate (a damaged text) passes through as it is.
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("B");
    EXPECT_EQ(foldForSearch(lone), QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"));
}
