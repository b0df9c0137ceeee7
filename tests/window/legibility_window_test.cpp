// What a new user reads at the smallest window the program allows and at a usual size, in both
// appearances: the inspector, the characteristics sheet, the cables list with a problem, the
// newer-format alert and the three single windows; the synoptic tab with its legend and zone
// columns; the result tab's panels and the sidebar's tabs, whose texts are measured for contrast
// on their pixels; the blanks section unfolded; the sheets at the smallest window. The pictures go
// to the test output folder for a person to look at; the checks hold what the pictures must show.

#include "app/foldpanel.h"
#include "app/settings.h"
#include "app/sidebartabbar.h"
#include "app/theme.h"
#include "app/windowplace.h"
#include "cabling/cableslist.h"
#include "cabling/linksview.h"
#include "cabling/synoptiquelegend.h"
#include "cabling/zoneinspector.h"
#include "editor/customracksheet.h"
#include "editor/mainarea.h"
#include "editor/rackpanels.h"
#include "editor/resultpanels.h"
#include "library/sample.h"
#include "model/coding.h"
#include "panels/characteristicseditor.h"
#include "panels/groupspanel.h"
#include "panels/inspectorpanel.h"
#include "power/blankspanel.h"
#include "power/powerpanel.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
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

// The contrast of the ink within `area` of a picture on its background: the background is the
// area's most frequent colour, the ink its pixel of the highest contrast on it.
double inkContrast(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, Theme::contrast(QColor(it.key()), QColor(background)));
    return best;
}

// The most frequent colour within `area` of a picture.
QColor groundOf(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    return QColor(ground);
}

// The rectangle of a widget in the coordinates of its window.
QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Whether a widget is whole within an ancestor (none of it cut off by the ancestor's edges).
bool wholeIn(const QWidget* w, const QWidget* ancestor) {
    return QRect(QPoint(0, 0), ancestor->size()).contains(QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size()));
}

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

TEST_F(Legibility, TheSmallestWindowIsElevenHundredBySevenHundredAndShowsItsBottomBarWhole) {
    writeSample();
    DocumentWindow* window = openAt(QSize(1100, 700));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->minimumSize(), QSize(1100, 700));
    window->resize(900, 500);
    settle();
    EXPECT_EQ(window->size(), QSize(1100, 700));
    EditorMainArea* main = window->editor()->mainArea();
    for (QCheckBox* toggle : {main->namesSwitch(), main->groupColorsSwitch(), main->unitNumbersSwitch()}) {
        SCOPED_TRACE(toggle->text().toStdString());
        EXPECT_TRUE(toggle->isVisible());
        EXPECT_TRUE(wholeIn(toggle, window)) << "at " << inWindow(toggle).y() << " + " << toggle->height();
        EXPECT_GE(toggle->height(), toggle->sizeHint().height());
        EXPECT_GE(toggle->width(), toggle->sizeHint().width());
    }
    shot(window, QStringLiteral("window-smallest"));
}

TEST_F(Legibility, TheSynoptiqueKeepsItsCanvasWideAndItsToolbarAndLegendWhole) {
    struct Size {
        QSize size;
        bool folded; // the zone inspector, beside the legend
    };
    const Size sizes[] = {{{1100, 700}, true}, {{1500, 940}, false}};
    for (const Size& at : sizes) {
        const QString name = QStringLiteral("%1x%2").arg(at.size.width()).arg(at.size.height());
        SCOPED_TRACE(name.toStdString());
        writeSample();
        DocumentWindow* window = openAt(at.size);
        ASSERT_TRUE(window);
        EditorView* view = window->editor();
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier); // automatic cabling
        settle();
        QTest::mouseClick(view->mainArea()->tabButton(Tab::links), Qt::LeftButton);
        settle();
        LinksView* links = view->linksView();
        ASSERT_TRUE(links->isVisible());
        shot(window, QStringLiteral("window-synoptique-") + name);

        // Three boxes chosen, the legend shown and a named zone in the inspector.
        QSet<QUuid> three;
        for (const Device& d : view->controller()->rack().devices)
            if (three.size() < 3) three.insert(d.id);
        ASSERT_TRUE(links->canvas()->diagram().onMulti);
        links->canvas()->diagram().onMulti(three);
        links->legendToggle()->click();
        links->zoneButton()->click();
        settle();
        ASSERT_TRUE(links->zoneID());
        links->inspector()->nameField()->setText(QStringLiteral("Régie de production"));
        emit links->inspector()->nameField()->textEdited(QStringLiteral("Régie de production"));
        settle();
        const QImage picture = shot(window, QStringLiteral("window-synoptique-columns-") + name);

        EXPECT_GE(links->scrollArea()->width(), window->width() / 2) << "the canvas keeps half the window";
        RecordProperty("canvasWidth-" + name.toStdString(), links->scrollArea()->width());
        // The toolbar: every chip and command at its natural width, inside the tab.
        QList<QWidget*> tools{links->alignButton(), links->rowsPicker(), links->allPortsToggle(),
                              links->legendToggle(), links->zoneButton()};
        for (Signal s : allCases<Signal>()) tools.append(links->chip(s));
        EXPECT_TRUE(links->alignButton()->isVisible());
        EXPECT_EQ(links->alignButton()->text(), QStringLiteral("Aligner (3)"));
        for (QWidget* tool : tools) {
            SCOPED_TRACE(tool->objectName().toStdString());
            EXPECT_GE(tool->width(), tool->sizeHint().width());
            EXPECT_TRUE(wholeIn(tool, links));
        }
        EXPECT_EQ(links->rowsPicker()->currentText(), QStringLiteral("Rangées : auto"));
        // The legend: no entry runs past its right edge, where its box ends.
        LegendView* legend = links->legend();
        ASSERT_TRUE(legend->isVisible());
        EXPECT_GE(Legend::items(legend->rack()).size(), 5);
        EXPECT_LE(Legend::size(legend->rack(), true, legend, legend->width()).width(), legend->width() + 0.5);
        EXPECT_GE(legend->height(), legend->heightForWidth(legend->width())) << "the legend's last lines cut";
        const QRect edge = inWindow(legend).adjusted(legend->width() - 4, 0, 0, 0);
        const QRect box(inWindow(legend).topLeft(), QSize(legend->width(), legend->height()));
        EXPECT_LT(inkContrast(picture, edge.intersected(box)), 1.6) << "ink at the legend's right edge";
        // The zone inspector beside the legend, or folded to its strip at the smallest window.
        EXPECT_EQ(links->inspectorFolded(), at.folded);
        if (at.folded) {
            EXPECT_TRUE(links->unfoldButton()->isVisible());
            EXPECT_TRUE(links->unfoldButton()->toolTip().contains(QStringLiteral("Régie de production")));
            links->unfoldButton()->click();
            settle();
            EXPECT_TRUE(links->inspector()->isVisible());
            shot(window, QStringLiteral("window-synoptique-unfolded-") + name);
        } else {
            EXPECT_TRUE(links->inspector()->isVisible());
        }
        window->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Legibility, TheResultTabAndTheSidebarTabsReadWellInBothAppearances) {
    for (const char* key : {"thermal", "blanks", "audit", "ups", "power", "totals", "export"})
        FoldStates::shared().setFolded(QString::fromLatin1(key), false);
    // Every text of a sidebar tab, in the colour it is drawn in, on the colour under it; and the
    // tab chips, the title of each on its own fill, on their pixels.
    const auto checkTab = [this](EditorView* view, SideTab tab, const QString& name) {
        view->controller()->setSide(tab);
        settle();
        const QImage side = view->sidebar()->grab().toImage();
        int checked = 0;
        for (QLabel* label : view->sidebar()->findChildren<QLabel*>()) {
            if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty()) continue;
            if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
            // The part of it on screen, within the sidebar's scrolling column.
            const QRect shown = label->visibleRegion().boundingRect();
            if (shown.width() < 4 || shown.height() < 4) continue;
            const QRect area(label->mapTo(view->sidebar(), shown.topLeft()), shown.size());
            if (!side.rect().contains(area)) continue;
            SCOPED_TRACE((title(tab) + QStringLiteral(": ") + label->text()).toStdString());
            EXPECT_GE(Theme::contrast(label->palette().color(QPalette::WindowText), groundOf(side, area)),
                      Theme::kLegibleContrast);
            ++checked;
        }
        EXPECT_GT(checked, 0);
        for (SideTab chip : allSideTabs()) {
            SideTabButton* b = view->sidebar()->findChild<SidebarTabBar*>()->button(chip);
            ASSERT_TRUE(b);
            SCOPED_TRACE(title(chip).toStdString());
            EXPECT_GE(inkContrast(side, QRect(b->mapTo(view->sidebar(), QPoint(0, 0)), b->size())),
                      Theme::kLegibleContrast);
        }
        shot(view->sidebar(), QStringLiteral("sidebar-") + rawValue(tab) + QLatin1Char('-') + name);
    };
    const auto open = [this](const QString& scheme) {
        AppSettings::shared().setAppearance(scheme);
        writeSample();
        DocumentWindow* window = openAt(QSize(1500, 940));
        if (!window) return window;
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        settle();
        window->editor()->controller()->setSide(SideTab::result);
        settle();
        window->editor()->sidebar()->results()->findChild<QPushButton*>(QStringLiteral("distribute"))->click();
        settle();
        // Tall enough to show every panel at once.
        window->resize(1500, 1900);
        settle();
        return window;
    };
    const auto close = [](DocumentWindow* window) {
        window->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (const QString& scheme : {QStringLiteral("light"), QStringLiteral("dark")}) {
        SCOPED_TRACE(scheme.toStdString());
        // The result tab built in the other appearance, then seen in this one, as after a change
        // in the preferences.
        const QString other = scheme == QStringLiteral("light") ? QStringLiteral("dark") : QStringLiteral("light");
        DocumentWindow* window = open(other);
        ASSERT_TRUE(window);
        AppSettings::shared().setAppearance(scheme);
        settle();
        ResultPanels* results = window->editor()->sidebar()->results();
        const QImage picture = shot(window, QStringLiteral("window-result-") + other + QStringLiteral("-then-") + scheme);
        // The circuit lines ("980 W · 4,3 A sur 16 A") and their × buttons, on their pixels.
        const auto& blocks = results->power()->blocks();
        ASSERT_FALSE(blocks.empty());
        for (const PowerPanel::Block& b : blocks) {
            SCOPED_TRACE(b.line->text().toStdString());
            const double line = inkContrast(picture, inWindow(b.line));
            EXPECT_GE(line, Theme::kLegibleContrast);
            EXPECT_GE(inkContrast(picture, inWindow(b.remove)), 3.0);
            RecordProperty("circuitLineContrast-" + scheme.toStdString(), QString::number(line, 'f', 2).toStdString());
        }
        for (SideTab tab : allSideTabs()) checkTab(window->editor(), tab, other + QStringLiteral("-then-") + scheme);
        close(window);

        // Every tab of a window opened in this appearance.
        window = open(scheme);
        ASSERT_TRUE(window);
        const QImage fresh = shot(window, QStringLiteral("window-result-") + scheme);
        for (const PowerPanel::Block& b : window->editor()->sidebar()->results()->power()->blocks())
            EXPECT_GE(inkContrast(fresh, inWindow(b.line)), Theme::kLegibleContrast);
        for (SideTab tab : allSideTabs()) checkTab(window->editor(), tab, scheme);
        close(window);
    }
}

TEST_F(Legibility, TheBlanksSectionUnfoldedKeepsTheSidebarWithoutAHorizontalBar) {
    for (const char* key : {"thermal", "blanks", "audit", "ups", "power", "totals", "export"})
        FoldStates::shared().setFolded(QString::fromLatin1(key), true);
    for (const QSize& size : {QSize(1100, 700), QSize(1500, 940)}) {
        const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        writeSample();
        DocumentWindow* window = openAt(size);
        ASSERT_TRUE(window);
        EditorView* view = window->editor();
        view->controller()->setSide(SideTab::result);
        settle();
        ResultPanels* results = view->sidebar()->results();
        // The sidebar at its narrowest.
        auto* split = view->findChild<QSplitter*>();
        ASSERT_TRUE(split);
        split->setSizes({0, size.width()});
        settle();
        EXPECT_LE(view->sidebar()->width(), 310);
        // Unfolded as the user does it, by a click on its header.
        for (FoldPanel* section : {results->totalsSection(), results->blanks()->section()})
            if (section->folded()) section->header()->click();
        QTest::qWait(300);
        settle();
        ASSERT_FALSE(results->blanks()->section()->folded());
        auto* scroll = view->sidebar()->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
        ASSERT_TRUE(scroll);
        shot(window, QStringLiteral("window-blanks-") + name);
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
        // The totals ("20 / 2", "77,4 k", "1854") and the box's text, whole in the column.
        for (QLabel* value : results->totals()) {
            SCOPED_TRACE(value->text().toStdString());
            EXPECT_GE(value->width(), value->sizeHint().width());
            EXPECT_TRUE(wholeIn(value, scroll->viewport()));
        }
        QCheckBox* toggle = results->blanks()->toggle();
        ASSERT_TRUE(toggle);
        auto* text = results->blanks()->findChild<QLabel*>(QStringLiteral("blanksToggleText"));
        ASSERT_TRUE(text);
        EXPECT_TRUE(wholeIn(text, scroll->viewport()));
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // A click on the text ticks the box.
        const bool was = toggle->isChecked();
        QTest::mouseClick(text, Qt::LeftButton);
        settle();
        EXPECT_NE(results->blanks()->toggle()->isChecked(), was);
        window->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const char* key : {"thermal", "blanks", "audit", "ups", "power", "totals", "export"})
        FoldStates::shared().setFolded(QString::fromLatin1(key), false);
}

TEST_F(Legibility, TheSheetsFitTheSmallestWindowAndScrollWithin) {
    writeSample();
    DocumentWindow* window = openAt(QSize(1100, 700));
    ASSERT_TRUE(window);
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    const Rack rack = editor.rack();
    QUuid most = rack.devices.first().id;
    for (const Device& d : rack.devices)
        if (d.spec.ports.size() > rack.device(most)->spec.ports.size()) most = d.id;
    const QRect frame = window->geometry();
    const auto check = [&](QDialog* sheet, const QString& name) {
        ASSERT_TRUE(sheet);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
        settle();
        shot(sheet, QStringLiteral("sheet-") + name + QStringLiteral("-1100x700"));
        EXPECT_LE(sheet->frameGeometry().height(), frame.height());
        EXPECT_GE(sheet->frameGeometry().top(), frame.top());
        EXPECT_LE(sheet->frameGeometry().bottom(), frame.bottom());
    };
    editor.menuModify(most);
    settle();
    check(view->characteristicsSheet(), QStringLiteral("characteristics"));
    view->characteristicsSheet()->reject();
    settle();
    view->sidebar()->library()->onEdit(rack.device(most)->spec);
    settle();
    SpecEditor* model = view->modelSheet();
    check(model, QStringLiteral("model"));
    ASSERT_TRUE(model);
    // The datasheet sheet is taller than the window: its body scrolls, its buttons stay in view.
    EXPECT_GT(model->bodyScroll()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(model->bodyScroll()->verticalScrollBar()->isVisible());
    for (QPushButton* b : model->findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("Enregistrer")) {
            EXPECT_TRUE(wholeIn(b, model));
        }
    }
    model->bodyScroll()->verticalScrollBar()->setValue(model->bodyScroll()->verticalScrollBar()->maximum());
    shot(model, QStringLiteral("sheet-model-scrolled-1100x700"));
    model->reject();
    settle();
    emit view->sidebar()->customRackRequested();
    settle();
    auto* custom = window->findChild<CustomRackSheet*>();
    check(custom, QStringLiteral("custom-rack"));
    if (custom) custom->reject();
    settle();
}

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

        // The inspector on the switcher, once the automatic cabling has run. Its shortcut reaches
        // only the active window: the alert just closed hands the focus back to it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
        settle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor.rack().cables.isEmpty(); }, 5000));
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

namespace {

// The colour an icon is drawn in: the most opaque of its pixels at the size the button shows it.
QColor iconInk(const QAbstractButton* b) {
    const QImage icon = b->icon().pixmap(b->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    int alpha = -1;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb p = icon.pixel(x, y);
            if (qAlpha(p) > alpha) {
                alpha = qAlpha(p);
                ink = QColor::fromRgba(p);
            }
        }
    return ink;
}

// Every text and icon shown within `root`, on the pixels under it in `picture` (a grab of the
// root's window): labels and buttons at 4.5:1, icons at 3:1. Returns how many were measured.
int checkInks(const QImage& picture, QWidget* root) {
    int checked = 0;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->isEnabled() || label->text().trimmed().isEmpty()) continue;
        if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
        const QRect shown = label->visibleRegion().boundingRect();
        if (shown.width() < 4 || shown.height() < 4) continue;
        const QRect area(label->mapTo(label->window(), shown.topLeft()), shown.size());
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(Theme::contrast(label->palette().color(QPalette::WindowText), groundOf(picture, area)),
                  Theme::kLegibleContrast);
        ++checked;
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || b->visibleRegion().isEmpty()) continue;
        // Inside the frame a push button draws around its face.
        const QRect inner = inWindow(b).adjusted(3, 3, -3, -3);
        const QColor ground = groundOf(picture, inner);
        SCOPED_TRACE((QString::fromLatin1(b->metaObject()->className()) + QLatin1Char(' ') + b->objectName() +
                      QLatin1Char(' ') + b->text() + QStringLiteral(" on ") + ground.name() +
                      QStringLiteral(" button ") + b->palette().color(QPalette::Button).name() +
                      QStringLiteral(" text ") + b->palette().color(QPalette::ButtonText).name())
                         .toStdString());
        if (!b->text().isEmpty()) {
            // A chosen segment is drawn in the colours of its style sheet: read on its pixels.
            const double text = b->isChecked() ? inkContrast(picture, inner)
                                               : Theme::contrast(b->palette().color(QPalette::ButtonText), ground);
            EXPECT_GE(text, Theme::kLegibleContrast);
            ++checked;
        }
        // The text colour's swatch shows the colour chosen, whatever it is.
        if (!b->icon().isNull() && b->text() != QStringLiteral("Couleur du texte")) {
            EXPECT_GE(Theme::contrast(iconInk(b), ground), 3.0) << "its icon";
            ++checked;
        }
    }
    return checked;
}

} // namespace

TEST_F(Legibility, TheInspectorTheRackTabAndTheSynoptiqueToolbarReadWellFreshAndAfterASwitch) {
    const auto close = [](DocumentWindow* window) {
        window->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    struct Run {
        const char* opened;
        const char* seen;
    };
    const Run runs[] = {{"light", "light"}, {"dark", "dark"}, {"dark", "light"}, {"light", "dark"}};
    for (const Run& run : runs) {
        const QString name = QString::fromLatin1(run.opened) + QStringLiteral("-then-") + QString::fromLatin1(run.seen);
        SCOPED_TRACE(name.toStdString());
        AppSettings::shared().setAppearance(QString::fromLatin1(run.opened));
        settle();
        writeSample();
        DocumentWindow* window = openAt(QSize(1500, 940));
        ASSERT_TRUE(window);
        EditorView* view = window->editor();
        EditorController& editor = *view->controller();
        // Two devices: one whose power is estimated, one whose power is from its datasheet.
        QUuid estimated, checked;
        for (const Device& d : editor.rack().devices) {
            if (d.spec.powerW <= 0) continue;
            if (estimated.isNull())
                estimated = d.id;
            else if (checked.isNull())
                checked = d.id;
        }
        ASSERT_FALSE(checked.isNull());
        editor.edit(QStringLiteral("Fiche"), [checked](Rack& r) {
            for (Device& d : r.devices)
                if (d.id == checked) d.spec.checked = QList<Measure>{Measure::power};
        });
        // Every panel built in one appearance, then shown in the other.
        editor.setSelection(estimated);
        editor.setSide(SideTab::edit);
        settle();
        QTest::mouseClick(view->mainArea()->tabButton(Tab::links), Qt::LeftButton);
        settle();
        AppSettings::shared().setAppearance(QString::fromLatin1(run.seen));
        settle();

        for (const QUuid& id : {estimated, checked}) {
            editor.setSelection(id);
            editor.setSide(SideTab::edit);
            const QImage picture = shot(window, QStringLiteral("inks-inspector-") + name);
            InspectorPanel* inspector = view->sidebar()->inspector();
            EXPECT_GT(checkInks(picture, inspector), 5);
        }
        editor.setSide(SideTab::rack);
        {
            const QImage picture = shot(window, QStringLiteral("inks-rack-") + name);
            RackPanels* panels = view->sidebar()->findChild<RackPanels*>();
            ASSERT_TRUE(panels);
            EXPECT_GT(checkInks(picture, panels), 5);
        }
        {
            const QImage picture = shot(window, QStringLiteral("inks-synoptique-") + name);
            QWidget* commands = view->linksView()->findChild<QWidget*>(QStringLiteral("synoptiqueCommands"));
            ASSERT_TRUE(commands);
            EXPECT_GE(checkInks(picture, commands), 4);
        }
        close(window);
    }
}
