// A whole session on a real project window, driven by mouse and key events: models dragged from the
// catalogue into the front view, a device moved with the mouse and nudged with the arrows, Ctrl+D,
// Ctrl+R, undo and redo with their titles, then the file saved, checked and opened again.

#include "app/app.h"
#include "app/document.h"
#include "editor/editorview.h"
#include "editor/elevationpane.h"
#include "editor/mainarea.h"
#include "editor/sidebar.h"
#include "elevation/rackview.h"
#include "panels/librarypanel.h"
#include "shell/documentcontroller.h"
#include "shell/documentwindow.h"

#include "window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

using namespace zr;
using namespace zr::test;

namespace {

[[maybe_unused]] void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

const QString kRouter = QStringLiteral("Blackmagic|Videohub 20x20 12G");
const QString kSwitcher = QStringLiteral("Blackmagic|ATEM 2 M/E Constellation HD");
const QString kStrip = QStringLiteral("Générique|Multiprise 8 PC + disjoncteur");

class Session : public WindowFixture {
protected:
    // A library model by identifier, carried from its library row onto the front view.
    static void dragModel(EditorView* view, const QString& id, QPointF at) {
        const std::optional<DeviceSpec> spec = view->controller()->services().findModel(id);
        ASSERT_TRUE(spec) << id.toStdString();
        WindowFixture::dragModel(view, *spec, at);
    }
    static const Device* named(const Rack& rack, const QString& specId, int nth = 0) {
        return byModel(rack, specId, nth);
    }
};

TEST_F(Session, BuildCableUndoSaveAndReopen) {
    DocumentWindow* window = m_controller->newDocument();
    window->resize(1500, 940);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EditorView* view = window->editor();
    EditorController& editor = *view->controller();
    QUndoStack* undo = window->undoStack();
    settle();
    ASSERT_EQ(editor.tab(), Tab::front);
    const RackMetrics m = view->frontPane()->metrics();
    ASSERT_GT(m.zoom, 0.3);
    const double unit = m.unitHeight();
    const double x = m.margin() + 100 * m.zoom;

    // Three models into the 12 U front view: at the top, at unit 8 and at the bottom.
    dragModel(view, kRouter, {x, m.margin() + 0.5 * unit});
    dragModel(view, kSwitcher, {x, m.margin() + 4.5 * unit});
    dragModel(view, kStrip, {x, m.margin() + 11.5 * unit});
    Rack rack = editor.rack();
    ASSERT_EQ(rack.devices.size(), 3);
    ASSERT_TRUE(named(rack, kRouter) && named(rack, kSwitcher) && named(rack, kStrip));
    EXPECT_EQ(named(rack, kRouter)->u, 12);
    EXPECT_EQ(named(rack, kSwitcher)->u, 8);
    EXPECT_EQ(named(rack, kStrip)->u, 1);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Ajouter Multiprise 8 PC + disjoncteur"));
    EXPECT_EQ(undo->count(), 3);

    // The switcher dragged two units down with the mouse.
    const QUuid switcher = named(rack, kSwitcher)->id;
    RackView* front = view->frontPane()->rackView();
    const QPoint grab = centre(view, switcher);
    QTest::mousePress(front, Qt::LeftButton, {}, grab);
    for (int i = 1; i <= 8; ++i) {
        QTest::mouseMove(front, grab + QPoint(0, int(2 * unit * i / 8)));
        settle();
    }
    QTest::mouseRelease(front, Qt::LeftButton, {}, grab + QPoint(0, int(2 * unit)));
    settle();
    EXPECT_EQ(editor.rack().device(switcher)->u, 6);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Déplacer"));
    EXPECT_EQ(editor.selection(), switcher);

    // A click selects the router and gives the view the keyboard; Down nudges it one unit.
    const QUuid router = named(rack, kRouter)->id;
    QTest::mouseClick(front, Qt::LeftButton, {}, centre(view, router));
    settle();
    EXPECT_EQ(editor.selection(), router);
    EXPECT_EQ(editor.side(), SideTab::edit);
    EXPECT_TRUE(view->frontPane()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(editor.rack().device(router)->u, 11);
    // Up twice: back to the top unit, where the second press is taken but moves nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    EXPECT_EQ(editor.rack().device(router)->u, 12);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    settle();
    EXPECT_EQ(editor.rack().device(router)->u, 11);
    const int afterNudge = undo->count();

    // Ctrl+D: a copy of the router on the first free slot, the top unit.
    QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
    settle();
    rack = editor.rack();
    ASSERT_EQ(rack.devices.size(), 4);
    const Device* copy = named(rack, kRouter, 1);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->u, 12);
    EXPECT_EQ(editor.selection(), copy->id);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Dupliquer"));

    // Ctrl+R: power from the strip, and the links the models allow.
    QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
    settle();
    const int cables = int(editor.rack().cables.size());
    EXPECT_GE(cables, 3);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Câblage auto"));
    EXPECT_EQ(editor.message(), QString::number(cables) + QStringLiteral(" câbles ajoutés."));
    EXPECT_EQ(view->mainArea()->messageLabel()->text(), *editor.message());
    QAction* undoAction = window->findChild<QAction*>(QStringLiteral("undo"));
    ASSERT_TRUE(undoAction);
    EXPECT_EQ(undoAction->text(), QStringLiteral("Annuler Câblage auto"));
    EXPECT_EQ(view->mainArea()->undoButton()->toolTip(), QStringLiteral("Câblage auto"));

    // Undo twice, redo once, from the keyboard.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(editor.rack().cables.isEmpty());
    EXPECT_EQ(undo->undoText(), QStringLiteral("Dupliquer"));
    EXPECT_EQ(undo->redoText(), QStringLiteral("Câblage auto"));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(editor.rack().devices.size(), 3);
    EXPECT_EQ(undo->undoText(), QStringLiteral("Déplacer"));
    EXPECT_EQ(undo->redoText(), QStringLiteral("Dupliquer"));
    EXPECT_EQ(undo->index(), afterNudge);
    EXPECT_EQ(view->mainArea()->redoButton()->toolTip(), QStringLiteral("Dupliquer"));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(editor.rack().devices.size(), 4);
    EXPECT_TRUE(editor.rack().cables.isEmpty());
    EXPECT_EQ(undo->undoText(), QStringLiteral("Dupliquer"));
    EXPECT_EQ(undo->redoText(), QStringLiteral("Câblage auto"));
    // The cabling's sentence went with the first undo: it was no longer true.
    EXPECT_FALSE(editor.message());

    // Save with Ctrl+S; the file holds the rack as shown.
    const Rack saved = editor.rack();
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(window->isModified());
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject root = json.object();
    EXPECT_EQ(root.value(QStringLiteral("formatVersion")).toInt(), 3);
    const QJsonArray racks = root.value(QStringLiteral("racks")).toArray();
    ASSERT_EQ(racks.size(), 1);
    const QJsonObject r = racks.first().toObject();
    EXPECT_EQ(r.value(QStringLiteral("name")).toString(), QStringLiteral("Rack vidéo"));
    EXPECT_EQ(r.value(QStringLiteral("units")).toInt(), 12);
    EXPECT_TRUE(r.value(QStringLiteral("cables")).toArray().isEmpty());
    const QJsonArray devices = r.value(QStringLiteral("devices")).toArray();
    ASSERT_EQ(devices.size(), 4);
    QMap<int, QString> byUnit;
    for (const QJsonValue& v : devices) {
        const QJsonObject d = v.toObject();
        EXPECT_EQ(d.value(QStringLiteral("mask")).toString(), QStringLiteral("255.255.255.0"));
        EXPECT_EQ(d.value(QStringLiteral("rear")).toBool(), false);
        EXPECT_EQ(d.value(QStringLiteral("bay")).toInt(), 0);
        EXPECT_FALSE(d.contains(QStringLiteral("hole")));
        EXPECT_FALSE(d.contains(QStringLiteral("side")));
        EXPECT_EQ(d.value(QStringLiteral("spec")).toObject().value(QStringLiteral("id")).toString(),
                  d.value(QStringLiteral("spec")).toObject().value(QStringLiteral("brand")).toString() +
                      QLatin1Char('|') +
                      d.value(QStringLiteral("spec")).toObject().value(QStringLiteral("model")).toString());
        byUnit.insert(d.value(QStringLiteral("u")).toInt(), d.value(QStringLiteral("name")).toString());
    }
    EXPECT_EQ(byUnit, (QMap<int, QString>{{1, QStringLiteral("Multiprise 8 PC + disjoncteur")},
                                          {6, QStringLiteral("ATEM 2 M/E Constellation HD")},
                                          {11, QStringLiteral("Videohub 20x20 12G")},
                                          {12, QStringLiteral("Videohub 20x20 12G")}}));
    // Written with sorted keys: "bay" comes before "id", "id" before "mask", "mask" before "u".
    const QByteArray firstDevice = bytes.mid(bytes.indexOf("\"devices\""));
    EXPECT_LT(firstDevice.indexOf("\"bay\""), firstDevice.indexOf("\"id\""));
    EXPECT_LT(firstDevice.indexOf("\"mask\""), firstDevice.indexOf("\"u\""));

    // Closed and opened again: the same rack, to the last field.
    window->close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(m_controller->windows().isEmpty());
    DocumentWindow* reopened = m_controller->openFile(m_path);
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(reopened));
    settle();
    EXPECT_EQ(reopened->document()->project().racks.size(), 1);
    EXPECT_EQ(reopened->editor()->controller()->rack(), saved);
    EXPECT_EQ(reopened->editor()->mainArea()->figureValue(0)->text(), QStringLiteral("4"));
    EXPECT_EQ(reopened->editor()->frontPane()->rackView()->drawing().rack, saved);
    EXPECT_TRUE(m_alerts.isEmpty());
}

} // namespace
