// The library panel with a full user library (the built-in catalogue and 1000 user models), shown
// in a scrolling sidebar as the editor window shows it: typing in its search field one character
// at a time, each keystroke filtering the lists and laying out and painting the panel again.

#include "app/foldpanel.h"
#include "app/rackformats.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "panels/librarypanel.h"
#include "photos/photostore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <memory>

using namespace zr;

namespace {

// User models with French, accented names, spread over every category and brand.
QList<DeviceSpec> userModels(int count) {
    static const QStringList brands{QStringLiteral("Atelier Vidéo"), QStringLiteral("Régie Mobile"),
                                    QStringLiteral("Générique"),     QStringLiteral("Blackmagic"),
                                    QStringLiteral("Électro Scène"), QString()};
    static const QStringList kinds{QStringLiteral("Convertisseur SDI"), QStringLiteral("Grille 12G"),
                                   QStringLiteral("Processeur LED"),    QStringLiteral("Répartiteur HDMI"),
                                   QStringLiteral("Enregistreur"),      QStringLiteral("Commutateur réseau")};
    QList<DeviceSpec> specs;
    for (int i = 0; i < count; ++i) {
        DeviceSpec s;
        s.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        s.brand = brands[i % brands.size()];
        s.model = QStringLiteral("%1 %2 (réf. %3)").arg(kinds[i % kinds.size()]).arg(i % 37).arg(i);
        s.category = Category(i % 12);
        s.units = 1 + i % 4;
        s.weightKG = 1.5 + i % 7;
        s.powerW = 10.5 + i % 90;
        specs.append(s);
    }
    return specs;
}

// The stores in a temporary folder, a few favourites and recents, and the panel in a sidebar.
struct Sidebar {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    LibraryStore library{dir.filePath(QStringLiteral("materiel.json")), settings};
    RackFormatStore formats{dir.filePath(QStringLiteral("formats-rack.json"))};
    PhotoStore photos{dir.filePath(QStringLiteral("photos")), dir.filePath(QStringLiteral("bundle"))};
    FoldStates folds{&settings};
    QScrollArea scroll;
    LibraryPanel* panel = nullptr;

    // With the built-in catalogue and `users` models of the user's (1000 unless told).
    explicit Sidebar(int users = 1000) {
        const QList<DeviceSpec> mine = userModels(users);
        library.setUserItems(mine);
        for (int i = 0; i < 12 && i * 37 < mine.size(); ++i)
            library.toggleFavorite(mine[i * 37].id);
        for (int i = 0; i < 8; ++i)
            library.used(BuiltinLibrary::all()[i * 11].id);
        scroll.setWidgetResizable(true);
        panel = new LibraryPanel(library, formats, photos, nullptr, &folds);
        scroll.setWidget(panel);
        scroll.resize(340, 900);
        scroll.show();
        settle();
    }
    // What the event loop does before the next keystroke: layout, painting, deferred deletions.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void type(const QString& text) {
        QElapsedTimer t;
        t.start();
        panel->searchField()->setText(text);
        refreshNs += t.nsecsElapsed();
        t.restart();
        settle();
        eventsNs += t.nsecsElapsed();
    }
    qint64 refreshNs = 0, eventsNs = 0;
};

// Typing words and deleting them again, one character at a time.
QStringList keystrokes(const QStringList& words) {
    QStringList texts;
    for (const QString& word : words) {
        for (qsizetype n = 1; n <= word.size(); ++n)
            texts.append(word.left(n));
        for (qsizetype n = word.size() - 1; n >= 0; --n)
            texts.append(word.left(n));
    }
    return texts;
}

} // namespace

// One keystroke of a search typed and deleted again, on average.
static void BM_TypeInLibrarySearch(benchmark::State& state) {
    Sidebar sidebar;
    const QStringList texts = keystrokes(
        {QStringLiteral("convertisseur"), QStringLiteral("blackmagic"), QStringLiteral("sdi 12g")});
    qsizetype next = 0;
    for (auto _ : state) {
        sidebar.type(texts[next]);
        next = (next + 1) % texts.size();
    }
    state.counters["models"] = double(sidebar.panel->libraryList().size());
    state.counters["refresh"] = double(sidebar.refreshNs) / 1e6 / double(state.iterations());
    state.counters["events"] = double(sidebar.eventsNs) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_TypeInLibrarySearch)->Unit(benchmark::kMillisecond);

// The first character typed in an empty field: the formats, favourites and recents go, and most
// models stay listed.
static void BM_FirstCharacterOfSearch(benchmark::State& state) {
    Sidebar sidebar;
    for (auto _ : state) {
        sidebar.type(QStringLiteral("e"));
        state.PauseTiming();
        sidebar.type(QString());
        state.ResumeTiming();
    }
    state.counters["kept"] = double(sidebar.panel->filtered().size());
}
BENCHMARK(BM_FirstCharacterOfSearch)->Unit(benchmark::kMillisecond);

// The last character deleted: every section comes back.
static void BM_SearchDeletedToEmpty(benchmark::State& state) {
    Sidebar sidebar;
    for (auto _ : state) {
        state.PauseTiming();
        sidebar.type(QStringLiteral("e"));
        state.ResumeTiming();
        sidebar.type(QString());
    }
}
BENCHMARK(BM_SearchDeletedToEmpty)->Unit(benchmark::kMillisecond);

// A star given and taken back: the favourites section follows.
static void BM_ToggleFavorite(benchmark::State& state) {
    Sidebar sidebar;
    const QString id = BuiltinLibrary::all()[5].id;
    for (auto _ : state) {
        sidebar.library.toggleFavorite(id);
        Sidebar::settle();
    }
}
BENCHMARK(BM_ToggleFavorite)->Unit(benchmark::kMillisecond);

// A user model saved from the characteristics editor under a new name: its row alone is built again.
static void BM_SaveEditedModel(benchmark::State& state) {
    Sidebar sidebar;
    DeviceSpec spec = sidebar.library.userItems()[500];
    const QString name = spec.model;
    qsizetype n = 0;
    for (auto _ : state) {
        spec.model = name + QString::number(++n % 2);
        sidebar.panel->saveEdited(spec);
        Sidebar::settle();
    }
}
BENCHMARK(BM_SaveEditedModel)->Unit(benchmark::kMillisecond);

// Building and showing the panel, as a new window does, with the built-in catalogue alone (0) and
// with 1000 user models more; then scrolling to its end, which shows the rest of its rows.
static void BM_BuildLibraryPanel(benchmark::State& state) {
    Sidebar sidebar(int(state.range(0)));
    for (auto _ : state) {
        auto* panel =
            new LibraryPanel(sidebar.library, sidebar.formats, sidebar.photos, nullptr, &sidebar.folds);
        sidebar.scroll.setWidget(panel); // the previous panel goes
        Sidebar::settle();
    }
    state.counters["models"] = double(sidebar.library.userItems().size() + BuiltinLibrary::all().size());
}
BENCHMARK(BM_BuildLibraryPanel)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first character typed on a panel just shown: the rows it brings into view are built then.
static void BM_FirstSearchOnNewPanel(benchmark::State& state) {
    Sidebar sidebar(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* panel =
            new LibraryPanel(sidebar.library, sidebar.formats, sidebar.photos, nullptr, &sidebar.folds);
        sidebar.scroll.setWidget(panel);
        sidebar.panel = panel;
        Sidebar::settle();
        state.ResumeTiming();
        sidebar.type(QStringLiteral("c"));
    }
}
BENCHMARK(BM_FirstSearchOnNewPanel)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

// The whole list scrolled through once, a page at a time, on a panel just shown.
static void BM_ScrollThroughNewPanel(benchmark::State& state) {
    Sidebar sidebar(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* panel =
            new LibraryPanel(sidebar.library, sidebar.formats, sidebar.photos, nullptr, &sidebar.folds);
        sidebar.scroll.setWidget(panel);
        Sidebar::settle();
        state.ResumeTiming();
        QScrollBar* bar = sidebar.scroll.verticalScrollBar();
        for (int y = 0; y < bar->maximum(); y += bar->pageStep()) {
            bar->setValue(y + bar->pageStep());
            Sidebar::settle();
        }
    }
}
BENCHMARK(BM_ScrollThroughNewPanel)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
