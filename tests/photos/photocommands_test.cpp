/*
 * Runs the photo commands, which wrap the store's folder import, archive import, export and
 * tidying in dialogs, and checks the French alerts they build and the platform's progress dialog.
 * The commands reach their panels through the shared dialogs() table. FakeDialogs replaces its
 * entries with functions that record each request and answer from members, so a test sets the
 * answers, runs a command, then reads what was shown and what the store holds. Long work runs on
 * another thread with both the fake and the platform runner, while the store's change signal is
 * expected on the window's thread.
 */
#include "photos/photo_fixtures.h"
#include "photos/photocommands.h"

#include <QApplication>
#include <QPainter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zr;
using namespace zr::test;
using namespace zr::PhotoCommands;

namespace {

// Panels that answer what the test says, and alerts that are recorded and answered.
class FakeDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The table outlives the test, so a copy is kept for TearDown. Without it, later tests
        // would call lambdas that point to a destroyed fixture.
        saved = dialogs();
        dialogs().chooseFolder = [this](QWidget*, const QString& m) {
            asked.append(m);
            return folder;
        };
        dialogs().openZip = [this](QWidget*, const QString& m) {
            asked.append(m);
            return zip;
        };
        dialogs().saveZip = [this](QWidget*, const QString& m) {
            asked.append(m);
            return zip;
        };
        // The return value is the index of the button pressed. Each alert takes the next answer, a
        // plain result alert as much as a question, and 0, the first button, is used once the list
        // is empty.
        dialogs().show = [this](QWidget*, const Alert& a) {
            shown.append(a);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        };
        // Like the platform's runner, the work goes on another thread; here the window's thread
        // waits for it, so that what the store did meanwhile can be seen.
        dialogs().runWithProgress = [this](QWidget*, const QString& label, Dialogs::Bar bar,
                                           const Dialogs::Work& work) {
            progressLabels.append(label);
            bars.append(bar);
            std::atomic<bool> cancel{false};
            PhotoArchive::Progress progress;
            progress.cancel = &cancel;
            // Called on the worker. Appending to a plain list works here because the window's
            // thread is blocked in join meanwhile. With cancelAt at 0, the very first report, made
            // before any picture is done, already raises the flag.
            progress.report = [&](qint64 done, qint64 total) {
                reports.append({done, total});
                if (cancelAt && done >= *cancelAt) cancel = true;
            };
            // The revision and the number of signals are noted before the work and compared after
            // join, so a store that was told of the photos too early is caught by either one.
            const int revision = bank.store.revision();
            const qsizetype sent = changedThreads.size();
            std::thread worker([&] {
                workThread = std::this_thread::get_id();
                work(progress);
            });
            worker.join();
            changedDuringWork = changedThreads.size() > sent || bank.store.revision() != revision;
        };
        // A direct connection runs the lambda on the thread that emits. A queued one would run on
        // the window's thread every time and hide a signal sent from the worker.
        QObject::connect(&bank.store, &PhotoStore::changed, &bank.store,
                         [this] { changedThreads.append(std::this_thread::get_id()); }, Qt::DirectConnection);
    }
    void TearDown() override { dialogs() = saved; }

    Dialogs saved;
    TempBank bank;
    std::optional<QString> folder;
    std::optional<QString> zip;
    // Button indices for the coming alerts, used from the front.
    QList<int> answers;
    QStringList asked;
    QList<Alert> shown;
    QStringList progressLabels;
    QList<Dialogs::Bar> bars;
    QList<std::pair<qint64, qint64>> reports;
    std::optional<qint64> cancelAt; // the work is cancelled once it reports this many steps done
    std::thread::id workThread;
    QList<std::thread::id> changedThreads; // where the store's signal was sent from
    bool changedDuringWork = false;
};

// A folder of pictures, each named after one of the models.
QList<DeviceSpec> namedPictures(const QString& folder, int count) {
    QList<DeviceSpec> models;
    for (int i = 0; i < count; ++i) {
        // The number appears in the model's name and in the file's name, and sets the width as
        // well: picture i is 100 + i pixels wide, so a test can tell which file ended up on which
        // model.
        models.append(product(u"Marque"_qs, QStringLiteral("Modèle %1").arg(i)));
        // The lambda is called on the spot: it encodes the picture as JPEG in memory and hands the
        // bytes to writeBytes.
        writeBytes(QDir(folder).filePath(QStringLiteral("Marque Modèle %1.jpg").arg(i)), [i] {
            QByteArray bytes;
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            plainPicture(100 + i, 50).save(&b, "JPEG");
            return bytes;
        }());
    }
    return models;
}

} // namespace

// Zero is singular in French. The participle is passed in the singular and agrees with the noun,
// so "importée" becomes "importées" from 2 on.
TEST(PhotoAlerts, CountsTakeTheirPluralFromTwoOn) {
    struct Case {
        int count;
        const char* text;
    };
    const Case cases[] = {{0, "0 photo importée"}, {1, "1 photo importée"}, {2, "2 photos importées"}, {12, "12 photos importées"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(countText(c.count, u"importée"_qs), QString::fromUtf8(c.text));
    }
}

TEST(PhotoAlerts, MissesListFifteenNamesThenAnEllipsis) {
    PhotoStore::FolderImport result;
    // With nothing missed there is no second line at all, not an empty list after "Non reconnues".
    EXPECT_EQ(folderImportAlert(result).informative, QString());
    for (int i = 1; i <= 15; ++i)
        result.missed.append(QStringLiteral("f%1.jpg").arg(i));
    const QString fifteen = folderImportAlert(result).informative;
    EXPECT_TRUE(fifteen.startsWith(u"Non reconnues : f1.jpg, f2.jpg"_qs));
    EXPECT_TRUE(fifteen.endsWith(u"f15.jpg"_qs));
    // The sixteenth name is not listed, it only adds the ellipsis: the text is the one for fifteen
    // names plus a single character.
    result.missed.append(u"f16.jpg"_qs);
    EXPECT_EQ(folderImportAlert(result).informative, fifteen + u"…"_qs);
}

namespace {

// What an archive import that added `added` photos and kept `kept` reports.
PhotoStore::ArchiveImport archiveImport(int added, int kept) {
    PhotoStore::ArchiveImport result;
    result.added = added;
    result.kept = kept;
    return result;
}

} // namespace

TEST(PhotoAlerts, ArchiveAndTidyTexts) {
    // nullopt is the result for an archive that could not be read, as distinct from one that was
    // read and added nothing.
    EXPECT_EQ(archiveImportAlert(std::nullopt).message, u"Archive illisible"_qs);
    Alert a = archiveImportAlert(archiveImport(3, 1));
    EXPECT_EQ(a.message, u"3 photos ajoutées"_qs);
    EXPECT_EQ(a.informative, u"1 déjà présente (conservée)."_qs);
    a = archiveImportAlert(archiveImport(0, 3));
    EXPECT_EQ(a.message, u"0 photo ajoutée"_qs);
    EXPECT_EQ(a.informative, u"3 déjà présentes (conservées)."_qs);
    EXPECT_EQ(archiveImportAlert(archiveImport(1, 0)).informative, QString());
    EXPECT_EQ(archiveQuestion().buttons,
              (QStringList{u"Garder les miennes"_qs, u"Remplacer"_qs, u"Annuler"_qs}));
    // On failure the count is ignored: 5 photos were passed in, yet only the failure is told.
    EXPECT_EQ(archiveExportAlert(5, false).message, u"L'export a échoué"_qs);
    EXPECT_EQ(archiveExportAlert(1, true).message, u"1 photo exportée"_qs);

    // 2 backgrounds and 1 trim add up to 3, the same as the number of names, so this data does not
    // show which of them the total is taken from.
    PhotoStore::Tidy t;
    t.whiteBackgrounds = 2;
    t.trimmed = 1;
    t.names = {u"a"_qs, u"b"_qs, u"c"_qs};
    const Alert q = tidyQuestion(t);
    EXPECT_EQ(q.message, u"Nettoyer 3 photos ?"_qs);
    EXPECT_EQ(q.informative, u"2 fond(s) blanc(s) à rendre transparent(s), 1 à rogner. Une sauvegarde zip de la "
                             "banque est faite avant, à côté des photos."_qs);
    EXPECT_EQ(q.buttons, (QStringList{u"Nettoyer"_qs, u"Annuler"_qs}));
    // A single path goes in. Its file name opens the sentence and its folder is given in brackets.
    const Alert done = tidyDoneAlert(t, u"/home/x/.local/share/ZelvarRack/Photos-avant-nettoyage.zip"_qs);
    EXPECT_EQ(done.message, u"3 photos nettoyées"_qs);
    EXPECT_EQ(done.informative, u"Sauvegarde : Photos-avant-nettoyage.zip dans le dossier de données de Zelvar - "
                                "Rack (/home/x/.local/share/ZelvarRack)."_qs);
    // The names are still filled in, so this checks that a failed backup takes precedence over the
    // count and that no backup path is shown.
    t.backupFailed = true;
    EXPECT_EQ(tidyDoneAlert(t, u"x"_qs).message, u"La sauvegarde a échoué : aucune photo n'a été modifiée."_qs);
    EXPECT_EQ(tidyDoneAlert(t, u"x"_qs).informative, QString());
}

TEST_F(FakeDialogs, FolderImportAsksThenTells) {
    // folder is still unset, so the chooser answers nullopt and the command ends without an alert.
    importFolder(bank.store, {product("Barco", "E2")});
    EXPECT_TRUE(shown.isEmpty()); // cancelled
    folder = bank.elsewhere(u"in"_qs);
    // The file name is in lower case and ends with the word for the rear side, and still has to be
    // matched to the Barco E2. The next file matches no model.
    writeBytes(QDir(*folder).filePath(u"barco e2 arriere.png"_qs), pngBytes(plainPicture(20, 10)));
    writeBytes(QDir(*folder).filePath(u"vacances.png"_qs), pngBytes(plainPicture(20, 10)));
    importFolder(bank.store, {product("Barco", "E2")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"1 photo importée"_qs);
    EXPECT_EQ(shown[0].informative, u"Non reconnues : vacances.png"_qs);
    EXPECT_EQ(asked.last(), u"Dossier de photos nommées comme le matériel (ajoutez « arriere » pour la face arrière)"_qs);
}

// The pictures are read and written off the window's thread; the store hears of them on the
// window's thread, once the work is over, and shows the new photos in place of its cached ones.
TEST_F(FakeDialogs, FolderImportWorksOffTheWindowThreadAndTellsTheStoreOnIt) {
    folder = bank.elsewhere(u"in"_qs);
    const QList<DeviceSpec> models = namedPictures(*folder, 3);
    writeBytes(QDir(*folder).filePath(u"vacances.png"_qs), pngBytes(plainPicture(20, 10)));
    ASSERT_TRUE(bank.store.set(plainPicture(30, 30), models[1], PhotoStore::Side::front));
    ASSERT_EQ(bank.store.image(models[1], PhotoStore::Side::front).size(), QSize(30, 30)); // now cached
    ASSERT_TRUE(bank.store.image(models[2], PhotoStore::Side::front).isNull());            // a cached miss
    // The set above already sent the signal, so the list is emptied to leave only what the import
    // sends.
    changedThreads.clear();

    importFolder(bank.store, models);
    EXPECT_EQ(progressLabels, QStringList{u"Import des photos du dossier…"_qs});
    EXPECT_EQ(bars, QList<Dialogs::Bar>{Dialogs::Bar::count});
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_FALSE(changedDuringWork);
    // One signal for the whole import, not one per photo.
    EXPECT_EQ(changedThreads, QList<std::thread::id>{std::this_thread::get_id()});
    ASSERT_FALSE(reports.isEmpty());
    // The total counts the files in the folder, not the matches: 3 pictures and vacances.png make
    // 4 steps. The first report comes before any step is done, which gives the bar its total from
    // the start.
    EXPECT_EQ(reports.first(), std::make_pair(qint64(0), qint64(4)));
    EXPECT_EQ(reports.last(), std::make_pair(qint64(4), qint64(4)));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bank.store.image(models[i], PhotoStore::Side::front).size(), QSize(100 + i, 50)) << i;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"3 photos importées"_qs);
    EXPECT_EQ(shown[0].informative, u"Non reconnues : vacances.png"_qs);
}

// Cancelling stops before the next picture is written: what was written stays, whole, and the
// alert says how many photos came in and how many pictures did not.
TEST_F(FakeDialogs, CancelledFolderImportKeepsWhatWasWrittenAndSaysSo) {
    struct Case {
        qint64 cancelAt;
        int done;
        const char* message;
        const char* informative;
    };
    // The folder holds 5 pictures, and the flag goes up in the report that reaches cancelAt. At 1,
    // the first photo is already written and 5 - 1 = 4 remain; at 4, the single one left puts the
    // whole sentence in the singular.
    const Case cases[] = {
        {0, 0, "0 photo importée", "Import annulé : 5 images du dossier non importées."},
        {1, 1, "1 photo importée", "Import annulé : 4 images du dossier non importées."},
        {4, 4, "4 photos importées", "Import annulé : 1 image du dossier non importée."},
        {5, 5, "5 photos importées", ""}, // cancelled after the last one: nothing was left
    };
    folder = bank.elsewhere(u"in"_qs);
    const QList<DeviceSpec> models = namedPictures(*folder, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancelAt);
        // Each case needs an empty bank. The folder is deleted behind the store's back, so rescan
        // has to follow, or photos cached in the previous case could still be shown.
        QDir(bank.folder).removeRecursively();
        bank.store.rescan();
        shown.clear();
        cancelAt = c.cancelAt;
        importFolder(bank.store, models);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(shown[0].informative, QString::fromUtf8(c.informative));
        // The pictures come in the folder's order, whatever it is. The store shows those written,
        // and the bank holds nothing but them, whole: no file half written, none left aside.
        QStringList expected;
        for (const DeviceSpec& model : models)
            if (!bank.store.image(model, PhotoStore::Side::front).isNull())
                expected.append(*PhotoStore::userFileName(model, PhotoStore::Side::front));
        EXPECT_EQ(expected.size(), c.done);
        // Hidden and system files are listed too, so that a temporary file left behind by an
        // interrupted write would show up as a difference.
        QStringList present = QDir(bank.folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        present.sort();
        // The expected names were gathered in model order, so both lists are sorted before they
        // are compared.
        expected.sort();
        EXPECT_EQ(present, expected);
        for (const QString& name : present)
            EXPECT_FALSE(QImage(bank.photo(name), "PNG").isNull()) << name.toStdString();
    }
}

// With the platform's own runner: the photos land in the bank and the alert follows.
TEST_F(FakeDialogs, FolderImportThroughThePlatformProgress) {
    QWidget window;
    window.show();
    // Only the runner is the platform's; the panels and alerts stay faked, so nothing waits for a
    // user. The checks right after the command rely on the runner returning once the work has
    // ended.
    dialogs().runWithProgress = platformDialogs().runWithProgress;
    folder = bank.elsewhere(u"in"_qs);
    const QList<DeviceSpec> models = namedPictures(*folder, 20);
    importFolder(bank.store, models, &window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"20 photos importées"_qs);
    EXPECT_EQ(changedThreads, QList<std::thread::id>{std::this_thread::get_id()});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(bank.store.image(models[i], PhotoStore::Side::front).size(), QSize(100 + i, 50)) << i;
}

TEST_F(FakeDialogs, ArchiveRoundTripThroughTheCommands) {
    ASSERT_TRUE(bank.store.set(plainPicture(20, 10), product("Barco", "E2"), PhotoStore::Side::front));
    // The same path answers the save panel and then the open panel, so the import reads back what
    // the export wrote.
    zip = bank.elsewhere(u"p.zip"_qs);
    exportArchive(bank.store);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"1 photo exportée"_qs);
    EXPECT_EQ(asked.last(), u"Photos produits Zelvar Rack.zip"_qs);

    answers = {2}; // "Annuler"
    // The indices follow the buttons of archiveQuestion: 0 keeps, 1 replaces, 2 cancels. After a
    // cancel no result alert comes, so the count only goes from 1 to 2.
    importArchive(bank.store);
    EXPECT_EQ(shown.size(), 2); // the question only
    // Two answers, one for the question and one for the result alert. The exported photo is still
    // in the bank, so keeping gives 0 added and 1 kept, while replacing below counts it as added.
    answers = {0, 0}; // "Garder les miennes"
    importArchive(bank.store);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[3].message, u"0 photo ajoutée"_qs);
    EXPECT_EQ(shown[3].informative, u"1 déjà présente (conservée)."_qs);
    answers = {1, 0}; // "Remplacer"
    importArchive(bank.store);
    EXPECT_EQ(shown.last().message, u"1 photo ajoutée"_qs);
    // Three imports were started but only two labels are there: the cancelled one never reached
    // the runner.
    EXPECT_EQ(progressLabels, QStringList(2, u"Import des photos de l'archive…"_qs));

    // Overwrites the exported archive with bytes that are no zip.
    writeBytes(*zip, "abîmé");
    answers = {1, 0};
    importArchive(bank.store);
    EXPECT_EQ(shown.last().message, u"Archive illisible"_qs);
}

TEST_F(FakeDialogs, TidyAsksAndCleansOrSaysThereIsNothing) {
    // The bank is empty, so a single alert appears and no question is asked.
    tidyWithPrompt(bank.store);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].message, u"Rien à nettoyer"_qs);

    QImage white(100, 100, QImage::Format_ARGB32);
    white.fill(Qt::white);
    // The temporary painter is destroyed at the end of the statement, so the drawing is finished
    // before the picture is encoded.
    QPainter(&white).fillRect(20, 20, 40, 40, Qt::red);
    // Written straight into the bank's folder, because tidying is about files that are already
    // there.
    writeBytes(bank.photo(u"W.front.png"_qs), pngBytes(white));
    const QMap<QString, QByteArray> before = folderDigest(bank.folder);
    // Index 1 is the second button of tidyQuestion. The digest taken before shows that a refusal
    // leaves the files as they were.
    answers = {1}; // "Annuler"
    tidyWithPrompt(bank.store);
    EXPECT_EQ(shown.last().message, u"Nettoyer 1 photo ?"_qs);
    EXPECT_EQ(folderDigest(bank.folder), before);

    answers = {0, 0};
    tidyWithPrompt(bank.store);
    EXPECT_EQ(shown.last().message, u"1 photo nettoyée"_qs);
    EXPECT_TRUE(QFileInfo(QDir(bank.support).filePath(u"Photos-avant-nettoyage.zip"_qs)).isFile());
    // The white around the red square becomes transparent and is then trimmed, so 100 × 100
    // shrinks to the 40 × 40 square. Both operations on the same file count as 1 photo.
    EXPECT_EQ(QImage(bank.photo(u"W.front.png"_qs)).size(), QSize(40, 40));
}

// The platform's runner: the work goes on off the window's thread while the window's events run,
// the bar follows it, and its cancel button reaches the work.
TEST(PhotoProgress, WorkRunsOffTheWindowThreadAndCanBeCancelled) {
    QWidget window;
    window.show();
    const Dialogs platform = platformDialogs();
    const std::thread::id windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    bool sawCancel = false;
    // Fires inside runWithProgress, which only works if the runner lets events run. The work lasts
    // at least 400 × 10 ms = 4 s unless cancelled, so at 400 ms it is still going.
    QTimer::singleShot(400, [] {
        auto* progress = qApp->findChild<QProgressDialog*>(u"photoProgress"_qs);
        // A dialog is not normally found among the application object's children, so the top-level
        // widgets are searched as well.
        if (!progress)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QProgressDialog*>(w)) progress = found;
        // An ASSERT in a lambda leaves the lambda only. The work then runs to its end and the
        // check on sawCancel fails as well.
        ASSERT_NE(progress, nullptr);
        // A value above 0 shows that reports made on the worker reach the bar while the work is
        // still running.
        EXPECT_GT(progress->value(), 0);
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), u"Annuler"_qs);
        cancel->click();
    });
    platform.runWithProgress(&window, u"Import"_qs, Dialogs::Bar::share, [&](const PhotoArchive::Progress& progress) {
        workThread = std::this_thread::get_id();
        for (int i = 0; i < 400 && !progress.cancel->load(); ++i) {
            progress.report(i, 400);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Written on the worker and read by the test after runWithProgress has returned, when the
        // work is over.
        sawCancel = progress.cancel->load();
    });
    EXPECT_NE(workThread, windowThread);
    EXPECT_TRUE(sawCancel);
}

// Counted, the bar says the pictures done out of all of them, and is busy until it knows how many.
TEST(PhotoProgress, ACountedBarSaysHowManyOfAll) {
    QWidget window;
    window.show();
    const Dialogs platform = platformDialogs();
    QString early;
    QString later;
    int laterMaximum = -1;
    // Finds the bar inside whichever progress dialog is open, or returns null when there is none.
    const auto bar = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w))
                if (auto* found = progress->findChild<QProgressBar*>()) return found;
        return static_cast<QProgressBar*>(nullptr);
    };
    // At 100 ms the work is still in its 250 ms silence. A maximum of 0 is how Qt marks a busy
    // bar; if no bar were found, early would stay empty and the check would fail.
    QTimer::singleShot(100, [&] {
        if (QProgressBar* b = bar()) early = QString::number(b->maximum());
    });
    // At 500 ms the work has been reporting for about 250 ms at 10 ms or more a step, so the text
    // reads something like "20 / 300". The click is what ends the work before its 300 steps.
    QTimer::singleShot(500, [&] {
        QProgressBar* b = bar();
        ASSERT_NE(b, nullptr);
        later = b->text();
        laterMaximum = b->maximum();
        auto* progress = qobject_cast<QProgressDialog*>(b->parentWidget());
        ASSERT_NE(progress, nullptr);
        progress->findChild<QPushButton*>()->click();
    });
    std::atomic<bool> sawCancel{false};
    platform.runWithProgress(&window, u"Import"_qs, Dialogs::Bar::count, [&](const PhotoArchive::Progress& progress) {
        // Nothing is known for a while: the bar is busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (int i = 0; i < 300 && !progress.cancel->load(); ++i) {
            progress.report(i, 300);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sawCancel = progress.cancel->load();
    });
    EXPECT_EQ(early, u"0"_qs);
    EXPECT_EQ(laterMaximum, 300);
    // The first digit may not be 0, so at least one picture has to be counted as done.
    EXPECT_TRUE(QRegularExpression(u"^[1-9][0-9]* / 300$"_qs).match(later).hasMatch()) << later.toStdString();
    EXPECT_TRUE(sawCancel);
}
