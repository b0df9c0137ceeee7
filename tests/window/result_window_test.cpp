// The result tab on a real window with the demonstration project: every panel, the power
// circuits' commands with their undo titles, a click on a finding, the seven export controls
// through a stand-in file chooser, the reminder before the PDF, and pictures in both schemes.

#include "app/foldpanel.h"
#include "app/settings.h"
#include "app/theme.h"
#include "editor/estimatereminder.h"
#include "editor/mainarea.h"
#include "editor/resultpanels.h"
#include "export/exportsave.h"
#include "export/filechooser.h"
#include "library/sample.h"
#include "model/coding.h"
#include "power/auditpanel.h"
#include "power/findinglist.h"
#include "power/blankspanel.h"
#include "power/powerpanel.h"
#include "power/thermalpanel.h"
#include "power/upspanel.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QToolButton>

using namespace zr;
using namespace zr::test;

namespace {

// Opens the demonstration project in a real window, cables it, and walks the result tab from its
// panels to its exports, comparing widgets, model and undo titles along the way. The fixture puts
// shared settings into a known state before the test and clears the reminder choice afterwards.
// File choosers and alerts are replaced by lambdas that record each request, so no dialog waits
// for a user and the order of exports can be compared as a list. Pictures go to the output folder,
// exports to a temporary one.
class ResultTab : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_folder = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("window"));
        QDir().mkpath(m_folder);
        ASSERT_TRUE(m_exports.isValid());
        // A stored choice to skip the reminder would let the first PDF export go straight to the
        // chooser, and the reminder checks would fail.
        AppSettings::shared().store()->remove(skipEstimateReminderKey());
        // Fold states are shared too; a section left folded would hide the controls the test
        // clicks.
        for (const char* key : {"thermal", "blanks", "audit", "ups", "power", "totals", "export"})
            FoldStates::shared().setFolded(QString::fromLatin1(key), false);
    }
    void TearDown() override {
        // The test ticks the reminder's checkbox, so the key is removed again to keep that choice
        // from reaching other tests.
        AppSettings::shared().store()->remove(skipEstimateReminderKey());
        WindowFixture::TearDown();
    }
    // The checks here are EXPECT because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    DocumentWindow* openDemonstration() {
        QSaveFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodeProject(Sample::project()).value());
        // QSaveFile writes to a temporary file and puts it at m_path only on commit, so the commit
        // must come before openFile.
        EXPECT_TRUE(file.commit());
        DocumentWindow* window = m_controller->openFile(m_path);
        EXPECT_TRUE(window);
        window->resize(1500, 1900);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        settle();
        // Cabling runs before the result tab is opened, because the test expects a cable total
        // above zero.
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier); // automatic cabling
        settle();
        window->editor()->controller()->setSide(SideTab::result);
        settle();
        return window;
    }
    QString lastUndo(EditorView* view) const {
        QUndoStack* undo = view->controller()->undoStack();
        // index() counts the commands in effect, so the last one sits at index - 1: with three
        // applied, text(2). At 0 nothing is applied and the title is empty.
        return undo->index() > 0 ? undo->text(undo->index() - 1) : QString();
    }
    QImage shot(QWidget* w, const QString& name) {
        settle();
        const QImage image = w->grab().toImage();
        EXPECT_TRUE(image.save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
        return image;
    }

    QString m_folder;
    // Removed with its content when the fixture is destroyed, unlike the pictures in m_folder.
    QTemporaryDir m_exports;
};

} // namespace

TEST_F(ResultTab, PanelsCommandsExportsAndReminder) {
    DocumentWindow* window = openDemonstration();
    ASSERT_TRUE(window);
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    ResultPanels* results = view->sidebar()->results();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(view->sidebar()->currentPage(), results);
    EXPECT_TRUE(results->audit()->isVisible());
    EXPECT_TRUE(results->thermal()->isVisible());
    EXPECT_TRUE(results->blanks()->isVisible());
    EXPECT_TRUE(results->power()->isVisible());
    EXPECT_TRUE(results->totalsSection()->isVisible());
    EXPECT_TRUE(results->exportSection()->isVisible());
    // Totals are compared as displayed text; entry 0 shows the devices and entry 5 the cables.
    EXPECT_EQ(results->totals()[0]->text(), QString::number(editor.rack().devices.size()));
    EXPECT_EQ(results->totals()[5]->text(), QString::number(editor.rack().cables.size()));
    EXPECT_GT(editor.rack().cables.size(), 0);

    // Pictures of the tab in both schemes.
    const QString appearance = AppSettings::shared().appearance();
    AppSettings::shared().setAppearance(QStringLiteral("light"));
    const QImage light = shot(view->sidebar(), QStringLiteral("result-tab-light"));
    AppSettings::shared().setAppearance(QStringLiteral("dark"));
    const QImage dark = shot(view->sidebar(), QStringLiteral("result-tab-dark"));
    // The user's appearance is put back before the next ASSERT, which could otherwise leave the
    // test with the dark scheme still set.
    AppSettings::shared().setAppearance(appearance);
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light.size(), dark.size());
    // One pixel in the middle, five rows above the bottom edge, stands for the background; its
    // grey level must be higher in the light picture.
    EXPECT_GT(qGray(light.pixel(light.width() / 2, light.height() - 5)),
              qGray(dark.pixel(dark.width() / 2, dark.height() - 5)));

    // The power panel's commands, each one undo step.
    QTest::mouseClick(results->power()->addButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(lastUndo(view), QStringLiteral("Ajouter un départ"));
    // Circuits are optional in the rack, and an unset list counts as empty.
    const qsizetype circuits = editor.rack().circuits.value_or(QList<Circuit>()).size();
    EXPECT_EQ(results->power()->blocks().size(), static_cast<size_t>(circuits));
    QTest::mouseClick(results->power()->distributeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(lastUndo(view), QStringLiteral("Répartir sur les départs"));
    // Typing a circuit's name letter by letter keeps the field.
    QLineEdit* name = results->power()->blocks()[0].name;
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("FOH"));
    settle();
    // Each letter changes the model and so updates the panel. The same pointer afterwards shows
    // that the field was kept, since a rebuilt one would have dropped the focus after the first
    // letter.
    EXPECT_EQ(results->power()->blocks()[0].name, name);
    EXPECT_EQ(editor.rack().circuits->front().name, QStringLiteral("FOH"));
    EXPECT_EQ(lastUndo(view), QStringLiteral("Départ"));

    // A click on a finding that names a device selects it, the tab stays.
    FindingList* findings = results->audit()->list();
    qsizetype finding = -1;
    // The search ends at the first finding with a device. If the list is hidden or has none,
    // finding stays -1 and the click is skipped.
    for (qsizetype i = 0; findings->isVisible() && i < findings->count() && finding < 0; ++i)
        if (findings->finding(i).device) finding = i;
    if (finding >= 0) {
        // Cleared first, so that a selection found afterwards can only come from the click.
        editor.setSelection(std::nullopt);
        QTest::mouseClick(findings, Qt::LeftButton, {}, findings->rowRect(finding).topLeft() + QPoint(20, 5));
        settle();
        EXPECT_TRUE(editor.selection().has_value());
        EXPECT_EQ(editor.side(), SideTab::result);
    }

    // The exports, through a stand-in chooser.
    QStringList asked;
    // The guard's lambda holds asked by reference, so the list is declared before it and outlives
    // it. The path returned keeps the suggested name, so a repeated name overwrites the earlier
    // file.
    FileChooser::FakeGuard fake([&](const SaveRequest& r) {
        asked << r.suggestedName;
        return m_exports.filePath(r.suggestedName);
    });
    QStringList alerts;
    ExportAlert::FakeGuard alert([&](const QString& s) { alerts << s; });

    // The toolbar's "Export PDF": the reminder first, since the sample's values are estimated.
    QPushButton* toolbar = view->mainArea()->exportButton();
    QTest::mouseClick(toolbar, Qt::LeftButton);
    settle();
    EstimateReminder* reminder = results->reminder();
    ASSERT_NE(reminder, nullptr);
    EXPECT_TRUE(reminder->isVisible());
    // The chooser must not be asked until the reminder is accepted.
    EXPECT_TRUE(asked.isEmpty());
    shot(reminder, QStringLiteral("estimate-reminder"));
    reminder->skipToggle()->setChecked(true);
    QTest::mouseClick(reminder->proceedButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Racks vidéo.pdf")});
    // Not again once "Ne plus me le rappeler" was chosen.
    QTest::mouseClick(results->pdfButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(results->reminder(), nullptr);
    // Two requests now, one from the toolbar and one from the panel's button, the second without a
    // reminder.
    EXPECT_EQ(asked.size(), 2);

    for (QAction* a : results->imageMenu()->actions()) a->trigger();
    // Separators and disabled entries are passed over, so only usable exports add a name to the
    // list.
    for (QAction* a : results->siblingMenu()->actions())
        if (a->isEnabled() && !a->isSeparator()) a->trigger();
    QTest::mouseClick(results->checklistButton(), Qt::LeftButton);
    QTest::mouseClick(results->csvButton(), Qt::LeftButton);
    settle();
    // On failure the collected alert texts are printed, which tells which export went wrong.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    const QStringList expected{"Racks vidéo.pdf", "Racks vidéo.pdf", "Régie vidéo — avant.png",
                               "Régie vidéo — arrière.png", "Régie vidéo — avant et arrière.png",
                               "Catalogue pour Pellodan.csv", "Racks pour Tovrinn.csv", "Préparation.pdf",
                               "Régie vidéo.csv"};
    // The whole list is compared, order included: nine requests, following the triggers above and
    // the order of the menus.
    EXPECT_EQ(asked, expected);
    for (const QString& file : expected) {
        SCOPED_TRACE(file.toStdString());
        // QFileInfo gives size 0 for a missing file, so this catches both absent and nearly empty
        // exports. The PDF listed twice is one file, checked twice.
        EXPECT_GT(QFileInfo(m_exports.filePath(file)).size(), 20);
    }
}
