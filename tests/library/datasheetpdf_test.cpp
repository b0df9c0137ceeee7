/*
 * Checks how a PDF datasheet becomes text, then a Result, and what is answered when the file or
 * the PDF module cannot be used. The page rules are tried on FakePages alone; the other tests
 * write real PDFs into a temporary folder through Files and pass them to pages, read and images.
 * CountingRecognizer shows how often recognition was asked for, and NoLocalModel leaves the fields
 * to be filled without an AI model. One fixture swaps the module's entry for the whole program, so
 * it has to put it back.
 */
#include "library/datasheetpdf.h"

#include "app/module.h"
#include "library/datasheet_pdfs.h"
#include "library/pdfmodule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zr;
using namespace zr::Datasheet;

namespace {

// Pages given as texts; recognition answers "OCR<index>" and counts its calls.
struct FakePages : PageSource {
    QList<std::optional<QString>> texts;
    QList<int> recognisedPages;
    int count() const override { return int(texts.size()); }
    // An index outside the list gives an empty optional, the same answer as a page that cannot be
    // had.
    std::optional<QString> text(int i) override { return texts.value(i); }
    QString recognised(int i) override {
        recognisedPages << i;
        return QStringLiteral("OCR") + QString::number(i);
    }
};

struct CountingRecognizer : Recognizer {
    int calls = 0;
    QString answer;
    QString recognise(const QImage& page) override {
        ++calls;
        // Only the size of the latest page is kept, so a test that checks it depends on which page
        // was recognised last.
        lastSize = page.size();
        return answer;
    }
    QSize lastSize;
};

struct Files {
    QTemporaryDir dir;
    // A failed write marks the test as failed but still returns the path, so the test goes on. The
    // file lives as long as this Files object, whose temporary folder is deleted with it.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(testpdf::write(path, bytes));
        return path;
    }
};

} // namespace

TEST(DatasheetPages, SparsePagesGetRecognisedTextAtThe301CharacterLine) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // The two lengths on either side of the limit: 300 characters still count as sparse, 301 do
    // not. White space at the ends is left out of the count but kept in the text, so 300 letters
    // with blanks around them are recognised too.
    const QString t300 = QString(300, u'a'), t301 = QString(301, u'a');
    const Case cases[] = {
        {"300 characters", t300, t300 + "\nOCR0"},
        {"301 characters", t301, t301},
        {"300 with white space around", "  \n" + t300 + "\n ", "  \n" + t300 + "\n \nOCR0"},
        {"white space only keeps its line feeds", "\n\n\n", "\n\n\n\nOCR0"},
        {"no page: skipped", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePages source;
        source.texts = {c.text};
        // Each source holds one page, so a skipped page shows as an empty list and not as an empty
        // string.
        const QStringList texts = pageTexts(source, 30);
        if (c.expected)
            EXPECT_EQ(texts, QStringList{*c.expected});
        else
            EXPECT_TRUE(texts.isEmpty());
    }
}

TEST(DatasheetPages, AtMostTheLimitAndEmptyRecognitionStillAddsALineFeed) {
    FakePages source;
    for (int i = 0; i < 45; ++i)
        source.texts << QString(400, u'x');
    // 45 pages of 400 characters are cut to the limit of 30, and none is recognised because each
    // is above 300.
    EXPECT_EQ(pageTexts(source, 30).size(), 30);
    EXPECT_TRUE(source.recognisedPages.isEmpty());
    // The first page is there but has no text, unlike a missing page: it is kept and becomes an
    // empty text, a line feed and the recognised text.
    source.texts = {QString(), QString(400, u'y')};
    EXPECT_EQ(pageTexts(source, 30), (QStringList{"\nOCR0", QString(400, u'y')}));
    EXPECT_EQ(pageTexts(source, 0), QStringList{});
}

TEST(DatasheetPdf, TextPagesAreReadAndOnlySparsePagesRecognised) {
    Files files;
    QList<testpdf::Page> made;
    made << testpdf::Page{testpdf::specPage("Acme", "X1 Pro"), {}, {}, false};
    made << testpdf::Page{{"Sparse page"}, {}, {}, false};
    made << testpdf::Page{{}, {}, {}, true};
    const QString path = files.put("Acme X1 Pro.pdf", testpdf::make(made));
    CountingRecognizer recognizer;
    const QStringList texts = pages(path, 30, recognizer);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains("483 x 88 x 350 mm"));
    // The two calls are for the one-line page and the page without text; the specification page is
    // long enough to do without.
    EXPECT_EQ(recognizer.calls, 2);
    // The landscape page is rendered with its width at 2600 pixels.
    EXPECT_EQ(recognizer.lastSize.width(), 2600);
    // The recogniser's answer is empty here, so the line feed put before it ends the page's text.
    EXPECT_TRUE(texts[2].endsWith(u'\n'));
}

TEST(DatasheetPdf, AWholeReadOfATextDatasheet) {
    Files files;
    const QString path =
        files.put("Acme X1 Pro.pdf", testpdf::make({testpdf::Page{testpdf::specPage("Acme", "X1 Pro"), {}, {}, false}}));
    NoLocalModel none;
    CountingRecognizer recognizer;
    QStringList progress;
    const Result r = read(path, {"Acme", "Other"}, none, recognizer, [&](const QString& t) { progress << t; });
    // The second step is announced even though there is no local model to run it.
    EXPECT_EQ(progress, (QStringList{"Lecture du PDF…", "L'IA locale lit la fiche…"}));
    EXPECT_EQ(r.brand, "Acme");
    EXPECT_EQ(r.model, "X1 Pro");
    EXPECT_EQ(r.units, 2);
    EXPECT_EQ(r.depthMM, 350);
    EXPECT_EQ(r.weightKG, 4.2);
    EXPECT_EQ(r.powerW, 45);
    // A missing model is reported beside the fields found in the text; it does not empty them.
    EXPECT_EQ(r.aiProblem, modelMissingProblem());
    ASSERT_EQ(r.ports.size(), 4);
    EXPECT_EQ(r.ports[0].label, "SDI in 12G");
    EXPECT_EQ(r.ports[1].label, "HDMI out 2.0");
    EXPECT_EQ(r.ports[2].label, "RJ45");
    EXPECT_EQ(r.ports[3].label, "Secteur");
}

TEST(DatasheetPdf, AScannedPageIsReadByRecognition) {
    Files files;
    const QImage scan = testpdf::scanOf({"Dimensions: 483 x 44 x 250 mm", "Power consumption: 60 W", "Net weight 3.5 kg"});
    const QString path = files.put("scan.pdf", testpdf::make({testpdf::Page{{}, scan, {}, false}}));
    TesseractRecognizer tesseract;
    NoLocalModel none;
    const Result r = read(path, {}, none, tesseract);
    // The height of 44 mm makes 1 U (44.45 mm), and the third measure, 250, is the depth. The page
    // holds only a picture, so these values can come from nowhere but recognition.
    EXPECT_EQ(r.units, 1);
    EXPECT_EQ(r.depthMM, 250);
    EXPECT_EQ(r.powerW, 60);
    EXPECT_EQ(r.weightKG, 3.5);
}

TEST(DatasheetPdf, BadFilesSayWhatTheyAreAndGiveNoPictures) {
    Files files;
    const QByteArray good = testpdf::make({testpdf::Page{testpdf::specPage("Acme", "X1"), {}, {}, false}});
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        QString sentence;
    };
    QByteArray garbage(5000, '\0');
    // The same bytes on every run: 0, 138, 25 and so on. Each byte is 138 more than the one
    // before, modulo 251, while '%' to 'P' is a step of 43, so the marker %PDF cannot turn up by
    // chance.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    const Case cases[] = {
        {"zero bytes", "empty.pdf", QByteArray(), notPdfProblem()},
        {"not a PDF", "notes.pdf", "Just some notes, not a PDF at all.\n", notPdfProblem()},
        {"random bytes", "noise.pdf", garbage, notPdfProblem()},
        {"a PDF header and nothing else", "header.pdf", "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", damagedProblem()},
        {"a PDF header after some junk", "junk.pdf", "junk\n%PDF-1.7\n", damagedProblem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.put(c.file, c.bytes);
        CountingRecognizer recognizer;
        NoLocalModel none;
        QStringList progress;
        const Result r = read(path, {"Acme"}, none, recognizer, [&](const QString& t) { progress << t; });
        // The whole Result is compared, so a bad file must leave every field but the sentence at
        // its default.
        Result expected;
        expected.aiProblem = c.sentence;
        EXPECT_EQ(r, expected);
        // The read stops before the step of the local model, so only the first sentence is
        // announced.
        EXPECT_EQ(progress, QStringList{"Lecture du PDF…"});
        EXPECT_TRUE(images(path, 16).isEmpty());
    }
    // A truncated PDF gives whatever can still be read, never a crash.
    const QString cut = files.put("cut.pdf", good.left(good.size() * 2 / 3));
    CountingRecognizer recognizer;
    NoLocalModel none;
    const Result r = read(cut, {}, none, recognizer);
    // Where the cut falls decides what can be read, so the test asks for some sentence without
    // saying which.
    EXPECT_TRUE(r.aiProblem.has_value());
    // This path is never written, which sets a missing file apart from the empty one above.
    const QString missing = files.dir.filePath("absent.pdf");
    EXPECT_EQ(read(missing, {}, none, recognizer).aiProblem, missingFileProblem());
}

TEST(DatasheetPdf, FourTextPagesNeedNoRecognition) {
    Files files;
    QList<testpdf::Page> made;
    for (int i = 0; i < 4; ++i)
        made << testpdf::Page{testpdf::specPage("Acme", "X1"), {}, {}, false};
    const QString path = files.put("four.pdf", testpdf::make(made));
    CountingRecognizer recognizer;
    NoLocalModel none;
    const Result r = read(path, {"Acme"}, none, recognizer);
    // No call at all means that the text of each specification page is above the sparse limit.
    EXPECT_EQ(recognizer.calls, 0);
    EXPECT_EQ(r.units, 2);
}

namespace {

const void* noTable(int) { return nullptr; }

// The PDF module as a program that cannot load it sees it: an entry that answers no table. The
// module file is used again afterwards (a null entry leaves the name to the file).
class WithoutPdfModule : public ::testing::Test {
protected:
    void SetUp() override { zr::Module::registerBuiltIn(PdfModule::name(), noTable); }
    // Runs even when the test body stops early, so the tests that follow find the module file
    // again.
    void TearDown() override { zr::Module::registerBuiltIn(PdfModule::name(), nullptr); }
};

} // namespace

TEST_F(WithoutPdfModule, AReadSaysWhyAndNothingIsRead) {
    Files files;
    const QString path =
        files.put("Acme X1 Pro.pdf", testpdf::make({testpdf::Page{testpdf::specPage("Acme", "X1 Pro"), {}, {}, false}}));
    const QImage scan = testpdf::scanOf({"Dimensions: 483 x 44 x 250 mm"});
    NoLocalModel none;
    CountingRecognizer recognizer;
    QStringList progress;
    const Result r = read(path, {"Acme"}, none, recognizer, [&](const QString& t) { progress << t; });
    // Only the sentence about the module is set: the failure must not pass for a damaged file or a
    // missing model.
    Result expected;
    expected.aiProblem = QStringLiteral("Le module « pdf » ne correspond pas à cette version du programme.");
    EXPECT_EQ(r, expected);
    EXPECT_EQ(progress, QStringList{"Lecture du PDF…"});
    EXPECT_TRUE(pages(path, 30, recognizer).isEmpty());
    // Without the module there is no page picture to hand over, so the recogniser is not reached.
    EXPECT_EQ(recognizer.calls, 0);
    EXPECT_TRUE(images(path, 16).isEmpty());
    // The real recogniser answers an empty text without the module, even for a picture with a
    // printed line.
    EXPECT_EQ(TesseractRecognizer().recognise(scan), QString());

    // With the module back, the same file reads.
    zr::Module::registerBuiltIn(PdfModule::name(), nullptr);
    EXPECT_EQ(read(path, {"Acme"}, none, recognizer).model, "X1 Pro");
}

TEST(DatasheetPdf, TheReaderIsTheModuleBuiltBesideThePrograms) {
    QString reason;
    const PdfModule::Table* table = PdfModule::table(&reason);
    // table fills reason when it answers null, so the failure message tells why the module did not
    // load.
    ASSERT_NE(table, nullptr) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    // Loaded once: every caller shares the one table.
    EXPECT_EQ(PdfModule::table(), table);
}
