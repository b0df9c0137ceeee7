/*
 * Drives the batch import sheet through its own buttons and checks its rows, its counts and what
 * reaches the library. All but the last test hand the sheet FakeReads, which answers from a table
 * by file name and can hold a read in flight; the last one reads real PDFs written to the
 * temporary folder. Reads run beside the test's thread, so a test turns the event loop with
 * spinUntil before it looks at a row. The sheet deletes itself on closing, which the tests see
 * through a QPointer.
 */
#include "panels/batchimportsheet.h"

#include "library/datasheet_pdfs.h"
#include "library/datasheetchild.h"
#include "library/hostile_pdfs.h"
#include "library/store.h"
#include "panels/characteristicseditor.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace zr;

namespace {

// A result the sheet can import. The weight is not set here, so a test that needs it absent resets
// it.
Datasheet::Result found(const QString& brand, const QString& model) {
    Datasheet::Result r;
    r.brand = brand;
    r.model = model;
    r.units = 2;
    r.depthMM = 350;
    r.powerW = 45;
    // One group of four connectors: the row counts connectors, not groups, and shows "4 ports".
    r.ports = {PortGroup{Signal::sdi, PortDirection::input, 4, "SDI in", {}}};
    return r;
}

// Reads answered from a table by file name; a file named "slow…" waits until the gate opens.
struct FakeReads {
    // A path that is not in the table gives a default Result, as QHash::value does.
    QHash<QString, Datasheet::Result> results;
    // Atomic because the test's thread opens the gate while a read polls it from another.
    std::atomic<bool> gate{true};
    // Goes up before the gate and finished after it, so started at 3 with finished at 2 means that
    // one read is held.
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    Datasheet::JobWork work() {
        // The job keeps a pointer to this object, so the tests that hold a read wait for finished
        // before they return.
        return [this](const QString& path, const QStringList&, int, const std::function<void(const QString&)>&) {
            ++started;
            if (path.startsWith("slow"))
                while (!gate)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Datasheet::JobResult r;
            r.result = results.value(path);
            ++finished;
            return r;
        };
    }
};

// Waits for a condition while events go on being handled, since a plain sleep would keep the sheet
// from updating. With a condition that stays false it is a fixed pause, as in the 100 ms waits
// below.
bool spinUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Asked once more, so a condition met during the last pass still counts as success.
    return done();
}

// Gives each test its own settings, library and reads, plus one built-in model, "Known Box", for
// the duplicate checks.
class BatchImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts are French, with a decimal comma as in "4,2 kg"; TearDown puts the C
        // locale back for the tests that follow.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        library = std::make_unique<LibraryStore>(dir.filePath("materiel.json"), *settings);
        DeviceSpec known;
        known.id = "Known|Box";
        known.brand = "Known";
        known.model = "Box";
        builtin = {known};
    }
    void TearDown() override {
        // Frees a read still held when an assertion ended the test early; its loop would otherwise
        // go on for good.
        reads.gate = true;
        QLocale::setDefault(QLocale::c());
    }
    BatchImportSheet* open(const QStringList& urls) {
        auto* sheet = new BatchImportSheet(urls, *library, builtin, reads.work(), nullptr);
        // Closing deletes the sheet, so callers keep it in a QPointer and do not delete it
        // themselves.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        return sheet;
    }

    // Declared first and so destroyed last, after the settings and the library whose files lie in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LibraryStore> library;
    QList<DeviceSpec> builtin;
    FakeReads reads;
};

} // namespace

// With nothing to read the sheet is finished as soon as it is built, without a turn of the event
// loop. French keeps the singular with zero, hence "0 fiche".
TEST_F(BatchImportTest, NoFileFinishesAtOnce) {
    QPointer<BatchImportSheet> sheet = open({});
    EXPECT_EQ(sheet->width(), 600);
    EXPECT_TRUE(sheet->finished());
    EXPECT_EQ(sheet->statusLabel()->text(), "0 fiche à importer");
    EXPECT_EQ(sheet->importButton()->text(), "Importer 0 fiche");
    EXPECT_FALSE(sheet->importButton()->isEnabled());
    // This system has no language model: the sheet does not promise one.
    auto* explanation = sheet->findChild<QLabel*>(QStringLiteral("explanation"));
    ASSERT_TRUE(explanation);
    EXPECT_EQ(explanation->text(), BatchImportSheet::explanation());
    EXPECT_FALSE(explanation->text().contains(QStringLiteral("IA")));
    EXPECT_TRUE(explanation->text().contains(QStringLiteral("ses propres règles pour la connectique")));
    sheet->close();
}

TEST_F(BatchImportTest, ReadsOneAfterTheOtherAndImportsTheTickedInOrder) {
    Datasheet::Result unreadable;
    // A result that carries a problem shows that sentence in its row; the empty result of c.pdf
    // gets the general "Fiche illisible." instead.
    unreadable.aiProblem = "Aucun texte lisible dans ce PDF.";
    Datasheet::Result partial = found("Acme", "X1");
    partial.weightKG.reset();
    reads.results = {{"a.pdf", partial}, {"b.pdf", unreadable}, {"c.pdf", Datasheet::Result{}},
                     {"d.pdf", found("known", "BOX")}, {"e.pdf", found("Acme", "X2")}};
    QPointer<BatchImportSheet> sheet = open({"a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf"});
    EXPECT_EQ(sheet->statusLabel()->text(), "Lecture en cours…");
    ASSERT_TRUE(spinUntil([&] { return sheet->finished(); }));
    const auto& items = sheet->items();
    EXPECT_EQ(sheet->firstLines()[0]->text(), "Acme X1");
    // An absent weight reads as 0 kg here, and the third line tells the user to check it.
    EXPECT_EQ(sheet->secondLines()[0]->text(), "2 U · 350 mm · 0 kg · 45 W · 4 ports");
    EXPECT_EQ(sheet->thirdLines()[0]->text(), "À vérifier : poids");
    EXPECT_EQ(sheet->firstLines()[1]->text(), "b.pdf");
    EXPECT_EQ(sheet->secondLines()[1]->text(), "Aucun texte lisible dans ce PDF.");
    EXPECT_EQ(sheet->secondLines()[2]->text(), "Fiche illisible.");
    EXPECT_FALSE(sheet->checkBoxes()[1]->isEnabled());
    EXPECT_FALSE(sheet->editButtons()[1]->isVisible());
    EXPECT_EQ(sheet->thirdLines()[3]->text(), "Déjà dans la bibliothèque");
    // "known BOX" matches the built-in "Known Box" whatever the case, so it starts unticked.
    EXPECT_FALSE(items[3].include);
    EXPECT_TRUE(items[0].include);
    // Five files, less two unreadable ones and one duplicate, leave two.
    EXPECT_EQ(sheet->statusLabel()->text(), "2 fiches à importer");
    EXPECT_EQ(sheet->importButton()->text(), "Importer 2 fiches");
    // A ticked duplicate is imported too, beside the model it repeats.
    sheet->checkBoxes()[3]->click();
    EXPECT_EQ(sheet->importButton()->text(), "Importer 3 fiches");
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    ASSERT_EQ(library->userItems().size(), 3);
    EXPECT_EQ(library->userItems()[0].model, "X2"); // the last imported ends first
    EXPECT_EQ(library->userItems()[2].model, "X1");
    // Depth and power were found and count as confirmed; the missing weight does not.
    EXPECT_EQ(library->userItems()[2].checked, (QList<Measure>{Measure::depth, Measure::power}));
    // The deletion is deferred, so the macro keeps handling events until the pointer is null.
    QTRY_VERIFY(!sheet);
}

TEST_F(BatchImportTest, ImportingMidRunTakesWhatIsTickedAndStopsTheRun) {
    reads.results = {{"a.pdf", found("Acme", "A")}, {"b.pdf", found("Acme", "B")}, {"slow-c.pdf", found("Acme", "C")},
                     {"d.pdf", found("Acme", "D")}};
    reads.gate = false;
    QPointer<BatchImportSheet> sheet = open({"a.pdf", "b.pdf", "slow-c.pdf", "d.pdf"});
    // Files are read one after the other, so a third start means that a.pdf and b.pdf are done and
    // slow-c.pdf is waiting at the gate.
    ASSERT_TRUE(spinUntil([&] { return reads.started == 3; }));
    EXPECT_EQ(sheet->items()[2].state, "Lecture…");
    EXPECT_EQ(sheet->items()[3].state, "En attente");
    EXPECT_TRUE(sheet->busyIndicators()[3]->isVisible());
    QTest::mouseClick(sheet->importButton(), Qt::LeftButton);
    EXPECT_EQ(library->userItems().size(), 2);
    QTRY_VERIFY(!sheet); // closed and deleted while the third read is in flight
    reads.gate = true;
    ASSERT_TRUE(spinUntil([&] { return reads.finished == 3; }));
    // Leaves time for a late result or a further read to show itself before the counts are
    // checked.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(reads.started, 3); // no new read after closing
    EXPECT_EQ(library->userItems().size(), 2);
}

TEST_F(BatchImportTest, CancelStoresNothingAndDropsTheReadInFlight) {
    reads.results = {{"slow.pdf", found("Acme", "A")}};
    reads.gate = false;
    QPointer<BatchImportSheet> sheet = open({"slow.pdf", "b.pdf"});
    ASSERT_TRUE(spinUntil([&] { return reads.started == 1; }));
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    reads.gate = true;
    ASSERT_TRUE(spinUntil([&] { return reads.finished == 1; }));
    spinUntil([] { return false; }, 100);
    // Had the run gone on, b.pdf would have made this 2.
    EXPECT_EQ(reads.started, 1);
    EXPECT_TRUE(library->userItems().isEmpty());
}

TEST_F(BatchImportTest, SavingAnItemInTheEditorClearsItsCheckLineAndTicksItAgain) {
    Datasheet::Result partial = found("Acme", "X1");
    partial.weightKG.reset();
    reads.results = {{"a.pdf", partial}};
    QPointer<BatchImportSheet> sheet = open({"a.pdf"});
    ASSERT_TRUE(spinUntil([&] { return sheet->finished(); }));
    // Unticked first, so that the tick seen after saving can come from the save alone.
    sheet->checkBoxes()[0]->click();
    EXPECT_FALSE(sheet->items()[0].include);
    QTest::mouseClick(sheet->editButtons()[0], Qt::LeftButton);
    SpecEditor* editor = sheet->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->modelField()->text(), "X1");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->items()[0].include);
    EXPECT_TRUE(sheet->items()[0].missing.isEmpty());
    EXPECT_FALSE(sheet->thirdLines()[0]->isVisible());
    EXPECT_TRUE(library->userItems().isEmpty()); // only the import stores
    // Saved as a model the library has: a duplicate, left unticked.
    QTRY_VERIFY(!sheet->editor());
    QTest::mouseClick(sheet->editButtons()[0], Qt::LeftButton);
    ASSERT_NE(sheet->editor(), nullptr);
    sheet->editor()->brandField()->setText("KNOWN");
    // setText() does not emit textEdited, the signal of a user's typing, so it is sent by hand.
    emit sheet->editor()->brandField()->textEdited("KNOWN");
    sheet->editor()->modelField()->setText("box");
    emit sheet->editor()->modelField()->textEdited("box");
    QTest::mouseClick(sheet->editor()->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->items()[0].duplicate);
    EXPECT_FALSE(sheet->items()[0].include);
    sheet->close();
}

// A datasheet whose reader crashes (a page tree deeper than the PDF library's stack) leaves the
// sheet, and the window behind it, standing: its row says why, and the file after it is read.
TEST_F(BatchImportTest, ADatasheetThatCrashesItsReaderLeavesTheSheetAndTheNextFileIsRead) {
    const QString crash = dir.filePath("arbre.pdf"), good = dir.filePath("Known X1 Pro.pdf");
    ASSERT_TRUE(testpdf::write(crash, hostilepdf::deepPageTree(30000)));
    ASSERT_TRUE(testpdf::write(good, testpdf::make({testpdf::Page{testpdf::specPage("Known", "X1 Pro"), {}, {}, false}})));
    // The default work replaces the fake reads, so both files go through the real reader.
    QPointer<BatchImportSheet> sheet = new BatchImportSheet({crash, good}, *library, builtin, Datasheet::defaultWork(), nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    ASSERT_TRUE(spinUntil([&] { return sheet->finished(); }, 60000));
    // No model was read, so the row falls back to the file name.
    EXPECT_EQ(sheet->firstLines()[0]->text(), "arbre.pdf");
    EXPECT_TRUE(sheet->secondLines()[0]->text().startsWith("Ce PDF n'a pas pu être lu en entier : le lecteur de PDF s'est "
                                                           "arrêté sur une erreur."))
        << sheet->secondLines()[0]->text().toStdString();
    EXPECT_EQ(sheet->firstLines()[1]->text(), "Known X1 Pro");
    EXPECT_TRUE(sheet->secondLines()[1]->text().startsWith("2 U · 350 mm · 4,2 kg · 45 W · "));
    // The long sentence wraps within its row: the list does not scroll sideways.
    auto* list = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(list);
    // Lets pending layout work finish, so the scroll bar's state is the final one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // For a person to look at: the two rows as the sheet shows them.
    const QImage shown = sheet->grab().toImage();
    // The grabbed image is measured in device pixels, so 600 matches the sheet's width at a pixel
    // ratio of 1.
    EXPECT_EQ(shown.width(), 600);
    // QImage::save does not create folders.
    QDir().mkpath(QStringLiteral(ZR_TEST_OUTPUT));
    shown.save(QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("batchimport-reader-crash.png")));
    sheet->close();
}
