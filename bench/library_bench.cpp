/*
 * Measures a text search over a library of models in two ways, and the cost of preparing the
 * faster-path index. All three benchmarks build their list with wholeLibrary before the timed
 * loop, and the two filtering ones share the search of threeWords and an empty set of favourites.
 * Their times can therefore be compared directly, and PrepareWholeLibrary gives the price of the
 * prepared form.
 */
#include "library/catalogue.h"
#include "library/filter.h"
#include "library/fold.h"

#include <benchmark/benchmark.h>

using namespace zr;

namespace {

// The built-in catalogue followed by 1000 user models with French, accented names.
QList<DeviceSpec> wholeLibrary() {
    static const QStringList brands{QStringLiteral("Atelier Vidéo"), QStringLiteral("Régie Mobile"),
                                    QStringLiteral("Générique"), QStringLiteral("Blackmagic"),
                                    QStringLiteral("Électro Scène")};
    static const QStringList kinds{QStringLiteral("Convertisseur SDI"), QStringLiteral("Grille 12G"),
                                   QStringLiteral("Processeur LED"),    QStringLiteral("Répartiteur HDMI"),
                                   QStringLiteral("Enregistreur"),      QStringLiteral("Commutateur réseau")};
    QList<DeviceSpec> specs;
    for (int i = 0; i < 1000; ++i) {
        DeviceSpec s;
        s.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        s.brand = brands[i % brands.size()];
        // The last number keeps each model's name distinct. For i = 100 this gives "Enregistreur
        // 26 (réf. 100)", of the brand "Atelier Vidéo".
        s.model = QStringLiteral("%1 %2 (réf. %3)").arg(kinds[i % kinds.size()]).arg(i % 37).arg(i);
        s.category = Category(i % 12);
        s.units = 1 + i % 4;
        specs.append(s);
    }
    return BuiltinLibrary::all() + specs;
}

LibraryFilter threeWords() {
    LibraryFilter f;
    // Accents, case and word order differ from the names on purpose of coverage: among the user
    // models, the 34 whose i is a multiple of 30 hold all three words, as "Atelier Vidéo" with
    // "Convertisseur SDI".
    f.search = QStringLiteral("video sdi CONVERT");
    return f;
}

} // namespace

// What a library list does at each keystroke: the search folded once, the models' folded texts kept.
static void FilterWholeLibrary(benchmark::State& state) {
    // Built outside the loop, so that its preparation is not timed here.
    const LibrarySearch search(wholeLibrary());
    const QSet<QString> favorites;
    const LibraryFilter filter = threeWords();
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<qsizetype> matching = search.matching(filter, favorites);
        kept = matching.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["models"] = double(search.specs().size());
    state.counters["kept"] = double(kept);
}
BENCHMARK(FilterWholeLibrary)->Unit(benchmark::kMicrosecond);

// The rule applied model by model, every text folded on each test.
static void FilterWholeLibraryUnprepared(benchmark::State& state) {
    const QList<DeviceSpec> specs = wholeLibrary();
    const QSet<QString> favorites;
    const LibraryFilter filter = threeWords();
    for (auto _ : state) {
        qsizetype kept = 0;
        for (const DeviceSpec& s : specs)
            kept += filter.keeps(s, favorites) ? 1 : 0;
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(FilterWholeLibraryUnprepared)->Unit(benchmark::kMicrosecond);

// Folding every model's text once, when the library changes.
static void PrepareWholeLibrary(benchmark::State& state) {
    const QList<DeviceSpec> specs = wholeLibrary();
    for (auto _ : state) {
        // A new object each time, so its destruction is timed too.
        LibrarySearch search(specs);
        benchmark::DoNotOptimize(search);
    }
}
BENCHMARK(PrepareWholeLibrary)->Unit(benchmark::kMicrosecond);
