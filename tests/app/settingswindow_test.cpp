/*
 * Tests the settings window in both directions: a click or key press must reach the key-value
 * store, and a change made through AppSettings must show in a window that is already open. The
 * fixture gives each test its own INI file in a temporary directory, one AppSettings over it, and
 * a window whose logo chooser opens no dialog. Backup copies go to Archives::folder(), which takes
 * nothing from the fixture, so that folder is removed around each test. Tests that need a raw
 * value in the store write it before they build the window that reads it.
 */
#include "app/archives.h"
#include "app/settingswindow.h"
#include "app/theme.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>

using zr::AppSettings;
using Slot = zr::AppSettings::LogoSlot;

namespace {

class SettingsWindowTest : public ::testing::Test {
protected:
    // The order of these three members matters: store builds its path from dir, and settings is
    // given a pointer to store, so each must be constructed after the one it uses. Destruction
    // runs the other way, so the store is gone before the temporary directory is removed.
    QTemporaryDir dir;
    QSettings store{dir.filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{&store, dir.filePath("ZelvarRack")};

    // Cleared before as well as after, so that copies left by a run that stopped halfway don't add
    // to the counts. It also means the folder is absent when a test starts, which
    // ShowingTheFolderNeverCreatesIt relies on.
    void SetUp() override { QDir(zr::Archives::folder()).removeRecursively(); }
    void TearDown() override { QDir(zr::Archives::folder()).removeRecursively(); }

    // A window whose logo buttons take the given file instead of asking.
    std::unique_ptr<zr::SettingsWindow> window(const QString& chosenFile = {}) {
        auto w = std::make_unique<zr::SettingsWindow>(settings);
        // The path is captured by value because the chooser outlives this call. The fixture is
        // captured by pointer, so the window must be destroyed before it, as a local of a test
        // body is. With no path the chooser changes nothing, like a dialog that was cancelled.
        w->setLogoChooser([this, chosenFile](Slot slot) {
            if (!chosenFile.isEmpty()) settings.setLogoFromFile(slot, chosenFile);
        });
        return w;
    }

    // Writes a 30 × 20 picture of one colour and returns its path. The logo tests use that size to
    // tell a chosen logo from the built-in one. The file is named after the colour without its #,
    // so blue gives 0000ff.png, and asking twice for one colour writes the same file again.
    QString imageFile(QColor color) {
        QImage image(30, 20, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(color.name().mid(1) + ".png");
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A copy of `bytes` bytes in the Archives folder.
    void addCopy(const QUuid& project, const QDateTime& when, int bytes) {
        // Copies sit in one subfolder per project, named by its id in upper case without braces.
        const QDir folder(
            QDir(zr::Archives::folder()).filePath(project.toString(QUuid::WithoutBraces).toUpper()));
        QDir().mkpath(folder.path());
        // The name is made from the time, so calls for one project use different times: WriteOnly
        // would truncate a file of the same name, not add a second one.
        QFile f(folder.filePath(zr::Archives::fileName(when, "Régie")));
        // An ASSERT in a helper returns from the helper alone. The test goes on, and its counts
        // then come out short.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
};

TEST_F(SettingsWindowTest, ThreeTabsAndNothingWrittenByOpening) {
    auto w = window();
    w->show();
    // Visits the tabs while the window is visible, so that code run when a tab is shown is also
    // covered by the check that no key was written.
    for (int i = 0; i < 3; ++i)
        w->tabs()->setCurrentIndex(i);
    // The size is read after all three tabs were shown: the content of none of them may stretch
    // the window.
    EXPECT_EQ(w->size(), QSize(520, 600));
    ASSERT_EQ(w->tabs()->count(), 3);
    EXPECT_EQ(w->tabs()->tabText(0), "Général");
    EXPECT_EQ(w->tabs()->tabText(1), "Sauvegardes");
    EXPECT_EQ(w->tabs()->tabText(2), "Identité");
    EXPECT_TRUE(store.allKeys().isEmpty());
    // An empty store reads as the dark appearance, and the default is shown without being saved.
    EXPECT_EQ(w->appearanceBox()->currentText(), "Sombre");
}

TEST_F(SettingsWindowTest, EscapeAndControlWCloseIt) {
    struct Keys {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Keys cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
    };
    for (const Keys& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each key, because the key of the previous round closed its window.
        auto w = window();
        w->show();
        w->activateWindow();
        // Shortcuts are matched in the active window, so the key press has to wait until the
        // platform has activated it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // From a field of the window as well.
        w->tabs()->setCurrentIndex(2);
        QLineEdit* field = w->tabs()->currentWidget()->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        field->setFocus();
        // The key goes to a line edit that has the focus. The field sees it first and must not
        // keep it from the window.
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(SettingsWindowTest, AppearanceChoicesStoreTheirNames) {
    // Written straight to the store: the capital makes it none of the known names. The box then
    // selects nothing, and the stored text is returned as it stands, neither corrected nor
    // replaced by the default.
    store.setValue("zlr.appearance", "Dark");
    auto w = window();
    EXPECT_EQ(w->appearanceBox()->currentIndex(), -1); // none of the three
    EXPECT_EQ(settings.appearance(), "Dark");
    const QStringList stored = {"dark", "light", "system"};
    for (int i = 0; i < 3; ++i) {
        // setCurrentIndex signals only a change. The box starts at -1, so choosing 0 is a change
        // too and writes "dark".
        w->appearanceBox()->setCurrentIndex(i);
        EXPECT_EQ(store.value("zlr.appearance").toString(), stored[i]);
    }
    EXPECT_EQ(w->appearanceBox()->itemText(0), "Sombre");
    EXPECT_EQ(w->appearanceBox()->itemText(1), "Clair");
    EXPECT_EQ(w->appearanceBox()->itemText(2), "Système");
}

TEST_F(SettingsWindowTest, ThePercentageIsTheRoundedScale) {
    struct Case {
        double scale;
        QString shown;
    };
    // 1.0 + 0.1 + 0.1 comes out slightly above 1.2 in binary floating point, so the percentage has
    // to be rounded to give 120.
    const Case cases[] = {
        {0.8, "80 %"}, {1.6, "160 %"}, {1.0 + 0.1 + 0.1, "120 %"}, {1.25, "125 %"}, {1.0, "100 %"}};
    auto w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(zr::SettingsWindow::percentText(c.scale), c.shown);
        settings.setLabelScale(c.scale);
        // A slider position is a whole number of tenths, so 1.25 has none. The label must come
        // from the stored scale to show 125 % and not 120 % or 130 %.
        EXPECT_EQ(w->scaleLabel()->text(), c.shown);
    }
    // the slider moves by tenths from 0.8 to 1.6 and writes at once
    EXPECT_EQ(w->scaleSlider()->minimum(), 8);
    EXPECT_EQ(w->scaleSlider()->maximum(), 16);
    w->scaleSlider()->setValue(14);
    EXPECT_DOUBLE_EQ(settings.labelScale(), 1.4);
    EXPECT_EQ(w->scaleLabel()->text(), "140 %");
}

TEST_F(SettingsWindowTest, TogglesWriteThrough) {
    auto w = window();
    w->contrastBox()->click();
    w->lightExportsBox()->click();
    EXPECT_TRUE(settings.highContrast());
    EXPECT_TRUE(settings.lightExports());
    w->contrastBox()->click();
    EXPECT_FALSE(settings.highContrast());
    EXPECT_EQ(w->contrastBox()->text(), "Contraste renforcé (étiquettes opaques, traits plus épais)");
}

TEST_F(SettingsWindowTest, TheAccentIsStoredOpaqueAndCancellingPutsItBack) {
    auto w = window();
    w->show();
    w->accentButton()->click();
    QColorDialog* dialog = w->accentDialog();
    ASSERT_TRUE(dialog);
    // The colour is applied while the dialog is still open. Only red, green and blue are kept: 10,
    // 20, 30 become 0A, 14, 1E, and the alpha of 100 is dropped.
    dialog->setCurrentColor(QColor(10, 20, 30, 100));
    EXPECT_EQ(settings.accentHex(), "#0A141E");
    // Rejecting must undo what was already written, so the accent returns to its value from before
    // the dialog opened, here the default of an empty store.
    dialog->reject();
    EXPECT_EQ(settings.accentHex(), "#1F94FF");

    w->accentButton()->click();
    // The dialog is asked for again after the second click, since the pointer from the first round
    // need not be valid once that dialog was rejected.
    ASSERT_TRUE(w->accentDialog());
    w->accentDialog()->setCurrentColor(QColor(255, 128, 0, 40));
    w->accentDialog()->accept();
    EXPECT_EQ(settings.accentHex(), "#FF8000");
}

TEST_F(SettingsWindowTest, TurningCopiesOffDisablesTheStepperAndKeepsItsValue) {
    store.setValue("zlr.archivesKeep", 45);
    auto w = window();
    zr::BackupSettings* b = w->backups();
    EXPECT_TRUE(b->enabledBox()->isChecked());
    // Switching the copies off leaves the number alone, in the store and on the disabled stepper,
    // so switching them on again brings back 45 and not the default.
    b->enabledBox()->click();
    EXPECT_EQ(store.value("zlr.archivesEnabled"), QVariant(false));
    EXPECT_FALSE(b->stepper()->isEnabled());
    EXPECT_EQ(b->stepper()->label()->text(), "Copies gardées par projet : 45");
    EXPECT_EQ(store.value("zlr.archivesKeep").toInt(), 45);
    b->enabledBox()->click();
    EXPECT_TRUE(b->stepper()->isEnabled());
}

TEST_F(SettingsWindowTest, TheStepperMovesByFiveWithinItsRangeAndShowsAnyStoredValue) {
    struct Case {
        const char* name;
        QVariant stored;
        QString shown;
        bool up, down;
        // Empty where the button is disabled, so there is no click to test.
        std::optional<int> afterUp, afterDown;
    };
    // A stored number outside 5 to 200 is shown as it is, and a step brings it into the range: 250
    // goes down to 200, not 245, while 3 goes up by the plain five to 8. A button is disabled once
    // the value is at or past its end, so 3 can't go down.
    const Case cases[] = {
        {"absent", QVariant(), "30", true, true, 35, 25},
        {"lowest", 5, "5", true, false, 10, std::nullopt},
        {"highest", 200, "200", false, true, std::nullopt, 195},
        {"below the range", 3, "3", true, false, 8, std::nullopt},
        {"above the range", 250, "250", false, true, std::nullopt, 200},
        {"zero", 0, "0", true, false, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store lasts for the whole loop, so it is emptied to leave each case with its own
        // value alone. The window is built afterwards and reads that value.
        store.clear();
        if (c.stored.isValid()) store.setValue("zlr.archivesKeep", c.stored);
        auto w = window();
        zr::KeepStepper* s = w->backups()->stepper();
        EXPECT_EQ(s->label()->text(), "Copies gardées par projet : " + c.shown);
        EXPECT_EQ(s->upButton()->isEnabled(), c.up);
        EXPECT_EQ(s->downButton()->isEnabled(), c.down);
        if (c.afterUp) {
            s->upButton()->click();
            EXPECT_EQ(store.value("zlr.archivesKeep").toInt(), *c.afterUp);
            // Back to the starting number, so that the step down is measured from it: in the
            // "absent" case 30 goes to 35, is put back to 30 and then drops to 25.
            s->setValue(c.stored.isValid() ? c.stored.toInt() : 30);
        }
        if (c.afterDown) {
            s->downButton()->click();
            EXPECT_EQ(store.value("zlr.archivesKeep").toInt(), *c.afterDown);
        }
    }
}

TEST_F(SettingsWindowTest, TheSummaryTakesThePluralFromTwoCopies) {
    // French keeps the singular for zero, so the plural starts at two.
    EXPECT_TRUE(zr::BackupSettings::summaryText(0, 0).startsWith("0 copie · "));
    EXPECT_TRUE(zr::BackupSettings::summaryText(1, 10).startsWith("1 copie · "));
    EXPECT_TRUE(zr::BackupSettings::summaryText(2, 10).startsWith("2 copies · "));
    // The size is worded by the recovery window's own function, so the same bytes read the same in
    // both places.
    EXPECT_EQ(zr::BackupSettings::summaryText(2, 1500), "2 copies · " + zr::RecoveryWindow::sizeText(1500));
}

TEST_F(SettingsWindowTest, CopiesAreCountedWhenTheTabIsShownAndAfterTheSheetCloses) {
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const QDateTime t(QDate(2025, 1, 2), QTime(3, 4, 5));
    // Two projects and three files, 100 + 200 + 50 = 350 bytes: the totals run over the folders of
    // both projects.
    addCopy(a, t, 100);
    addCopy(a, t.addSecs(600), 200);
    addCopy(b, t, 50);
    auto w = window();
    w->show();
    w->tabs()->setCurrentWidget(w->backups());
    EXPECT_EQ(w->backups()->count(), 3);
    EXPECT_EQ(w->backups()->size(), 350);
    EXPECT_TRUE(w->backups()->summaryLabel()->text().startsWith("3 copies · "));

    addCopy(b, t.addSecs(900), 10); // saved meanwhile: counted at the next refresh
    EXPECT_EQ(w->backups()->count(), 3);
    w->backups()->recoverButton()->click();
    zr::RecoveryWindow* sheet = w->backups()->recoverySheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The sheet lists the fourth copy, which the tab had not counted yet.
    EXPECT_EQ(sheet->entries().size(), 4);
    sheet->close();
    // Closing only schedules the sheet for deletion. No event loop runs here, so the deferred
    // delete is delivered by hand before recoverySheet() is expected to give null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->backups()->recoverySheet());
    EXPECT_EQ(w->backups()->count(), 4);
    EXPECT_EQ(w->backups()->size(), 360);

    // showing the tab again recounts as well
    addCopy(b, t.addSecs(1900), 40);
    // Leaves the tab first: making the current tab current again is no change and would not show
    // it anew.
    w->tabs()->setCurrentIndex(0);
    w->tabs()->setCurrentWidget(w->backups());
    EXPECT_EQ(w->backups()->count(), 5);
}

TEST_F(SettingsWindowTest, ClosingTheWindowWithTheSheetOpenIsSafe) {
    auto w = window();
    w->show();
    w->tabs()->setCurrentWidget(w->backups());
    w->backups()->recoverButton()->click();
    // A QPointer turns null when its object is destroyed. No events are delivered after reset(),
    // so null means that the sheet went together with the window and not later.
    QPointer<zr::RecoveryWindow> sheet = w->backups()->recoverySheet();
    ASSERT_TRUE(sheet);
    w.reset();
    EXPECT_FALSE(sheet);
}

TEST_F(SettingsWindowTest, ShowingTheFolderNeverCreatesIt) {
    auto w = window();
    QStringList opened;
    w->backups()->setFolderOpener([&](const QString& path) { opened << path; });
    // The folder is absent at this point, so the first click must neither call the opener nor
    // create the folder.
    w->backups()->folderButton()->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(zr::Archives::folder()));
    QDir().mkpath(zr::Archives::folder());
    w->backups()->folderButton()->click();
    EXPECT_EQ(opened, QStringList{zr::Archives::folder()});
}

TEST_F(SettingsWindowTest, TheClientToggleWaitsForAClientLogo) {
    // Switched off first, so that choosing a logo can be seen to switch it on.
    settings.setUseClientLogo(false);
    auto w = window(imageFile(Qt::blue));
    EXPECT_FALSE(w->clientLogoBox()->isEnabled());
    EXPECT_FALSE(w->clientLogoBox()->isChecked());
    EXPECT_FALSE(w->logoRow(Slot::client)->removeButton()->isEnabled());
    EXPECT_FALSE(settings.useClientLogo());

    // The click runs the chooser given in window(), which stores the file through settings. It
    // returns nothing, so the window has to learn of the new logo from settings.
    w->logoRow(Slot::client)->chooseButton()->click();
    EXPECT_TRUE(w->clientLogoBox()->isEnabled());
    EXPECT_TRUE(w->clientLogoBox()->isChecked());
    EXPECT_TRUE(settings.useClientLogo());
    EXPECT_TRUE(w->logoRow(Slot::client)->removeButton()->isEnabled());

    w->logoRow(Slot::client)->removeButton()->click();
    EXPECT_FALSE(settings.clientLogo());
    EXPECT_FALSE(w->clientLogoBox()->isEnabled());
    EXPECT_TRUE(w->clientLogoBox()->isChecked()); // the flag stays as it was
}

TEST_F(SettingsWindowTest, ProviderAndCaseRowsFallBackOnOtherLogos) {
    auto w = window(imageFile(Qt::green));
    const auto defaultSize = AppSettings::defaultCompanyLogo()->size();
    // nothing chosen: both rows show the built-in logo and can be "removed" without effect
    for (Slot slot : {Slot::company, Slot::flightcase}) {
        ASSERT_TRUE(w->logoRow(slot)->image());
        EXPECT_EQ(w->logoRow(slot)->image()->size(), defaultSize);
        EXPECT_TRUE(w->logoRow(slot)->removeButton()->isEnabled());
    }
    EXPECT_EQ(w->caseNote()->text(), "Sans choix, le logo prestataire est utilisé.");
    w->logoRow(Slot::company)->removeButton()->click();
    EXPECT_EQ(w->logoRow(Slot::company)->image()->size(), defaultSize);

    // a chosen provider logo shows in both rows
    w->logoRow(Slot::company)->chooseButton()->click();
    EXPECT_EQ(w->logoRow(Slot::company)->image()->size(), QSize(30, 20));
    EXPECT_EQ(w->logoRow(Slot::flightcase)->image()->size(), QSize(30, 20));
    EXPECT_EQ(w->caseNote()->text(), "Sans choix, le logo prestataire est utilisé.");

    // the case's own logo
    settings.setUseCaseLogo(false);
    // Set through settings, because the chooser of this window would hand over the green file
    // again.
    ASSERT_TRUE(settings.setLogoFromFile(Slot::flightcase, imageFile(Qt::red)));
    EXPECT_TRUE(w->caseLogoBox()->isChecked());
    EXPECT_EQ(w->caseNote()->text(), "Logo propre aux caisses.");
    // The red file is 30 × 20 like the green one, so here the colour tells which logo is shown.
    EXPECT_EQ(w->logoRow(Slot::flightcase)->image()->pixelColor(1, 1), QColor(Qt::red));
    w->logoRow(Slot::flightcase)->removeButton()->click();
    EXPECT_EQ(w->logoRow(Slot::flightcase)->image()->size(), QSize(30, 20));
}

TEST_F(SettingsWindowTest, TheClientNameIsWrittenAsItIsTyped) {
    auto w = window();
    w->show();
    QTest::keyClicks(w->companyField(), "Z");
    // keyClicks is built around plain ASCII characters, so é is sent as a key event that carries
    // its own text.
    QTest::sendKeyEvent(QTest::Click, w->companyField(), Qt::Key_Eacute, QStringLiteral("é"), Qt::NoModifier);
    QTest::keyClicks(w->companyField(), "nith");
    // Neither Enter nor a loss of focus ended the editing, so the typing itself must have written
    // the name.
    EXPECT_EQ(settings.company(), "Zénith");
    settings.setCompany("Autre");
    EXPECT_EQ(w->companyField()->text(), "Autre");
}

// Each tab as a picture, for a person to look at.
TEST_F(SettingsWindowTest, Screenshots) {
    // Gives the pictures something to show: a label scale of 120 % and one saved copy in the
    // summary.
    settings.setLabelScale(1.2);
    addCopy(QUuid::createUuid(), QDateTime::currentDateTime(), 12345);
    QDir().mkpath(ZR_TEST_OUTPUT);
    // In the order of the tabs, since one index picks both the tab and the file name.
    const QString names[] = {"general", "backups", "identity"};
    for (auto scheme : {zr::ColorScheme::light, zr::ColorScheme::dark}) {
        auto w = window();
        w->setPalette(zr::Theme::palette(scheme));
        w->show();
        // Light pictures get no suffix, so settings-general.png lies beside
        // settings-general-dark.png, six files in all.
        const QString suffix = scheme == zr::ColorScheme::dark ? "-dark.png" : ".png";
        for (int i = 0; i < 3; ++i) {
            w->tabs()->setCurrentIndex(i);
            EXPECT_TRUE(w->grab().save(QDir(ZR_TEST_OUTPUT).filePath("settings-" + names[i] + suffix)));
        }
    }
}

} // namespace
