/*
 * Runs the editor controller's commands on racks, their shape, the project information and the
 * saved versions, then compares the project, the number and name of undo steps and the message
 * line with expected values. A test hands its racks to the fixture, which isn't counted as a step,
 * calls a command and reads the project back. A refused command shows as an unchanged rack, no
 * step and a French sentence in the message line. The tables on formats, bays, heights and depths
 * install the starting rack again for each case, so their cases don't depend on each other. Tests
 * on merged steps and on version names replace the clocks, so their results don't depend on the
 * time of the run.
 */
#include "editor/editorcontroller.h"

#include "editor_fixture.h"

#include "app/rackformats.h"
#include "app/templates.h"

#include <chrono>
#include <cmath>
#include <limits>

using namespace zr;
using namespace zr::test;

namespace {

// Looks a built-in format up by its exact name. A missing name is recorded as a failure but
// doesn't stop the test: a reference has to be returned, so the first built-in format is given and
// the test goes on, already failed.
const RackFormat& builtinFormat(const QString& name) {
    for (const RackFormat& f : RackFormat::builtin())
        if (f.name == name) return f;
    ADD_FAILURE() << "no built-in format " << name.toStdString();
    return RackFormat::builtin().first();
}

// Mounts a plain device and returns its id, for use as a cable end or a selection. Units count
// from 1 and bays from 0, so `fill(rack, 9, 2)` takes U9 and U10 of the bay that messages call
// number 1. The tests fill a rack before handing it to the fixture.
QUuid fill(Rack& rack, int u, int units = 1, int bay = 0, bool rear = false, std::optional<int> hole = {}) {
    return mount(rack, unitsSpec(units), {.bay = bay, .u = u, .rear = rear, .hole = hole});
}

} // namespace

// ---------------------------------------------------------------- the project's racks

class RackList : public EditorFixture {};

// The rack already there is 16 U high, so the 12 U expected below is a default and not a copy of
// the current rack's height. With one rack in the project, the new one is number 2.
TEST_F(RackList, NewRackFromTheMenu) {
    for (int bays : {1, 2, 3}) {
        SCOPED_TRACE(bays);
        Rack other = makeRack(16);
        other.name = QStringLiteral("Régie");
        setRacks({other});
        // The id matches no device; it is enough to show that the command clears the selection.
        editor().setSelection(QUuid::createUuid());
        editor().newRack(bays);
        ASSERT_EQ(project().racks.size(), 2);
        const Rack& made = project().racks.last();
        EXPECT_EQ(made.name, QStringLiteral("Rack 2"));
        EXPECT_EQ(made.units, 12);
        EXPECT_EQ(made.bays, bays);
        EXPECT_EQ(made.depthMM, 600);
        EXPECT_FALSE(made.bayUnits);
        EXPECT_FALSE(made.bayDepths);
        EXPECT_TRUE(made.devices.isEmpty());
        EXPECT_NE(made.id, other.id);
        EXPECT_EQ(editor().rackID(), made.id);
        EXPECT_EQ(editor().rackIndex(), 1);
        EXPECT_FALSE(editor().selection());
        EXPECT_EQ(lastStep(), QStringLiteral("Nouveau rack"));
    }
}

// The number in the name is the count of racks after the addition: two racks give "Rack 3",
// although that name is taken. Two racks may share a name because their ids tell them apart.
TEST_F(RackList, NewRackIsNamedByCountNotByExistingNames) {
    Rack one = makeRack(12), three = makeRack(12);
    one.name = QStringLiteral("Rack 1");
    three.name = QStringLiteral("Rack 3");
    setRacks({one, three});
    editor().newRack(1);
    EXPECT_EQ(project().racks.last().name, QStringLiteral("Rack 3"));
    EXPECT_EQ(project().racks[1].name, QStringLiteral("Rack 3"));
}

// Gives the rack a lower second bay, two devices, a cable, a group and notes, so that comparing
// whole racks has something to find in each of these.
TEST_F(RackList, DuplicateKeepsEverythingButTheIdAndTheName) {
    Rack r = makeRack(12, 2);
    r.name = QStringLiteral("Régie");
    r.setUnits(8, 1);
    const QUuid a = fill(r, 1), b = fill(r, 3);
    r.cables.append(makeCable(a, QStringLiteral("0.0"), b, QStringLiteral("0.0")));
    r.groups.append(DeviceGroup{});
    r.notes = QStringLiteral("Fragile");
    setRack(r);
    editor().setSelection(a);

    editor().duplicateRack();
    ASSERT_EQ(project().racks.size(), 2);
    // Taken by value, since its id and name are overwritten below for the comparison and the
    // project must keep its own.
    Rack copy = project().racks[1];
    EXPECT_EQ(copy.name, QStringLiteral("Régie (copie)"));
    EXPECT_NE(copy.id, r.id);
    EXPECT_EQ(editor().rackID(), copy.id);
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(lastStep(), QStringLiteral("Dupliquer le rack"));
    // With the two fields that must differ set back, one comparison covers the rest of the rack
    // without listing its fields.
    copy.id = r.id;
    copy.name = r.name;
    EXPECT_EQ(copy, r);

    // The first copy became the current rack, so this duplicates the copy and the suffix appears
    // twice.
    editor().duplicateRack();
    EXPECT_EQ(project().racks.last().name, QStringLiteral("Régie (copie) (copie)"));
}

// B is current when the copy is made. Ending on A therefore shows that an id naming no rack falls
// back to the first rack, not to the one that was current earlier.
TEST_F(RackList, UndoingAnAdditionFallsBackToTheFirstRack) {
    Rack a = makeRack(12), b = makeRack(8);
    a.name = QStringLiteral("A");
    b.name = QStringLiteral("B");
    setRacks({a, b});
    editor().chooseRack(b.id);
    editor().duplicateRack();
    const std::optional<QUuid> copy = editor().rackID();
    m_undo.undo();
    // The window's state stays as it was: only the project goes back.
    EXPECT_EQ(editor().rackID(), copy);
    EXPECT_EQ(editor().rackIndex(), 0);
    EXPECT_EQ(editor().rack().name, QStringLiteral("A"));
}

// The current rack and the selection belong to the window and not to the project, so choosing a
// rack records no undo step. The selected device is in the first rack and would mean nothing in
// the second.
TEST_F(RackList, ChoosingARackClearsTheSelection) {
    Rack a = makeRack(12), b = makeRack(8);
    const QUuid d = fill(a, 1);
    setRacks({a, b});
    editor().setSelection(d);
    editor().chooseRack(b.id);
    EXPECT_EQ(editor().rackIndex(), 1);
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(steps(), 0);
}

// A project keeps at least one rack, so deletion is offered with two racks and no longer with one.
// Undo puts the deleted rack back at index 1 but doesn't make it current again: the index stays at
// 0.
TEST_F(RackList, DeletingTheCurrentRackLeavesTheOtherCurrent) {
    Rack a = makeRack(12), b = makeRack(8);
    setRacks({a, b});
    editor().chooseRack(b.id);
    ASSERT_TRUE(editor().canDeleteRack());
    editor().deleteCurrentRack();
    ASSERT_EQ(project().racks.size(), 1);
    EXPECT_EQ(editor().rack().id, a.id);
    EXPECT_FALSE(editor().canDeleteRack());
    m_undo.undo();
    ASSERT_EQ(project().racks.size(), 2);
    EXPECT_EQ(project().racks[1].id, b.id);
    EXPECT_EQ(editor().rackIndex(), 0);
}

// ---------------------------------------------------------------- templates and formats

class RackTemplates : public EditorFixture {
protected:
    // Builds a template whose rack has another name than the template itself, so a test can tell
    // which of the two a new rack takes. Its 2 bays, 16 U and 800 mm also differ from the defaults
    // of 1 bay, 12 U and 600 mm. The call stores the id of the device it mounts in `m_deviceID`,
    // so that field means something only after it.
    RackTemplate regie() {
        Rack r = makeRack(16, 2, 800);
        r.name = QStringLiteral("Nom d'origine");
        m_deviceID = fill(r, 2, 2);
        r.notes = QStringLiteral("Câblé");
        RackTemplate t;
        t.name = QStringLiteral("Régie vidéo type");
        t.rack = r;
        return t;
    }
    QUuid m_deviceID;
};

// The fixture starts with one rack without devices, so the template takes its place instead of
// adding a second. The rack keeps its own id, which the window uses to find the current rack, and
// takes the template's name rather than the name of the rack inside it.
TEST_F(RackTemplates, AnEmptyCurrentRackBecomesTheTemplate) {
    const RackTemplate t = regie();
    const QUuid current = editor().rack().id;
    editor().setSelection(QUuid::createUuid());
    editor().use(t);
    ASSERT_EQ(project().racks.size(), 1);
    const Rack& r = project().racks.first();
    EXPECT_EQ(r.id, current);
    EXPECT_EQ(r.name, QStringLiteral("Régie vidéo type"));
    EXPECT_EQ(r.bays, 2);
    EXPECT_EQ(r.depthMM, 800);
    EXPECT_EQ(r.notes, QStringLiteral("Câblé"));
    ASSERT_EQ(r.devices.size(), 1);
    EXPECT_EQ(r.devices.first().id, m_deviceID);
    EXPECT_EQ(lastStep(), QStringLiteral("Appliquer le modèle"));
    EXPECT_FALSE(editor().selection());
}

// A rack that holds a device is not overwritten. The first use adds a second rack and makes it
// current; that one holds the template's device, so the second use adds a third. The racks get ids
// of their own, unlike their devices.
TEST_F(RackTemplates, ARackWithADeviceGetsANewRackBeside) {
    Rack busy = makeRack(12);
    fill(busy, 1);
    setRack(busy);
    const RackTemplate t = regie();
    editor().use(t);
    editor().use(t);
    ASSERT_EQ(project().racks.size(), 3);
    EXPECT_EQ(project().racks.first(), busy);
    EXPECT_EQ(project().racks[1].name, QStringLiteral("Régie vidéo type"));
    EXPECT_EQ(editor().rackID(), project().racks[2].id);
    EXPECT_NE(project().racks[1].id, project().racks[2].id);
    // Two racks made from one template hold devices with the same identifiers.
    EXPECT_EQ(project().racks[1].devices.first().id, project().racks[2].devices.first().id);
    EXPECT_EQ(lastStep(), QStringLiteral("Nouveau rack depuis un modèle"));
}

class RackFormats : public EditorFixture {};

// A format is refused when it would cut off a device or drop a bay that holds one. Otherwise the
// rack takes its shape and the message confirms it by name.
TEST_F(RackFormats, ApplyingAFormat) {
    Rack twoBays = makeRack(12, 2);
    // Bay index 1 is the second bay, which the refusal calls « baie 2 ».
    fill(twoBays, 1, 1, 1);
    twoBays.devices.last().name = QStringLiteral("Caméra");
    Rack reachesU10 = makeRack(12);
    // Two units from U9 end at 9 + 2 - 1 = U10, above the 8 U of the format tried on this rack.
    fill(reachesU10, 9, 2);
    reachesU10.devices.last().name = QStringLiteral("Routeur");

    struct Case {
        const char* name;
        Rack rack;
        QString format;
        std::optional<QString> refusal; // nothing: applied
        // Height and depth expected afterwards. For a refusal they are those of the starting rack,
        // 12 U and 600 mm.
        int units;
        double depth;
    };
    const Case cases[] = {
        {"42 U on an empty rack", makeRack(12), QStringLiteral("Baie 42 U"), std::nullopt, 42, 1000},
        {"8 U on an empty rack", makeRack(12), QStringLiteral("Flight case 8 U"), std::nullopt, 8, 450},
        {"8 U below a device at U10", reachesU10, QStringLiteral("Flight case 8 U"),
         QStringLiteral("« Routeur » monte jusqu'au U10 de la baie 1, le format n'a que 8 U."), 12, 600},
        {"one bay while the second holds a device", twoBays, QStringLiteral("Flight case 12 U"),
         QStringLiteral("La baie 2 contient « Caméra » : videz-la d'abord."), 12, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRack(c.rack);
        // Clears what the case before left, so an old message can't pass for a new one.
        editor().setMessage(std::nullopt);
        editor().applyFormat(builtinFormat(c.format));
        const Rack& r = firstRack();
        if (c.refusal) {
            EXPECT_EQ(editor().message(), c.refusal);
            EXPECT_EQ(r, c.rack);
            EXPECT_EQ(steps(), 0);
        } else {
            EXPECT_EQ(editor().message(),
                      QStringLiteral("Format « ") + c.format + QStringLiteral(" » appliqué."));
            EXPECT_EQ(lastStep(), QStringLiteral("Format de rack"));
        }
        EXPECT_EQ(r.units, c.units);
        EXPECT_EQ(r.depthMM, c.depth);
    }
}

// Goes from two bays to three of different heights and depths, on a rack with a cable, notes and
// blanks that must survive.
TEST_F(RackFormats, ApplyingChangesOnlyTheShape) {
    Rack r = makeRack(12, 2);
    const QUuid a = fill(r, 1), b = fill(r, 4, 2);
    r.cables.append(makeCable(a, QStringLiteral("0.0"), b, QStringLiteral("0.0")));
    r.notes = QStringLiteral("Notes");
    r.blanks = true;
    setRack(r);
    // The two lists hold one entry per bay: bay index 1 gets 14 U and 900 mm.
    RackFormat f{QUuid::createUuid(), QStringLiteral("Mon format"), {20, 14, 10}, {500, 900, 700}};
    editor().applyFormat(f);
    Rack after = firstRack();
    EXPECT_EQ(after.bays, 3);
    EXPECT_EQ(after.unitsOf(1), 14);
    EXPECT_EQ(after.depthOf(1), 900);
    // These five fields are the shape. Once they are set back to the old values, the rack must
    // equal the one from before, so a change to something else would show here.
    after.bays = r.bays;
    after.units = r.units;
    after.bayUnits = r.bayUnits;
    after.depthMM = r.depthMM;
    after.bayDepths = r.bayDepths;
    EXPECT_EQ(after, r);
}

// The rack takes the name of its format, where `newRack(int)` numbers it. The undo step has the
// same name in both cases.
TEST_F(RackFormats, NewRackOfAFormat) {
    editor().newRack(builtinFormat(QStringLiteral("Double flight case 12 U")));
    ASSERT_EQ(project().racks.size(), 2);
    const Rack& made = project().racks[1];
    EXPECT_EQ(made.name, QStringLiteral("Double flight case 12 U"));
    EXPECT_EQ(made.bays, 2);
    EXPECT_EQ(made.unitsOf(1), 12);
    EXPECT_EQ(made.depthOf(1), 600);
    EXPECT_EQ(editor().rackID(), made.id);
    EXPECT_EQ(lastStep(), QStringLiteral("Nouveau rack"));
}

// The refusal comes before the project changes: the fixture's single rack is still alone, no step
// is recorded, and the message names the format.
TEST_F(RackFormats, AFormatThatDescribesNoRackMakesNoRack) {
    // A user file can hold a format without bays; it must not give a rack without bays.
    editor().newRack(RackFormat{QUuid::createUuid(), QStringLiteral("Vide"), {}, {}});
    EXPECT_EQ(project().racks.size(), 1);
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(editor().message(), QStringLiteral("Le format « Vide » n'a aucune baie."));
}

// ---------------------------------------------------------------- shape of the current rack

class RackShape : public EditorFixture {};

// Typing a name is one step, whatever its keystrokes: undo gives back the name from before. A pause
// of a second, or another rack, starts another step.
TEST_F(RackShape, TypingTheNameIsOneStep) {
    Rack other;
    other.name = QStringLiteral("Son");
    setRacks({firstRack(), other});
    auto now = std::chrono::steady_clock::time_point{};
    // The clock reads the local variable by reference, so time passes for the document only when
    // the test moves `now` forward.
    m_document.setClock([&now] { return now; });
    const QString before = firstRack().name;
    // The five names are 400 ms apart, 1.6 s from first to last. One step for them shows that the
    // one-second pause counts from the latest keystroke, not from the start of the typing. Passing
    // through an empty name or a trailing space doesn't split the step either.
    for (const QString& name : {QStringLiteral("R"), QStringLiteral("Ré"), QStringLiteral("Ré "), QString(),
                                QStringLiteral("Régie")}) {
        editor().renameRack(name);
        now += std::chrono::milliseconds(400);
    }
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Renommer"));
    EXPECT_EQ(firstRack().name, QStringLiteral("Régie"));
    m_undo.undo();
    EXPECT_EQ(firstRack().name, before);
    m_undo.redo();
    EXPECT_EQ(firstRack().name, QStringLiteral("Régie"));

    // The latest typed name is now 400 + 2000 ms old, past the one-second limit.
    now += std::chrono::seconds(2);
    editor().renameRack(QStringLiteral("Régie 2"));
    EXPECT_EQ(steps(), 2);
    // The other rack's name, typed at once, is a step of its own.
    editor().setRackID(project().racks[1].id);
    editor().renameRack(QStringLiteral("Son 2"));
    EXPECT_EQ(steps(), 3);
    m_undo.undo();
    EXPECT_EQ(project().racks[1].name, QStringLiteral("Son"));
    EXPECT_EQ(project().racks[0].name, QStringLiteral("Régie 2"));
}

// Bays are removed from the end, and the change is refused if one of them holds a device, front or
// rear. Added bays take the shape of the first bay: 12 and 8 U become 12, 8 and 12 U, and 500 and
// 900 mm become 500, 900 and 500 mm.
TEST_F(RackShape, BayCount) {
    Rack secondBayFront = makeRack(12, 2);
    fill(secondBayFront, 3, 1, 1);
    Rack secondBayRear = makeRack(12, 2);
    fill(secondBayRear, 3, 1, 1, true);
    Rack firstBayOnly = makeRack(12, 2);
    // The device is in the bay that stays, so going down to one bay is accepted.
    fill(firstBayOnly, 3, 1, 0, true);
    Rack mixed = makeRack(12, 2, 500);
    mixed.setUnits(8, 1);
    mixed.setDepth(900, 1);

    struct Case {
        const char* name;
        Rack rack;
        int count;
        bool refused;
        QList<int> heights; // of every bay afterwards
        QList<double> depths;
    };
    const Case cases[] = {
        {"second bay holds a device", secondBayFront, 1, true, {12, 12}, {600, 600}},
        {"same device on the rear", secondBayRear, 1, true, {12, 12}, {600, 600}},
        {"first bay only", firstBayOnly, 1, false, {12}, {600}},
        {"one bay to three copies the first", makeRack(10, 1, 450), 3, false, {10, 10, 10}, {450, 450, 450}},
        {"a third bay takes the first bay's shape", mixed, 3, false, {12, 8, 12}, {500, 900, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRack(c.rack);
        // Set beforehand so that a line left alone can be told from one that was cleared.
        editor().setMessage(QStringLiteral("avant"));
        editor().setBays(c.count);
        const Rack& r = firstRack();
        if (c.refused) {
            EXPECT_EQ(editor().message(), QStringLiteral("Videz d'abord les baies à retirer."));
            EXPECT_EQ(r, c.rack);
            EXPECT_EQ(steps(), 0);
        } else {
            // An accepted change leaves the message line alone.
            EXPECT_EQ(editor().message(), QStringLiteral("avant"));
            EXPECT_EQ(lastStep(), QStringLiteral("Baies"));
        }
        // Heights and depths are read bay by bay, so the check holds whether the rack stores one
        // common value or a list.
        QList<int> heights;
        QList<double> depths;
        for (int bay = 0; bay < r.bays; ++bay) {
            heights.append(r.unitsOf(bay));
            depths.append(r.depthOf(bay));
        }
        EXPECT_EQ(heights, c.heights);
        EXPECT_EQ(depths, c.depths);
    }
}

// A rack can go down to the highest unit a device reaches, and no lower. Two units at U5 reach U6,
// so 6 U is accepted and 5 U refused. In the refused cases the unit named is both the highest one
// occupied and the first one cut off.
TEST_F(RackShape, HeightGuard) {
    Rack twoAtU11 = makeRack(12);
    fill(twoAtU11, 11, 2);
    Rack twoAtU5 = makeRack(12);
    fill(twoAtU5, 5, 2);
    Rack thirdAbove = makeRack(12);
    // A unit has three holes. Hole 1 starts the device a third of the way up U10, so it ends a
    // third into U11; a unit partly covered counts as occupied, and 11 U is the lowest height
    // accepted.
    fill(thirdAbove, 10, 1, 0, false, 1); // reaches into U11
    Rack fullFirstBay = makeRack(12, 2);
    fill(fullFirstBay, 1, 12, 0);
    Rack rearDevice = makeRack(12, 2);
    fill(rearDevice, 7, 2, 1, true);

    struct Case {
        const char* name;
        Rack rack;
        int height;
        // Without a bay the new height is for the whole rack, and devices in both bays count. With
        // one, only that bay's devices can refuse it: bay 1 may go down to 1 U beside a full bay
        // 0.
        std::optional<int> bay;
        std::optional<int> refusedAt; // the unit the sentence names
    };
    const Case cases[] = {
        {"2 U at U11, down to 11", twoAtU11, 11, std::nullopt, 12},
        {"2 U at U11, down to 12", twoAtU11, 12, std::nullopt, std::nullopt},
        {"2 U at U5, down to 6", twoAtU5, 6, std::nullopt, std::nullopt},
        {"2 U at U5, down to 5", twoAtU5, 5, std::nullopt, 6},
        {"a third above U10 reaches U11", thirdAbove, 11, std::nullopt, std::nullopt},
        {"a third above U10, down to 10", thirdAbove, 10, std::nullopt, 11},
        {"other bay's devices are ignored", fullFirstBay, 1, 1, std::nullopt},
        {"whole rack counts every bay", fullFirstBay, 11, std::nullopt, 12},
        {"rear devices count", rearDevice, 7, 1, 8},
        {"empty rack down to 1", makeRack(12), 1, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRack(c.rack);
        editor().setMessage(std::nullopt);
        editor().setUnits(c.height, c.bay);
        const Rack& r = firstRack();
        if (c.refusedAt) {
            EXPECT_EQ(editor().message(), QStringLiteral("Un appareil occupe le U") +
                                              QString::number(*c.refusedAt) +
                                              QStringLiteral(" : déplacez-le avant de réduire le rack."));
            EXPECT_EQ(r, c.rack);
            EXPECT_EQ(steps(), 0);
        } else {
            EXPECT_FALSE(editor().message());
            EXPECT_EQ(lastStep(), QStringLiteral("Hauteur"));
            // A height for the whole rack is read back from the first bay.
            EXPECT_EQ(r.unitsOf(c.bay.value_or(0)), c.height);
        }
    }
}

// A height given to one bay creates a list with an entry per bay, while the common height stays at
// 12. Making the heights equal drops the list, and both bays are 12 U again.
TEST_F(RackShape, OneBayLowerThenAllTheSame) {
    setRack(makeRack(12, 2));
    editor().setUnits(8, 1);
    EXPECT_EQ(firstRack().units, 12);
    EXPECT_EQ(firstRack().bayUnits, (QList<int>{12, 8}));
    editor().sameHeights();
    EXPECT_EQ(firstRack().units, 12);
    EXPECT_FALSE(firstRack().bayUnits);
    EXPECT_EQ(steps(), 2);
    EXPECT_EQ(lastStep(), QStringLiteral("Hauteur"));
}

// If the list stayed, the second bay would keep its 8 U whatever the common height says.
TEST_F(RackShape, WholeRackHeightRemovesThePerBayList) {
    Rack r = makeRack(12, 2);
    r.setUnits(8, 1);
    setRack(r);
    editor().setUnits(20);
    EXPECT_EQ(firstRack().units, 20);
    EXPECT_FALSE(firstRack().bayUnits);
}

// A typed depth is brought into 150 to 1500 mm: 100 gives 150 and 2000 gives 1500. Values that
// aren't finite are refused outright, since limiting them would turn an infinity into 1500 or 150
// mm that nobody typed. Storing the depth already there still counts as a step.
TEST_F(RackShape, Depths) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double typed;
        std::optional<double> stored; // nothing: no change at all
    };
    const Case cases[] = {
        {"below the range", 100, 150},
        {"above the range", 2000, 1500},
        {"inside", 725, 725},
        {"equal to the current one", 600, 600},
        {"infinity", inf, std::nullopt},
        {"minus infinity", -inf, std::nullopt},
        {"not a number", nan, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rack start = makeRack(12, 2);
        setRack(start);
        editor().setDepth(c.typed, 1);
        if (c.stored) {
            EXPECT_EQ(firstRack().depthOf(1), *c.stored);
            // The depth was typed for the second bay, so the first keeps its 600 mm.
            EXPECT_EQ(firstRack().depthOf(0), 600);
            EXPECT_EQ(steps(), 1);
            EXPECT_EQ(lastStep(), QStringLiteral("Profondeur"));
        } else {
            EXPECT_EQ(firstRack(), start);
            EXPECT_EQ(steps(), 0);
        }
    }
}

TEST_F(RackShape, SameDepthEverywhere) {
    Rack r = makeRack(12, 2, 600);
    r.setDepth(900, 1);
    setRack(r);
    // The common depth follows the deeper bay here, although the first bay is still 600 mm. The
    // button's result below depends on it: both bays end at 900 mm.
    ASSERT_EQ(firstRack().depthMM, 900);
    editor().sameDepths();
    EXPECT_FALSE(firstRack().bayDepths);
    EXPECT_EQ(firstRack().depthOf(0), 900);
    EXPECT_EQ(lastStep(), QStringLiteral("Profondeur"));
}

// The function works on a rack alone, so no fixture is needed. It gives 0 for an empty rack and,
// without a bay, the highest unit over both bays: 4 and 8 give 8. A device of one hole at the top
// of U4 stays within U4, and three units from U6 end at 6 + 3 - 1 = 8.
TEST(RackShapeRules, HighestUnitReached) {
    Rack r = makeRack(20, 2);
    EXPECT_EQ(EditorController::highestUnit(r, std::nullopt), 0);
    mount(r, makeSpec({.units = 1, .holes = 1}), {.bay = 0, .u = 4, .hole = 2}); // the top third of U4
    EXPECT_EQ(EditorController::highestUnit(r, 0), 4);
    mount(r, unitsSpec(3), {.bay = 1, .u = 6}); // U6 to U8
    EXPECT_EQ(EditorController::highestUnit(r, 1), 8);
    EXPECT_EQ(EditorController::highestUnit(r, 0), 4);
    EXPECT_EQ(EditorController::highestUnit(r, std::nullopt), 8);
}

// ---------------------------------------------------------------- project information

class ProjectInformation : public EditorFixture {
protected:
    void SetUp() override {
        // Decides when edits merge into one step. Time stands still unless a test moves `m_now`
        // forward.
        m_document.setClock([this] { return m_now; });
    }
    std::chrono::steady_clock::time_point m_now{};
};

// Three edits at 0, 400 and 800 ms make one step although they touch two fields, because merging
// goes by the step's name and not by the field. Spaces around the text are kept: trimming while
// someone types would eat the space before the next word.
TEST_F(ProjectInformation, EditsAreStoredAsTypedAndCoalesced) {
    editor().changeInfo([](ProjectInfo& i) { i.venue = QStringLiteral(" O"); });
    m_now += std::chrono::milliseconds(400);
    editor().changeInfo([](ProjectInfo& i) { i.venue = QStringLiteral(" Ol "); });
    m_now += std::chrono::milliseconds(400);
    editor().changeInfo([](ProjectInfo& i) { i.event = QStringLiteral("Festival"); });
    ASSERT_TRUE(project().info);
    EXPECT_EQ(project().info->venue, QStringLiteral(" Ol "));
    EXPECT_EQ(project().info->event, QStringLiteral("Festival"));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(lastStep(), QStringLiteral("Infos du projet"));
    // Exactly one second after the third edit is already too late to join its step.
    m_now += std::chrono::milliseconds(1000);
    editor().changeInfo([](ProjectInfo& i) { i.contact = QStringLiteral("Léa"); });
    EXPECT_EQ(steps(), 2);
}

TEST_F(ProjectInformation, BlankInformationIsRemoved) {
    editor().changeInfo([](ProjectInfo& i) { i.date = QStringLiteral("12 mai"); });
    ASSERT_TRUE(project().info);
    m_now += std::chrono::seconds(2);
    // The date was the one field filled in, so blanking it leaves nothing to keep and the whole
    // information is dropped, not stored with empty fields.
    editor().changeInfo([](ProjectInfo& i) { i.date = QStringLiteral(" \t "); });
    EXPECT_FALSE(project().info);
    // A line break is not blank.
    m_now += std::chrono::seconds(2);
    editor().changeInfo([](ProjectInfo& i) { i.date = QStringLiteral("\n"); });
    EXPECT_TRUE(project().info);
}

// ---------------------------------------------------------------- versions

class RackVersions : public EditorFixture {
protected:
    void SetUp() override {
        // This is the clock for the date in a version's name, apart from the one on the document
        // that times the merging of steps.
        editor().setWallClock([this] { return m_now; });
    }
    // The history is stored oldest first; prepending reverses it, so the expected lists read from
    // newest to oldest.
    QStringList names() const {
        QStringList out;
        for (const Version& v : project().history())
            out.prepend(v.name); // newest first
        return out;
    }
    // Given in local time, so the name reads 14:05 whatever the time zone of the machine.
    QDateTime m_now = QDateTime(QDate(2026, 5, 12), QTime(14, 5), Qt::LocalTime);
};

// A name that is empty or blank is replaced by one made from the date and time; another is stored
// without the spaces around it. The cases add to the same history, which takes two versions of the
// same name.
TEST_F(RackVersions, SavedNames) {
    struct Case {
        const char* name;
        QString typed;
        QString stored;
    };
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Version du 12 mai 2026 à 14:05")},
        {"blank", QStringLiteral("  \t"), QStringLiteral("Version du 12 mai 2026 à 14:05")},
        {"spaces around", QStringLiteral("  Avant la balance "), QStringLiteral("Avant la balance")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().saveVersion(c.typed);
        EXPECT_EQ(project().history().last().name, c.stored);
        EXPECT_EQ(lastStep(), QStringLiteral("Enregistrer une version"));
    }
    // The three saves made three steps, so one undo leaves two versions.
    m_undo.undo();
    EXPECT_EQ(project().history().size(), 2);
}

// Restoring first saves the current racks as a version named after the one restored, so the work
// in progress can still be found. Both changes are one step: a single undo removes that version
// and brings the three racks back.
TEST_F(RackVersions, RestoreKeepsTheCurrentRacksFirst) {
    Rack a = makeRack(12), b = makeRack(8);
    a.name = QStringLiteral("A");
    b.name = QStringLiteral("B");
    setRacks({a, b});
    editor().saveVersion(QStringLiteral("A"));
    // Kept by value, since saving and restoring add to the history while the test still needs this
    // version's racks and id.
    const Version versionA = project().history().last();
    editor().newRack(1);
    editor().saveVersion(QStringLiteral("B"));
    editor().setSelection(QUuid::createUuid());
    ASSERT_EQ(editor().rackIndex(), 2);

    editor().restore(versionA.id);
    EXPECT_EQ(names(),
              (QStringList{QStringLiteral("Avant « A »"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(project().racks, versionA.racks);
    // The racks were replaced, so the window forgets its rack id and the first one becomes
    // current.
    EXPECT_FALSE(editor().rackID());
    EXPECT_FALSE(editor().selection());
    EXPECT_EQ(editor().rack().name, QStringLiteral("A"));
    EXPECT_EQ(lastStep(), QStringLiteral("Restaurer une version"));
    // The version saved by the restore holds the three racks from just before it, not the two
    // restored.
    EXPECT_EQ(project().history().last().racks.size(), 3);

    m_undo.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(project().racks.size(), 3);
}

TEST_F(RackVersions, AVersionWithoutRacksLeavesOneRack) {
    Project p;
    Version empty;
    empty.name = QStringLiteral("Vide");
    p.versions = QList<Version>{empty};
    // Put in the project directly, because saving through the editor would store the current racks
    // and the test needs a version that has none.
    m_document.change(nullptr, QString(), [p](Project& project) { project.versions = p.versions; });
    editor().restore(empty.id);
    ASSERT_EQ(project().racks.size(), 1);
    EXPECT_EQ(editor().rackIndex(), 0);
    // The rack that the editor shows is the one stored in the project, so a command on it has
    // something to change.
    EXPECT_EQ(editor().rack().id, project().racks.first().id);
    // Commands on the current rack reach it.
    editor().renameRack(QStringLiteral("Après"));
    EXPECT_EQ(project().racks.first().name, QStringLiteral("Après"));
}

// Deletes the middle one of three versions: undo must put B back between C and A, not at an end.
// Unlike a restore, a deletion leaves the current rack's id alone.
TEST_F(RackVersions, DeleteAndUndoBringsItBackAtItsPlace) {
    for (const char* name : {"A", "B", "C"})
        editor().saveVersion(QString::fromUtf8(name));
    const std::optional<QUuid> rackBefore = editor().rackID();
    editor().deleteVersion(project().history()[1].id);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(lastStep(), QStringLiteral("Supprimer la version"));
    EXPECT_EQ(editor().rackID(), rackBefore);
    m_undo.undo();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
}
