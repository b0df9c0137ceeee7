/*
 * Checks how the program's arguments become one request, and the exact French lines printed for
 * the photo commands. match goes through the options in a fixed order of its own and returns the
 * first one that is present with the value it needs, or nothing. The request then carries the
 * mode, its value and whatever extras that mode reads, such as apply, width, quality or the
 * remaining arguments.
 */
#include "selftest/commandline.h"

#include <gtest/gtest.h>

using namespace zr::SelfTest;

namespace {

// Puts a program path first, as in a real argument list, so the options under test start at index
// 1.
QStringList args(std::initializer_list<const char*> list) {
    QStringList out{QStringLiteral("/usr/bin/zelvar-rack")};
    for (const char* a : list) out << QString::fromUtf8(a);
    return out;
}

} // namespace

TEST(CommandLine, TheFirstOptionOfTheOrderThatHasItsValueWins) {
    struct Case {
        const char* name;
        QStringList arguments;
        std::optional<Mode> mode;
        QString value;
    };
    // The argument after an option is its value even when it looks like an option:
    // "--import-photos --selftest" imports from "--selftest" and runs no self-test. In "--selftest
    // out --photo-report" the report has nothing after it, so it is passed over and the self-test
    // applies.
    const Case cases[] = {
        {"nothing but the program", args({}), std::nullopt, {}},
        {"unknown arguments and a lone --apply", args({"--apply", "projet.zlrack"}), std::nullopt, {}},
        {"a value that looks like an option", args({"--import-photos", "--selftest"}), Mode::importPhotos,
         QStringLiteral("--selftest")},
        {"an option without its value is passed over", args({"--photo-report"}), std::nullopt, {}},
        {"a later option still applies after one without value", args({"--selftest", "out", "--photo-report"}),
         Mode::selfTest, QStringLiteral("out")},
        {"the order, not the place, decides", args({"--selftest", "out", "--import-photos", "dossier"}),
         Mode::importPhotos, QStringLiteral("dossier")},
        {"the clean-up needs no value and comes before the self-test", args({"--selftest", "out", "--tidy-photos"}),
         Mode::tidyPhotos, {}},
        {"only the first occurrence counts", args({"--import-photos", "a", "--import-photos", "b"}),
         Mode::importPhotos, QStringLiteral("a")},
        {"options are case-sensitive", args({"--SELFTEST", "out"}), std::nullopt, {}},
        {"the sheets", args({"--photo-sheets", "planches"}), Mode::photoSheets, QStringLiteral("planches")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Request> r = match(c.arguments);
        ASSERT_EQ(r.has_value(), c.mode.has_value());
        // Both sides are known to be empty here, so there is no request to dereference.
        if (!r) continue;
        EXPECT_EQ(r->mode, *c.mode);
        EXPECT_EQ(r->value, c.value);
    }
}

TEST(CommandLine, ApplyAnywhereMakesTheCleanUpReal) {
    // --apply is looked for in the whole list, before or after the clean-up option, and a stray
    // "x" between them changes nothing.
    EXPECT_TRUE(match(args({"--apply", "--tidy-photos"}))->apply);
    EXPECT_TRUE(match(args({"--tidy-photos", "x", "--apply"}))->apply);
    EXPECT_FALSE(match(args({"--tidy-photos"}))->apply);
}

TEST(CommandLine, TheShippedSetReadsItsWidthAndQualityByPlace) {
    struct Case {
        const char* name;
        QStringList arguments;
        int width;
        double quality;
    };
    // Destination, width and quality are read by position after the option. "large" falls back to
    // 1100 but still fills the width's place, so 0.5 is the quality. "800.5" is not moved on to
    // the quality either: both defaults stay.
    const Case cases[] = {
        {"defaults", args({"--export-bundle-photos", "dest"}), 1100, 0.8},
        {"a width", args({"--export-bundle-photos", "dest", "800"}), 800, 0.8},
        {"a comma does not read", args({"--export-bundle-photos", "dest", "800", "0,7"}), 800, 0.8},
        {"an unreadable width keeps its place", args({"--export-bundle-photos", "dest", "large", "0.5"}), 1100, 0.5},
        {"a signed width", args({"--export-bundle-photos", "dest", "+640", ".9"}), 640, 0.9},
        {"a width with a fraction is no whole number", args({"--export-bundle-photos", "dest", "800.5"}), 1100, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Request> r = match(c.arguments);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mode, Mode::exportBundlePhotos);
        EXPECT_EQ(r->maxWidth, c.width);
        EXPECT_DOUBLE_EQ(r->quality, c.quality);
    }
}

TEST(CommandLine, TheDatasheetsAreEveryArgumentAfterTheOption) {
    // What comes before the option is left out, while "b.PDF" stays in: this step does not filter
    // by suffix.
    const std::optional<Request> r = match(args({"-v", "--analyse-fiche", "a.pdf", "b.PDF", "c.pdf"}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mode, Mode::analyseFiche);
    EXPECT_EQ(r->rest, (QStringList{"a.pdf", "b.PDF", "c.pdf"}));
}

TEST(CommandLine, PrintedLines) {
    EXPECT_EQ(importLine(3, {}), QStringLiteral("3 photos importées, non reconnues : []"));
    // Quotes, backslashes and line breaks in a name are escaped, so the list stays on one line and
    // its names can be told apart.
    EXPECT_EQ(importLine(0, {QStringLiteral("a \"b\".png"), QStringLiteral("c\\d\n.jpg")}),
              QStringLiteral("0 photos importées, non reconnues : [\"a \\\"b\\\".png\", \"c\\\\d\\n.jpg\"]"));
    EXPECT_EQ(importLine(1, {QStringLiteral("v.png")}, {QStringLiteral("x.png"), QStringLiteral("y.png")},
                         QStringLiteral("Le disque est plein.")),
              QStringLiteral("1 photos importées, non reconnues : [\"v.png\"], non écrites : [\"x.png\", \"y.png\"] "
                             "(Le disque est plein.)"));
    // Sizes are divided by 1024 and rounded down: 1023 bytes give 0, and 10000000 give 9765.
    EXPECT_EQ(bundleLine(2, 1023), QStringLiteral("2 photos, 0 Ko"));
    EXPECT_EQ(bundleLine(40, 10000000), QStringLiteral("40 photos, 9765 Ko"));
    EXPECT_EQ(tidyLines(false, 0, 0, {}), QStringList{QStringLiteral("à nettoyer : 0 (fonds blancs 0, marges 0)")});
    // The total is the number of names, not the sum of the two counts: one white background and
    // two margins over two photos print 2, since a photo can need both.
    EXPECT_EQ(tidyLines(true, 1, 2, {QStringLiteral("a.front.png"), QStringLiteral("b.rear.png")}),
              (QStringList{QStringLiteral("nettoyées : 2 (fonds blancs 1, marges 2)"), QStringLiteral("  a.front.png"),
                           QStringLiteral("  b.rear.png")}));
    EXPECT_EQ(tidyBackupFailedLine(QStringLiteral("/d/ZelvarRack/Photos-avant-nettoyage.zip")),
              QStringLiteral("Sauvegarde impossible dans « /d/ZelvarRack/Photos-avant-nettoyage.zip » : aucune "
                             "photo n'a été modifiée."));
}
