/*
 * Checks a panel of four text fields that edits a ProjectInfo. Typing makes the panel hand a
 * mutation to its callback; the fixture applies that mutation to its own copy and counts it, so a
 * test can compare both the stored value and the number of calls. Values travel the other way
 * through setInfo(), which must not come back as an edit. A test has to call build() before it
 * touches the panel.
 */
#include "power/projectinfopanel.h"

#include "app/foldpanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;

namespace {

class ProjectInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("folds.ini")), QSettings::IniFormat);
        m_folds = std::make_unique<FoldStates>(m_settings.get());
    }

    // A panel whose callback applies each mutation to `m_stored` and counts the calls.
    void build(const ProjectInfo& info = ProjectInfo{}) {
        m_stored = info;
        m_panel = std::make_unique<ProjectInfoPanel>(
            info,
            [this](std::function<void(ProjectInfo&)> body) {
                ++m_calls;
                body(m_stored);
            },
            nullptr, m_folds.get());
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        // Keyboard focus needs an active window: without this, hasFocus() would stay false.
        m_panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel.get()));
    }

    // Members are destroyed in reverse order, so the panel goes before the fold states it points
    // to, those before their settings, and the directory last.
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<FoldStates> m_folds;
    std::unique_ptr<ProjectInfoPanel> m_panel;
    ProjectInfo m_stored;
    int m_calls = 0;
};

} // namespace

TEST_F(ProjectInfoPanelTest, FieldsShowTheInformationUnderTheirPlaceholders) {
    // The spaces around Olympia show that the venue is not trimmed for display.
    build(ProjectInfo{QStringLiteral("Festival"), QStringLiteral("12 mai"), QStringLiteral(" Olympia "),
                      QStringLiteral("Léa")});
    struct Case {
        int index;
        const char* placeholder;
        const char* text;
    };
    const Case cases[] = {
        {0, "Événement", "Festival"},
        {1, "Date", "12 mai"},
        {2, "Lieu", " Olympia "},
        {3, "Contact", "Léa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeholder);
        EXPECT_EQ(m_panel->field(c.index)->placeholderText(), QString::fromUtf8(c.placeholder));
        EXPECT_EQ(m_panel->field(c.index)->text(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(m_panel->note()->text(),
              QStringLiteral("Repris sur la couverture et en bas de chaque page du PDF."));
    EXPECT_EQ(m_panel->section()->key(), QStringLiteral("projectInfo"));
    EXPECT_FALSE(m_panel->section()->folded());
    // Filling the fields at construction must not count as an edit.
    EXPECT_EQ(m_calls, 0);
}

TEST_F(ProjectInfoPanelTest, EachKeystrokeSetsOneFieldAsTyped) {
    build(ProjectInfo{QStringLiteral("Festival"), QString(), QString(), QString()});
    QLineEdit* venue = m_panel->venueField();
    venue->setFocus();
    QTest::keyClicks(venue, QStringLiteral(" Lyon "));
    // " Lyon " has six characters, spaces included, hence six mutations.
    EXPECT_EQ(m_calls, 6);
    EXPECT_EQ(m_stored,
              (ProjectInfo{QStringLiteral("Festival"), QString(), QStringLiteral(" Lyon "), QString()}));
}

TEST_F(ProjectInfoPanelTest, ANewValueLeavesTheFieldBeingTypedAlone) {
    build();
    QLineEdit* contact = m_panel->contactField();
    contact->setFocus();
    QTest::keyClicks(contact, QStringLiteral("Lea"));
    // QLineEdit::setText() moves the cursor to the end, even for equal text, so a cursor still at
    // 1 proves the field was not rewritten.
    contact->setCursorPosition(1);
    // The project comes back with what was typed, and another window's change of the event.
    ProjectInfo fromProject = m_stored;
    fromProject.event = QStringLiteral("Tournée");
    m_panel->setInfo(fromProject);
    EXPECT_EQ(m_panel->eventField()->text(), QStringLiteral("Tournée"));
    EXPECT_TRUE(contact->hasFocus());
    EXPECT_EQ(contact->cursorPosition(), 1);
    // Shown values are not reported back.
    EXPECT_EQ(m_calls, 3);
    // An empty value empties every field.
    m_panel->setInfo(ProjectInfo{});
    // This includes the contact field, which still has the focus: focus does not shield a field
    // whose value differs.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_panel->field(i)->text().isEmpty());
    EXPECT_EQ(m_calls, 3);
}
