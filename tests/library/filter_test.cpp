/*
 * Checks which devices a LibraryFilter keeps by search words, brand, height and favourites, and
 * that the prepared LibrarySearch gives the same answer. The first tests call keeps on hand-made
 * devices or count what it keeps in the built-in catalogue. The last one takes keeps as the
 * reference and compares it with matching over a grid of filters. Several expected counts come
 * from the catalogue's content, so adding or removing devices there changes them.
 */
#include "library/filter.h"

#include "library/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zr;

namespace {

// The id is the brand, a bar and the model, the form in which favourites name a device. With no
// brand it starts with the bar, as in "|Tiroir 2U".
DeviceSpec spec(const QString& brand, const QString& model, Category category, int units = 1) {
    DeviceSpec s;
    s.brand = brand;
    s.model = model;
    s.id = brand + QLatin1Char('|') + model;
    s.category = category;
    s.units = units;
    return s;
}

LibraryFilter searching(const QString& text) {
    LibraryFilter f;
    f.search = text;
    return f;
}

// Counts by asking keeps for each device, so it tests the plain rule and not the prepared search.
qsizetype countKept(const LibraryFilter& filter, const QList<DeviceSpec>& specs,
                    const QSet<QString>& favorites = {}) {
    return std::count_if(specs.cbegin(), specs.cend(),
                         [&](const DeviceSpec& s) { return filter.keeps(s, favorites); });
}

} // namespace

TEST(LibraryFilter, ActiveWhenAnythingNarrowsTheList) {
    struct Case {
        const char* name;
        LibraryFilter filter;
        bool active;
    };
    LibraryFilter brand;
    // This sets the brand to an empty text, which is not the same as leaving it unset: it asks for
    // the devices without a brand and so makes the filter active.
    brand.brand = QString();
    LibraryFilter height;
    height.height = 1;
    LibraryFilter stars;
    stars.favoritesOnly = true;
    const Case cases[] = {
        {"default", LibraryFilter{}, false},
        {"a word", searching(QStringLiteral("sdi")), true},
        {"spaces only", searching(QStringLiteral("   ")), true},
        {"an empty brand", brand, true},
        {"a height", height, true},
        {"favourites only", stars, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.isActive(), c.active);
    }
    // Nothing that only spaces or the default filter hold narrows the catalogue.
    const QList<DeviceSpec>& all = BuiltinLibrary::all();
    // A search of spaces counts as active, yet it holds no word that a device could fail, so it
    // keeps as many devices as the default filter.
    EXPECT_EQ(countKept(LibraryFilter{}, all), all.size());
    EXPECT_EQ(countKept(searching(QStringLiteral("   ")), all), all.size());
}

TEST(LibraryFilter, EveryWordIsFoundIgnoringCaseAndAccents) {
    const DeviceSpec distributor =
        spec(QStringLiteral("Générique"), QStringLiteral("Distributeur SDI 8 sorties"),
             Category::converter); // "Convertisseurs / distribution"
    const DeviceSpec reference =
        spec(QStringLiteral("Blackmagic"), QStringLiteral("Générateur Référence"), Category::converter);
    // Its id holds "|Tiroir" but its brand, model and category do not, so a search for "|tiroir"
    // would find it only if ids were searched.
    const DeviceSpec drawer = spec(QString(), QStringLiteral("Tiroir 2U"), Category::accessory);
    struct Case {
        const char* name;
        // A reference to one of the devices above, which must outlive the table of cases.
        const DeviceSpec& model;
        QString search;
        bool kept;
    };
    const Case cases[] = {
        {"unaccented lower case finds the accented capital", reference, QStringLiteral("reference"), true},
        {"accented query finds it too", reference, QStringLiteral("RÉFÉRENCE"), true},
        {"words in reverse order", distributor, QStringLiteral("distributeur generique"), true},
        {"mixed case", distributor, QStringLiteral("GÉnÉrique DISTRIBUTEUR"), true},
        {"inside a longer word", distributor, QStringLiteral("ties"), true},
        {"the category label", distributor, QStringLiteral("convertisseurs"), true},
        {"brand and category together", distributor, QStringLiteral("generique distribution"), true},
        {"leading, trailing and repeated spaces", distributor, QStringLiteral("  sdi   8  "), true},
        {"one word missing rejects", distributor, QStringLiteral("distributeur hdmi"), false},
        {"a tab belongs to the word", distributor, QStringLiteral("SDI\t8"), false},
        {"a non-breaking space belongs to the word", distributor, QStringLiteral("SDI\u00A0sorties"), false},
        {"the identifier is not searched", drawer, QStringLiteral("|tiroir"), false},
        {"no brand: the model alone", drawer, QStringLiteral("tiroir accessoires"), true},
        {"a word across the brand and the model", distributor, QStringLiteral("générique distributeur sdi"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each word may be found in a different place, brand, model or category, but all of them
        // must be found. Only the plain space separates words: "SDI\t8" is one word, and no text
        // here holds it.
        EXPECT_EQ(searching(c.search).keeps(c.model, {}), c.kept);
    }
    // A category's French label keeps every model of that category.
    const QList<DeviceSpec>& all = BuiltinLibrary::all();
    for (const Category category : allCases<Category>()) {
        SCOPED_TRACE(label(category).toStdString());
        const LibraryFilter f = searching(label(category));
        for (const DeviceSpec& s : all) {
            // Only devices of the category are checked; others may match as well, since the words
            // of a label can also stand in a model's name.
            if (s.category != category) continue;
            EXPECT_TRUE(f.keeps(s, {})) << s.id.toStdString();
        }
    }
}

TEST(LibraryFilter, BrandHeightAndFavourites) {
    const QList<DeviceSpec>& all = BuiltinLibrary::all();
    // The brand is compared whole, ignoring case but not accents, unlike the search words:
    // "DÉCIMATOR" finds 2 devices, "Decimator" none, and a trailing space is enough to find none.
    auto withBrand = [](const QString& brand) {
        LibraryFilter f;
        f.brand = brand;
        return f;
    };
    // Only the value 5 is open upwards. Its 14 devices include the 6 that the filter for 6 U
    // finds, while 4 and 6 keep their exact height alone.
    auto withHeight = [](int units) {
        LibraryFilter f;
        f.height = units;
        return f;
    };
    struct Case {
        const char* name;
        LibraryFilter filter;
        qsizetype kept;
    };
    const Case cases[] = {
        {"brand in lower case", withBrand(QStringLiteral("blackmagic")), 60},
        {"brand with its accent, in capitals", withBrand(QStringLiteral("DÉCIMATOR")), 2},
        {"brand without its accent", withBrand(QStringLiteral("Decimator")), 0},
        {"brand with a space more", withBrand(QStringLiteral("Blackmagic ")), 0},
        {"the empty brand", withBrand(QString()), 8},
        {"5 means 5 U and more", withHeight(5), 4 + 6 + 1 + 1 + 1 + 1},
        {"4 means exactly 4 U", withHeight(4), 27},
        {"6 means exactly 6 U", withHeight(6), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countKept(c.filter, all), c.kept);
    }

    LibraryFilter stars;
    stars.favoritesOnly = true;
    // With no favourites the filter keeps nothing; it does not fall back to the whole catalogue.
    EXPECT_EQ(countKept(stars, all, {}), 0);
    // The second id belongs to no device in the catalogue and is passed over, so three favourites
    // give 2 devices.
    const QSet<QString> favorites{QStringLiteral("NovaStar|H20"), QStringLiteral("Nulle part|Rien"),
                                  QStringLiteral("disguise|EX 3+")};
    EXPECT_EQ(countKept(stars, all, favorites), 2);
    // The conditions add up: of the two favourites found, only the H20 also holds the searched
    // word.
    stars.search = QStringLiteral("h20");
    EXPECT_EQ(countKept(stars, all, favorites), 1);
}

// The prepared search keeps exactly what the plain rule keeps, whatever the filter.
TEST(LibraryFilter, PreparedSearchKeepsWhatTheRuleKeeps) {
    QList<DeviceSpec> specs = BuiltinLibrary::all();
    // Added for the folding of letters: the ligature in the model must answer to "fibre" and the
    // accented capital to its plain letter.
    specs.append(
        spec(QStringLiteral("Atelier Œuvre"), QStringLiteral("Tête \uFB01bre ÉTÉ"), Category::camera, 3));
    specs.append(spec(QStringLiteral("\u0130stanbul"), QStringLiteral("Ra\u0301pido"), Category::monitor, 7));
    // Built after both additions, because matching answers positions that are compared with those
    // in specs.
    const LibrarySearch search(specs);
    // Position 120 needs a list of at least 121 devices. The last favourite is the 7 U device
    // added above, so the starred filters reach a device with unusual letters too.
    const QSet<QString> favorites{specs[3].id, specs[120].id, specs.last().id};
    const QStringList queries{QString(),
                              QStringLiteral(" "),
                              QStringLiteral("sdi"),
                              QStringLiteral("ATEM constellation hd"),
                              QStringLiteral("reference"),
                              QStringLiteral("énergie ups"),
                              QStringLiteral("fibre tete"),
                              QStringLiteral("istanbul rapido"),
                              QStringLiteral("x4 pro"),
                              QStringLiteral("zzz")};
    int compared = 0;
    for (const QString& q : queries) {
        for (const std::optional<QString>& brand :
             {std::optional<QString>(), std::optional<QString>(QStringLiteral("blackmagic"))}) {
            for (const std::optional<int>& height :
                 {std::optional<int>(), std::optional<int>(1), std::optional<int>(5)}) {
                for (const bool starred : {false, true}) {
                    // The values follow the order of the filter's fields: search, brand, height,
                    // favourites only.
                    const LibraryFilter f{q, brand, height, starred};
                    QList<qsizetype> wanted;
                    for (qsizetype i = 0; i < specs.size(); ++i)
                        if (f.keeps(specs[i], favorites)) wanted.append(i);
                    // The lists are compared in order, so matching must answer ascending positions
                    // without repeats.
                    EXPECT_EQ(search.matching(f, favorites), wanted) << "query « " << q.toStdString() << " »";
                    ++compared;
                }
            }
        }
    }
    // 10 searches × 2 brands × 3 heights × 2 favourite settings make 120, which shows that no loop
    // was cut short.
    EXPECT_EQ(compared, 120);
}
