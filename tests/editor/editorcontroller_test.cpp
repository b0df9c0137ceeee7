/*
 * Exercises the controller behind an editor window: which rack is current, placing, moving and
 * changing devices, rack-wide commands, zoom and the status figures. Most tests set up racks
 * through the fixture, which clears the undo stack, call one command, then check the project, the
 * selection, the message and the count and name of undo steps. Project changes go through the undo
 * stack; selection, message, current rack id, tab and zoom belong to the window and stay outside
 * it. The arithmetic for drop points, fitting and figures is static and is tested without a
 * controller.
 */
#include "editor/editorcontroller.h"

#include "editor_fixture.h"

#include "library/catalogue.h"
#include "library/store.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>

using namespace zr;
using namespace zr::test;

namespace {

// Height of one unit on screen at zoom 1. A bay is drawn 440 wide for the 482.6 mm of a 19-inch
// rack, and a unit is 44.45 mm high, which gives about 40.53.
constexpr double kUnitH = 440 * 44.45 / 482.6;

// Builds a model with a full identity, such as "Marque|Ultrix". The fixture looks models up by
// this id, and the drop tests pass it as the dropped text.
DeviceSpec named(const QString& model, int units = 1, bool half = false) {
    DeviceSpec s = makeSpec({.units = units, .half = half}, model);
    s.brand = QStringLiteral("Marque");
    s.id = s.brand + QLatin1Char('|') + model;
    return s;
}

// A device occupying whole units of bay 0 on the front.
QUuid fill(Rack& rack, int u, int units = 1, bool rear = false) {
    return mount(rack, unitsSpec(units), {.bay = 0, .u = u, .rear = rear});
}

} // namespace

// ---------------------------------------------------------------- current rack

class CurrentRack : public EditorFixture {
protected:
    // Three racks with different heights and names, so a lookup that lands on the wrong one shows
    // up at once. No current rack is set, which means the first.
    void SetUp() override {
        Rack a = makeRack(12), b = makeRack(8), c = makeRack(16);
        a.name = QStringLiteral("A");
        b.name = QStringLiteral("B");
        c.name = QStringLiteral("C");
        setRacks({a, b, c});
    }
};

TEST_F(CurrentRack, FirstRackWithTheIdElseTheFirst) {
    EXPECT_EQ(editor().rackIndex(), 0);
    editor().setRackID(project().racks[1].id);
    EXPECT_EQ(editor().rackIndex(), 1);
    EXPECT_EQ(editor().rack().name, QStringLiteral("B"));
    // An id that matches no rack is no error: the first rack is used instead.
    editor().setRackID(QUuid::createUuid());
    EXPECT_EQ(editor().rackIndex(), 0);
    EXPECT_EQ(editor().rack().name, QStringLiteral("A"));
}

TEST_F(CurrentRack, RackRemovedByUndoHandsOverToTheFirstWithoutTouchingState) {
    // The second rack exists only after a change that an undo takes back.
    setRacks({project().racks[0], project().racks[2]});
    Rack added = makeRack(10);
    added.name = QStringLiteral("Nouveau");
    m_document.change(&m_undo, QStringLiteral("Nouveau rack"),
                      [added](Project& p) { p.racks.insert(1, added); });
    editor().setRackID(added.id);
    // A made-up id that belongs to no device. Selection is not checked against the rack, so it can
    // show whether undo touches it.
    editor().setSelection(QUuid::createUuid());
    const auto selection = editor().selection();
    ASSERT_EQ(editor().rackIndex(), 1);
    m_undo.undo();
    EXPECT_EQ(editor().rackIndex(), 0);
    EXPECT_EQ(editor().rack().name, QStringLiteral("A"));
    // Undo and redo never change the window's own state.
    EXPECT_EQ(editor().rackID(), added.id);
    EXPECT_EQ(editor().selection(), selection);
    m_undo.redo();
    EXPECT_EQ(editor().rackIndex(), 1);
}

TEST_F(CurrentRack, EditChangesTheCurrentRackWithOneNamedStep) {
    // No id has been set yet, so this edit reaches the first rack. After setRackID() the same call
    // reaches the third, and the second must stay as it was.
    editor().edit(QStringLiteral("Renommer"), [](Rack& r) { r.name = QStringLiteral("A2"); });
    EXPECT_EQ(project().racks[0].name, QStringLiteral("A2"));
    editor().setRackID(project().racks[2].id);
    editor().edit(QStringLiteral("Renommer"), [](Rack& r) { r.name = QStringLiteral("C2"); });
    EXPECT_EQ(project().racks[2].name, QStringLiteral("C2"));
    EXPECT_EQ(project().racks[1].name, QStringLiteral("B"));
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(lastStep(), QStringLiteral("Renommer"));
    m_undo.undo();
    EXPECT_EQ(project().racks[2].name, QStringLiteral("C"));
}

TEST_F(CurrentRack, WithoutAnUndoStackChangesLeaveNoStep) {
    // A null undo stack is a supported mode: edits still reach the document, and both tips read as
    // if there were nothing to undo or redo.
    EditorController bare(&m_document, nullptr, Tab::front, SideTab::library, services());
    bare.edit(QStringLiteral("Renommer"), [](Rack& r) { r.name = QStringLiteral("Z"); });
    EXPECT_EQ(project().racks[0].name, QStringLiteral("Z"));
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(bare.undoTip(), QStringLiteral("Rien à annuler"));
    EXPECT_EQ(bare.redoTip(), QStringLiteral("Rien à rétablir"));
}

TEST_F(CurrentRack, StartsOnTheFirstRackWithNothingSelectedAtFullZoom) {
    EXPECT_EQ(editor().tab(), Tab::front);
    EXPECT_EQ(editor().side(), SideTab::library);
    EXPECT_FALSE(editor().rackID());
    EXPECT_FALSE(editor().selection());
    EXPECT_FALSE(editor().message());
    EXPECT_EQ(editor().zoom(), 1.0);
    EXPECT_EQ(editor().zoomText(), QStringLiteral("100 %"));
}

TEST_F(CurrentRack, NewerFormatWarningMovesOutOfTheDocumentOnce) {
    auto* opened = new RackDocument(Project());
    // A document opened from a newer file holds its warning until the window takes it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.zlrack"));
    {
        // The block closes the file, which flushes the text to disk, before the document is opened
        // from it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"formatVersion": 7, "racks": []})");
    }
    QString error;
    delete opened;
    opened = RackDocument::open(path, &error);
    ASSERT_NE(opened, nullptr) << error.toStdString();
    EditorController window(opened, &m_undo, Tab::front, SideTab::library, services());
    // Taking moves the warning from the document into this window. After the dismissal a second
    // take finds nothing, so one opened file warns once.
    window.takeOpenWarning();
    ASSERT_TRUE(window.openWarning());
    EXPECT_TRUE(window.openWarning()->contains(QStringLiteral("(format 7,")));
    EXPECT_FALSE(opened->openWarning());
    window.dismissOpenWarning();
    window.takeOpenWarning();
    EXPECT_FALSE(window.openWarning());
    delete opened;
}

// ---------------------------------------------------------------- adding a device

class Adding : public EditorFixture {};

TEST_F(Adding, NewDeviceFromTheModelOnTheFirstFreeSlot) {
    Rack r = makeRack(12);
    // Unit 12 is taken, so the 2 U model has to go below it. A device's u is its lowest unit: 10
    // means units 10 and 11.
    fill(r, 12);
    setRack(r);
    DeviceSpec spec = named(QStringLiteral("Ultrix"), 2);
    spec.holes = 4; // plays no part in placing
    // An old message is set first, to prove that a successful add clears it.
    editor().setMessage(QStringLiteral("ancien"));
    editor().add(spec);

    // Keeps a copy of the rack, so the reference to its last device stays valid for all the checks
    // below.
    const Rack now = editor().rack();
    ASSERT_EQ(now.devices.size(), 2);
    const Device& d = now.devices.last();
    EXPECT_EQ(d.spec, spec);
    EXPECT_EQ(d.name, QStringLiteral("Ultrix"));
    EXPECT_EQ(d.bay, 0);
    EXPECT_EQ(d.u, 10);
    EXPECT_FALSE(d.rear);
    EXPECT_EQ(d.mask, QStringLiteral("255.255.255.0"));
    EXPECT_TRUE(d.ip.isEmpty());
    EXPECT_TRUE(d.vlan.isEmpty());
    EXPECT_FALSE(d.hole || d.side || d.groupID || d.circuitID || d.labelHex || d.note);
    EXPECT_EQ(editor().selection(), d.id);
    EXPECT_FALSE(editor().message());
    EXPECT_EQ(m_used, QStringList{spec.id});
    EXPECT_EQ(lastStep(), QStringLiteral("Ajouter Ultrix"));
}

TEST_F(Adding, FaceFollowsTheTabAndOnlyHalfWidthModelsGetALane) {
    struct Case {
        const char* name;
        Tab tab;
        bool half;
        bool rear;
        std::optional<int> side;
    };
    // Only the rear tab gives a rear device; the side, synoptic and 3D tabs place on the front. A
    // half-width model starts in lane 0, and a full-width one must have no lane at all.
    const Case cases[] = {
        {"front full", Tab::front, false, false, std::nullopt},
        {"rear full", Tab::rear, false, true, std::nullopt},
        {"rear half", Tab::rear, true, true, 0},
        {"side view", Tab::side, false, false, std::nullopt},
        {"synoptic half", Tab::links, true, false, 0},
        {"3D", Tab::view3D, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRack(makeRack(12));
        // The tab has to be set before add(), which takes the face from it.
        editor().setTab(c.tab);
        editor().add(named(QStringLiteral("M"), 1, c.half));
        ASSERT_EQ(editor().rack().devices.size(), 1);
        const Device d = editor().rack().devices.first();
        EXPECT_EQ(d.rear, c.rear);
        EXPECT_EQ(d.side, c.side);
        EXPECT_EQ(d.u, 12);
    }
}

TEST_F(Adding, RefusalNamesTheModelAndChangesNothing) {
    // Everything taken but the top unit, which no 2 U model fits; and a rack taken whole.
    Rack topFree = makeRack(12);
    // Units 1 to 11 are taken, which leaves a single free unit at the top: enough for 1 U but not
    // for 2 U.
    fill(topFree, 1, 11);
    Rack full = makeRack(12);
    fill(full, 1, 12);
    const Rack empty = makeRack(12);
    struct Case {
        const char* name;
        Rack rack;
        DeviceSpec spec;
        std::optional<int> bay;
        std::optional<int> u;
        QString text;
    };
    // A model of zero units is refused even in an empty rack, with or without a point, and so is a
    // bay number the rack does not have. The text gives the height, and adds the width only for
    // half-width models.
    const Case cases[] = {
        {"no room for the height", topFree, named(QStringLiteral("Ultrix"), 2), std::nullopt, std::nullopt,
         QStringLiteral("Pas de place libre pour Ultrix (2 U).")},
        {"half width", full, named(QStringLiteral("Mini"), 1, true), std::nullopt, std::nullopt,
         QStringLiteral("Pas de place libre pour Mini (1 U, demi-largeur).")},
        {"zero units, first free slot", empty, named(QStringLiteral("Plat"), 0), std::nullopt, std::nullopt,
         QStringLiteral("Pas de place libre pour Plat (0 U).")},
        {"zero units near a point", empty, named(QStringLiteral("Plat"), 0), 0, 3,
         QStringLiteral("Pas de place libre pour Plat (0 U).")},
        {"unknown bay", empty, named(QStringLiteral("X"), 1), 5, 3,
         QStringLiteral("Pas de place libre pour X (1 U).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRack(c.rack);
        m_used.clear();
        editor().setSelection(std::nullopt);
        editor().add(c.spec, c.bay, c.u, 0);
        EXPECT_EQ(editor().message(), c.text);
        // A refusal must leave no trace: same rack, no undo step, no entry among the models used,
        // no selection.
        EXPECT_EQ(editor().rack(), c.rack);
        EXPECT_EQ(steps(), 0);
        EXPECT_TRUE(m_used.isEmpty());
        EXPECT_FALSE(editor().selection());
    }
}

TEST_F(Adding, NearAPointTriesTheOffsetsInOrderWithoutFallingBack) {
    // A 1 U model aimed at unit 6 of a 12 U bay, with some units taken.
    struct Case {
        const char* name;
        QList<int> taken;
        std::optional<int> u; // none: refused
    };
    // The order of tries is 0, -1, +1, -2, +2, -3, +3 around the unit aimed at. Aiming at 6 with 5
    // and 6 taken gives 7; with 5, 6 and 7 taken it gives 4. With 3 to 9 taken the add is refused
    // although 1, 2 and 10 to 12 are free.
    const Case cases[] = {
        {"free", {}, 6},
        {"0 taken", {6}, 5},
        {"-1 taken", {5, 6}, 7},
        {"+1 taken", {5, 6, 7}, 4},
        {"-2 taken", {4, 5, 6, 7}, 8},
        {"+2 taken", {4, 5, 6, 7, 8}, 3},
        {"-3 taken", {3, 4, 5, 6, 7, 8}, 9},
        {"all seven taken, room elsewhere", {3, 4, 5, 6, 7, 8, 9}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = makeRack(12);
        for (int u : c.taken)
            fill(r, u);
        setRack(r);
        // Cleared for each case, since the branch for a successful add checks that there is no
        // message.
        editor().setMessage(std::nullopt);
        editor().add(named(QStringLiteral("Cible")), 0, 6, 0);
        if (c.u) {
            ASSERT_EQ(editor().rack().devices.size(), c.taken.size() + 1);
            EXPECT_EQ(editor().rack().devices.last().u, *c.u);
            EXPECT_FALSE(editor().message());
        } else {
            EXPECT_EQ(editor().rack().devices.size(), c.taken.size());
            EXPECT_EQ(editor().message(), QStringLiteral("Pas de place libre pour Cible (1 U)."));
            // The library's add button finds the room the drop could not.
            editor().add(named(QStringLiteral("Cible")));
            EXPECT_EQ(editor().rack().devices.last().u, 12);
        }
    }
}

TEST_F(Adding, HalfWidthTriesTheChosenLaneThenTheOtherAtEachOffset) {
    struct Case {
        const char* name;
        int lane;
        // Both lanes are tried at one offset before the next offset is looked at. With (6, 1)
        // taken and lane 1 chosen, the device stays on unit 6 and changes lane; with both halves
        // of 6 taken it goes to unit 5 and starts again with lane 1.
        QList<std::pair<int, int>> halves; // (u, lane) already taken by half-width devices
        QList<int> full;                   // units taken by full-width devices
        int u;
        int side;
    };
    const Case cases[] = {
        {"right half first", 1, {}, {}, 6, 1},
        {"left half first", 0, {}, {}, 6, 0},
        {"other lane before the next offset", 1, {{6, 1}}, {}, 6, 0},
        {"both lanes taken: next offset, chosen lane", 1, {{6, 1}, {6, 0}}, {}, 5, 1},
        {"full width blocks both lanes", 0, {}, {6}, 5, 0},
        {"next offset other lane", 1, {{6, 1}, {6, 0}, {5, 1}}, {}, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = makeRack(12);
        for (auto [u, lane] : c.halves)
            mount(r, halfSpec(), {.u = u, .side = lane});
        for (int u : c.full)
            fill(r, u);
        setRack(r);
        editor().add(named(QStringLiteral("Demi"), 1, true), 0, 6, c.lane);
        const Device d = editor().rack().devices.last();
        EXPECT_EQ(d.spec.model, QStringLiteral("Demi"));
        EXPECT_EQ(d.u, c.u);
        EXPECT_EQ(d.side, c.side);
    }
}

TEST_F(Adding, TargetAtTheTopOfTheBaySlidesDownForATallModel) {
    setRack(makeRack(12));
    // A 2 U model with its lowest unit at 12 would need a unit 13, so it ends on 11 and fills 11
    // and 12.
    editor().add(named(QStringLiteral("Haut"), 2), 0, 12, 0);
    EXPECT_EQ(editor().rack().devices.last().u, 11);
}

// ---------------------------------------------------------------- dropping a model

TEST(DropArithmetic, PointToColumnBayUnitAndLane) {
    Rack one = makeRack(12);
    Rack three = makeRack(12, 3);
    Rack mixed = makeRack(12, 2);
    mixed.bayUnits = QList<int>{12, 8};
    // Distance from one column to the next: 440 for the bay and 18 for the gap. The first column
    // starts at 34, and so does the top unit.
    const double colW = 458;
    struct Case {
        const char* name;
        const Rack* rack;
        bool rear;
        qint64 units;
        QPointF point;
        double zoom;
        // The column is counted from the left as drawn, while the bay is its number in the rack.
        // The two differ on the rear view.
        EditorController::DropTarget expected; // column, bay, u, lane
    };
    // The point is the centre of the dragged model. The row of its top edge is the distance from
    // the top in units, less half the model's height, rounded: 1.0 - 0.5 = 0.5 becomes row 1 and
    // gives unit 11, while 0.999 gives row 0 and unit 12. For 2 U, 1.0 - 1 = 0 is the top row, so
    // the lowest unit is 11. The result stays between 1 and bay height - model height + 1, and 1
    // wins when the model is too tall.
    const Case cases[] = {
        {"top unit, centre of the device", &one, false, 1, {134, 34 + 0.5 * kUnitH}, 1, {0, 0, 12, 0}},
        {"half a unit lower rounds away from zero",
         &one,
         false,
         1,
         {134, 34 + 1.0 * kUnitH},
         1,
         {0, 0, 11, 0}},
        {"just above the half stays", &one, false, 1, {134, 34 + 0.999 * kUnitH}, 1, {0, 0, 12, 0}},
        {"2 U model: the row of its top edge", &one, false, 2, {134, 34 + 1.0 * kUnitH}, 1, {0, 0, 11, 0}},
        {"above the rack: capped at the top", &one, false, 1, {134, 0}, 1, {0, 0, 12, 0}},
        {"below the rack: unit 1", &one, false, 1, {134, 34 + 20 * kUnitH}, 1, {0, 0, 1, 0}},
        {"model taller than the bay", &one, false, 14, {134, 34}, 1, {0, 0, 1, 0}},
        {"right half of the third column", &three, false, 1, {34 + 2 * colW + 230, 40}, 1, {2, 2, 12, 1}},
        {"rear view mirrors the bay, not the lane",
         &three,
         true,
         1,
         {34 + 2 * colW + 230, 40},
         1,
         {2, 0, 12, 1}},
        {"rear view, leftmost column", &three, true, 1, {60, 40}, 1, {0, 2, 12, 0}},
        {"just left of the middle", &three, false, 1, {34 + colW + 219.9, 40}, 1, {1, 1, 12, 0}},
        {"exactly the middle", &three, false, 1, {34 + colW + 220, 40}, 1, {1, 1, 12, 1}},
        {"in the gap after a bay", &three, false, 1, {34 + 440 + 10, 40}, 1, {0, 0, 12, 1}},
        {"left of the rack", &three, false, 1, {-50, 40}, 1, {0, 0, 12, 0}},
        {"right of the rack: last column", &three, false, 1, {5000, 40}, 1, {2, 2, 12, 1}},
        {"half zoom", &three, false, 1, {17 + 229 + 115, 17 + 0.5 * 0.5 * kUnitH}, 0.5, {1, 1, 12, 1}},
        {"double zoom", &one, false, 1, {68 + 500, 68 + 3.5 * 2 * kUnitH}, 2, {0, 0, 9, 1}},
        {"short bay: top kept inside",
         &mixed,
         false,
         1,
         {34 + colW + 100, 34 + 0.5 * kUnitH},
         1,
         {1, 1, 8, 0}},
        {"short bay on the rear view", &mixed, true, 2, {100, 34 + 1.0 * kUnitH}, 1, {0, 1, 7, 0}},
        {"tall bay of a mixed rack", &mixed, false, 1, {100, 34 + 0.5 * kUnitH}, 1, {0, 0, 12, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Margins, gaps and unit heights all scale with the zoom. At 0.5 the second column starts
        // at 17 + 229, and 115 further is past its middle at 110, so the lane is 1.
        EXPECT_EQ(EditorController::dropTarget(*c.rack, c.rear, c.units, c.point, RackMetrics{c.zoom}),
                  c.expected);
    }
}

TEST(DropArithmetic, DegenerateScaleStaysInsideTheRack) {
    const Rack three = makeRack(12, 3);
    // These scales give no usable position. The exact place is left open, but column and unit must
    // still lie inside a rack of 3 bays and 12 U, NaN included.
    for (double zoom : {0.0, -1.0, std::nan(""), 1e300}) {
        SCOPED_TRACE(zoom);
        const auto t = EditorController::dropTarget(three, false, 1, {100, 100}, RackMetrics{zoom});
        EXPECT_GE(t.column, 0);
        EXPECT_LE(t.column, 2);
        EXPECT_GE(t.u, 1);
        EXPECT_LE(t.u, 12);
    }
}

class Dropping : public EditorFixture {
protected:
    void SetUp() override {
        // The controller already exists at this point. The fixture's lookup reads this list at
        // each call, so models added here are found.
        m_library = {named(QStringLiteral("Caméra")), named(QStringLiteral("Demi"), 1, true)};
        setRack(makeRack(12, 3));
    }
};

TEST_F(Dropping, KnownModelIsPlacedWhereItFalls) {
    // The point lies 300 into the second column, past the middle at 220, so bay 1 and lane 1. Its
    // row is 2.5 - 0.5 = 2, two below the top, which gives unit 10.
    ASSERT_TRUE(editor().drop(m_library[1].id, {34 + 458 + 300, 34 + 2.5 * kUnitH}, RackMetrics{1}));
    const Device d = editor().rack().devices.last();
    EXPECT_EQ(d.bay, 1);
    EXPECT_EQ(d.u, 10);
    EXPECT_EQ(d.side, 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Ajouter Demi"));
    EXPECT_EQ(m_used, QStringList{m_library[1].id});
}

TEST_F(Dropping, RearViewPlacesARearDeviceInTheMirroredBay) {
    editor().setTab(Tab::rear);
    // 60 falls in the leftmost column, which on the rear view of three bays is the last bay, index
    // 2.
    ASSERT_TRUE(editor().drop(m_library[0].id, {60, 40}, RackMetrics{1}));
    const Device d = editor().rack().devices.last();
    EXPECT_TRUE(d.rear);
    EXPECT_EQ(d.bay, 2);
}

TEST_F(Dropping, UnknownOrMissingTextIsNotTakenAndSaysNothing) {
    // False tells the caller that the drop was not handled. No text and text that names no known
    // model are treated alike, without a message.
    EXPECT_FALSE(editor().drop(std::nullopt, {100, 100}, RackMetrics{1}));
    EXPECT_FALSE(editor().drop(QStringLiteral("Marque|Inconnu"), {100, 100}, RackMetrics{1}));
    EXPECT_FALSE(editor().drop(QString(), {100, 100}, RackMetrics{1}));
    EXPECT_FALSE(editor().message());
    EXPECT_EQ(steps(), 0);
}

TEST_F(Dropping, TakenEvenWhenThePlacementIsRefused) {
    Rack r = makeRack(12);
    fill(r, 1, 12);
    setRack(r);
    // The return value says that the text named a known model, not that a device was placed. The
    // refusal is told through the message only.
    EXPECT_TRUE(editor().drop(m_library[0].id, {100, 100}, RackMetrics{1}));
    EXPECT_EQ(editor().message(), QStringLiteral("Pas de place libre pour Caméra (1 U)."));
    EXPECT_EQ(steps(), 0);
}

// ---------------------------------------------------------------- moving and nudging

class Moving : public EditorFixture {
protected:
    void SetUp() override {
        // Positions here are in thirds of a unit, counted from 0 at the bottom: unit u starts at
        // (u - 1) × 3, so unit 5 starts at 12. The two bays differ in height to show that the
        // limit comes from the target bay.
        Rack r = makeRack(12, 2);
        r.bayUnits = QList<int>{12, 4};
        a = fill(r, 5); // thirds 12–14
        b = fill(r, 8); // thirds 21–23
        half = mount(r, halfSpec(), {.u = 10, .side = 0});
        // Taller than its 4 U bay, as an old file may hold; on the rear, out of the way.
        tall = mount(r, unitsSpec(6), {.bay = 1, .u = 1, .rear = true});
        setRack(r);
        base = r;
    }
    QUuid a, b, tall, half;
    Rack base;
};

TEST_F(Moving, ClampsRefusesAndPlaces) {
    struct Case {
        const char* name;
        QUuid* device;
        int bay;
        qint64 start;
        std::optional<int> lane;
        // Expected place when accepted, nothing when refused.
        std::optional<std::tuple<int, int, std::optional<int>, std::optional<int>>>
            place; // bay, u, hole, side
    };
    // Starts are first clamped to the target bay, then checked for room. In 12 U a 1 U device can
    // start no higher than 36 - 3 = 33, so 100 ends on unit 12; in the 4 U bay the limit is 9, so
    // 40 ends on unit 4. A start of 13 is unit 5 plus one third, kept as hole 1; whole units leave
    // the hole unset. A start of 19 covers 19 to 21 and meets the other device at 21.
    const Case cases[] = {
        {"free place", &a, 0, 30, std::nullopt,
         std::tuple{0, 11, std::optional<int>{}, std::optional<int>{}}},
        {"above the top: ends at the top", &a, 0, 100, std::nullopt,
         std::tuple{0, 12, std::nullopt, std::nullopt}},
        {"negative: the bottom", &a, 0, -5, std::nullopt, std::tuple{0, 1, std::nullopt, std::nullopt}},
        {"single thirds", &a, 0, 13, std::nullopt, std::tuple{0, 5, std::optional<int>{1}, std::nullopt}},
        {"other bay", &a, 1, 3, std::nullopt, std::tuple{1, 2, std::nullopt, std::nullopt}},
        {"other bay, clamped to its own height", &a, 1, 40, std::nullopt,
         std::tuple{1, 4, std::nullopt, std::nullopt}},
        {"occupied", &a, 0, 21, std::nullopt, std::nullopt},
        {"overlapping by one third", &a, 0, 19, std::nullopt, std::nullopt},
        {"bay that does not exist", &a, 2, 0, std::nullopt, std::nullopt},
        {"negative bay", &a, -1, 0, std::nullopt, std::nullopt},
        {"taller than the bay", &tall, 1, 0, std::nullopt, std::nullopt},
        {"taller than the bay, other bay", &tall, 0, 0, std::nullopt,
         std::tuple{0, 1, std::nullopt, std::nullopt}},
        {"half width, other lane in place", &half, 0, 27, 1,
         std::tuple{0, 10, std::nullopt, std::optional<int>{1}}},
        {"half width, no lane keeps its own", &half, 0, 30, std::nullopt,
         std::tuple{0, 11, std::nullopt, std::optional<int>{0}}},
        {"full width ignores the lane", &a, 0, 30, 1, std::tuple{0, 11, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the same devices, with the same ids, back for each case and empties the undo stack,
        // so the step counts below start from 0.
        setRack(base);
        editor().setSelection(std::nullopt);
        editor().setMessage(QStringLiteral("avant"));
        editor().move(*c.device, c.bay, c.start, c.lane);
        // The moved device becomes selected even when the move is refused.
        EXPECT_EQ(editor().selection(), *c.device);
        if (c.place) {
            const Device* d = editor().rack().device(*c.device);
            ASSERT_TRUE(d);
            const auto& [bay, u, hole, side] = *c.place;
            EXPECT_EQ(d->bay, bay);
            EXPECT_EQ(d->u, u);
            EXPECT_EQ(d->hole, hole);
            EXPECT_EQ(d->side, side);
            EXPECT_EQ(d->rear, base.device(*c.device)->rear); // the face never changes
            EXPECT_FALSE(editor().message());
            EXPECT_EQ(steps(), 1);
            EXPECT_EQ(lastStep(), QStringLiteral("Déplacer"));
        } else {
            EXPECT_EQ(editor().rack(), base);
            EXPECT_EQ(editor().message(), QStringLiteral("Emplacement occupé."));
            EXPECT_EQ(steps(), 0);
        }
    }
}

TEST_F(Moving, OntoItsOwnPlaceDoesNothingAtAll) {
    Rack r = base;
    // Placed at unit 12 so that a start of 100, clamped to 33, lands on the place it already has.
    const QUuid top = fill(r, 12);
    setRack(r);
    editor().setSelection(b);
    editor().setMessage(QStringLiteral("garde"));
    // Attached after the selection is set, so it records only what the four moves send out.
    QSignalSpy selection(&editor(), &EditorController::selectionChanged);
    editor().move(a, 0, 12);
    editor().move(half, 0, 27, 0);
    // A lane given for a full-width device is ignored before the comparison; otherwise this would
    // count as a move.
    editor().move(a, 0, 12, 1); // a full-width device has no lane
    editor().move(top, 0, 100); // clamped onto its own place
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(editor().selection(), b);
    EXPECT_EQ(editor().message(), QStringLiteral("garde"));
    EXPECT_TRUE(selection.isEmpty());
}

TEST_F(Moving, UnknownDeviceIsIgnored) {
    editor().move(QUuid::createUuid(), 0, 0);
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(steps(), 0);
}

class Nudging : public EditorFixture {};

TEST_F(Nudging, SkipsOccupiedPlacesInWholeSteps) {
    struct Case {
        const char* name;
        int u;             // the nudged 1 U device
        QList<int> others; // 1 U devices around it
        int step;
        qint64 start; // expected start afterwards
    };
    // A step of 3 is one unit and 1 is one third. The same step is repeated until the device fits:
    // from 12 by 3, 15 is taken by unit 6, so it lands on 18; by 1 it passes 13 to 17 and also
    // lands on 18. If no place fits before the end of the bay, it stays where it was.
    const Case cases[] = {
        {"up one unit", 5, {}, 3, 15},
        {"up over a neighbour", 5, {6}, 3, 18},
        {"up one third", 5, {}, 1, 13},
        {"up by thirds over a neighbour", 5, {6}, 1, 18},
        {"down one unit", 5, {}, -3, 9},
        {"down over two neighbours", 5, {4, 3}, -3, 3},
        {"at the top: stays", 12, {}, 3, 33},
        {"at the bottom: stays", 1, {}, -3, 0},
        {"blocked up to the top: stays", 10, {11, 12}, 3, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rack r = makeRack(12);
        const QUuid id = fill(r, c.u);
        for (int u : c.others)
            fill(r, u);
        setRack(r);
        editor().setSelection(id);
        // True even when the device cannot move: a selected device uses up the key at the edge
        // too.
        EXPECT_TRUE(editor().nudge(c.step));
        EXPECT_EQ(editor().rack().device(id)->start(), c.start);
        // A third of a unit counts as a move, so starts are compared rather than units. Staying
        // put must leave no undo step.
        const bool moved = c.start != (c.u - 1) * 3;
        EXPECT_EQ(steps(), moved ? 1 : 0);
        if (moved) {
            EXPECT_EQ(lastStep(), QStringLiteral("Déplacer"));
        }
    }
}

TEST_F(Nudging, WithoutASelectedDeviceTheKeyIsLeftToOthers) {
    Rack r = makeRack(12);
    fill(r, 5);
    setRack(r);
    EXPECT_FALSE(editor().nudge(3));
    // An id that is not in the rack counts as no selection, so the key is left alone here too.
    editor().setSelection(QUuid::createUuid());
    EXPECT_FALSE(editor().nudge(-1));
    EXPECT_EQ(steps(), 0);
}

TEST_F(Nudging, HalfWidthKeepsItsLaneAndPassesTheOtherLane) {
    Rack r = makeRack(12);
    const QUuid id = mount(r, halfSpec(), {.u = 5, .side = 1});
    mount(r, halfSpec(), {.u = 6, .side = 0});
    setRack(r);
    editor().setSelection(id);
    editor().nudge(3);
    // The device already on unit 6 uses lane 0 only, so lane 1 is free there and nothing has to be
    // skipped.
    EXPECT_EQ(editor().rack().device(id)->u, 6);
    EXPECT_EQ(editor().rack().device(id)->side, 1);
}

// ---------------------------------------------------------------- duplicate, delete, label, menu

class DeviceCommands : public EditorFixture {};

TEST_F(DeviceCommands, DuplicateKeepsTheDeviceButItsPlaceIdAndAddress) {
    Rack r = makeRack(12);
    // A front device at the top. It must not stop the copy of a rear device from taking unit 12 on
    // its own face.
    fill(r, 12);
    DeviceSpec spec = named(QStringLiteral("Source"), 1, true);
    // Uses values other than the defaults in nearly every field, so one that is lost in copying
    // makes the final comparison fail.
    Device source = makeDevice(spec, {.u = 5, .rear = true, .hole = 1, .side = 1});
    source.name = QStringLiteral("Caméra 1");
    source.groupID = QUuid::createUuid();
    source.circuitID = QUuid::createUuid();
    source.labelHex = 0xFF8800;
    source.note = QStringLiteral("fragile");
    source.mask = QStringLiteral("255.255.0.0");
    source.vlan = QStringLiteral("20");
    source.ip = QStringLiteral("10.0.0.5");
    r.devices.append(source);
    setRack(r);
    editor().setSelection(source.id);
    editor().setMessage(QStringLiteral("reste"));
    editor().duplicate();

    const Rack now = editor().rack();
    ASSERT_EQ(now.devices.size(), 3);
    const Device& copy = now.devices.last();
    EXPECT_NE(copy.id, source.id);
    EXPECT_EQ(editor().selection(), copy.id);
    EXPECT_EQ(lastStep(), QStringLiteral("Dupliquer"));
    // Unlike add(), a successful duplicate leaves the old message in place.
    EXPECT_EQ(editor().message(), QStringLiteral("reste"));
    // The first free slot of its own face (the rear top is free), not next to the source.
    EXPECT_EQ(copy.bay, 0);
    EXPECT_EQ(copy.u, 12);
    EXPECT_EQ(copy.side, 0);
    EXPECT_FALSE(copy.hole);
    EXPECT_TRUE(copy.ip.isEmpty());
    // The whole device is compared, so a field added to it later is covered by its equality. Only
    // the id, the place and the address may differ; mask, VLAN, group, circuit, colour and note
    // are kept.
    Device expected = source;
    expected.id = copy.id;
    expected.u = 12;
    expected.hole.reset();
    expected.side = 0;
    expected.ip.clear();
    EXPECT_EQ(copy, expected);
}

TEST_F(DeviceCommands, DuplicateRefusedWithoutRoom) {
    Rack r = makeRack(2);
    // A 2 U device in a 2 U rack leaves no place for its own copy.
    const QUuid id = fill(r, 1, 2);
    setRack(r);
    editor().setSelection(id);
    editor().duplicate();
    EXPECT_EQ(editor().message(), QStringLiteral("Pas de place pour dupliquer."));
    EXPECT_EQ(editor().rack(), r);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(editor().selection(), id);
}

TEST_F(DeviceCommands, DuplicateWithoutASelectedDeviceDoesNothing) {
    Rack r = makeRack(12);
    fill(r, 1);
    setRack(r);
    editor().duplicate();
    // Covers both forms of having nothing selected: no id at all, and an id that matches no
    // device.
    editor().setSelection(QUuid::createUuid());
    editor().duplicate();
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(editor().message());
}

TEST_F(DeviceCommands, DeleteTakesTheCablesInTheSameStep) {
    Rack r = makeRack(12);
    const QUuid x = fill(r, 1), y = fill(r, 2), z = fill(r, 3);
    // A triangle of cables, so the middle device is the end of one and the start of another. Both
    // must go with it, and only the one from z to x remains.
    r.cables = {makeCable(x, QStringLiteral("0.0"), y, QStringLiteral("0.0")),
                makeCable(y, QStringLiteral("0.1"), z, QStringLiteral("0.0")),
                makeCable(z, QStringLiteral("0.1"), x, QStringLiteral("0.1"))};
    setRack(r);
    // With nothing selected this must not leave an empty undo step, which is why the count is
    // checked before the real deletion.
    editor().deleteSelection();
    EXPECT_EQ(steps(), 0);
    editor().setSelection(y);
    editor().deleteSelection();
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Retirer l'appareil"));
    const Rack now = editor().rack();
    EXPECT_EQ(now.devices.size(), 2);
    ASSERT_EQ(now.cables.size(), 1);
    EXPECT_EQ(now.cables.first().from.device, z);
    // A single undo brings back the device and both cables, and the rack must equal the one at the
    // start, order included.
    m_undo.undo();
    EXPECT_EQ(editor().rack(), r);
}

TEST_F(DeviceCommands, LabelSetsNameAndColourInOneStep) {
    Rack r = makeRack(12);
    const QUuid x = fill(r, 1);
    r.devices.first().labelHex = 0x112233;
    setRack(r);
    editor().setLabel(x, QStringLiteral("Régie"), 0xFF0000);
    EXPECT_EQ(editor().rack().device(x)->name, QStringLiteral("Régie"));
    EXPECT_EQ(editor().rack().device(x)->labelHex, 0xFF0000u);
    // No colour removes the one that was set rather than leaving it unchanged.
    editor().setLabel(x, QStringLiteral("Régie 2"), std::nullopt);
    EXPECT_FALSE(editor().rack().device(x)->labelHex);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(lastStep(), QStringLiteral("Étiquette"));
    m_undo.undo();
    EXPECT_EQ(editor().rack().device(x)->name, QStringLiteral("Régie"));
}

TEST_F(DeviceCommands, MenuEntriesSelectTheClickedDeviceFirst) {
    Rack r = makeRack(12);
    const QUuid x = fill(r, 1), y = fill(r, 5);
    setRack(r);
    // Another device is selected first, so the entries have to act on the one they are given.
    editor().setSelection(x);
    editor().menuDuplicate(y);
    EXPECT_EQ(editor().rack().devices.last().u, 12);
    EXPECT_EQ(editor().rack().devices.size(), 3);

    editor().menuModify(x);
    EXPECT_EQ(editor().selection(), x);
    // The device being modified is held by the controller until it is saved; the next test reads
    // its spec from there and sees it emptied by the save.
    ASSERT_TRUE(editor().modified());
    EXPECT_EQ(editor().modified()->id, x);

    editor().menuDelete(y);
    EXPECT_FALSE(editor().rack().device(y));
    EXPECT_FALSE(editor().selection());
}

TEST_F(DeviceCommands, CharacteristicsRefusedWhileTheHeightHasNoPlace) {
    Rack r = makeRack(12);
    const QUuid one = fill(r, 1);
    QUuid next;
    // Fills all 12 units and keeps the id of the device directly above the one that will grow.
    for (int u = 2; u <= 12; ++u) {
        const QUuid id = fill(r, u);
        if (u == 2) next = id;
    }
    setRack(r);
    editor().menuModify(one);
    DeviceSpec taller = editor().modified()->spec;
    taller.units = 2;
    EXPECT_EQ(editor().modifyRefusal(taller), QStringLiteral("Pas la place pour 2 U dans ce rack."));
    // The present height is accepted in a full rack, so the device's own place does not count
    // against it.
    EXPECT_FALSE(editor().modifyRefusal(editor().modified()->spec));
    // This frees unit 2 only. The 2 U height then fits because the device's own unit 1 is counted
    // as free as well.
    editor().edit(QStringLiteral("Retirer l'appareil"), [next](Rack& rack) { rack.remove(next); });
    EXPECT_FALSE(editor().modifyRefusal(taller));
    editor().saveModified(taller, QStringLiteral("Plus grand"));
    EXPECT_FALSE(editor().modified());
    EXPECT_EQ(lastStep(), QStringLiteral("Modifier les caractéristiques"));
    const Device* d = editor().rack().device(one);
    EXPECT_EQ(d->spec.units, 2);
    EXPECT_EQ(d->name, QStringLiteral("Plus grand"));
}

TEST_F(DeviceCommands, ClicksSelectAndShowTheInspector) {
    Rack r = makeRack(12);
    const QUuid x = fill(r, 1);
    setRack(r);
    QSignalSpy focus(&editor(), &EditorController::canvasFocusRequested);
    // A click in the drawing asks for keyboard focus whether or not it hits a device, but opens
    // the edit panel only when it does. Clicking an empty place clears the selection and keeps the
    // panel, here the rack one.
    editor().elevationSelect(x);
    EXPECT_EQ(editor().selection(), x);
    EXPECT_EQ(editor().side(), SideTab::edit);
    EXPECT_EQ(focus.count(), 1);
    editor().setSide(SideTab::rack);
    editor().elevationSelect(std::nullopt);
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(editor().side(), SideTab::rack);
    EXPECT_EQ(focus.count(), 2);
    // Selecting from the side view opens the edit panel but sends no focus request, so the count
    // stays at 2.
    editor().sideSelect(x);
    EXPECT_EQ(editor().side(), SideTab::edit);
    EXPECT_EQ(focus.count(), 2);
}

// ---------------------------------------------------------------- rack commands

class RackCommands : public EditorFixture {};

TEST_F(RackCommands, AutomaticCablingReportsAndAlwaysLeavesAStep) {
    struct Case {
        int added;
        QString text;
    };
    // The words change for none, one and several cables. Even a run that adds none leaves an undo
    // step.
    const Case cases[] = {{0, QStringLiteral("Aucune liaison à ajouter.")},
                          {1, QStringLiteral("1 câble ajouté.")},
                          {2, QStringLiteral("2 câbles ajoutés.")},
                          {5, QStringLiteral("5 câbles ajoutés.")}};
    Rack r = makeRack(12);
    fill(r, 1);
    setRack(r);
    int expectedSteps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        m_cablesToAdd = c.added;
        editor().autoCable();
        EXPECT_EQ(editor().message(), c.text);
        EXPECT_EQ(steps(), ++expectedSteps);
        EXPECT_EQ(lastStep(), QStringLiteral("Câblage auto"));
    }
    // The rack is not reset between runs, so the cables add up: 0 + 1 + 2 + 5 = 8.
    EXPECT_EQ(editor().rack().cables.size(), 8);
}

TEST_F(RackCommands, AutomaticCablingNeedsADevice) {
    setRack(makeRack(12));
    EXPECT_FALSE(editor().canAutoCable());
    // One cable would be added if the command ran, so the unchanged step count shows that it stops
    // before the cabling service matters.
    m_cablesToAdd = 1;
    editor().autoCable();
    EXPECT_EQ(steps(), 0);
    EXPECT_FALSE(editor().message());
    editor().add(named(QStringLiteral("M")));
    EXPECT_TRUE(editor().canAutoCable());
}

TEST_F(RackCommands, MessageSurvivesRackChangeUndoAndZoom) {
    Rack a = makeRack(12), b = makeRack(12);
    fill(a, 1);
    setRacks({a, b});
    // No cable is added, but the command still leaves the step that the undo and redo below need.
    editor().autoCable();
    const QString text = QStringLiteral("Aucune liaison à ajouter.");
    editor().setRackID(b.id);
    EXPECT_EQ(editor().message(), text);
    m_undo.undo();
    EXPECT_EQ(editor().message(), text);
    m_undo.redo();
    editor().zoomIn();
    EXPECT_EQ(editor().message(), text);
    // A refused command replaces it; a successful add clears it.
    editor().setRackID(a.id);
    editor().setSelection(a.devices.first().id);
    // Bay 3 does not exist in this rack, which is a sure way to be refused.
    editor().move(a.devices.first().id, 3, 0);
    EXPECT_EQ(editor().message(), QStringLiteral("Emplacement occupé."));
    editor().add(named(QStringLiteral("M")));
    EXPECT_FALSE(editor().message());
}

TEST_F(RackCommands, AnnotationsOfTheFaceShown) {
    Rack r = makeRack(12);
    setRack(r);
    RackNote front;
    front.text = QStringLiteral("avant");
    RackNote rear;
    rear.rear = true;
    rear.text = QStringLiteral("arrière");
    editor().addNote(front);
    EXPECT_EQ(lastStep(), QStringLiteral("Annotation"));
    editor().addNote(rear);
    editor().addNote(front);
    ASSERT_TRUE(editor().rack().annotations);
    EXPECT_EQ(editor().rack().annotations->size(), 3);

    editor().setTab(Tab::rear);
    editor().clearNotes();
    EXPECT_EQ(lastStep(), QStringLiteral("Effacer les annotations"));
    // Clearing on the rear tab removes the rear note only; both front notes stay, in their order.
    EXPECT_EQ(*editor().rack().annotations, (QList<RackNote>{front, front}));
    editor().setTab(Tab::front);
    editor().clearNotes();
    // After the last note is removed the list remains present and empty. It is not turned back
    // into an absent one.
    ASSERT_TRUE(editor().rack().annotations);
    EXPECT_TRUE(editor().rack().annotations->isEmpty());

    // An absent list stays absent.
    setRack(r);
    editor().clearNotes();
    EXPECT_FALSE(editor().rack().annotations);
}

TEST_F(RackCommands, CustomRackBecomesCurrentAndMayBeKeptAsFavourite) {
    setRack(makeRack(12));
    // A selection left over from the former rack, which must be dropped when the new one becomes
    // current.
    editor().setSelection(QUuid::createUuid());
    Rack made = makeRack(16, 2);
    made.name = QStringLiteral("Sur mesure");
    editor().createCustomRack(made, true);
    EXPECT_EQ(project().racks.size(), 2);
    EXPECT_EQ(editor().rackID(), made.id);
    EXPECT_EQ(editor().rackIndex(), 1);
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(lastStep(), QStringLiteral("Rack sur mesure"));
    ASSERT_EQ(m_formats.size(), 1);
    EXPECT_EQ(m_formats.first().name, QStringLiteral("Sur mesure"));
    EXPECT_EQ(m_formats.first().rack, made);
    // Undo takes the rack out of the project, but the favourite was handed to the library service
    // and stays there.
    m_undo.undo();
    EXPECT_EQ(project().racks.size(), 1);
    EXPECT_EQ(m_formats.size(), 1);

    editor().createCustomRack(makeRack(8), false);
    EXPECT_EQ(m_formats.size(), 1);
}

TEST_F(RackCommands, DeletingTheCurrentRackHandsOverToTheFirst) {
    Rack a = makeRack(12), b = makeRack(8);
    setRacks({a, b});
    editor().setRackID(b.id);
    editor().setSelection(QUuid::createUuid());
    // A rack can be deleted only while another remains. The command checks this itself, as the
    // second call below shows, so it does not rely on a disabled button.
    ASSERT_TRUE(editor().canDeleteRack());
    editor().deleteCurrentRack();
    EXPECT_EQ(project().racks.size(), 1);
    EXPECT_EQ(project().racks.first().id, a.id);
    EXPECT_FALSE(editor().rackID());
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(lastStep(), QStringLiteral("Supprimer le rack"));
    // The last rack stays.
    EXPECT_FALSE(editor().canDeleteRack());
    editor().deleteCurrentRack();
    EXPECT_EQ(project().racks.size(), 1);
    EXPECT_EQ(steps(), 1);
    // Undo puts it back in its place; the first rack stays current.
    m_undo.undo();
    EXPECT_EQ(project().racks.size(), 2);
    EXPECT_EQ(project().racks[1].id, b.id);
    // The deletion also cleared the current rack id, so the restored rack is not selected again,
    // unlike one brought back by redo while its id was still held.
    EXPECT_EQ(editor().rackIndex(), 0);
}

TEST_F(RackCommands, FavouriteFormatTakesTheTrimmedName) {
    Rack r = makeRack(12);
    r.name = QStringLiteral("Régie");
    setRack(r);
    editor().setMessage(QStringLiteral("avant"));
    // A name of spaces only is ignored in silence, and the earlier message stays. The tab
    // character below shows that trimming covers all white space.
    editor().saveFavouriteFormat(QStringLiteral("   "));
    EXPECT_TRUE(m_formats.isEmpty());
    EXPECT_EQ(editor().message(), QStringLiteral("avant"));
    editor().saveFavouriteFormat(QStringLiteral("  Mon format \t"));
    ASSERT_EQ(m_formats.size(), 1);
    EXPECT_EQ(m_formats.first().name, QStringLiteral("Mon format"));
    EXPECT_EQ(m_formats.first().rack, r);
    EXPECT_EQ(editor().message(),
              QStringLiteral("Favori « Mon format » ajouté à la bibliothèque (Formats de rack)."));
    // The favourite goes to the library, not into the project, so there is nothing to undo.
    EXPECT_EQ(steps(), 0);
}

TEST_F(RackCommands, TemplateWithoutANameTakesTheRackName) {
    Rack r = makeRack(12);
    r.name = QStringLiteral("Régie");
    fill(r, 1);
    setRack(r);
    // A template with a blank name is still saved, under the rack's own name, where a favourite
    // format would be dropped.
    editor().saveTemplate(QStringLiteral("  "));
    editor().saveTemplate(QStringLiteral(" Plateau "));
    ASSERT_EQ(m_templates.size(), 2);
    EXPECT_EQ(m_templates[0].name, QStringLiteral("Régie"));
    EXPECT_EQ(m_templates[1].name, QStringLiteral("Plateau"));
    EXPECT_EQ(m_templates[0].rack, r);
    EXPECT_EQ(steps(), 0);
}

// ---------------------------------------------------------------- main area

class MainArea : public EditorFixture {};

TEST_F(MainArea, ZoomStaysWithinItsBounds) {
    // Ten steps of 0.1 lead from 1.0 to 2.0. The comparison allows for the rounding error that
    // such sums collect.
    for (int i = 0; i < 10; ++i)
        editor().zoomIn();
    EXPECT_DOUBLE_EQ(editor().zoom(), 2.0);
    EXPECT_EQ(editor().zoomText(), QStringLiteral("200 %"));
    editor().zoomIn();
    EXPECT_DOUBLE_EQ(editor().zoom(), 2.0);
    // Fifteen steps reach 0.5 and the other five must change nothing. One step in then gives 60 %,
    // which proves that no zoom was stored below the bound.
    for (int i = 0; i < 20; ++i)
        editor().zoomOut();
    EXPECT_DOUBLE_EQ(editor().zoom(), 0.5);
    EXPECT_EQ(editor().zoomText(), QStringLiteral("50 %"));
    editor().zoomIn();
    EXPECT_EQ(editor().zoomText(), QStringLiteral("60 %"));
}

TEST_F(MainArea, UndoTipsNameTheNextSteps) {
    m_library = {named(QStringLiteral("Caméra"))};
    EXPECT_EQ(editor().undoTip(), QStringLiteral("Rien à annuler"));
    EXPECT_EQ(editor().redoTip(), QStringLiteral("Rien à rétablir"));
    editor().add(m_library.first());
    EXPECT_EQ(editor().undoTip(), QStringLiteral("Ajouter Caméra"));
    m_undo.undo();
    EXPECT_EQ(editor().undoTip(), QStringLiteral("Rien à annuler"));
    EXPECT_EQ(editor().redoTip(), QStringLiteral("Ajouter Caméra"));
}

TEST(Fitting, ScaleFromTheAvailableSize) {
    const Rack twelve = makeRack(12);
    const Rack three = makeRack(42, 3);
    const Rack many = makeRack(12, 6);
    const double h12 = 12 * kUnitH + 68;
    struct Case {
        const char* name;
        const Rack* rack;
        QSizeF size;
        double scale;
    };
    // The scale is the smaller of (width - 20) / rack width and (height - 20) / rack height, kept
    // within 0.35 and 1.4. One bay is 440 + 68 = 508 wide, so 508 × 0.8 + 20 gives 0.8. Six bays
    // are 2640 + 68 + 90 = 2798 wide, and 980 / 2798 is about 0.3503, just above the floor.
    const Case cases[] = {
        {"height bound", &twelve, {2000, h12 + 20}, 1.0},
        {"half height", &twelve, {2000, h12 / 2 + 20}, 0.5},
        {"width bound", &twelve, {508 * 0.8 + 20, 2000}, 0.8},
        {"very large: capped", &twelve, {10000, 10000}, 1.4},
        {"very small: floor", &twelve, {50, 50}, 0.35},
        {"empty size", &twelve, {0, 0}, 0.35},
        {"many bays in a narrow window", &many, {1000, 2000}, 980.0 / (6 * 440 + 68 + 5 * 18)},
        {"3 × 42 U", &three, {1200, 900}, 880.0 / (42 * kUnitH + 68)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(EditorController::fittedScale(*c.rack, c.size), c.scale, 1e-9);
    }
}

TEST_F(MainArea, FittedScaleTimesTheUserZoom) {
    setRack(makeRack(12));
    editor().zoomIn();
    // The limits apply to the fitted scale before the user's zoom is multiplied in, so the product
    // may pass them: 1.4 × 1.1 = 1.54 and 0.35 × 1.1 = 0.385.
    EXPECT_NEAR(editor().fitted({10000, 10000}).zoom, 1.4 * 1.1, 1e-9);
    EXPECT_NEAR(editor().fitted({1, 1}).zoom, 0.35 * 1.1, 1e-9);
}

TEST(StatusLine, FourFigures) {
    Rack r = makeRack(12, 2);
    r.bayUnits = QList<int>{12, 8};
    DeviceSpec big = unitsSpec(2);
    big.powerW = 2000;
    big.weightKG = 12.25;
    DeviceSpec half = halfSpec();
    half.powerW = 150;
    half.weightKG = 1;
    mount(r, big, {.u = 1});
    mount(r, half, {.u = 5, .side = 0});
    mount(r, half, {.u = 5, .side = 1});
    mount(r, half, {.u = 6, .side = 0});
    mount(r, unitsSpec(3), {.bay = 1, .u = 1, .rear = true});
    const auto figures = EditorController::figures(r);
    ASSERT_EQ(figures.size(), 4);
    EXPECT_EQ(figures[0], (EditorController::Figure{QStringLiteral("5"), QStringLiteral("appareils")}));
    // Front units are counted once each: two for the tall device, one for unit 5 with both its
    // halves and one for unit 6 with a single half. The 3 U device on the rear counts among the
    // five devices but not here.
    EXPECT_EQ(figures[1],
              (EditorController::Figure{QStringLiteral("4 / 24 U"), QStringLiteral("occupés en façade")}));
    // The weights add up to 12.25 + 3 × 1 = 15.25, shown with one decimal as 15,3.
    EXPECT_EQ(figures[2],
              (EditorController::Figure{QStringLiteral("15,3 kg"), QStringLiteral("de matériel")}));
    // 2000 + 3 × 150 = 2450 W, and 2450 / 230 = 10.65, shown as 10,7.
    EXPECT_EQ(figures[3],
              (EditorController::Figure{QStringLiteral("2450 W"), QStringLiteral("10,7 A sous 230 V")}));

    Rack p = makeRack(12);
    DeviceSpec s = unitsSpec(1);
    // Watts are cut to a whole number rather than rounded, so 99.9 shows as 99.
    s.powerW = 99.9;
    mount(p, s, {.u = 1});
    EXPECT_EQ(EditorController::figures(p)[3].value, QStringLiteral("99 W"));
    p.devices.first().spec.powerW = 2300;
    // 2300 / 230 is exactly 10, and a whole number of amperes is shown without a decimal.
    EXPECT_EQ(EditorController::figures(p)[3],
              (EditorController::Figure{QStringLiteral("2300 W"), QStringLiteral("10 A sous 230 V")}));
}

TEST(FindModel, UserModelsBeforeTheCatalogue) {
    QTemporaryDir dir;
    // Settings and library file both live in the temporary folder, so the test neither reads nor
    // changes the user's own.
    QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    LibraryStore store(dir.filePath(QStringLiteral("materiel.json")), settings);
    ASSERT_FALSE(BuiltinLibrary::all().isEmpty());
    const DeviceSpec builtin = BuiltinLibrary::all().at(5);
    EXPECT_EQ(findModel(store, builtin.id), builtin);
    // The copy keeps the catalogue entry's id and changes only the model name, so the two compete
    // for one id and the stored one must win.
    DeviceSpec mine = builtin;
    mine.model = QStringLiteral("Ma version");
    store.upsert(mine);
    EXPECT_EQ(findModel(store, builtin.id)->model, QStringLiteral("Ma version"));
    EXPECT_FALSE(findModel(store, QStringLiteral("Inconnu|Rien")));
    EXPECT_FALSE(findModel(store, QString()));
}
