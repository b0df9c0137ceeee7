/*
 * Runs the datasheet reader behind a real SpecEditor, from a PDF on disk to the filled form, and
 * checks separately how a job result becomes an outcome. Reads end asynchronously, so the tests
 * start one and let spinUntil process events until it is over. The fixture gives each test its own
 * folder, settings, library and photo store, and records what the editor saves.
 */
#include "panels/datasheetreader.h"

#include "library/datasheet_pdfs.h"
#include "library/store.h"
#include "photos/photostore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zr;

namespace {

// Sleeping alone would not deliver Qt events to this thread, so each pass processes them first.
// The condition is evaluated once more at the end, and its result tells success from timeout.
bool spinUntil(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return done();
}

class DatasheetReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        library = std::make_unique<LibraryStore>(dir.filePath("materiel.json"), *settings);
        photos = std::make_unique<PhotoStore>(dir.filePath("Photos"), dir.filePath("none"));
    }
    // The caller owns the returned editor and must delete it before the fixture goes, since the
    // callback captures this. It is shown because isVisible on a child stays false while its
    // window is hidden.
    SpecEditor* editor(const DeviceSpec& spec) {
        auto* e = new SpecEditor(spec, QString(), false, {}, [this](const DeviceSpec& s, const QString&) { saved = s; });
        e->setLibrary(library.get());
        e->setPhotoStore(photos.get());
        e->show();
        return e;
    }
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<PhotoStore> photos;
    std::optional<DeviceSpec> saved;
};

} // namespace

TEST_F(DatasheetReaderTest, ADroppedDatasheetFillsTheFormAndOffersItsPictures) {
    const QString path = dir.filePath("Acme X1 Pro.pdf");
    QList<testpdf::Page> pages;
    pages << testpdf::Page{testpdf::specPage("Acme", "X1 Pro"), {}, {testpdf::productPicture(1)}, false};
    // A second page with text enough to need no recognition.
    pages << testpdf::Page{QStringList(8, QStringLiteral("Rear panel with every connector listed on the first page.")),
                           {}, {testpdf::productPicture(2)}, false};
    ASSERT_TRUE(testpdf::write(path, testpdf::make(pages)));
    DeviceSpec acme;
    acme.id = "acme";
    acme.brand = "Acme";
    acme.model = "Other";
    library->upsert(acme); // the brands given to the reader come from the library
    DeviceSpec spec;
    spec.id = "keep";
    spec.face = FaceStyle::server;
    std::unique_ptr<SpecEditor> e(editor(spec));
    e->setReader(makeDatasheetReader());
    ASSERT_TRUE(e->dropUrls({QUrl::fromLocalFile(dir.filePath("notes.txt")), QUrl::fromLocalFile(path)}));
    EXPECT_FALSE(e->saveButton()->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return !e->readState().reading; }));
    EXPECT_EQ(e->brandField()->text(), "Acme");
    EXPECT_EQ(e->modelField()->text(), "X1 Pro");
    EXPECT_EQ(e->spec().units, 2);
    EXPECT_EQ(e->spec().depthMM, 350);
    EXPECT_EQ(e->spec().weightKG, 4.2);
    EXPECT_EQ(e->spec().powerW, 45);
    EXPECT_EQ(e->spec().id, "keep");
    EXPECT_EQ(e->spec().face, FaceStyle::server);
    EXPECT_TRUE(e->checkedBox(Measure::weight)->isChecked());
    EXPECT_EQ(e->spec().ports.size(), 4);
    // The notice appears beside fields that were filled, so a visible problem text doesn't mean
    // that the read failed.
    EXPECT_TRUE(e->problemLabel()->isVisible());
    EXPECT_EQ(e->problemLabel()->text(), "L'IA locale n'est pas disponible sur ce système.");
    EXPECT_FALSE(e->missingLabel()->isVisible());
    EXPECT_EQ(e->readState().pictures.size(), 2);
    EXPECT_TRUE(e->picturesStrip()->isVisible());
    EXPECT_EQ(e->frontToggles().size(), 2);
    EXPECT_TRUE(e->saveButton()->isEnabled());
}

TEST_F(DatasheetReaderTest, AReadEndingAfterTheEditorClosedIsDropped) {
    // Both flags are shared with the job by reference, so they are atomic, and the test waits for
    // finished before they go out of scope.
    std::atomic<bool> gate{false};
    std::atomic<bool> finished{false};
    auto reader = std::make_shared<PdfDatasheetReader>(
        [&](const QString&, const QStringList&, int, const std::function<void(const QString&)>&) {
            while (!gate)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Datasheet::JobResult r;
            r.result.model = "Late";
            finished = true;
            return r;
        });
    DeviceSpec spec;
    spec.model = "Before";
    SpecEditor* e = editor(spec);
    e->setReader(reader);
    reader.reset(); // the editor holds the only reader
    e->analyse(dir.filePath("a.pdf"));
    ASSERT_TRUE(e->readState().reading);
    delete e;
    // Opened only after the delete, so the job is certain to end when its editor is gone. It
    // raises finished before it returns its result.
    gate = true;
    ASSERT_TRUE(spinUntil([&] { return finished.load(); }));
    // The condition never holds, so this processes events for 100 ms and gives a late result time
    // to arrive.
    spinUntil([] { return false; }, 100);
    EXPECT_FALSE(saved);
}

TEST(DatasheetOutcome, AppliesTheResultAndKeepsSixteenPictures) {
    Datasheet::JobResult read;
    read.result.model = "M";
    read.result.units = 3;
    for (int i = 0; i < 20; ++i)
        read.pictures << QImage(10, 10, QImage::Format_RGB32);
    const DatasheetOutcome o = outcomeOf(read);
    EXPECT_EQ(o.pictures.size(), 16);
    // Units was read and stays out of the list. The brand is empty too, yet it isn't reported.
    EXPECT_EQ(o.missing, (QStringList{"profondeur", "poids", "puissance", "connectique"}));
    DeviceSpec s;
    o.apply(s);
    EXPECT_EQ(s.model, "M");
    EXPECT_EQ(s.units, 3);
}
