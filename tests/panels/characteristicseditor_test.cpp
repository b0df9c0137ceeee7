/*
 * Tests the sheet that edits one device's characteristics, as a library model or as a mounted
 * device. The editor changes a working copy, read through spec(), and hands it with the label to a
 * callback on saving, which the fixture records in Saved. Datasheet reading is played by
 * FakeReader, which keeps the callbacks so that a test decides when a read reports or ends. Photos
 * chosen from a read go to a PhotoStore in a temporary folder, and only when the sheet is saved.
 * The last test exercises SpecReadState without a window.
 */
#include "panels/characteristicseditor.h"

#include "app/theme.h"
#include "library/store.h"
#include "photos/photostore.h"
#include "support/wheel.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace zr;

namespace {

// The starting point of nearly every test, which then compares the working copy with it. Only the
// depth is confirmed, and the half width is not set.
DeviceSpec model() {
    DeviceSpec s;
    s.id = QStringLiteral("Atelier|Boîtier SDI");
    s.brand = QStringLiteral("Atelier");
    s.model = QStringLiteral("Boîtier SDI");
    s.category = Category::converter;
    s.units = 2;
    // A unit has three holes, so 2 U has six; five is a choice of its own that the sheet shows as
    // "5 sur 6".
    s.holes = 5;
    s.depthMM = 300;
    s.weightKG = 2.5;
    s.powerW = 40;
    s.face = FaceStyle::converter;
    s.loueurs = QList<Loueur>{Loueur::aloc};
    s.checked = QList<Measure>{Measure::depth};
    s.maxFormat = QStringLiteral("1080p50");
    return s;
}

// Direction, count and rate are the same for every group, so the tests of order and removal tell
// groups apart by signal and label.
PortGroup group(Signal signal, const QString& label) {
    return PortGroup{signal, PortDirection::output, 2, label, QStringLiteral("3G")};
}

// Types the whole text into the field, tabs included, as the user does.
void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    // setText() does not emit textEdited, which stands for a user's edit. Clicking a Tab key
    // instead would move the focus rather than enter the character.
    emit field->textEdited(text);
}

QColor textColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// A colour as a label shows it: made legible on the palette the label inherits.
QColor shownAs(const QLabel* label, const QColor& colour) {
    // Uses the parent's palette, because the label's own already holds the colour being checked.
    return Theme::legible(colour, label->parentWidget()->palette());
}

// Records the callbacks of each read, to finish it when the test says.
struct FakeReader : DatasheetReader {
    // What one read was given and the two ways it can answer.
    struct Call {
        QString pdf;
        QStringList brands;
        std::function<void(const QString&)> progress;
        std::function<void(DatasheetOutcome)> done;
    };
    // In the order the reads began: calls[1] is the second read, even when another sheet started
    // it.
    QList<Call> calls;
    void read(const QString& pdf, const QStringList& brands, std::function<void(const QString&)> progress,
              std::function<void(DatasheetOutcome)> done) override {
        // Nothing is called back from here, so the sheet stays in its reading state until the test
        // calls done.
        calls.append({pdf, brands, std::move(progress), std::move(done)});
    }
};

// One flat colour, so a single pixel is enough to tell which picture was stored.
QImage picture(const QColor& colour) {
    QImage image(600, 200, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// An outcome that names a new model, finds no weight and brings `count` pictures.
DatasheetOutcome outcome(int count) {
    DatasheetOutcome o;
    // Sets just these fields. The id, holes, picture format and loueurs are left alone, which lets
    // a test check that a read keeps them.
    o.apply = [](DeviceSpec& s) {
        s.brand = QStringLiteral("Blackmagic");
        s.model = QStringLiteral("Teranex Mini");
        s.units = 1;
        s.depthMM = 120;
        // Zero goes with "poids" in the missing list below: the weight was not found, and it is
        // not among the confirmed measures.
        s.weightKG = 0;
        s.powerW = 12;
        s.ports = {PortGroup{Signal::hdmi, PortDirection::input, 1, QStringLiteral("HDMI"), std::nullopt}};
        s.checked = QList<Measure>{Measure::depth, Measure::power};
    };
    o.missing = {QStringLiteral("poids")};
    o.aiProblem = QStringLiteral("L'IA locale n'a pas pu lire la connectique.");
    // Hues go up by 20 degrees, so the first 18 pictures differ: number 15 has hue 300 and number
    // 16 has 320. From number 18 the hues start again at 0.
    for (int i = 0; i < count; ++i)
        o.pictures.append(picture(QColor::fromHsv((i * 20) % 360, 200, 200)));
    return o;
}

// What the save callback received last, and how many times it ran. It belongs to the fixture, so
// it can be read after the editor is gone.
struct Saved {
    int calls = 0;
    DeviceSpec spec;
    QString label;
};

// Gives each test a library and a photo store of its own in a temporary folder, and an editor that
// reports its saves to saved.
class SpecEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fields show and read numbers in the default locale; the tests expect a decimal
        // comma, as in "2,5".
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        library = std::make_unique<LibraryStore>(dir.filePath("materiel.json"), *settings);
        photos = std::make_unique<PhotoStore>(dir.filePath("Photos"), dir.filePath("none"));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Builds and shows an editor that the caller owns. An empty refusal means that nothing blocks
    // saving on the rack's behalf. No reader is set here, so a test that reads a datasheet calls
    // setReader itself.
    std::unique_ptr<SpecEditor> open(const DeviceSpec& spec, const QString& label, bool mounted,
                                     SpecEditor::Refusal refusal = {}) {
        auto editor = std::make_unique<SpecEditor>(spec, label, mounted, std::move(refusal),
                                                   [this](const DeviceSpec& s, const QString& l) {
                                                       ++saved.calls;
                                                       saved.spec = s;
                                                       saved.label = l;
                                                   });
        editor->setLibrary(library.get());
        editor->setPhotoStore(photos.get());
        editor->show();
        return editor;
    }

    // Declared first and so destroyed last, once the stores that use its paths are gone.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<PhotoStore> photos;
    Saved saved;
};

} // namespace

// Runs the same form in both modes. The parts that belong to one mode are not built in the other,
// so their accessors return null: the datasheet box for a mounted device, the name field and the
// note for a library model.
TEST_F(SpecEditorTest, TwoModes) {
    struct Case {
        const char* name;
        bool mounted;
        QString title;
    };
    const Case cases[] = {
        {"library model", false, QStringLiteral("Fiche matériel")},
        {"mounted device", true, QStringLiteral("Caractéristiques de l'appareil")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A library model has no label of its own, so it gets an empty one.
        auto editor = open(model(), c.mounted ? QStringLiteral("Conv régie") : QString(), c.mounted);
        EXPECT_EQ(editor->titleLabel()->text(), c.title);
        EXPECT_EQ(editor->windowTitle(), c.title);
        EXPECT_TRUE(editor->titleLabel()->font().bold());
        EXPECT_EQ(editor->width(), SpecEditor::kWidth);
        EXPECT_EQ(editor->datasheetBox() != nullptr, !c.mounted);
        EXPECT_EQ(editor->nameField() != nullptr, c.mounted);
        EXPECT_EQ(editor->mountedNote() != nullptr, c.mounted);
        if (c.mounted) {
            EXPECT_EQ(
                editor->mountedNote()->text(),
                QStringLiteral("Les changements concernent cet appareil seulement, pas la bibliothèque."));
            EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Conv régie"));
        } else {
            EXPECT_TRUE(editor->datasheetBox()->isVisible());
            EXPECT_EQ(editor->datasheetButton()->text(), QStringLiteral("Remplir depuis une fiche PDF…"));
            // No reader yet: the box says so and the button waits.
            EXPECT_FALSE(editor->datasheetButton()->isEnabled());
            EXPECT_EQ(editor->hintLabel()->text(), SpecEditor::unavailableText());
            EXPECT_EQ(SpecEditor::unavailableText(),
                      QStringLiteral("La lecture des fiches techniques PDF n'est pas encore disponible."));
            EXPECT_FALSE(editor->sheetLabel()->isVisible());
            EXPECT_FALSE(editor->picturesStrip()->isVisible());
        }
        // The form shows the working copy.
        EXPECT_EQ(editor->brandField()->text(), QStringLiteral("Atelier"));
        EXPECT_EQ(editor->modelField()->text(), QStringLiteral("Boîtier SDI"));
        EXPECT_EQ(editor->categoryPicker()->currentText(), label(Category::converter));
        EXPECT_EQ(editor->categoryPicker()->count(), 12);
        EXPECT_EQ(editor->heightStepper()->label()->text(), QStringLiteral("Hauteur : 2 U"));
        // The total follows the height: 2 U times three holes gives 6.
        EXPECT_EQ(editor->holesStepper()->label()->text(), QStringLiteral("Trous utilisés : 5 sur 6"));
        EXPECT_EQ(editor->measureField(Measure::weight)->text(), QStringLiteral("2,5"));
        // The box is ticked when the measure is in the checked list, which holds just the depth.
        EXPECT_TRUE(editor->checkedBox(Measure::depth)->isChecked());
        EXPECT_FALSE(editor->checkedBox(Measure::power)->isChecked());
        EXPECT_EQ(editor->checkedBox(Measure::power)->text(), QStringLiteral("d'après la fiche"));
        EXPECT_EQ(editor->checkedBox(Measure::power)->toolTip(),
                  QStringLiteral("Décoché : la valeur est une estimation"));
        EXPECT_EQ(editor->maxFormatField()->text(), QStringLiteral("1080p50"));
        EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("Enregistrer"));
        EXPECT_EQ(editor->cancelButton()->text(), QStringLiteral("Annuler"));
        // Makes Return in a field act as "Enregistrer"; a later test relies on this to show that a
        // refused save stays refused.
        EXPECT_TRUE(editor->saveButton()->isDefault());
    }
}

// Edits several fields and compares the whole spec, so a field changed by accident fails the test
// as well.
TEST_F(SpecEditorTest, SaveHandsTheWorkingCopyOnce) {
    auto editor = open(model(), QStringLiteral("Conv 1"), true);
    // Added at the end of the text, so "Conv 1" keeps its two trailing spaces when saved.
    QTest::keyClicks(editor->nameField(), QStringLiteral("  "));
    editor->brandField()->clear();
    QTest::keyClicks(editor->brandField(), QStringLiteral(" Atelier B "));
    QTest::keyClicks(editor->modelField(), QStringLiteral(" "));
    editor->categoryPicker()->setCurrentIndex(int(Category::monitor));
    // setCurrentIndex() does not emit activated, the signal of a user's choice, so it is sent by
    // hand. The picker lists the categories in the order of the enum, which lets the enum value
    // serve as index.
    emit editor->categoryPicker()->activated(int(Category::monitor));
    editor->halfBox()->click();
    editor->measureField(Measure::power)->selectAll();
    QTest::keyClicks(editor->measureField(Measure::power), QStringLiteral("55,5"));

    editor->saveButton()->click();
    EXPECT_EQ(saved.calls, 1);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);

    DeviceSpec expected = model();
    expected.brand = QStringLiteral(" Atelier B ");
    expected.model = QStringLiteral("Boîtier SDI ");
    expected.category = Category::monitor;
    expected.half = true;
    expected.powerW = 55.5;
    EXPECT_EQ(saved.spec, expected); // nothing trimmed; id, face and loueurs untouched
    EXPECT_EQ(saved.label, QStringLiteral("Conv 1  "));

    // The sheet is already closed; a second click, as from a double click, must not hand the copy
    // over again.
    editor->saveButton()->click();
    EXPECT_EQ(saved.calls, 1);
}

// Saved without an edit, the spec comes back equal to the one given: opening the form does not
// normalise any value.
TEST_F(SpecEditorTest, LibraryModelHandsTheLabelBack) {
    auto editor = open(model(), QString(), false);
    editor->saveButton()->click();
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(saved.spec, model());
    EXPECT_EQ(saved.label, QString());
}

// The callback may destroy the editor that is calling it. The save must therefore have nothing
// left to do on the editor once the callback has run.
TEST_F(SpecEditorTest, OpenerMayDeleteTheSheetWhenSaved) {
    SpecEditor* editor = nullptr;
    int calls = 0;
    // Captures the variable by reference, because the pointer is assigned after this lambda is
    // made.
    editor = new SpecEditor(model(), QString(), false, {}, [&](const DeviceSpec& s, const QString&) {
        ++calls;
        // Compared before the delete, since the spec is a reference that may point into the
        // editor.
        EXPECT_EQ(s, model());
        delete editor;
    });
    const QPointer<SpecEditor> watch(editor);
    editor->show();
    editor->saveButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(watch.isNull());
}

// Both ways out close the sheet as rejected after a real edit, and the save callback does not run.
TEST_F(SpecEditorTest, CancelAndEscapeKeepNothing) {
    struct Case {
        const char* name;
        bool escape;
    };
    for (const Case& c : {Case{"Annuler", false}, Case{"Escape", true}}) {
        SCOPED_TRACE(c.name);
        auto editor = open(model(), QString(), false);
        QTest::keyClicks(editor->modelField(), QStringLiteral(" 2"));
        if (c.escape)
            QTest::keyClick(editor.get(), Qt::Key_Escape);
        else
            editor->cancelButton()->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(editor->result(), QDialog::Rejected);
    }
    // Checked after both cases, so a save from either one would show.
    EXPECT_EQ(saved.calls, 0);
}

// Saving needs two things: a refusal callback that returns nothing, and a model that is more than
// white space. The label shows the refusal's sentence as it was returned.
TEST_F(SpecEditorTest, SaveFollowsTheModelAndTheRefusal) {
    // The window's refusal: no room above 2 U.
    int asked = 0;
    // Returns nothing to allow the spec, or the sentence to show when it refuses.
    const auto refusal = [&asked](const DeviceSpec& s) -> std::optional<QString> {
        ++asked;
        if (s.units <= 2) return std::nullopt;
        return QStringLiteral("Pas la place pour ") + QString::number(s.units) +
               QStringLiteral(" U dans ce rack.");
    };
    auto editor = open(model(), QStringLiteral("Conv 1"), true, refusal);
    // The question is put on opening, so a device that does not fit is blocked before any edit.
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_FALSE(editor->refusalLabel()->isVisible());

    // From 2 U to 3 U, one above what the refusal allows.
    editor->heightStepper()->plusButton()->click();
    EXPECT_EQ(editor->spec().units, 3);
    EXPECT_TRUE(editor->refusalLabel()->isVisible());
    EXPECT_EQ(editor->refusalLabel()->text(), QStringLiteral("Pas la place pour 3 U dans ce rack."));
    EXPECT_EQ(textColour(editor->refusalLabel()), shownAs(editor->refusalLabel(), Theme::red()));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Return would trigger the default button, but that button is disabled, so nothing is saved.
    QTest::keyClick(editor->modelField(), Qt::Key_Return);
    EXPECT_EQ(saved.calls, 0);

    // Back at 2 U the refusal lifts by itself: it is asked again at each change of height.
    editor->heightStepper()->minusButton()->click();
    EXPECT_FALSE(editor->refusalLabel()->isVisible());
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    struct Case {
        const char* name;
        QString model;
        QString brand;
        bool enabled;
    };
    const Case cases[] = {
        {"spaces only", "   ", "Atelier", false},
        {"tabs and spaces", "\t \t", "Atelier", false},
        {"empty", "", "Atelier", false},
        {"empty brand is fine", "X", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(editor->modelField(), c.model);
        type(editor->brandField(), c.brand);
        // The copy keeps the text exactly as typed; white space is ignored just for deciding
        // whether saving is possible.
        EXPECT_EQ(editor->spec().model, c.model);
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.enabled);
    }
}

// The two steppers are linked: changing the height clears the holes, and an absent value stands
// for all of them. The upper end for the holes is three times the height.
TEST_F(SpecEditorTest, HeightAndHolesSteppers) {
    auto editor = open(model(), QString(), false);
    SpecStepper* height = editor->heightStepper();
    SpecStepper* holes = editor->holesStepper();

    height->plusButton()->click();
    EXPECT_EQ(editor->spec().units, 3);
    // The five holes of 2 U do not carry over to 3 U; absent now reads as 9 out of 9.
    EXPECT_FALSE(editor->spec().holes);
    EXPECT_EQ(height->label()->text(), QStringLiteral("Hauteur : 3 U"));
    EXPECT_EQ(holes->label()->text(), QStringLiteral("Trous utilisés : 9 sur 9"));
    EXPECT_FALSE(holes->plusButton()->isEnabled());

    holes->minusButton()->click();
    // One below the full count is stored as a number.
    EXPECT_EQ(editor->spec().holes, 8);
    EXPECT_EQ(holes->label()->text(), QStringLiteral("Trous utilisés : 8 sur 9"));
    holes->plusButton()->click();
    // Back at 9 the value becomes absent again rather than 9, so a device that uses all its holes
    // has one form.
    EXPECT_FALSE(editor->spec().holes);

    // At 1 U the holes run from 1 to 3.
    height->minusButton()->click();
    // Second step down: from 3 U to 2 U, then to 1 U, with the holes cleared again.
    height->minusButton()->click();
    EXPECT_EQ(editor->spec().units, 1);
    EXPECT_FALSE(height->minusButton()->isEnabled());
    holes->minusButton()->click();
    // From the full 3 down to 2, then to 1, where the minus button stops.
    holes->minusButton()->click();
    EXPECT_EQ(editor->spec().holes, 1);
    EXPECT_EQ(holes->label()->text(), QStringLiteral("Trous utilisés : 1 sur 3"));
    EXPECT_FALSE(holes->minusButton()->isEnabled());

    // The height stops at 20 U.
    for (int i = 0; i < 25; ++i)
        height->step(1);
    // Twenty-five steps from 1 U would reach 26, so the limit cuts in. The loop calls step()
    // directly, since a disabled button would ignore the clicks and hide a missing limit.
    EXPECT_EQ(editor->spec().units, 20);
    EXPECT_FALSE(height->plusButton()->isEnabled());
}

// A height of 0 leaves no range for the holes, so their stepper must neither move nor correct the
// stored value.
TEST_F(SpecEditorTest, HeightBelowOneUnitLeavesTheHolesAlone) {
    DeviceSpec flat = model();
    flat.units = 0;
    flat.holes = 2;
    auto editor = open(flat, QString(), false);
    EXPECT_FALSE(editor->holesStepper()->minusButton()->isEnabled());
    EXPECT_FALSE(editor->holesStepper()->plusButton()->isEnabled());
    // Called directly, past the disabled button, to show that the step itself does nothing.
    editor->holesStepper()->step(1);
    EXPECT_EQ(editor->spec().holes, 2);
    editor->heightStepper()->plusButton()->click();
    EXPECT_EQ(editor->spec().units, 1);
    // Going from 0 U to 1 U is a change of height like any other and clears the 2 holes.
    EXPECT_FALSE(editor->spec().holes);
}

// A measure is stored while it is typed and rewritten in the locale's form when editing ends. Text
// that is not a finite number leaves the last stored value in place.
TEST_F(SpecEditorTest, MeasureRows) {
    auto editor = open(model(), QString(), false);
    QLineEdit* weight = editor->measureField(Measure::weight);
    struct Case {
        const char* name;
        QString typed;
        double stored;
        QString shownAfter;
    };
    // The cases run on one field and build on each other: 3.5 from the first is what "inf" and
    // "nan" must leave behind, and 4.25 is what "lourd" brings back. Qt's number parsing accepts
    // "inf" and "nan", so the sheet has to reject them itself.
    const Case cases[] = {
        {"decimal comma", "3,5", 3.5, "3,5"},
        {"infinity is not stored", "inf", 3.5, "3,5"},
        {"nor is nan", "nan", 3.5, "3,5"},
        {"a point is read", "4.25", 4.25, "4,25"},
        {"words bring the value back", "lourd", 4.25, "4,25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        weight->setFocus();
        weight->selectAll();
        QTest::keyClicks(weight, c.typed);
        // Read before editingFinished, which shows that typing alone updates the copy.
        EXPECT_EQ(editor->spec().weightKG, c.stored);
        // Sent by hand to end the edit; this is when "4.25" turns into "4,25" and "lourd" gives
        // way to the stored value.
        emit weight->editingFinished();
        EXPECT_EQ(weight->text(), c.shownAfter);
    }

    // Confirmed measures: unticking the only one leaves an empty list; power then weight.
    editor->checkedBox(Measure::depth)->click();
    // An empty list is not the same as an absent one: it says that no measure is confirmed.
    ASSERT_TRUE(editor->spec().checked.has_value());
    EXPECT_TRUE(editor->spec().checked->isEmpty());
    EXPECT_FALSE(editor->checkedBox(Measure::depth)->isChecked());
    editor->checkedBox(Measure::power)->click();
    editor->checkedBox(Measure::weight)->click();
    // The list follows the order of the clicks, so power comes before weight.
    EXPECT_EQ(editor->spec().checked, (QList<Measure>{Measure::power, Measure::weight}));
    EXPECT_TRUE(editor->checkedBox(Measure::weight)->isChecked());

    // The picture format: cleared is absent, spaces are kept.
    editor->maxFormatField()->clear();
    QTest::keyClicks(editor->maxFormatField(), QStringLiteral("  "));
    EXPECT_EQ(editor->spec().maxFormat, QStringLiteral("  "));
    QTest::keyClick(editor->maxFormatField(), Qt::Key_Backspace);
    // The second Backspace removes the last space; the empty field is stored as absent, not as an
    // empty text.
    QTest::keyClick(editor->maxFormatField(), Qt::Key_Backspace);
    EXPECT_FALSE(editor->spec().maxFormat.has_value());

    // Half width: unticking makes it absent.
    editor->halfBox()->click();
    EXPECT_EQ(editor->spec().half, true);
    editor->halfBox()->click();
    // Half width is true or absent; unticking does not store false.
    EXPECT_FALSE(editor->spec().half.has_value());
}

// Covers the life of a row: added with default values, edited field by field, removed. Each edit
// must reach the group at the same position in the copy.
TEST_F(SpecEditorTest, PortRows) {
    DeviceSpec empty = model();
    empty.ports.clear();
    auto editor = open(empty, QString(), false);
    EXPECT_TRUE(editor->portRows().isEmpty());
    editor->addPortsButton()->click();
    ASSERT_EQ(editor->portRows().size(), 1);
    const SpecPortRow& row = editor->portRows()[0];
    EXPECT_EQ(row.signal->currentText(), QStringLiteral("SDI"));
    EXPECT_EQ(row.direction->currentText(), QStringLiteral("Entrée"));
    EXPECT_EQ(row.name->text(), QStringLiteral("Port"));
    EXPECT_EQ(row.rate->text(), QString());
    EXPECT_EQ(row.count->label()->text(), QStringLiteral("× 1"));
    EXPECT_EQ(row.signal->count(), 10);
    EXPECT_EQ(row.direction->count(), 3);
    EXPECT_EQ(row.rate->toolTip(),
              QStringLiteral("Débit ou version : 12G, 3G, 2.0, 10G… (vide : déduit du nom, sinon inconnu)"));
    // A new row begins as one SDI input named "Port", with the rate absent rather than empty.
    EXPECT_EQ(editor->spec().ports, (QList<PortGroup>{{Signal::sdi, PortDirection::input, 1,
                                                       QStringLiteral("Port"), std::nullopt}}));

    // Editing a row edits its group.
    row.signal->setCurrentIndex(int(Signal::fiber));
    // As with the category, the signal's index is its enum value, and activated has to be sent by
    // hand.
    emit row.signal->activated(int(Signal::fiber));
    row.direction->setCurrentIndex(2);
    // Index 2 is the last of the three directions and gives PortDirection::both.
    emit row.direction->activated(2);
    QTest::keyClicks(row.name, QStringLiteral(" A"));
    QTest::keyClicks(row.rate, QStringLiteral("10G"));
    row.count->plusButton()->click();
    // Two clicks take the count from 1 to 3.
    row.count->plusButton()->click();
    EXPECT_EQ(editor->spec().ports[0], (PortGroup{Signal::fiber, PortDirection::both, 3,
                                                  QStringLiteral("Port A"), QStringLiteral("10G")}));
    EXPECT_EQ(row.count->label()->text(), QStringLiteral("× 3"));
    // Clearing the rate makes it absent.
    row.rate->selectAll();
    QTest::keyClick(row.rate, Qt::Key_Backspace);
    EXPECT_FALSE(editor->spec().ports[0].rate.has_value());

    // Removing the first of three keeps the second and third in order.
    DeviceSpec three = model();
    three.ports = {group(Signal::sdi, "A"), group(Signal::hdmi, "B"), group(Signal::ethernet, "C")};
    auto other = open(three, QString(), false);
    ASSERT_EQ(other->portRows().size(), 3);
    // The rows are rebuilt or shifted after a removal, so the list is asked for again below
    // instead of keeping an old row.
    other->portRows()[0].remove->click();
    EXPECT_EQ(other->spec().ports,
              (QList<PortGroup>{group(Signal::hdmi, "B"), group(Signal::ethernet, "C")}));
    ASSERT_EQ(other->portRows().size(), 2);
    EXPECT_EQ(other->portRows()[0].name->text(), QStringLiteral("B"));
    EXPECT_EQ(other->portRows()[1].signal->currentText(), label(Signal::ethernet));
}

// The widths are fixed, so the rows line up whatever their texts. The count is the tightest: its
// label shares 80 points with two buttons.
TEST_F(SpecEditorTest, PortRowWidthsHoldTheirTexts) {
    DeviceSpec wide = model();
    // 128 is the highest count a group can have, which gives the widest text and disables the plus
    // button.
    wide.ports = {PortGroup{Signal::sdi, PortDirection::both, 128, QStringLiteral("SDI"), std::nullopt}};
    auto editor = open(wide, QString(), false);
    // Lets the layout settle, so the widths measured below are the final ones.
    QTest::qWait(1);
    ASSERT_EQ(editor->portRows().size(), 1);
    const SpecPortRow& row = editor->portRows()[0];
    struct Case {
        const char* name;
        QWidget* widget;
        int width;
    };
    const Case cases[] = {
        {"signal", row.signal, 120},
        {"direction", row.direction, 100},
        {"rate", row.rate, 64},
        {"count", row.count, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->width(), c.width);
    }
    // The largest count is read whole beside its two buttons.
    QLabel* count = row.count->label();
    EXPECT_EQ(count->text(), QStringLiteral("× 128"));
    // The label must be at least as wide as its text, or the last digit would be cut.
    EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text()));
    EXPECT_TRUE(row.count->minusButton()->isEnabled());
    EXPECT_FALSE(row.count->plusButton()->isEnabled());
}

// The port list is 160 points tall whatever it holds, and scrolls a row at a time.
TEST_F(SpecEditorTest, PortListKeepsItsHeight) {
    struct Case {
        const char* name;
        int groups;
    };
    const Case cases[] = {{"no port", 0}, {"one row", 1}, {"more rows than it shows", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSpec spec = model();
        spec.ports.clear();
        for (int i = 0; i < c.groups; ++i)
            spec.ports.append(group(Signal::sdi, QStringLiteral("Port %1").arg(i + 1)));
        auto editor = open(spec, QString(), false);
        QTest::qWait(1);
        ASSERT_TRUE(editor->portScroll());
        EXPECT_EQ(editor->portScroll()->height(), 160);
        if (!editor->portRows().isEmpty()) {
            // One step is a row's height plus the 6 points between rows, so a step brings the next
            // row to the same place.
            EXPECT_EQ(editor->portScroll()->verticalScrollBar()->singleStep(),
                      editor->portRows().first().row->height() + 6);
        }
    }
}

// Scrolling down the sheet's list of ports passes over its fields: a notch over a port's signal or
// direction scrolls the list and leaves the port as it was, until the field is clicked or tabbed to.
TEST_F(SpecEditorTest, TheWheelScrollsThePortsPastTheirFields) {
    DeviceSpec spec = model();
    spec.ports.clear();
    // Twelve rows are more than the 160 points can show, which gives the scroll bar a range to
    // move in.
    for (int i = 0; i < 12; ++i) spec.ports.append(group(Signal::sdi, QStringLiteral("Port %1").arg(i + 1)));
    auto editor = open(spec, QString(), false);
    editor->activateWindow();
    // The focus given further down needs an active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    QScrollBar* bar = editor->portScroll()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const SpecPortRow& row = editor->portRows().first();
    // The sheet is taller than the screen: its body scrolls to the list first.
    editor->bodyScroll()->ensureWidgetVisible(editor->portScroll(), 0, 0);
    QApplication::processEvents();
    for (QComboBox* field : {row.signal, row.direction}) {
        SCOPED_TRACE(field == row.signal ? "signal" : "direction");
        // Back to the top for each field, so a movement can come from this notch alone.
        bar->setValue(0);
        // One notch down over a field without focus.
        zr::test::wheelOver(field, -1);
        EXPECT_GT(bar->value(), 0);
        EXPECT_TRUE(editor->spec().ports == spec.ports) << "the ports changed";
    }
    bar->setValue(0);
    // Focus is what hands the wheel to the field: the same notch now changes the signal and leaves
    // the list where it is.
    row.signal->setFocus(Qt::TabFocusReason);
    zr::test::wheelOver(row.signal, -1);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_NE(editor->spec().ports.first().signal, Signal::sdi);
}

// Without a reader a library model still takes a dropped PDF, in order to say that reading is
// unavailable. A mounted device has no datasheet box and refuses the drop.
TEST_F(SpecEditorTest, DropsWithoutReader) {
    const QList<QUrl> pdf{QUrl::fromLocalFile(dir.filePath("fiche.pdf"))};
    const QList<QUrl> text{QUrl::fromLocalFile(dir.filePath("notes.txt"))};

    auto mounted = open(model(), QStringLiteral("Conv"), true);
    EXPECT_FALSE(mounted->dropUrls(pdf));

    auto editor = open(model(), QString(), false);
    // No PDF among the files: refused, and the hint keeps its ordinary colour.
    EXPECT_FALSE(editor->dropUrls(text));
    EXPECT_EQ(textColour(editor->hintLabel()), Theme::secondaryText());

    // A real drop event of a PDF: accepted, and the box says reading is not available.
    QMimeData mime;
    // The text file comes first, so accepting the drop means the sheet looks through all the files
    // for a PDF.
    mime.setUrls(text + pdf);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(editor->hintLabel()->text(), SpecEditor::unavailableText());
    EXPECT_EQ(textColour(editor->hintLabel()), shownAs(editor->hintLabel(), Theme::orange()));
    // No read has begun, so saving stays possible.
    EXPECT_FALSE(editor->readState().reading);
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    QDragEnterEvent onMounted(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(mounted.get(), &onMounted);
    EXPECT_FALSE(onMounted.isAccepted());
}

// Follows two reads on one sheet. The first fills the form and offers pictures; the second must
// wipe those when it starts and, having nothing missing, show neither warning nor pictures.
TEST_F(SpecEditorTest, ReadFillsTheWorkingCopyInOneStep) {
    DeviceSpec mine = model();
    mine.brand = QStringLiteral("Maison");
    // A brand found just in the user's library, to show that the reader is given those brands too.
    library->setUserItems({mine});
    auto reader = std::make_shared<FakeReader>();
    auto editor = open(model(), QString(), false);
    editor->setReader(reader);
    EXPECT_TRUE(editor->datasheetButton()->isEnabled());
    EXPECT_EQ(editor->hintLabel()->text(),
              QStringLiteral("ou glissez le PDF ici. Tout reste sur cet ordinateur."));

    // The upper-case extension must be recognised as a PDF.
    const QString first = dir.filePath("a.PDF");
    // Of the three files, the text file is passed over and the first PDF is read; b.pdf is
    // ignored.
    ASSERT_TRUE(editor->dropUrls({QUrl::fromLocalFile(dir.filePath("x.txt")), QUrl::fromLocalFile(first),
                                  QUrl::fromLocalFile(dir.filePath("b.pdf"))}));
    ASSERT_EQ(reader->calls.size(), 1);
    EXPECT_EQ(reader->calls[0].pdf, first);
    EXPECT_TRUE(reader->calls[0].brands.contains(QStringLiteral("Maison")));
    EXPECT_EQ(reader->calls[0].brands.count(QStringLiteral("Maison")), 1);

    // Reading: the button, drops and "Enregistrer" wait; the form stays editable.
    EXPECT_EQ(editor->readState().reading, QStringLiteral("Lecture du PDF…"));
    EXPECT_EQ(editor->hintLabel()->text(), QStringLiteral("Lecture du PDF…"));
    EXPECT_FALSE(editor->datasheetButton()->isEnabled());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // A drop during a read is refused, and the call count below shows that no second read was
    // queued.
    EXPECT_FALSE(editor->dropUrls({QUrl::fromLocalFile(dir.filePath("b.pdf"))}));
    EXPECT_EQ(reader->calls.size(), 1);
    reader->calls[0].progress(QStringLiteral("L'IA locale lit la fiche…"));
    EXPECT_EQ(editor->hintLabel()->text(), QStringLiteral("L'IA locale lit la fiche…"));
    // Typed while the read runs. The result is applied to the copy as it stands then, so the "x"
    // survives as "1080p50x".
    QTest::keyClicks(editor->maxFormatField(), QStringLiteral("x"));

    // Twenty pictures, four more than the sheet keeps.
    reader->calls[0].done(outcome(20));
    const SpecReadState& state = editor->readState();
    EXPECT_FALSE(state.reading);
    EXPECT_EQ(state.pictures.size(), SpecRules::kMaxPictures);
    EXPECT_EQ(state.choice, SpecRules::PictureChoice{});
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    // Values found replace the working copy's; holes, maxFormat and the rest stay.
    const DeviceSpec& s = editor->spec();
    EXPECT_EQ(s.model, QStringLiteral("Teranex Mini"));
    EXPECT_EQ(s.units, 1);
    EXPECT_EQ(s.holes, 5);
    EXPECT_EQ(s.maxFormat, QStringLiteral("1080p50x"));
    EXPECT_EQ(s.id, model().id);
    EXPECT_EQ(s.loueurs, model().loueurs);
    EXPECT_EQ(editor->modelField()->text(), QStringLiteral("Teranex Mini"));
    EXPECT_EQ(editor->brandField()->text(), QStringLiteral("Blackmagic"));
    EXPECT_EQ(editor->measureField(Measure::power)->text(), QStringLiteral("12"));
    // The outcome replaces the confirmed list as a whole with depth and power.
    EXPECT_FALSE(editor->checkedBox(Measure::weight)->isChecked());
    EXPECT_TRUE(editor->checkedBox(Measure::power)->isChecked());
    ASSERT_EQ(editor->portRows().size(), 1);
    EXPECT_EQ(editor->portRows()[0].name->text(), QStringLiteral("HDMI"));

    EXPECT_TRUE(editor->sheetLabel()->isVisible());
    EXPECT_EQ(editor->sheetLabel()->text(),
              QStringLiteral("Fiche lue : relisez chaque valeur et la connectique avant d'enregistrer."));
    EXPECT_EQ(editor->missingLabel()->text(), QStringLiteral("Introuvable, à compléter : poids."));
    EXPECT_EQ(textColour(editor->missingLabel()), shownAs(editor->missingLabel(), Theme::orange()));
    EXPECT_EQ(editor->problemLabel()->text(), QStringLiteral("L'IA locale n'a pas pu lire la connectique."));
    EXPECT_TRUE(editor->picturesLabel()->isVisible());
    EXPECT_EQ(editor->picturesLabel()->text(),
              QStringLiteral("Images du PDF : choisissez la façade et la face arrière."));
    EXPECT_EQ(editor->frontToggles().size(), SpecRules::kMaxPictures);
    EXPECT_EQ(editor->frontToggles()[0]->text(), QStringLiteral("Avant"));
    EXPECT_EQ(editor->rearToggles()[0]->text(), QStringLiteral("Arrière"));

    // A second read clears the pictures, choices and lines until it ends.
    editor->frontToggles()[2]->click();
    // Leaves a choice behind, so that the next read has one to clear.
    EXPECT_EQ(editor->readState().choice.front, 2);
    ASSERT_TRUE(editor->dropUrls({QUrl::fromLocalFile(dir.filePath("b.pdf"))}));
    EXPECT_TRUE(editor->readState().pictures.isEmpty());
    EXPECT_EQ(editor->readState().choice, SpecRules::PictureChoice{});
    EXPECT_FALSE(editor->readState().sheet);
    EXPECT_FALSE(editor->sheetLabel()->isVisible());
    EXPECT_FALSE(editor->missingLabel()->isVisible());
    EXPECT_FALSE(editor->picturesStrip()->isVisible());
    EXPECT_TRUE(editor->frontToggles().isEmpty());

    // A read that found everything: no picture, nothing missing, no problem.
    DatasheetOutcome none = outcome(0);
    none.missing.clear();
    none.aiProblem.reset();
    reader->calls[1].done(none);
    EXPECT_TRUE(editor->sheetLabel()->isVisible());
    EXPECT_FALSE(editor->missingLabel()->isVisible());
    EXPECT_FALSE(editor->problemLabel()->isVisible());
    EXPECT_FALSE(editor->picturesLabel()->isVisible());
}

// The toggles above each picture pick at most one front and one rear. The pictures are written to
// the store on saving, and the store is then asked what it holds.
TEST_F(SpecEditorTest, ChosenPhotosAreStoredOnSave) {
    struct Case {
        const char* name;
        // Clicked in this order. The same picture may serve both sides, a click on another picture
        // moves the side to it, and a second click on the same toggle clears the side.
        QList<std::pair<int, bool>> clicks; // picture index, rear toggle
        bool front;
        bool rear;
        QColor frontColour;
        QColor rearColour;
    };
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    const Case cases[] = {
        {"no choice writes nothing", {}, false, false, {}, {}},
        {"same picture both sides", {{1, false}, {1, true}}, true, true, Qt::green, Qt::green},
        {"front moves to a second picture", {{0, false}, {2, false}}, true, false, Qt::blue, {}},
        {"switched off again", {{0, true}, {0, true}}, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the store's count starts at zero.
        QTemporaryDir bank;
        // Declared before the editor, which holds a pointer to it and so must be destroyed first.
        PhotoStore store(bank.filePath("Photos"), bank.filePath("none"));
        auto reader = std::make_shared<FakeReader>();
        auto editor = open(model(), QString(), false);
        // Replaces the fixture's store, which open() has set.
        editor->setPhotoStore(&store);
        editor->setReader(reader);
        editor->analyse(dir.filePath("fiche.pdf"));
        DatasheetOutcome o = outcome(0);
        for (const QColor& colour : colours)
            o.pictures.append(picture(colour));
        reader->calls[0].done(o);
        for (const auto& [index, rear] : c.clicks)
            (rear ? editor->rearToggles() : editor->frontToggles())[index]->click();
        // The toggles must mirror the choice after the clicks: when the front moves from picture 0
        // to picture 2, the toggle of picture 0 goes off.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(editor->frontToggles()[i]->isChecked(), editor->readState().choice.front == i);
            EXPECT_EQ(editor->rearToggles()[i]->isChecked(), editor->readState().choice.rear == i);
        }
        // The fixture's counter runs on over the cases, so each one checks an increase of one.
        const int before = saved.calls;
        editor->saveButton()->click();
        EXPECT_EQ(saved.calls, before + 1);
        // Counts sides, not pictures: one picture used for both gives 2.
        EXPECT_EQ(store.count(), int(c.front) + int(c.rear));
        // Looked up with the spec that was saved, since the read changed the brand and model after
        // opening.
        const QImage front = store.image(saved.spec, PhotoStore::Side::front);
        const QImage rear = store.image(saved.spec, PhotoStore::Side::rear);
        EXPECT_EQ(!front.isNull(), c.front);
        EXPECT_EQ(!rear.isNull(), c.rear);
        if (c.front) {
            EXPECT_EQ(front.pixelColor(10, 10), c.frontColour);
        }
        if (c.rear) {
            EXPECT_EQ(rear.pixelColor(10, 10), c.rearColour);
        }
    }
}

// A photo that cannot be written must not cost the user the edits: the spec is still handed over,
// once.
TEST_F(SpecEditorTest, PhotoFailureStillSaves) {
    auto reader = std::make_shared<FakeReader>();
    DeviceSpec unnamed = model();
    // Common file systems limit a name to about 255 characters.
    unnamed.id = QString(2000, QLatin1Char('x')); // too long to name a file
    auto editor = open(unnamed, QString(), false);
    editor->setReader(reader);
    editor->analyse(dir.filePath("fiche.pdf"));
    reader->calls[0].done(outcome(2));
    editor->frontToggles()[0]->click();
    editor->saveButton()->click();
    EXPECT_EQ(saved.calls, 1);
    EXPECT_EQ(photos->count(), 0);
}

// Two ways to leave without saving: after a finished read with photos chosen, and in the middle of
// a read. Neither may write a photo or call the save callback.
TEST_F(SpecEditorTest, CancelAfterReadAndCloseDuringRead) {
    auto reader = std::make_shared<FakeReader>();
    {
        // The block ends the editor's life before the next one opens. The reader is shared with
        // the test and outlives both, so their calls add up in one list.
        auto editor = open(model(), QString(), false);
        editor->setReader(reader);
        editor->analyse(dir.filePath("fiche.pdf"));
        reader->calls[0].done(outcome(2));
        editor->frontToggles()[0]->click();
        editor->rearToggles()[1]->click();
        editor->cancelButton()->click();
    }
    EXPECT_EQ(saved.calls, 0);
    EXPECT_EQ(photos->count(), 0);
    EXPECT_TRUE(library->userItems().isEmpty());

    {
        auto editor = open(model(), QString(), false);
        editor->setReader(reader);
        editor->analyse(dir.filePath("fiche.pdf"));
        editor->cancelButton()->click();
    }
    // The read ends after its sheet went: nothing happens.
    reader->calls[1].progress(QStringLiteral("L'IA locale lit la fiche…"));
    // The callbacks run after their editor was destroyed, so they have to notice that it is gone
    // before they touch it.
    reader->calls[1].done(outcome(2));
    EXPECT_EQ(saved.calls, 0);
    EXPECT_EQ(photos->count(), 0);
}

TEST(SpecReadState, KeepsAtMostSixteenPictures) {
    SpecReadState state;
    // Progress before start() is dropped, so a stray report cannot put the state into reading.
    state.progress(QStringLiteral("ignored"));
    EXPECT_FALSE(state.reading);
    state.start();
    EXPECT_EQ(state.reading, QStringLiteral("Lecture du PDF…"));
    DeviceSpec spec;
    spec.model = QStringLiteral("Avant");
    // One picture above the limit of 16.
    DatasheetOutcome o = outcome(17);
    // Applies the outcome to the spec it is given, keeps the pictures and ends the reading state
    // in one call.
    state.finish(spec, o);
    EXPECT_EQ(state.pictures.size(), 16);
    EXPECT_EQ(state.pictures.first(), o.pictures.first());
    // The first sixteen are kept in order and number 16 is dropped. Hues 300 and 320 differ, so
    // the comparison can tell them apart.
    EXPECT_EQ(state.pictures.last(), o.pictures[15]);
    EXPECT_EQ(spec.model, QStringLiteral("Teranex Mini"));
    ASSERT_TRUE(state.sheet);
    EXPECT_EQ(state.sheet->missing, QStringList{QStringLiteral("poids")});
    EXPECT_FALSE(state.reading);
}
