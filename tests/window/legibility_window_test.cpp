// What a new user reads at the smallest window the program allows and at a usual size, in both
// appearances: the inspector, the characteristics sheet, the cables list with a problem, the
// newer-format alert and the three single windows. The pictures go to the test output folder for a
// person to look at; the checks hold what the pictures must show.

#include "app/settings.h"
#include "app/theme.h"
#include "app/windowplace.h"
#include "cabling/cableslist.h"
#include "editor/mainarea.h"
#include "editor/rackpanels.h"
#include "library/sample.h"
#include "model/coding.h"
#include "panels/characteristicseditor.h"
#include "panels/groupspanel.h"
#include "panels/inspectorpanel.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace zr;
using namespace zr::test;

namespace {

struct Look {
    QSize size;
    const char* scheme;
    QString name() const {
        return QStringLiteral("%1x%2-%3")
            .arg(size.width())
            .arg(size.height())
            .arg(QString::fromLatin1(scheme));
    }
};

const Look kLooks[] = {
    {{1100, 700}, "light"},
    {{1100, 700}, "dark"},
    {{1500, 940}, "light"},
    {{1500, 940}, "dark"},
};

class Legibility : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_folder = QDir(QStringLiteral(ZR_TEST_OUTPUT)).filePath(QStringLiteral("window/legibility"));
        QDir().mkpath(m_folder);
        m_appearance = AppSettings::shared().appearance();
    }
    void TearDown() override {
        AppSettings::shared().setAppearance(m_appearance);
        WindowFixture::TearDown();
    }
    // Saves the picture and checks it is not of one colour.
    QImage shot(QWidget* w, const QString& name) {
        settle();
        const QImage img = w->grab().toImage();
        EXPECT_TRUE(img.save(QDir(m_folder).filePath(name + QStringLiteral(".png"))));
        EXPECT_FALSE(img.isNull());
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7)
                colours.insert(img.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << name.toStdString();
        return img;
    }
    // The demonstration project saved to the test's file, optionally marked as written by a
    // newer version.
    void writeSample(std::optional<int> formatVersion = std::nullopt) {
        QByteArray bytes = encodeProject(Sample::project()).value();
        if (formatVersion) {
            QJsonObject root = QJsonDocument::fromJson(bytes).object();
            root.insert(QStringLiteral("formatVersion"), *formatVersion);
            bytes = QJsonDocument(root).toJson();
        }
        QSaveFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit());
    }
    DocumentWindow* openAt(const QSize& size) {
        DocumentWindow* window = m_controller->openFile(m_path);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        window->resize(size);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        settle();
        return window;
    }

    QString m_folder;
    QString m_appearance;
};

TEST_F(Legibility, TheWindowItsSheetsAndItsAlertsAtTwoSizesInBothAppearances) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name().toStdString());
        AppSettings::shared().setAppearance(QString::fromLatin1(look.scheme));
        settle();
        writeSample(7);
        DocumentWindow* window = openAt(look.size);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->size(), look.size.expandedTo(window->minimumSize()));

        // The newer-format alert, over the window.
        QMessageBox* warning = window->findChild<QMessageBox*>(QStringLiteral("openWarning"));
        for (int i = 0; i < 50 && !warning; ++i) {
            QTest::qWait(10);
            warning = window->findChild<QMessageBox*>(QStringLiteral("openWarning"));
        }
        ASSERT_TRUE(warning);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(warning));
        shot(warning, QStringLiteral("alert-newer-") + look.name());
        EXPECT_GE(warning->width(), titleBarWidth(warning->windowTitle()));
        warning->accept();
        settle();

        EditorView* view = window->editor();
        EditorController& editor = *view->controller();
        // The view tabs keep their natural width: no tab text is cut.
        for (QAbstractButton* b : view->mainArea()->findChildren<QAbstractButton*>()) {
            if (!b->objectName().startsWith(QStringLiteral("tab:"))) continue;
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_GE(b->width(), b->sizeHint().width());
        }

        // The inspector on the switcher.
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        settle();
        const Rack rack = editor.rack();
        QUuid switcher;
        for (const Device& d : rack.devices)
            if (d.spec.model == QStringLiteral("ATEM 2 M/E Constellation HD")) switcher = d.id;
        ASSERT_FALSE(switcher.isNull());
        editor.setSelection(switcher);
        editor.setSide(SideTab::edit);
        shot(window, QStringLiteral("window-inspector-") + look.name());
        InspectorPanel* inspector = view->sidebar()->inspector();
        QLabel* caption = inspector->findChild<QLabel*>(QStringLiteral("offsetCaption"));
        ASSERT_TRUE(caption);
        EXPECT_LE(caption->height(), caption->fontMetrics().lineSpacing() + caption->contentsMargins().top() +
                                         caption->contentsMargins().bottom() + 2)
            << "the hole offset's caption holds on one line";
        shot(view->sidebar(), QStringLiteral("panel-inspector-") + look.name());

        // The rack tab: its disabled links and the groups.
        editor.setSide(SideTab::rack);
        shot(view->sidebar(), QStringLiteral("panel-rack-") + look.name());
        {
            RackPanels* panels = view->sidebar()->findChild<RackPanels*>();
            ASSERT_TRUE(panels);
            GroupsPanel* groups = panels->groups();
            shot(groups, QStringLiteral("panel-groups-") + look.name());
            // The rows follow each other closely: no gap much larger than their spacing.
            const QList<GroupRow*> rows = groups->rows();
            ASSERT_GE(rows.size(), 2);
            for (qsizetype i = 1; i < rows.size(); ++i)
                EXPECT_LE(rows[i]->geometry().top() - rows[i - 1]->geometry().bottom(), 10);
        }
        editor.setSide(SideTab::edit);

        // The characteristics sheet of the device with the most port groups: the list keeps its
        // 160 points and scrolls a whole row at a time.
        QUuid most = switcher;
        for (const Device& d : rack.devices)
            if (d.spec.ports.size() > rack.device(most)->spec.ports.size()) most = d.id;
        editor.menuModify(most);
        settle();
        ASSERT_TRUE(view->characteristicsSheet());
        shot(view->characteristicsSheet(), QStringLiteral("sheet-characteristics-") + look.name());
        {
            QScrollArea* scroll = view->characteristicsSheet()->portScroll();
            ASSERT_TRUE(scroll);
            QList<QWidget*> rows;
            for (QWidget* row :
                 scroll->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (row->isVisible()) rows.append(row);
            ASSERT_FALSE(rows.isEmpty());
            const int pitch = rows.first()->height() + 6;
            EXPECT_EQ(scroll->height(), 160);
            EXPECT_EQ(scroll->verticalScrollBar()->singleStep(), pitch);
        }
        view->characteristicsSheet()->reject();
        settle();

        // The cables list with a cable far too long.
        QUuid longCable;
        for (const Cable& c : editor.rack().cables)
            if (editor.rack().isVideo(c)) {
                longCable = c.id;
                break;
            }
        ASSERT_FALSE(longCable.isNull());
        editor.edit(QStringLiteral("Câble"), [longCable](Rack& r) {
            for (Cable& c : r.cables)
                if (c.id == longCable) {
                    c.length = 150;
                    c.format = QStringLiteral("8K60");
                }
        });
        QTest::mouseClick(view->mainArea()->tabButton(Tab::cables), Qt::LeftButton);
        settle();
        // The row with the problem, brought into view.
        QWidget* problemRow = view->cablesView()->rowOf(longCable);
        ASSERT_TRUE(problemRow);
        for (QWidget* up = problemRow->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(problemRow, 0, 120);
                break;
            }
        auto* problem = problemRow->findChild<QLabel*>(QStringLiteral("problem"));
        ASSERT_TRUE(problem);
        EXPECT_FALSE(problem->isHidden());
        shot(window, QStringLiteral("window-cables-") + look.name());

        // The three single windows, each opened from the window and centred on it.
        const QRect frame = window->frameGeometry();
        const QRect screen = window->screen()->availableGeometry();
        struct Single {
            const char* name;
            std::function<void()> open;
            std::function<QWidget*()> find;
        };
        const auto topLevel = [](auto pick) {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && pick(t)) return t;
            return static_cast<QWidget*>(nullptr);
        };
        const Single singles[] = {
            {"about", [&] { m_controller->showAbout(window); },
             [&] { return topLevel([](QWidget* t) { return t->objectName() == QStringLiteral("about"); }); }},
            {"preferences", [&] { m_controller->showSettings(window); },
             [&] {
                 return topLevel(
                     [](QWidget* t) { return t->windowTitle() == QStringLiteral("Préférences"); });
             }},
            {"recovery", [&] { m_controller->showRecovery(window); },
             [&] { return topLevel([](QWidget* t) { return t->inherits("zr::RecoveryWindow"); }); }},
        };
        for (const Single& s : singles) {
            SCOPED_TRACE(s.name);
            s.open();
            settle();
            QWidget* w = s.find();
            ASSERT_TRUE(w);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_EQ(w->pos(), centredPosition(w->size(), frame, screen));
            if (screen.contains(frame)) {
                EXPECT_LE(std::abs(w->geometry().center().x() - frame.center().x()), 12);
                EXPECT_LE(std::abs(w->geometry().center().y() - frame.center().y()), 30);
            }
            shot(w, QString::fromLatin1(s.name) + QLatin1Char('-') + look.name());
            // The whole screen, to see where it opened over the window.
            const QImage desktop = window->screen()->grabWindow(0).toImage();
            EXPECT_TRUE(desktop.save(QDir(m_folder).filePath(QStringLiteral("placement-") +
                                                             QString::fromLatin1(s.name) + QLatin1Char('-') +
                                                             look.name() + QStringLiteral(".png"))));
            w->close();
            settle();
        }
        window->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
