// The "Câbles" and "Réseau IP" tabs on a real window with the demonstration project.

#include "app/settings.h"
#include "cabling/cableslist.h"
#include "cabling/networktable.h"
#include "editor/mainarea.h"
#include "library/sample.h"
#include "model/coding.h"
#include "window_fixture.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>

using namespace zr;
using namespace zr::test;

namespace {

// Drives the cable and network tabs of a real window by mouse and keyboard, and checks the edits
// in the controller's rack, in the row's widgets and in the saved file. The single test is one
// chain: a cable made too long is then given a bad format, addresses assigned in bulk are then
// made to clash, and the final save is read back. The cable is followed by its id through a linear
// search that gives null when the id is gone.
const Cable* cableOf(const Rack& rack, const QUuid& id) {
    for (const Cable& c : rack.cables)
        if (c.id == id) return &c;
    return nullptr;
}

using TablesWindow = WindowFixture;

TEST_F(TablesWindow, LengthsFormatsAndAddresses) {
    AppSettings::shared().store()->setValue(NetworkView::baseKey(), QStringLiteral("10.0.0.20"));
    DocumentWindow* window = openSample();
    ASSERT_TRUE(window);
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    settle();
    // A copy, so that pointers into its cable list stay good while the edits below change the
    // controller's own rack.
    const Rack cabled = editor.rack();
    ASSERT_FALSE(cabled.cables.isEmpty());

    // "Câbles": a video link made far too long, then given a picture format it cannot carry.
    QTest::mouseClick(view->mainArea()->tabButton(Tab::cables), Qt::LeftButton);
    settle();
    CablesView* cables = view->cablesView();
    ASSERT_EQ(view->mainArea()->content()->currentWidget(), cables);
    // The cable chosen must start without a problem, otherwise the hidden label and the exact
    // problem count below would say nothing about the edits.
    const Cable* video = nullptr;
    // A link to the 12G router: its rate sets the length limit and the formats it carries.
    for (const Cable& c : cabled.cables)
        if (cabled.isVideo(c) && cabled.linkProblems(c).isEmpty() &&
            (cabled.port(c.from)->rate == QStringLiteral("12G") ||
             cabled.port(c.to)->rate == QStringLiteral("12G"))) {
            video = &c;
            break;
        }
    ASSERT_TRUE(video);
    const QUuid cable = video->id;
    QWidget* row = cables->rowOf(cable);
    ASSERT_TRUE(row);
    auto* problem = row->findChild<QLabel*>(QStringLiteral("problem"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->isHidden());

    auto* length = row->findChild<QLineEdit*>(QStringLiteral("length"));
    ASSERT_TRUE(length);
    QTest::mouseClick(length, Qt::LeftButton);
    // Typing replaces a selection; without one the digits could be added to the length already
    // shown.
    length->selectAll();
    QTest::keyClicks(length, QStringLiteral("150"));
    QTest::keyClick(length, Qt::Key_Return);
    settle();
    ASSERT_TRUE(cableOf(editor.rack(), cable));
    EXPECT_EQ(cableOf(editor.rack(), cable)->length, 150.0);
    EXPECT_EQ(window->undoStack()->undoText(), QStringLiteral("Câble"));
    EXPECT_FALSE(problem->isHidden());
    const QList<LinkProblem> problems = editor.rack().linkProblems(*cableOf(editor.rack(), cable));
    // Exactly one problem: 150 m is over the 70 m named in its detail, while the format still
    // passes. The tooltip can then be compared with that single detail.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.first().title, QStringLiteral("Câble trop long"));
    EXPECT_EQ(problem->toolTip(), problems.first().detail);
    EXPECT_TRUE(problem->toolTip().endsWith(QStringLiteral(" : 150 m, SDI ne passe pas au-delà de 70 m")))
        << problem->toolTip().toStdString();

    auto* format = row->findChild<QLineEdit*>(QStringLiteral("format"));
    ASSERT_TRUE(format);
    QTest::mouseClick(format, Qt::LeftButton);
    // No Return key follows, unlike for the length: the format has to reach the rack while it is
    // being typed, and the field has to keep the focus so that typing can go on.
    QTest::keyClicks(format, QStringLiteral("8K60"));
    settle();
    EXPECT_EQ(cableOf(editor.rack(), cable)->format, QStringLiteral("8K60"));
    EXPECT_TRUE(format->hasFocus());
    // 12G carries 4K60 at most: the format is refused on top of the length.
    QStringList titles;
    for (const LinkProblem& p : editor.rack().linkProblems(*cableOf(editor.rack(), cable)))
        titles.append(p.title);
    // The comparison is ordered, length first and format second. The tooltip check below looks at
    // the end of the text, where the format message is expected to come last.
    EXPECT_EQ(titles,
              QStringList({QStringLiteral("Câble trop long"), QStringLiteral("Format non supporté")}));
    EXPECT_TRUE(problem->toolTip().endsWith(
        QStringLiteral("8K60 ne passe pas en 12G, la liaison porte au mieux 4K60")))
        << problem->toolTip().toStdString();

    // "Réseau IP": addresses from the saved first address, then one typed twice.
    QTest::mouseClick(view->mainArea()->tabButton(Tab::network), Qt::LeftButton);
    settle();
    NetworkView* network = view->networkView();
    ASSERT_EQ(view->mainArea()->content()->currentWidget(), network);
    EXPECT_EQ(network->base(), QStringLiteral("10.0.0.20"));
    const QList<Device> listed = network->devices();
    ASSERT_GE(listed.size(), 2);
    auto* assign = network->findChild<QPushButton*>(QStringLiteral("assign"));
    ASSERT_TRUE(assign);
    QTest::mouseClick(assign, Qt::LeftButton);
    settle();
    const Device* first = editor.rack().device(listed[0].id);
    const Device* second = editor.rack().device(listed[1].id);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ip.startsWith(QStringLiteral("10.0.0."))) << first->ip.toStdString();
    EXPECT_NE(first->ip, second->ip);

    QWidget* secondRow = network->rowOf(second->id);
    ASSERT_TRUE(secondRow);
    auto* ip = secondRow->findChild<QLineEdit*>(QStringLiteral("ip"));
    ASSERT_TRUE(ip);
    QTest::mouseClick(ip, Qt::LeftButton);
    ip->selectAll();
    QTest::keyClicks(ip, first->ip);
    settle();
    EXPECT_TRUE(ip->hasFocus());
    EXPECT_EQ(editor.rack().device(second->id)->ip, first->ip);
    // Both rows must carry the mark, the untouched one as well as the one just edited.
    for (const QUuid& id : {listed[0].id, listed[1].id}) {
        auto* mark = network->rowOf(id)->findChild<QLabel*>(QStringLiteral("mark"));
        ASSERT_TRUE(mark);
        EXPECT_EQ(mark->toolTip(), QStringLiteral("Adresse en double"));
    }

    // Saved: the length, the format and the addresses are in the file.
    ASSERT_TRUE(window->save());
    const QJsonObject rack = savedJson().value(QStringLiteral("racks")).toArray().first().toObject();
    // Both sides are put in upper case, so the letter case used in the file does not matter.
    const QString cableText = cable.toString(QUuid::WithoutBraces).toUpper();
    bool foundCable = false;
    for (const QJsonValue v : rack.value(QStringLiteral("cables")).toArray()) {
        const QJsonObject c = v.toObject();
        if (c.value(QStringLiteral("id")).toString().toUpper() != cableText) continue;
        foundCable = true;
        EXPECT_EQ(c.value(QStringLiteral("length")).toDouble(), 150.0);
        EXPECT_EQ(c.value(QStringLiteral("format")).toString(), QStringLiteral("8K60"));
    }
    // Without this flag a file that lost the cable would pass, as the checks inside the loop would
    // not run.
    EXPECT_TRUE(foundCable);
    int duplicates = 0;
    for (const QJsonValue v : rack.value(QStringLiteral("devices")).toArray())
        if (v.toObject().value(QStringLiteral("ip")).toString() == first->ip) ++duplicates;
    // Exactly two: one would mean that the typed address was not saved, three that another device
    // holds it as well.
    EXPECT_EQ(duplicates, 2);
}

} // namespace
