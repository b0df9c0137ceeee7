/*
 * Exercises the window that lists library models whose depth, weight or power is still an
 * estimate. The fixture gives it four built-in models and a store in a temporary folder; the tests
 * filter the rows, export them to CSV and edit them until nothing is left to confirm. Editing
 * saves a user model in the store, and the window then rebuilds its rows from the store and the
 * built-in list together. Exports go through a replaceable file chooser, a fake one or the real
 * dialog.
 */
#include "panels/verifysheet.h"

#include "export/filechooser.h"
#include "library/store.h"
#include "panels/characteristicseditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;

namespace {

// `checked` names the measures already confirmed; the others count as estimates even though each
// has a value. Absent means that none is confirmed.
DeviceSpec model(const QString& id, const QString& brand, const QString& name,
                 std::optional<QList<Measure>> checked = std::nullopt) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = name;
    s.units = 1;
    s.depthMM = 300;
    s.weightKG = 3;
    s.powerW = 50;
    s.checked = checked;
    return s;
}

class VerifySheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale belongs to the whole process, so TearDown puts the C locale back for
        // the tests that follow.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        settings = std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat);
        library = std::make_unique<LibraryStore>(dir.filePath("materiel.json"), *settings);
        // X10 is given before X2 to show that the window sorts: a plain text comparison would also
        // put X10 first, but X2 is expected there. Done has all three measures confirmed and is
        // not listed. Tablette has none confirmed, yet models of the brand "Générique" are not
        // listed either.
        builtin = {model("Acme|X10", "Acme", "X10"), model("Acme|X2", "Acme", "X2", QList<Measure>{Measure::depth}),
                   model("Beta|Done", "Beta", "Done", QList<Measure>{Measure::depth, Measure::weight, Measure::power}),
                   model("Générique|Tablette", "Générique", "Tablette")};
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    std::unique_ptr<VerifySheet> open(const QSet<QString>& used = {}) {
        auto sheet = std::make_unique<VerifySheet>(used, *library, builtin, nullptr);
        sheet->show();
        return sheet;
    }

    // Members are destroyed in reverse order: the store goes before the settings it refers to, and
    // the folder holding the files of both goes last.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LibraryStore> library;
    QList<DeviceSpec> builtin;
};

QStringList names(const QList<LibraryChecks::Row>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out << r.spec.model;
    return out;
}

} // namespace

TEST_F(VerifySheetTest, ListsEstimatesInOrderWithBadgesAndCount) {
    auto sheet = open();
    EXPECT_EQ(sheet->width(), 560);
    EXPECT_EQ(names(sheet->rows()), (QStringList{"X2", "X10"}));
    EXPECT_EQ(sheet->countLabel()->text(), "2 produits");
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    EXPECT_FALSE(sheet->emptyLabel()->isVisible());
    EXPECT_FALSE(sheet->searchField()->text().size());
    EXPECT_FALSE(sheet->onlyUsedBox()->isChecked());
    // X2 has a confirmed depth: one green badge and two orange.
    QList<bool> estimated;
    // The list holds other labels as well; the badges are the ones that carry the "estimated"
    // property. X2 comes first with its depth confirmed (false, true, true), then X10 with three
    // estimates.
    for (QLabel* badge : sheet->list()->widget()->findChildren<QLabel*>())
        if (badge->property("estimated").isValid()) estimated << badge->property("estimated").toBool();
    EXPECT_EQ(estimated, (QList<bool>{false, true, true, true, true, true}));
    // Both words must match: "acme" fits both rows, but "x1" is found in X10 and not in X2.
    QTest::keyClicks(sheet->searchField(), "acme x1");
    EXPECT_EQ(names(sheet->rows()), QStringList{"X10"});
    EXPECT_EQ(sheet->countLabel()->text(), "1 produit");
}

TEST_F(VerifySheetTest, OnlyThisProjectWithNothingUsedShowsTheEmptyState) {
    // The id in use belongs to none of the models, so ticking the box empties the list.
    auto sheet = open({"Other|Thing"});
    sheet->onlyUsedBox()->setChecked(true);
    EXPECT_TRUE(sheet->rows().isEmpty());
    EXPECT_TRUE(sheet->emptyLabel()->isVisible());
    EXPECT_FALSE(sheet->list()->isVisible());
    // French uses the singular for zero.
    EXPECT_EQ(sheet->countLabel()->text(), "0 produit");
    EXPECT_FALSE(sheet->exportButton()->isEnabled());
    auto used = open({"Acme|X2"});
    used->onlyUsedBox()->setChecked(true);
    EXPECT_EQ(names(used->rows()), QStringList{"X2"});
}

TEST_F(VerifySheetTest, ExportWritesTheRowsShownAndAFailureIsShown) {
    auto sheet = open();
    // The search leaves one of the two rows, so the file shows that the export follows the filter
    // and not the whole list.
    QTest::keyClicks(sheet->searchField(), "X10");
    const QString path = dir.filePath("Fiches à vérifier.csv");
    sheet->chooseFile = [&](QWidget*) { return path; };
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark. Texts are quoted and numbers are not, and the
    // weight is written "3.0" with a point even though the default locale is French.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFmarque;modele;hauteur_U;profondeur_mm;poids_kg;puissance_W;a_verifier\n"
                                      "\"Acme\";\"X10\";1;300;3.0;50;\"profondeur, poids, puissance\"\n"));
    // A returned value is the error message. The folder does not exist, so the write fails, and
    // the same message must appear in a box that is a child of the window. The box does not block,
    // or the test would stop here.
    const std::optional<QString> failed = sheet->exportTo(dir.filePath("missing/folder/list.csv"));
    ASSERT_TRUE(failed);
    auto* alert = sheet->findChild<QMessageBox*>("exportFailed");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), *failed);
    sheet->chooseFile = [](QWidget*) { return QString(); }; // cancelled: nothing written
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
}

// "Exporter" asks through the shared save dialog for a CSV file: a name typed without a suffix
// gets ".csv".
TEST_F(VerifySheetTest, ExportAsksForACsvFileThroughTheSharedChooser) {
    {
        // Declared before the guard because the fake writes into it. The empty answer stands for a
        // cancelled dialog, and the end of this scope removes the fake, since the second half
        // needs the real dialog.
        std::vector<SaveRequest> asked;
        FileChooser::FakeGuard fake([&](const SaveRequest& r) {
            asked.push_back(r);
            return QString();
        });
        auto sheet = open();
        QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].suggestedName, QStringLiteral("Fiches à vérifier.csv"));
        EXPECT_EQ(asked[0].suffix, QStringLiteral("csv"));
        EXPECT_TRUE(asked[0].filterName.endsWith(QStringLiteral("(*.csv)")));
    }
    auto sheet = open();
    const QString typed = dir.filePath("liste");
    bool answered = false;
    // The dialog is modal: it is answered from inside its own event loop, and closed whatever
    // happens so that the test cannot hang.
    std::function<void(int)> answer = [&](int tries) {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // `tries` is copied because the parameter is gone when the timer fires. With 250 tries
            // 20 ms apart the dialog has about five seconds to appear; after that nothing is
            // answered and the assertion on `answered` fails.
            if (tries > 0) QTimer::singleShot(20, [&, tries] { answer(tries - 1); });
            return;
        }
        // This is the object name of the name field inside Qt's own file dialog widget.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name) {
            name->setText(typed);
            answered = true;
            // accept() is protected in QFileDialog, so it is called by name as a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        }
        if (dialog->isVisible()) dialog->reject();
    };
    // Must be scheduled before the click, which does not return until the dialog is closed.
    QTimer::singleShot(0, [&] { answer(250); });
    QTest::mouseClick(sheet->exportButton(), Qt::LeftButton);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(QFile::exists(typed + QStringLiteral(".csv")));
    EXPECT_FALSE(QFile::exists(typed));
}

TEST_F(VerifySheetTest, EditingABuiltInModelMakesAUserModelThatLeavesOnceConfirmed) {
    auto sheet = open();
    ASSERT_EQ(sheet->editButtons().size(), 2);
    // Button 0 belongs to X2, the first row. Its depth is confirmed already, so confirming the
    // weight leaves the power, and confirming that as well takes the row away.
    QTest::mouseClick(sheet->editButtons()[0], Qt::LeftButton);
    SpecEditor* editor = sheet->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isMounted());
    EXPECT_NE(editor->datasheetBox(), nullptr);
    editor->checkedBox(Measure::weight)->click();
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_EQ(library->userItems().size(), 1);
    // The user model keeps the built-in id, so it takes the place of the built-in row: there are
    // still two rows, not three.
    EXPECT_EQ(library->userItems()[0].id, "Acme|X2");
    ASSERT_EQ(sheet->rows().size(), 2);
    EXPECT_EQ(sheet->rows()[0].estimated, QList<Measure>{Measure::power});
    // The editor may outlive the click that saves it. This runs the event loop until it is gone,
    // so that the next click opens a new one.
    QTRY_VERIFY(!sheet->editor());
    QTest::mouseClick(sheet->editButtons()[0], Qt::LeftButton);
    ASSERT_NE(sheet->editor(), nullptr);
    sheet->editor()->checkedBox(Measure::power)->click();
    QTest::mouseClick(sheet->editor()->saveButton(), Qt::LeftButton);
    EXPECT_EQ(names(sheet->rows()), QStringList{"X10"});
}
