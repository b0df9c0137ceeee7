// The datasheet tools on the real window: a datasheet dropped on a library model's editor, the
// verification sheet and its CSV, and a batch import of three PDFs, with pictures for a person.

#include "library/datasheet_pdfs.h"
#include "library/store.h"
#include "panels/batchimportsheet.h"
#include "panels/characteristicseditor.h"
#include "panels/librarylists.h"
#include "panels/verifysheet.h"
#include "photos/photostore.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

using namespace zr;
using namespace zr::test;

namespace {

// Each test gets the real window from WindowFixture plus helpers to make PDFs, wait and take
// pictures. The ids a test saves go into m_added, because the shared library is the same object
// for every test in the process.
class DatasheetsWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_folder = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("window"));
        QDir().mkpath(m_folder);
    }
    void TearDown() override {
        // The shared library outlives the window: leave it as it was.
        for (const QString& id : m_added)
            LibraryStore::shared().remove(id);
        WindowFixture::TearDown();
    }
    // A picture of the widget for a person, checked not to be blank.
    void shot(QWidget* w, const QString& name) {
        // A fatal assertion in here leaves only this helper, so the calling test goes on with a
        // recorded failure.
        settle();
        const QImage image = w->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 500);
        // Sampling every 7th pixel is enough to spot a blank grab: a 500 by 300 picture gives 72 x
        // 43 = 3096 samples, which must hold more than 20 distinct colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20) << "a nearly blank picture: " << name.toStdString();
        ASSERT_TRUE(image.save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
    }
    // Waits by running the event loop, so the reading can progress meanwhile. The predicate runs
    // once more after the loop, even on success, so it must tolerate repeated calls.
    static bool waitFor(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(10);
        return done();
    }
    // Writes a two-page PDF with one picture per page, seeded with seed and seed + 1, so callers
    // keep their seeds at least 2 apart. The file is named after brand and model: the same pair
    // twice would overwrite the first. It returns a value, which rules out ASSERT macros, hence
    // EXPECT.
    QString datasheet(const QString& brand, const QString& model, int seed) {
        QList<testpdf::Page> pages;
        pages << testpdf::Page{testpdf::specPage(brand, model), {}, {testpdf::productPicture(seed)}, false};
        pages << testpdf::Page{{QStringLiteral("Rear panel")}, {}, {testpdf::productPicture(seed + 1)}, false};
        const QString path = m_dir.filePath(brand + QLatin1Char(' ') + model + QStringLiteral(".pdf"));
        EXPECT_TRUE(testpdf::write(path, testpdf::make(pages)));
        return path;
    }

    QString m_folder;
    // Ids of the library items to remove in TearDown, which also runs after a fatal assertion.
    QStringList m_added;
};

} // namespace

// The three steps share one window and build on each other: the model and brand saved in step 1
// count in the checks of step 3.
TEST_F(DatasheetsWindow, DropReadVerifyExportAndBatchImport) {
    DocumentWindow* window = openWindow();
    EditorView* view = window->editor();
    LibraryPanel* library = view->sidebar()->library();

    // 1. A datasheet dropped on a new library model's editor fills it and offers its pictures.
    library->onEdit(LibraryLists::newModel());
    settle();
    SpecEditor* editor = view->modelSheet();
    ASSERT_TRUE(editor);
    const QString sheetPath = datasheet(QStringLiteral("Atelier"), QStringLiteral("Convertisseur 12G"), 3);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(sheetPath)});
    const QPoint at = editor->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(editor, &drop);
    ASSERT_TRUE(drop.isAccepted());
    // Must come before the wait: the button is disabled only while the reading is under way.
    EXPECT_FALSE(editor->datasheetButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !editor->readState().reading; }));
    EXPECT_EQ(editor->modelField()->text(), QStringLiteral("Atelier Convertisseur 12G"));
    EXPECT_EQ(editor->spec().units, 2);
    EXPECT_EQ(editor->spec().depthMM, 350);
    EXPECT_EQ(editor->spec().powerW, 45);
    EXPECT_TRUE(editor->picturesStrip()->isVisible());
    // One toggle per picture, and the PDF has one picture on each of its two pages.
    ASSERT_EQ(editor->frontToggles().size(), 2);
    QTest::mouseClick(editor->frontToggles()[0], Qt::LeftButton);
    EXPECT_EQ(editor->readState().choice.front, 0);
    EXPECT_TRUE(editor->frontToggles()[0]->isChecked());
    shot(editor, QStringLiteral("sheet-datasheet-read"));
    editor->brandField()->setText(QStringLiteral("Atelier"));
    // setText does not emit textEdited, which Qt keeps for typing, so the signal is sent by hand.
    emit editor->brandField()->textEdited(QStringLiteral("Atelier"));
    // Taken before saving, while the sheet is still open.
    const QString editedId = editor->spec().id;
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    settle();
    m_added << editedId;
    EXPECT_FALSE(PhotoStore::shared().image(LibraryStore::shared().userItems()[0], PhotoStore::Side::front).isNull());
    ASSERT_FALSE(LibraryStore::shared().userItems().isEmpty());
    EXPECT_EQ(LibraryStore::shared().userItems()[0].id, editedId);

    // 2. "Fiches à vérifier": the sheet over the window, its CSV read back by Python's csv module.
    QTest::mouseClick(library->verifyButton(), Qt::LeftButton);
    settle();
    auto* verify = window->findChild<VerifySheet*>();
    ASSERT_TRUE(verify);
    ASSERT_TRUE(verify->isVisible());
    EXPECT_EQ(library->verifyButton()->text(),
              QStringLiteral("Fiches à vérifier (") + QString::number(verify->rows().size()) + u')');
    shot(verify, QStringLiteral("sheet-verify"));
    const QString csvPath = m_dir.filePath(QStringLiteral("Fiches à vérifier.csv"));
    // Replaces the file choice, so the export gets its path without a dialog waiting for a person.
    verify->chooseFile = [&](QWidget*) { return csvPath; };
    QTest::mouseClick(verify->exportButton(), Qt::LeftButton);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline=''),delimiter=';'))\n"
                                 "assert rows[0]==['marque','modele','hauteur_U','profondeur_mm','poids_kg','puissance_W','a_verifier']\n"
                                 "assert all(len(r)==7 for r in rows)\n"
                                 "print(len(rows)-1)\n"),
                  csvPath});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed().toInt(), verify->rows().size());
    QTest::mouseClick(verify->closeButton(), Qt::LeftButton);
    settle();

    // 3. Three datasheets imported in one batch, read one after the other.
    const QStringList files{datasheet(QStringLiteral("Atelier"), QStringLiteral("Lot A"), 10),
                            datasheet(QStringLiteral("Atelier"), QStringLiteral("Lot B"), 20),
                            datasheet(QStringLiteral("Atelier"), QStringLiteral("Lot C"), 30)};
    library->onBatch(files);
    settle();
    auto* batch = window->findChild<BatchImportSheet*>();
    ASSERT_TRUE(batch);
    // The first status is read while the batch is still running, the second once it has finished.
    QStringList statuses{batch->statusLabel()->text()};
    QStringList states;
    // The predicate also records each new state it sees at every poll, about 10 ms apart.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& item : batch->items())
            if (!states.contains(item.state)) states << item.state;
        return batch->finished();
    }));
    statuses << batch->statusLabel()->text();
    EXPECT_EQ(statuses, (QStringList{"Lecture en cours…", "3 fiches à importer"}));
    EXPECT_TRUE(states.contains("Lecture…"));
    shot(batch, QStringLiteral("sheet-batch-import"));
    QStringList ids;
    for (const auto& item : batch->items()) {
        ASSERT_TRUE(item.spec);
        ids << item.spec->id;
    }
    // Noted before the import, so the clean-up covers these items even if a later assertion ends
    // the test.
    m_added << ids;
    QTest::mouseClick(batch->importButton(), Qt::LeftButton);
    settle();
    const QList<DeviceSpec>& user = LibraryStore::shared().userItems();
    // The three of the batch and the model saved in step 1.
    ASSERT_GE(user.size(), 4);
    // The latest import comes first, so files given as A, B, C are listed as C, B, A.
    EXPECT_EQ(user[0].model, QStringLiteral("Lot C"));
    EXPECT_EQ(user[1].model, QStringLiteral("Lot B"));
    EXPECT_EQ(user[2].model, QStringLiteral("Lot A"));
    EXPECT_EQ(user[0].brand, QStringLiteral("Atelier")); // a brand the library now knows
}
