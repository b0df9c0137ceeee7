/*
 * Drives the real library panel against real stores kept in a temporary folder. A test changes a
 * store, types in the search field or clicks, then reads back the section titles, rows, counts and
 * labels the panel now shows. Requests meant for the host, such as adding, editing, verifying or
 * opening a photo tool, arrive through callbacks that the tests fill with recorders. Tests about
 * geometry or visibility show the panel and let the event loop run first, because layout and some
 * rows come later than the change that caused them.
 */
#include "panels/librarypanel.h"

#include "app/foldpanel.h"
#include "app/rackformats.h"
#include "app/settings.h"
#include "app/theme.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "photos/photostore.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace zr;

namespace {

// Weight and power are fixed so that captions can be predicted: 20 W and 2 kg.
DeviceSpec userModel(const QString& id, const QString& brand, const QString& model, Category c, int units) {
    DeviceSpec s;
    s.id = id;
    s.brand = brand;
    s.model = model;
    s.category = c;
    s.units = units;
    s.weightKG = 2;
    s.powerW = 20;
    return s;
}

// Each test gets its own folder and stores, so favourites, recents and folds never leak from one
// test to the next. The panel belongs to the test body and is gone before the stores it refers to.
class LibraryPanelTest : public ::testing::Test {
protected:
    // The settings come first because the library store and the fold states are both handed them.
    // A failed assertion here keeps the test body from running with null stores.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<QSettings>(dir.filePath("settings.ini"), QSettings::IniFormat);
        library = std::make_unique<LibraryStore>(dir.filePath("materiel.json"), *settings);
        formats = std::make_unique<RackFormatStore>(dir.filePath("formats-rack.json"));
        photos = std::make_unique<PhotoStore>(dir.filePath("photos"), dir.filePath("bundle"));
        folds = std::make_unique<FoldStates>(settings.get());
    }

    // The size is set before any showing, so that row widths and wrapping do not depend on a
    // default window size.
    std::unique_ptr<LibraryPanel> makePanel() {
        auto panel = std::make_unique<LibraryPanel>(*library, *formats, *photos, nullptr, folds.get());
        panel->resize(360, 900);
        return panel;
    }

    // Cuts the count off each title, so "Favoris (2)" becomes "Favoris". A title with no count is
    // kept whole.
    static QStringList titlePrefixes(const QStringList& titles) {
        QStringList out;
        for (const QString& t : titles)
            out.append(t.section(QStringLiteral(" ("), 0, 0));
        return out;
    }

    // A model may have several rows, for example one among the favourites and one in its category.
    // nth goes down only on a matching id, because && stops before it otherwise; 0 gives the first
    // match, and null means there are not enough.
    static LibraryRow* rowFor(LibraryPanel& panel, const QString& id, int nth = 0) {
        for (LibraryRow* row : panel.rows())
            if (row->spec().id == id && nth-- == 0) return row;
        return nullptr;
    }

    // Fills a menu that is never opened, so the items can be read without a popup or its event
    // loop.
    static QStringList menuTexts(LibraryPanel& panel, const DeviceSpec& spec) {
        QMenu menu;
        panel.fillRowMenu(menu, spec);
        QStringList out;
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) out.append(a->text());
        return out;
    }

    // Returns right after the first match, so the loop does not go on once the action has changed
    // the library. A missing item is reported as a failure; otherwise the test would go on as if
    // it had been triggered.
    static void trigger(LibraryPanel& panel, const DeviceSpec& spec, const QString& text) {
        QMenu menu;
        panel.fillRowMenu(menu, spec);
        for (QAction* a : menu.actions())
            if (a->text() == text) return a->trigger();
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    // The order of declaration matters: members are destroyed in reverse, so the stores go before
    // the settings they were given, and the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<LibraryStore> library;
    std::unique_ptr<RackFormatStore> formats;
    std::unique_ptr<PhotoStore> photos;
    std::unique_ptr<FoldStates> folds;
};

TEST_F(LibraryPanelTest, InactiveFilterShowsFormatsAndEveryCategory) {
    auto panel = makePanel();
    const QStringList titles = panel->sectionTitles();
    ASSERT_GE(titles.size(), 3);
    EXPECT_EQ(titles[0], QStringLiteral("Matériel vidéo"));
    EXPECT_EQ(titles[1], QStringLiteral("Formats de rack (7)"));
    EXPECT_FALSE(titlePrefixes(titles).contains(QStringLiteral("Favoris")));
    EXPECT_FALSE(titlePrefixes(titles).contains(QStringLiteral("Récents")));
    // The panel is not shown in this test, so isVisible() would be false for all its children.
    // isHidden() tells whether a child was itself hidden, which is what matters here.
    EXPECT_TRUE(panel->emptyLabel()->isHidden());
    EXPECT_TRUE(panel->countLabel()->isHidden());
    EXPECT_TRUE(panel->clearButton()->isHidden());
    // With no favourites or recents, each built-in model has exactly one row, the one in its
    // category.
    EXPECT_EQ(panel->rows().size(), BuiltinLibrary::all().size());
    EXPECT_EQ(panel->brandPicker()->itemText(0), QStringLiteral("Toute marque"));
    QStringList heights;
    for (int i = 0; i < panel->heightPicker()->count(); ++i)
        heights.append(panel->heightPicker()->itemText(i));
    EXPECT_EQ(heights, (QStringList{"Toute hauteur", "1 U", "2 U", "3 U", "4 U", "5 U et plus"}));
    EXPECT_TRUE(panel->verifyButton()->text().startsWith(QStringLiteral("Fiches à vérifier (")));
    EXPECT_EQ(panel->searchField()->placeholderText(), QStringLiteral("Rechercher…"));
}

TEST_F(LibraryPanelTest, SearchCasesFollowEachKeystroke) {
    auto panel = makePanel();
    const QString all = QString::number(BuiltinLibrary::all().size()) + QStringLiteral(" produit(s)");
    struct Case {
        const char* name;
        QString typed;
        bool nothing;
        QString count; // empty: just check consistency with the rows
    };
    // Spaces match everything but still count as a search: the count and the clear button appear
    // and the rack formats go away. The filter keeps the text exactly as typed.
    const QList<Case> cases{
        {"spaces only: active, everything counted", "   ", false, all},
        {"no match", "zzzqqqxx", true, "0 produit(s)"},
        {"accents and case ignored", "BLACKMAGIC", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->searchField()->clear();
        // Keys are sent one at a time, as a user would, so the panel goes through each partial
        // search before the result is read.
        QTest::keyClicks(panel->searchField(), c.typed);
        EXPECT_EQ(panel->filter().search, c.typed);
        EXPECT_FALSE(panel->countLabel()->isHidden());
        EXPECT_FALSE(panel->clearButton()->isHidden());
        EXPECT_EQ(panel->emptyLabel()->isHidden(), !c.nothing);
        EXPECT_EQ(panel->emptyLabel()->text(), QStringLiteral("Aucun matériel trouvé."));
        if (!c.count.isEmpty()) {
            EXPECT_EQ(panel->countLabel()->text(), c.count);
        }
        // Checked for every case, including the one with no fixed count, so the label can never
        // disagree with the rows.
        EXPECT_EQ(panel->countLabel()->text(),
                  QString::number(panel->rows().size()) + QStringLiteral(" produit(s)"));
        const QStringList prefixes = titlePrefixes(panel->sectionTitles());
        EXPECT_FALSE(prefixes.contains(QStringLiteral("Formats de rack")));
    }
    // The button must reset the filter and the visible field together; a field left filled would
    // show a search that no longer applies.
    panel->clearButton()->click();
    EXPECT_EQ(panel->filter(), LibraryFilter{});
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    EXPECT_EQ(panel->sectionTitles()[1], QStringLiteral("Formats de rack (7)"));
}

// The search field's clear button shows once something is typed; it empties the field and the
// search with it.
TEST_F(LibraryPanelTest, TheClearButtonEmptiesTheSearch) {
    auto panel = makePanel();
    QLineEdit* field = panel->searchField();
    auto* clear = field->findChild<QAction*>(QStringLiteral("clearSearch"));
    ASSERT_TRUE(clear);
    // The visible flag of an action does not depend on its widget being on screen, so it can be
    // read without showing the panel.
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClicks(field, "smart");
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(panel->filter().search, QStringLiteral("smart"));
    clear->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(panel->filter().search.isEmpty());
    EXPECT_FALSE(clear->isVisible());
}

TEST_F(LibraryPanelTest, RowsStackWithoutOverlapAfterEachChange) {
    library->setUserItems({userModel("u1", "Atelier", "Boîtier de scène à nom très long qui passe à la ligne",
                                     Category::source, 2),
                           userModel("u2", "", "Sans marque", Category::source, 1)});
    auto panel = makePanel();
    panel->show();
    // Walks the rows in order and compares each with the one before. Positions are relative to the
    // parent, so two rows are compared only when they share it; the first row of a section has
    // nothing to be measured against. Events run first, since a changed row list is laid out
    // later.
    const auto checkStacked = [&] {
        QCoreApplication::processEvents();
        QWidget* previous = nullptr;
        for (LibraryRow* row : panel->rows()) {
            if (!row->isVisible()) continue; // in a folded section
            EXPECT_GT(row->height(), 0) << row->spec().id.toStdString();
            EXPECT_EQ(row->width(), row->parentWidget()->width());
            if (previous && previous->parentWidget() == row->parentWidget()) {
                // At least 4 points must separate two rows: one at y 10 with a height of 50 puts
                // the next at 64 or lower.
                EXPECT_GE(row->y(), previous->y() + previous->height() + 4) << row->spec().id.toStdString();
            }
            previous = row;
        }
    };
    // A negative row count means the number is not checked, because the search may match built-in
    // models too. The stacking is checked either way.
    struct Case {
        const char* name;
        QString search;
        qsizetype rows;
    };
    const QList<Case> cases{
        {"everything", QString(), BuiltinLibrary::all().size() + 2},
        {"one user model", QStringLiteral("sans marque"), 1},
        {"both user models", QStringLiteral("bo"), -1},
        {"everything again", QString(), BuiltinLibrary::all().size() + 2},
    };
    // The cases share one panel and run in order, so the last one proves that the full list comes
    // back after being narrowed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->searchField()->setText(c.search);
        if (c.rows >= 0) {
            EXPECT_EQ(panel->rows().size(), c.rows);
        }
        checkStacked();
    }
    LibraryRow* row = rowFor(*panel, "u2");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>("caption")->text(), QStringLiteral("Rack · 20 W · 2 kg"));
}

TEST_F(LibraryPanelTest, ModelNameShowsOnTwoLinesAtMost) {
    const QString longName =
        QStringLiteral("Convertisseur bidirectionnel SDI vers HDMI avec mise à l'échelle, "
                       "incrustation de sous-titres et sortie fibre optique monomode");
    const QString twoLines = QStringLiteral("Grille vidéo 12G");
    library->setUserItems({userModel("long", "Atelier", longName, Category::converter, 1),
                           userModel("word", "Atelier", QString(60, QChar(u'W')), Category::converter, 1),
                           userModel("two", "Atelier", twoLines, Category::converter, 1),
                           userModel("short", "Atelier", QStringLiteral("Boîtier"), Category::converter, 1)});
    auto panel = makePanel();
    // Gives null both when the row is missing and when its name label is not a TwoLineLabel, so
    // callers check a single pointer.
    const auto nameOf = [&](const char* id) {
        LibraryRow* row = rowFor(*panel, id);
        return row ? qobject_cast<TwoLineLabel*>(row->findChild<QLabel*>("model")) : nullptr;
    };
    TwoLineLabel* two = nameOf("two");
    ASSERT_TRUE(two);
    const QFontMetricsF metrics(two->font());
    // Just wide enough for each of the two words of "Grille vidéo 12G" split on two lines.
    const int twoWidth = int(std::ceil(std::max(metrics.horizontalAdvance(QStringLiteral("Grille vidéo")),
                                                metrics.horizontalAdvance(QStringLiteral("12G"))))) +
                         2;
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* name;
        const char* id;
        int width;
        qsizetype lines;
        bool elided;
    };
    // The single long word has no space to break at, so it must be broken inside the word and
    // still end with an ellipsis on its second line.
    const QList<Case> cases{
        {"a short name stays on one line", "short", 200, 1, false},
        {"a name that needs two lines shows whole", "two", twoWidth, 2, false},
        {"a long name ends its second line with an ellipsis", "long", 200, 2, true},
        {"a single long word is cut too", "word", 120, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLineLabel* label = nameOf(c.id);
        ASSERT_TRUE(label);
        const QStringList lines = label->lines(c.width);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.elided);
        // The metrics were taken from the label "two", so this check counts on the name labels
        // sharing one font. No line may be wider than allowed, the ellipsis included.
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
        // When nothing is cut, the lines joined by a space must give back the whole name, so no
        // word is lost at the break.
        if (!c.elided) {
            EXPECT_EQ(lines.join(u' '), label->text());
        }
        const QFontMetrics whole(label->font());
        // One line takes the font's height, and a second one adds one line spacing. The layout
        // reserves room from this value, so a mismatch with the lines drawn would clip the text or
        // leave a gap.
        EXPECT_EQ(label->heightForWidth(c.width), whole.height() + int(c.lines - 1) * whole.lineSpacing());
    }
    EXPECT_EQ(nameOf("long")->text(), longName); // the label keeps the whole name
    // However long its name, a row is no taller than one whose name takes two lines.
    const int rowWidth = 260;
    // Both names fill two lines at this width, though their lengths differ a lot, so the rows must
    // be equally tall. The short name checks the other side: its row must be lower.
    EXPECT_EQ(rowFor(*panel, "long")->heightForWidth(rowWidth),
              rowFor(*panel, "word")->heightForWidth(rowWidth));
    EXPECT_GT(rowFor(*panel, "long")->heightForWidth(rowWidth),
              rowFor(*panel, "short")->heightForWidth(rowWidth));
}

// In a sidebar too short for the list, the part in view is always filled with the rows that belong
// there, wherever the list is scrolled to and whatever is folded above it.
TEST_F(LibraryPanelTest, RowsInViewAreShownWhereverTheListIsScrolled) {
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    // The scroll area takes ownership of the panel in setWidget, so it is not deleted by hand.
    // Being a local, the scroll area goes away before the fixture's stores.
    auto* panel = new LibraryPanel(*library, *formats, *photos, nullptr, folds.get());
    scroll.setWidget(panel);
    scroll.resize(340, 500);
    scroll.show();
    // Several rounds, because handling one event can post others, such as a layout request after
    // rows are created.
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // Every stretch of a shown section's body inside the viewport is covered by shown rows, 4
    // points apart at most; returns how many sections of rows are in view.
    const auto checkCovered = [&] {
        settle();
        // The viewport expressed in the panel's own coordinates, the same ones used below for the
        // bodies and rows, so that they can be intersected.
        const QRect view(scroll.widget()->mapFrom(scroll.viewport(), QPoint(0, 0)),
                         scroll.viewport()->size());
        int sections = 0;
        for (FoldPanel* section : panel->findChildren<FoldPanel*>()) {
            QWidget* body = section->content();
            // Sections that are hidden, folded or hold no model rows are skipped; the rack formats
            // have no LibraryRow, so they do not count.
            if (!section->isVisible() || !body || !body->isVisible() ||
                !body->findChildren<LibraryRow*>(Qt::FindDirectChildrenOnly).size())
                continue;
            const QRect bodyRect(body->mapTo(panel, QPoint(0, 0)), body->size());
            const QRect seen = bodyRect & view;
            if (seen.isEmpty()) continue;
            ++sections;
            QList<QRect> rects;
            for (LibraryRow* row : body->findChildren<LibraryRow*>(Qt::FindDirectChildrenOnly))
                if (row->isVisible()) rects.append(QRect(row->mapTo(panel, QPoint(0, 0)), row->size()));
            // The order of child widgets follows their creation, not their place, so the rows are
            // sorted from top to bottom before the sweep.
            std::sort(rects.begin(), rects.end(),
                      [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
            // Sweeps down from the top of the visible part, where reached is the first point not
            // yet covered. From 100, a row spanning 90 to 149 moves it to 150; the next row must
            // start at 154 or above, and one starting at 160 is a gap.
            int reached = seen.top();
            for (const QRect& r : rects) {
                if (r.bottom() < reached) continue;
                EXPECT_LE(r.top(), reached + 4) << "gap at " << reached;
                // The bottom of a QRect is its last point inside, hence the 1 added to get to the
                // first uncovered one.
                reached = std::max(reached, r.bottom() + 1);
            }
            EXPECT_GE(reached, seen.bottom() - 4);
        }
        return sections;
    };
    // The number of sections is not checked here: at the top, the heading and the rack formats may
    // fill the view before any model row.
    checkCovered();
    QScrollBar* bar = scroll.verticalScrollBar();
    // The list must be longer than two views, or a page down would already land at the end and the
    // jumps would test nothing new.
    ASSERT_GT(bar->maximum(), bar->pageStep());
    struct Case {
        const char* name;
        int value; // -1: the end
    };
    const QList<Case> cases{{"a page down", bar->pageStep()},
                            {"the end, at once", -1},
                            {"the middle, at once", bar->maximum() / 2},
                            {"the top again", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The end is read at the moment of the jump, since the range may have changed while
        // earlier rows were laid out. The middle was worked out before the loop and needs no such
        // precision.
        bar->setValue(c.value < 0 ? bar->maximum() : c.value);
        if (c.value != 0) {
            EXPECT_GT(checkCovered(), 0);
        } else {
            checkCovered();
        }
    }
    // The formats folded: the categories move up into view.
    for (FoldPanel* section : panel->findChildren<FoldPanel*>())
        if (section->key() == QStringLiteral("formats")) folds->setFolded(section->key(), true);
    checkCovered();
    bar->setValue(bar->maximum());
    EXPECT_GT(checkCovered(), 0);
    // The last row of the list, once scrolled to, is among the rows listed.
    const QList<LibraryRow*> all = panel->rows();
    ASSERT_EQ(all.size(), BuiltinLibrary::all().size());
    EXPECT_TRUE(all.last()->isVisible());
}

// The window shows sooner: its first paint shows the places of the rows in view, and the rows
// themselves come right after it.
TEST_F(LibraryPanelTest, TheRowsInViewComeRightAfterTheFirstPaint) {
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* panel = new LibraryPanel(*library, *formats, *photos, nullptr, folds.get());
    scroll.setWidget(panel);
    scroll.resize(340, 900);
    // Counts the row widgets on screen through the object tree, without asking the panel for its
    // list of rows.
    const auto shownRows = [panel] {
        int shown = 0;
        for (LibraryRow* row : panel->findChildren<LibraryRow*>())
            shown += row->isVisible();
        return shown;
    };
    // Watches the whole application and counts the rows at the first paint, before that event
    // reaches its widget. Returning false lets the event go on. The -1 means no paint was seen, so
    // it cannot be mistaken for a paint with 0 rows.
    struct FirstPaint : QObject {
        std::function<int()> count;
        int rows = -1;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && rows < 0) rows = count();
            return false;
        }
    } first;
    first.count = shownRows;
    // Installed before showing, or the first paint could be missed. It is removed as soon as the
    // window is exposed, so the later checks run without it.
    qApp->installEventFilter(&first);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    qApp->removeEventFilter(&first);
    EXPECT_EQ(first.rows, 0);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(shownRows(), 0);
}

TEST_F(LibraryPanelTest, AStarGivenWhileShownListsTheModelAmongFavorites) {
    auto panel = makePanel();
    panel->show();
    QCoreApplication::processEvents();
    // The second one joins a section already on screen.
    const QStringList ids{BuiltinLibrary::all()[5].id, BuiltinLibrary::all()[2].id};
    for (const QString& id : ids) {
        library->toggleFavorite(id);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(panel->sectionTitles().contains(QStringLiteral("Favoris (2)")));
    const QList<LibraryRow*> rows = panel->rows();
    // Favourites come before the categories, so the first two rows are the starred ones. The
    // assertion protects the indexing that follows.
    ASSERT_GE(rows.size(), 2);
    // Visibility and height are read only after another round of events, so that a row just added
    // has had its layout.
    QCoreApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->spec().id, ids[1 - i]); // in library order
        EXPECT_TRUE(rows[i]->isVisible());
        EXPECT_GT(rows[i]->height(), 0);
    }
    EXPECT_GE(rows[1]->y(), rows[0]->y() + rows[0]->height() + 4);
}

TEST_F(LibraryPanelTest, RowsFollowEditsAndPhotosOfTheirModel) {
    library->setUserItems({userModel("u1", "Atelier", "Boîtier", Category::source, 1)});
    auto panel = makePanel();
    LibraryRow* before = rowFor(*panel, "u1");
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->findChild<QLabel*>("model")->text().isEmpty());
    EXPECT_TRUE(before->photo().isNull());

    // A search and its end show the same row again.
    panel->searchField()->setText(QStringLiteral("zzzqqq"));
    EXPECT_FALSE(rowFor(*panel, "u1"));
    panel->searchField()->clear();
    // Compares pointers, not contents: the row is kept while it is filtered out and used again,
    // instead of being built anew on each search.
    EXPECT_EQ(rowFor(*panel, "u1"), before);

    // An edited model is shown as it now is, in its new category.
    DeviceSpec edited = library->userItems().first();
    edited.model = QStringLiteral("Boîtier modifié");
    edited.category = Category::monitor;
    // Saving keeps the id, so the stored model is replaced. Its row must show the new name and its
    // section must change from sources to monitors.
    panel->saveEdited(edited);
    LibraryRow* after = rowFor(*panel, "u1");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->spec(), edited);
    EXPECT_EQ(after->findChild<QLabel*>("model")->text(), QStringLiteral("Boîtier modifié"));
    // The number of built-in monitors is counted rather than written down, so a larger catalogue
    // does not break the test. The edited model adds one.
    const auto monitors = std::count_if(BuiltinLibrary::all().begin(), BuiltinLibrary::all().end(),
                                        [](const DeviceSpec& s) { return s.category == Category::monitor; });
    EXPECT_TRUE(panel->sectionTitles().contains(label(Category::monitor) +
                                                QStringLiteral(" (%1)").arg(monitors + 1)));

    // A photo given to the model appears in its row, and a click on it opens the photo editor.
    QImage image(80, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(photos->set(image, edited, PhotoStore::Side::front));
    // Looked up again instead of reusing the earlier pointer, since the panel may show a changed
    // model in another widget.
    LibraryRow* withPhoto = rowFor(*panel, "u1");
    ASSERT_TRUE(withPhoto);
    EXPECT_FALSE(withPhoto->photo().isNull());
    QStringList tools;
    // Records the tool and the model's id as one text, "edit:u1" here; a null model would leave
    // the part after the colon empty.
    panel->onPhotoTool = [&](const QString& tool, const DeviceSpec* spec) {
        tools.append(tool + QStringLiteral(":") + (spec ? spec->id : QString()));
    };
    QLabel* thumb = nullptr;
    // The thumbnail is recognised by its tooltip, so a change to that wording must be made here as
    // well.
    for (QLabel* l : withPhoto->findChildren<QLabel*>())
        if (l->toolTip() == QStringLiteral("Modifier la photo : rogner, redimensionner, supprimer le fond"))
            thumb = l;
    ASSERT_TRUE(thumb);
    QTest::mouseClick(thumb, Qt::LeftButton);
    EXPECT_EQ(tools, QStringList{"edit:u1"});
}

TEST_F(LibraryPanelTest, UsedIdentifiersGivenLaterReachTheVerificationSheet) {
    auto panel = makePanel();
    QList<QSet<QString>> handed;
    panel->onVerify = [&](const QSet<QString>& ids) { handed.append(ids); };
    // The first click comes before any ids are given and must hand over an empty set. The second
    // proves that the set is read at the time of the click, not when the panel was built.
    panel->verifyButton()->click();
    panel->setUsedIDs({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(panel->usedIDs(), (QSet<QString>{"a", "b"}));
    panel->verifyButton()->click();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_TRUE(handed[0].isEmpty());
    EXPECT_EQ(handed[1], (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(panel->verifyButton()->text().startsWith(QStringLiteral("Fiches à vérifier (")));
}

TEST_F(LibraryPanelTest, SearchFieldKeepsFocusWhileListsChange) {
    auto panel = makePanel();
    panel->show();
    panel->activateWindow();
    // Keyboard focus is reported only in the active window, so the test stops here if the window
    // cannot become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    panel->searchField()->setFocus();
    QTest::keyClicks(panel->searchField(), QStringLiteral("sdi"));
    library->toggleFavorite(BuiltinLibrary::all().first().id); // a store change redraws the panel
    EXPECT_TRUE(panel->searchField()->hasFocus());
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("sdi"));
}

TEST_F(LibraryPanelTest, BrandsDifferingInCaseAreTwoOptionsKeepingBoth) {
    library->setUserItems({userModel("u1", "Zeta", "Un", Category::monitor, 1),
                           userModel("u2", "ZETA", "Deux", Category::monitor, 1)});
    auto panel = makePanel();
    // A case-sensitive search is needed to tell the two entries apart. findText gives -1 when
    // nothing matches and entry 0 is "Toute marque", so a real brand must be above 0.
    const int lower = panel->brandPicker()->findText("Zeta", Qt::MatchExactly | Qt::MatchCaseSensitive);
    const int upper = panel->brandPicker()->findText("ZETA", Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GT(lower, 0);
    ASSERT_GT(upper, 0);
    EXPECT_NE(lower, upper);
    panel->brandPicker()->setCurrentIndex(upper);
    EXPECT_EQ(panel->filter().brand, QStringLiteral("ZETA"));
    // Both spellings are offered, but choosing one filters without regard to case, so both models
    // are found.
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("2 produit(s)"));
    EXPECT_EQ(panel->sectionTitles().last(), label(Category::monitor) + QStringLiteral(" (2)"));
}

TEST_F(LibraryPanelTest, HeightOptions) {
    library->setUserItems({userModel("h4", "Hx", "Quatre", Category::source, 4),
                           userModel("h5", "Hx", "Cinq", Category::source, 5),
                           userModel("h7", "Hx", "Sept", Category::source, 7)});
    auto panel = makePanel();
    // The brand narrows the list to the three models above, so the counts do not depend on the
    // built-in library.
    panel->brandPicker()->setCurrentIndex(panel->brandPicker()->findText("Hx"));
    // Entry 4 is exactly 4 U and finds one model. Entry 5 is "5 U et plus", so it finds the 5 U
    // and the 7 U ones.
    panel->heightPicker()->setCurrentIndex(4);
    EXPECT_EQ(panel->filter().height, 4);
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("1 produit(s)"));
    panel->heightPicker()->setCurrentIndex(5);
    EXPECT_EQ(panel->filter().height, 5);
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("2 produit(s)"));
    EXPECT_TRUE(rowFor(*panel, "h5") && rowFor(*panel, "h7"));
}

TEST_F(LibraryPanelTest, FavoritesOnlyWithoutFavoritesFindsNothing) {
    auto panel = makePanel();
    panel->favoritesToggle()->click();
    EXPECT_TRUE(panel->filter().favoritesOnly);
    // No favourite exists, so the filter leaves nothing and the panel must say so instead of
    // showing an empty area.
    EXPECT_FALSE(panel->emptyLabel()->isHidden());
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("0 produit(s)"));
}

// "Favoris seuls" on is filled with the accent, far from its look off (once 15 grey levels), in both
// appearances.
TEST_F(LibraryPanelTest, FavoritesOnlyOnIsPlainToSee) {
    // The palette belongs to the whole application, so it is saved here and put back at the end;
    // otherwise later tests would run with the dark one.
    const QPalette saved = QGuiApplication::palette();
    // Averages the grey of the middle part, leaving out a quarter of the height at top and bottom
    // and an eighth of the width at each side, so that borders and corners weigh nothing. An image
    // too small to sample gives 0 instead of dividing by zero.
    const auto meanGrey = [](const QImage& img) {
        double sum = 0;
        int n = 0;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
            for (int x = img.width() / 8; x < img.width() * 7 / 8; ++x, ++n)
                sum += qGray(img.pixel(x, y));
        return n ? sum / n : 0.0;
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        // Set before the panel is made, so that anything it reads from the palette while being
        // built already has this appearance.
        QGuiApplication::setPalette(Theme::palette(scheme));
        auto panel = makePanel();
        panel->show();
        QApplication::processEvents();
        QPushButton* toggle = panel->favoritesToggle();
        const QImage off = toggle->grab().toImage();
        toggle->click();
        QApplication::processEvents();
        const QImage on = toggle->grab().toImage();
        // The pictures are kept so that a failure can be looked at; they play no part in the
        // check.
        const QString folder = QStringLiteral(ZR_TEST_OUTPUT);
        QDir().mkpath(folder);
        const QString name = scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
        off.save(QDir(folder).filePath(QStringLiteral("favorites-off-%1.png").arg(name)));
        on.save(QDir(folder).filePath(QStringLiteral("favorites-on-%1.png").arg(name)));
        // The absolute difference is used because the accent may be lighter or darker than the
        // unfilled button, depending on the appearance.
        EXPECT_GT(std::abs(meanGrey(on) - meanGrey(off)), 45) << meanGrey(on) << " vs " << meanGrey(off);
    }
    QGuiApplication::setPalette(saved);
}

TEST_F(LibraryPanelTest, StarAndDeletedFavorite) {
    library->setUserItems({userModel("mine", "Atelier", "Boîtier", Category::accessory, 1)});
    auto panel = makePanel();
    const QString builtinID = BuiltinLibrary::all().first().id;
    LibraryRow* row = rowFor(*panel, builtinID);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->starButton()->toolTip(), QStringLiteral("Ajouter aux favoris"));
    row->starButton()->click();
    EXPECT_TRUE(library->favorites().contains(builtinID));
    library->toggleFavorite("mine");
    // Index 2, because the panel's heading and the rack formats come first and the favourites
    // follow them.
    EXPECT_EQ(panel->sectionTitles()[2], QStringLiteral("Favoris (2)"));
    // With the star given, the first row for this id is the one among the favourites, and its
    // button must now offer to remove it.
    EXPECT_EQ(rowFor(*panel, builtinID)->starButton()->toolTip(), QStringLiteral("Retirer des favoris"));

    trigger(*panel, library->userItems().first(), QStringLiteral("Supprimer de la bibliothèque"));
    EXPECT_TRUE(library->userItems().isEmpty());
    EXPECT_TRUE(library->favorites().contains("mine")); // still stored, no longer shown
    EXPECT_EQ(panel->sectionTitles()[2], QStringLiteral("Favoris (1)"));
}

TEST_F(LibraryPanelTest, DeletingFromTheRowsOwnMenuIsSafe) {
    library->setUserItems({userModel("mine", "Atelier", "Boîtier", Category::accessory, 1)});
    auto panel = makePanel();
    panel->show();
    LibraryRow* row = rowFor(*panel, "mine");
    ASSERT_TRUE(row);
    // A context menu event made by hand, carrying both the position in the row and the one on
    // screen. Sending it must return while the menu is still open, or the lines below would never
    // run.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), row->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(row, &event);
    QMenu* menu = panel->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    // Deletes the very model whose row opened the menu, while that menu is still there: the row
    // must not be destroyed under it.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Supprimer de la bibliothèque")) a->trigger();
    menu->close();
    // Objects passed to deleteLater are freed only when this event is handled. Forcing it here
    // makes any late use of the row or the menu happen inside this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(library->userItems().isEmpty());
    EXPECT_FALSE(rowFor(*panel, "mine"));
}

TEST_F(LibraryPanelTest, RecentsSkipStaleIdentifiers) {
    // The id is recorded but belongs to no model, so the section must stay away instead of showing
    // an empty list or counting it.
    library->used("gone");
    auto panel = makePanel();
    EXPECT_FALSE(titlePrefixes(panel->sectionTitles()).contains(QStringLiteral("Récents")));
    library->used(BuiltinLibrary::all()[3].id);
    EXPECT_TRUE(panel->sectionTitles().contains(QStringLiteral("Récents (1)")));
}

TEST_F(LibraryPanelTest, MenusCopiesAndCreation) {
    const DeviceSpec builtin = BuiltinLibrary::all().first();
    auto panel = makePanel();
    QList<DeviceSpec> added, edited;
    // The test plays the host: it notes what it is asked to add or edit and does nothing else, so
    // whatever changes in the library comes from the panel itself.
    panel->onAdd = [&](const DeviceSpec& s) { added.append(s); };
    panel->onEdit = [&](const DeviceSpec& s) { edited.append(s); };

    // The photo items sit between the placing and the editing of the model.
    const QStringList photoItems = {"Éditer la photo…", "Éditer la photo arrière…", "Photo de façade…",
                                    "Photo arrière…"};
    const QStringList builtinItems =
        QStringList{"Ajouter au rack"} + photoItems + QStringList{"Créer une copie modifiable"};
    // A built-in model offers a copy but neither editing nor deletion; those two appear once the
    // model belongs to the user, as checked further down.
    EXPECT_EQ(menuTexts(*panel, builtin), builtinItems);
    trigger(*panel, builtin, QStringLiteral("Ajouter au rack"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0], builtin);
    EXPECT_TRUE(library->recents().isEmpty()); // the host records what it places

    trigger(*panel, builtin, QStringLiteral("Créer une copie modifiable"));
    ASSERT_EQ(edited.size(), 1);
    EXPECT_NE(edited[0].id, builtin.id);
    EXPECT_TRUE(library->userItems().isEmpty()); // nothing stored before saving
    // Stands for the editor being confirmed. Until then, the copy exists only in the request sent
    // to the host.
    panel->saveEdited(edited[0]);
    ASSERT_EQ(library->userItems().size(), 1);
    const QStringList mine = QStringList{"Ajouter au rack"} + photoItems +
                             QStringList{"Modifier la fiche", "Supprimer de la bibliothèque"};
    EXPECT_EQ(menuTexts(*panel, edited[0]), mine);
    // The copy is listed before the model it came from.
    const QList<LibraryRow*> rows = panel->rows();
    // Both start at -1 for not found. Only the first row of the original is kept, since a model
    // can be listed more than once and the copy must come before all of them.
    qsizetype copyAt = -1, originalAt = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i]->spec().id == edited[0].id) copyAt = i;
        if (rows[i]->spec().id == builtin.id && originalAt < 0) originalAt = i;
    }
    EXPECT_GE(copyAt, 0);
    EXPECT_LT(copyAt, originalAt);

    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Créer un matériel")) b->click();
    ASSERT_EQ(edited.size(), 2);
    // The default depth of a new model shows that the editor was given a blank one, not the copy
    // made before.
    EXPECT_EQ(edited[1].depthMM, 300);
    EXPECT_EQ(library->userItems().size(), 1); // cancelled editor: nothing stored
}

TEST_F(LibraryPanelTest, DragCarriesOnlyTheIdentifier) {
    const DeviceSpec builtin = BuiltinLibrary::all().first();
    // The caller owns the data made for the drag, hence the unique_ptr. During a real drag, Qt
    // takes it over.
    std::unique_ptr<QMimeData> data(LibraryRow::dragData(builtin));
    EXPECT_EQ(data->text(), builtin.id);
    // No other format may be present: a drop target gets an id to look up, not a copy of the model
    // that could be out of date.
    EXPECT_EQ(data->formats(), QStringList{"text/plain"});
}

TEST_F(LibraryPanelTest, PendingSearchIsTakenWhenShown) {
    auto panel = makePanel();
    // Entry 0 means any brand, so entry 1 sets a real filter, which the pending search must clear
    // or it could hide the very model looked for.
    panel->brandPicker()->setCurrentIndex(1);
    library->setPendingSearch(QStringLiteral("Réf"));
    EXPECT_TRUE(library->pendingSearch()); // waits while the panel is hidden
    panel->show();
    EXPECT_FALSE(library->pendingSearch());
    EXPECT_EQ(panel->searchField()->text(), QStringLiteral("Réf"));
    EXPECT_FALSE(panel->filter().brand);
    // With the panel on screen, a request is taken at once. An empty one is still a request, and
    // it empties the field.
    library->setPendingSearch(QString());
    EXPECT_FALSE(library->pendingSearch());
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
}

// A rack format's name takes two lines at most, like a model's.
TEST_F(LibraryPanelTest, FormatNameShowsOnTwoLinesAtMost) {
    RackFormat mine;
    mine.name = QStringLiteral("Baie de régie mobile pour captation multicaméra en extérieur, "
                               "version allégée avec tiroirs et plateaux coulissants");
    // One entry per bay in both lists: a single bay of 12 U with a depth of 600.
    mine.bayUnits = {12};
    mine.bayDepths = {600};
    formats->add(mine);
    auto panel = makePanel();
    panel->resize(320, 800);
    panel->show();
    QTest::qWait(1);
    // The row is found by its object name, made of a fixed prefix and the format's name.
    QWidget* row = panel->findChild<QWidget*>(QStringLiteral("format:") + mine.name);
    ASSERT_TRUE(row);
    auto* name = qobject_cast<TwoLineLabel*>(row->findChild<QLabel*>(QStringLiteral("formatName")));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), mine.name);
    // Uses the width the layout really gave the label, so the two lines checked are the ones
    // shown; this is why the panel was shown and events ran first.
    const QStringList lines = name->lines(name->contentsRect().width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    const QFontMetrics metrics(name->font());
    // The laid-out height must match two lines exactly, so the cut name is neither clipped nor
    // followed by blank space.
    EXPECT_EQ(name->height(), metrics.height() + metrics.lineSpacing());
}

TEST_F(LibraryPanelTest, UserFormatsHeadingsAndScreenshot) {
    RackFormat mine;
    mine.name = QStringLiteral("Mon 12 U");
    mine.bayUnits = {12};
    mine.bayDepths = {600};
    formats->add(mine);
    library->toggleFavorite(BuiltinLibrary::all()[1].id);
    auto panel = makePanel();
    // The seven built-in formats and the one just added. It is stored before the panel exists, so
    // this checks the first filling, and the removal below checks the update.
    EXPECT_EQ(panel->sectionTitles()[1], QStringLiteral("Formats de rack (8)"));
    QStringList headings;
    // The headings split the user's formats from the common ones, in that order.
    for (QLabel* l : panel->findChildren<QLabel*>("heading"))
        headings.append(l->text());
    EXPECT_EQ(headings, (QStringList{"Mes favoris", "Formats courants"}));

    panel->show();
    QTest::qWait(20);
    QDir().mkpath(ZR_TEST_OUTPUT);
    // The grabbed area is taller than the 900 given to the panel at creation, and the picture is
    // kept for viewing. The check itself is only that it could be written.
    EXPECT_TRUE(panel->grab(QRect(0, 0, 360, 1100)).save(QDir(ZR_TEST_OUTPUT).filePath("library-panel.png")));

    formats->remove(mine.id);
    EXPECT_EQ(panel->sectionTitles()[1], QStringLiteral("Formats de rack (7)"));
    EXPECT_TRUE(panel->findChildren<QLabel*>("heading").isEmpty() ||
                std::all_of(panel->findChildren<QLabel*>("heading").begin(),
                            panel->findChildren<QLabel*>("heading").end(),
                            [](QLabel* l) { return l->isHidden(); }));
}

} // namespace
