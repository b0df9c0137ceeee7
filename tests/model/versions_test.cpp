/*
 * Exercises the saved versions of a project: saving, restoring, deleting, summarizing and storing
 * their dates. Saving appends a copy of the racks to the history, and restoring first saves the
 * present racks, then brings back the chosen ones. Times are passed in as arguments, which keeps
 * the results independent of the clock.
 */
#include "model/coding.h"
#include "model/model.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zr;

namespace {
const QDateTime kNoon(QDate(2026, 12, 19), QTime(12, 30), QTimeZone::utc());
}

TEST(Versions, SaveRenameRestore) {
    Project p;
    p.saveVersion(QStringLiteral("  A\t"), kNoon);
    ASSERT_EQ(p.history().size(), 1);
    EXPECT_EQ(p.history()[0].name, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(p.history()[0].date, secondsSince2001(kNoon));
    const QString original = p.racks[0].name;
    p.racks[0].name = QStringLiteral("Renommé");

    // Restoring lengthens the history, so the identifier is taken beforehand; new versions go to
    // the end and A stays at index 0.
    const QUuid a = p.history()[0].id;
    p.restore(a, kNoon.addSecs(60));
    EXPECT_EQ(p.racks[0].name, original);
    ASSERT_EQ(p.history().size(), 2);
    // The state being replaced is saved under a name that quotes the restored version, so a
    // restore can itself be undone.
    EXPECT_EQ(p.history()[1].name, QStringLiteral("Avant « A »"));
    EXPECT_EQ(p.history()[1].racks[0].name, QStringLiteral("Renommé"));
}

TEST(Versions, RestoreKeepsEverythingButRacks) {
    Project p;
    p.uid = QUuid::createUuid();
    p.info = ProjectInfo{"Gala", "", "", ""};
    p.saveVersion(QStringLiteral("A"), kNoon);
    const auto uid = p.uid;
    p.racks.append(Rack());
    p.restore(p.history()[0].id, kNoon);
    EXPECT_EQ(p.racks.size(), 1);
    EXPECT_EQ(p.uid, uid);
    EXPECT_EQ(p.info->event, QStringLiteral("Gala"));
}

TEST(Versions, UnknownRestoreChangesNothing) {
    Project p;
    p.saveVersion(QStringLiteral("A"), kNoon);
    const QList<Rack> racks = p.racks;
    p.restore(QUuid::createUuid(), kNoon);
    // No safety version is saved either when the identifier is unknown.
    EXPECT_EQ(p.history().size(), 1);
    EXPECT_EQ(p.racks, racks);
}

TEST(Versions, BlankNameGetsADatedName) {
    Project p;
    p.saveVersion(QStringLiteral(" \t "), kNoon);
    const QString name = p.history()[0].name;
    EXPECT_TRUE(name.startsWith(QStringLiteral("Version du "))) << name.toStdString();
    // Only fragments are checked, leaving the exact wording of the date free.
    EXPECT_TRUE(name.contains(QStringLiteral("2026")));
    EXPECT_TRUE(name.contains(QStringLiteral("déc")));
    EXPECT_TRUE(name.contains(QStringLiteral("12:30")));
}

TEST(Versions, DeletingTheLastVersionWritesAnEmptyList) {
    Project p;
    p.saveVersion(QStringLiteral("A"), kNoon);
    p.deleteVersion(p.history()[0].id);
    // The list is optional: present but empty after a deletion, which differs from never set and
    // is written out as such.
    ASSERT_TRUE(p.versions);
    EXPECT_TRUE(p.versions->isEmpty());
    EXPECT_TRUE(encodeProject(p).value().contains("\"versions\": [\n    ]") ||
                encodeProject(p, false).value().contains("\"versions\":[]"));

    // Deleting from a project without versions also creates the empty list.
    Project none;
    none.deleteVersion(QUuid::createUuid());
    ASSERT_TRUE(none.versions);
    EXPECT_TRUE(none.versions->isEmpty());
}

TEST(Versions, Summary) {
    Version v;
    v.racks = {Rack()};
    EXPECT_EQ(v.summary(), QStringLiteral("1 rack(s) · 0 appareils · 0 câbles · 0 W"));
    Rack r;
    Device a, b;
    a.spec.powerW = 1000.9;
    b.spec.powerW = 849.5;
    r.devices = {a, b};
    r.cables = {Cable(), Cable(), Cable()};
    v.racks = {r, Rack()};
    // Power is added up before it is made whole: 1000.9 + 849.5 = 1850.4 gives 1850. Truncating
    // each device first would give 1849, rounding each 1851.
    EXPECT_EQ(v.summary(), QStringLiteral("2 rack(s) · 2 appareils · 3 câbles · 1850 W"));
}

TEST(Versions, DatesRoundTripThroughTheReferenceOf2001) {
    const QDateTime unixZero(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
    // From 1970 to 2001 there are 11323 days of 86400 seconds, negative because the date lies
    // before the reference.
    EXPECT_DOUBLE_EQ(secondsSince2001(unixZero), -978307200.0);
    EXPECT_EQ(dateFromSecondsSince2001(secondsSince2001(kNoon)), kNoon);
    EXPECT_TRUE(dateFromSecondsSince2001(1e300).isValid()); // clamped, not overflowed
}
