/*
 * Drives NetworkView through its real child widgets, found by object name, to check which devices
 * it lists, how it hands out addresses and when it marks one as wrong. Each test arranges the
 * fixture's rack first and then calls build(), because the view takes its starting state there. An
 * edit in the view comes back through the change callback, which records the step title, alters
 * the rack and returns it with setRack(). The first address travels another way: it lives in the
 * settings under baseKey(), so it adds no step and is shared by every view on those settings.
 */
#include "cabling/networktable.h"

#include "app/settings.h"
#include "model/links_fixtures.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zr {
namespace {

using test::makeDevice;
using test::portGroup;

// The group of two-way Ethernet ports is what earns the device a row. Without an ip argument the
// address stays empty, so the device waits for one.
Device networked(const QString& name, const QString& model, int bay, int u, const QString& ip = {}) {
    Device d = makeDevice(name, {portGroup(Signal::ethernet, PortDirection::both, 2, "LAN")}, model);
    d.bay = bay;
    d.u = u;
    d.ip = ip;
    return d;
}

// A two-bay rack: three network devices without address, a camera control unit (no two-way
// Ethernet port) already on 192.168.10.11, and the settings in a file of the test's own.
struct NetworkFixture : ::testing::Test {
    // Declaration order matters here: the store's path comes from dir, settings points at store,
    // and view comes last so that it is destroyed first, while the rack and steps its callback
    // uses still exist.
    QTemporaryDir dir;
    QSettings store{QDir(dir.path()).filePath("settings.ini"), QSettings::IniFormat};
    AppSettings settings{&store, dir.path()};
    Rack rack;
    // One title per call of the change callback, so its length counts the changes asked for.
    QStringList steps;
    std::unique_ptr<NetworkView> view;

    NetworkFixture() {
        rack.bays = 2;
        Device ccu = makeDevice("CCU", {portGroup(Signal::ethernet, PortDirection::output, 1, "LAN")}, "RCP");
        ccu.ip = "192.168.10.11";
        ccu.u = 12;
        rack.devices = {networked("Enregistreur", "HyperDeck", 1, 4), ccu,
                        networked("Switch", "M4250-26G4XF PoE+", 0, 2),
                        networked("Serveur", "Pixera Two", 0, 8)};
        // Written before build(), so the view opens on this address rather than on its default.
        store.setValue(NetworkView::baseKey(), "192.168.10.10");
    }
    // Kept out of the constructor because an ASSERT needs a function returning void, and because
    // tests change the rack beforehand. Passing nullptr makes the view fall back on the
    // application's settings.
    void build(AppSettings* settings) {
        view = std::make_unique<NetworkView>(
            rack,
            [this](const QString& title, std::function<void(Rack&)> change) {
                // The rack is changed before it goes back to the view, so rows and marks show the
                // result. This happens while the view is still handling the key or click that
                // caused it.
                steps.append(title);
                change(rack);
                view->setRack(rack);
            },
            settings);
        view->resize(640, 260);
        view->show();
        // A widget reports hasFocus() only inside the active window, so the typing tests depend on
        // this activation.
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    template <class W>
    W* in(int device, const char* name) const {
        // The index counts in rack.devices, not in the order on screen. The result is null when
        // the device has no row or the row has no such child.
        QWidget* row = view->rowOf(rack.devices[device].id);
        return row ? row->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    }
    // The warning is read from the tooltip; an empty one means the address raises no objection.
    // The device must have a row, since the label is used without a null check.
    QString mark(int device) const { return in<QLabel>(device, "mark")->toolTip(); }
};

TEST_F(NetworkFixture, ListsNetworkDevicesInBayThenHeightOrder) {
    build(&settings);
    EXPECT_FALSE(view->findChild<QLabel*>("empty")->isVisible());
    EXPECT_EQ(view->rowOf(rack.devices[1].id), nullptr); // the CCU has no two-way Ethernet port
    ASSERT_EQ(view->devices().size(), 3);
    // Serveur and Switch share bay 0 at u 8 and 2, so the greater u comes first. Enregistreur has
    // u 4 but sits in bay 1, which puts it last.
    EXPECT_EQ(view->devices().front().name, "Serveur");
    const int serveur = view->rowOf(rack.devices[3].id)->y();
    const int sw = view->rowOf(rack.devices[2].id)->y();
    const int recorder = view->rowOf(rack.devices[0].id)->y();
    EXPECT_LT(serveur, sw);
    EXPECT_LT(sw, recorder);
    QStringList texts;
    for (QLabel* l : view->rowOf(rack.devices[2].id)->findChildren<QLabel*>())
        texts.append(l->text());
    EXPECT_TRUE(texts.contains("Switch"));
    EXPECT_TRUE(texts.contains("Zelvar M4250-26G4XF PoE+"));
}

TEST_F(NetworkFixture, EmptyRackKeepsTheColumnTitles) {
    // Keeping two devices leaves the recorder and the CCU; dropping the first leaves the CCU
    // alone, which gets no row.
    rack.devices.resize(2);
    rack.devices.removeAt(0);
    build(&settings);
    EXPECT_TRUE(view->findChild<QLabel*>("empty")->isVisible());
    EXPECT_EQ(view->findChild<QLabel*>("empty")->text(),
              QStringLiteral("Aucun appareil réseau dans ce rack."));
    bool titles = false;
    for (QLabel* l : view->findChildren<QLabel*>())
        titles |= l->text() == "Adresse IP" && l->isVisible();
    EXPECT_TRUE(titles);
}

TEST_F(NetworkFixture, AssignsFreeAddressesFromTheStoredFirstAddress) {
    build(&settings);
    auto* assign = view->findChild<QPushButton*>("assign");
    EXPECT_EQ(view->base(), QStringLiteral("192.168.10.10"));
    ASSERT_TRUE(assign->isEnabled());
    QTest::mouseClick(assign, Qt::LeftButton);
    // Three devices receive an address in one call of the callback, hence one step to undo.
    EXPECT_EQ(steps, QStringList{"Attribuer les adresses"});
    EXPECT_EQ(rack.devices[3].ip, "192.168.10.10");
    EXPECT_EQ(rack.devices[2].ip, "192.168.10.12");
    EXPECT_EQ(rack.devices[0].ip, "192.168.10.13");
    EXPECT_EQ(in<QLineEdit>(0, "ip")->text(), "192.168.10.13");
    EXPECT_EQ(mark(0), QString());

    // Editing the first address stores it at once and disables the button while it is invalid.
    auto* base = view->findChild<QLineEdit*>("base");
    base->setFocus();
    // With everything selected, the first key replaces the stored address instead of adding to it.
    base->selectAll();
    QTest::keyClicks(base, "10.0.0");
    EXPECT_FALSE(assign->isEnabled());
    QTest::keyClicks(base, ".0");
    EXPECT_TRUE(assign->isEnabled());
    EXPECT_EQ(store.value(NetworkView::baseKey()).toString(), "10.0.0.0");
    QTest::keyClicks(base, ".");
    EXPECT_FALSE(assign->isEnabled());
}

TEST_F(NetworkFixture, TypedAddressesAreStoredAtEachKeystrokeAndDuplicatesMarked) {
    rack.devices[3].ip = "10.0.0.5";
    build(&settings);
    auto* ip = in<QLineEdit>(2, "ip");
    ip->setFocus();
    QTest::keyClicks(ip, "10.0.0.5");
    EXPECT_EQ(steps, QStringList(8, "Réseau"));
    EXPECT_EQ(rack.devices[2].ip, "10.0.0.5");
    EXPECT_TRUE(ip->hasFocus());
    EXPECT_EQ(mark(2), QStringLiteral("Adresse en double"));
    EXPECT_EQ(mark(3), QStringLiteral("Adresse en double"));
    EXPECT_EQ(mark(0), QString());

    // The address becomes 10.0.0.6. The mark must also leave row 3, whose own address did not
    // change.
    QTest::keyClick(ip, Qt::Key_Backspace);
    QTest::keyClicks(ip, "6");
    EXPECT_EQ(mark(2), QString());
    EXPECT_EQ(mark(3), QString());

    // A trailing space is enough to make the address invalid.
    QTest::keyClicks(ip, " ");
    EXPECT_EQ(mark(2), QStringLiteral("Adresse invalide"));

    // A device off the list holding the same address makes a duplicate too.
    auto* other = in<QLineEdit>(0, "ip");
    other->setFocus();
    QTest::keyClicks(other, "192.168.10.11");
    EXPECT_EQ(mark(0), QStringLiteral("Adresse en double"));

    auto* vlan = in<QLineEdit>(0, "vlan");
    vlan->setFocus();
    QTest::keyClicks(vlan, "20");
    EXPECT_EQ(rack.devices[0].vlan, "20");
    // Nobody typed a mask, yet the device has one by now.
    EXPECT_EQ(rack.devices[0].mask, "255.255.255.0");
}

TEST_F(NetworkFixture, UsesTheApplicationSettingsByDefault) {
    QSettings* shared = AppSettings::shared().store();
    // This store outlives the test, so the key is removed before, to get the default, and again at
    // the end, to leave no value to later tests.
    shared->remove(NetworkView::baseKey());
    build(nullptr);
    EXPECT_EQ(view->base(), NetworkView::defaultBase());
    QTest::mouseClick(view->findChild<QPushButton*>("assign"), Qt::LeftButton);
    EXPECT_EQ(rack.devices[3].ip, "192.168.10.10");
    auto* base = view->findChild<QLineEdit*>("base");
    base->setFocus();
    QTest::keyClick(base, Qt::Key_Backspace);
    EXPECT_EQ(shared->value(NetworkView::baseKey()).toString(), "192.168.10.1");
    shared->remove(NetworkView::baseKey());
}

TEST_F(NetworkFixture, FirstAddressFollowsTheSettingChangedElsewhere) {
    build(&settings);
    auto* base = view->findChild<QLineEdit*>("base");
    auto* assign = view->findChild<QPushButton*>("assign");
    // A second window's table on the same settings.
    Rack otherRack = rack;
    // Its change callback does nothing and its rack is a separate copy, so the settings object is
    // the one link between the two views.
    NetworkView other(
        otherRack, [](const QString&, std::function<void(Rack&)>) {}, &settings);
    auto* otherBase = other.findChild<QLineEdit*>("base");
    auto* otherAssign = other.findChild<QPushButton*>("assign");
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    struct Case {
        const char* name;
        QString text;
        bool typedHere; // else typed in the other window
        bool valid;
    };
    const Case cases[] = {
        {"typed here, valid", "10.1.2.3", true, true},
        {"typed in the other window, invalid", "10.1.2", false, false},
        {"typed in the other window, valid", "172.16.0.40", false, true},
        {"typed here, empty", "", true, false},
    };
    // The cases run in order on the same two fields, each starting from the text the previous one
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit* field = c.typedHere ? base : otherBase;
        field->setFocus();
        field->selectAll();
        // Typing an empty string would send no key at all, so the selected text is deleted with
        // Backspace.
        if (c.text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, c.text);
        // Invalid and empty texts are stored as well; validity decides the state of the button,
        // not what is kept.
        EXPECT_EQ(store.value(NetworkView::baseKey()).toString(), c.text);
        for (const auto& [shown, button] : {std::pair{base, assign}, std::pair{otherBase, otherAssign}}) {
            EXPECT_EQ(shown->text(), c.text);
            EXPECT_EQ(button->isEnabled(), c.valid);
        }
    }

    // Set from outside any table: the assignment counts from the new address.
    settings.setBaseIP("10.9.9.1");
    EXPECT_EQ(base->text(), "10.9.9.1");
    ASSERT_TRUE(assign->isEnabled());
    QTest::mouseClick(assign, Qt::LeftButton);
    EXPECT_EQ(rack.devices[3].ip, "10.9.9.1");
    EXPECT_EQ(rack.devices[2].ip, "10.9.9.2");
}

TEST_F(NetworkFixture, Screenshot) {
    rack.devices[3].ip = "192.168.10.11"; // the same address as the CCU
    // Invalid because the last group goes past 255.
    rack.devices[2].ip = "10.0.0.256";
    rack.devices[2].vlan = "20";
    build(&settings);
    EXPECT_EQ(mark(3), QStringLiteral("Adresse en double"));
    EXPECT_EQ(mark(2), QStringLiteral("Adresse invalide"));
    // Saving an image does not create missing folders, so the output folder has to exist first.
    QDir().mkpath(ZR_TEST_OUTPUT);
    EXPECT_TRUE(view->grab().save(QDir(ZR_TEST_OUTPUT).filePath("networktable.png")));
}

} // namespace
} // namespace zr
