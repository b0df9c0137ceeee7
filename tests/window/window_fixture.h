#pragma once

// A real project window of the application, on the X display the tests run on: a document
// controller whose prompts answer without a person, a window of the usual size, and the gestures
// a technician makes with the mouse and keyboard.

#include "app/app.h"
#include "app/document.h"
#include "editor/editorcontroller.h"
#include "editor/editorview.h"
#include "editor/elevationpane.h"
#include "editor/sidebar.h"
#include "elevation/rackview.h"
#include "library/sample.h"
#include "model/coding.h"
#include "panels/librarypanel.h"
#include "shell/documentcontroller.h"
#include "shell/documentwindow.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace zr::test {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_controller = std::make_unique<DocumentController>();
        Prompts& p = m_controller->prompts();
        p.alert = [this](QWidget*, const QString& title, const QString&, const QString&) {
            m_alerts.append(title);
        };
        p.askToSave = [](QWidget*, const QString&) { return SaveChoice::discard; };
        p.savePath = [this](QWidget*, const QString&) { return m_path; };
        p.openPath = [this](QWidget*) { return m_path; };
        m_path = m_dir.filePath(QStringLiteral("Régie test.zlrack"));
    }
    void TearDown() override {
        m_controller->closeAll();
        m_controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The automatic copies the windows left.
        QDir(supportFolderPath()).removeRecursively();
    }

    DocumentWindow* openWindow() {
        DocumentWindow* window = m_controller->newDocument();
        window->resize(1500, 940);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
        return window;
    }

    // A window on the demonstration project, saved to the test's file and opened from it.
    DocumentWindow* openSample() {
        QSaveFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const Result<QByteArray> bytes = encodeProject(Sample::project());
        EXPECT_TRUE(bytes.ok());
        file.write(bytes.value());
        EXPECT_TRUE(file.commit());
        DocumentWindow* window = m_controller->openFile(m_path);
        EXPECT_TRUE(window);
        if (!window) return nullptr;
        window->resize(1500, 940);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
        return window;
    }

    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Drops a drag payload at a point of the front elevation, as the platform delivers it.
    static void dropOnFront(EditorView* view, const QMimeData& data, QPointF at) {
        ElevationPane* pane = view->frontPane();
        QWidget* area = pane->dropArea();
        const QPointF target = pane->rackView()->mapTo(area, at.toPoint());
        QDragEnterEvent enter(target.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(target.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &move);
        QDropEvent drop(target, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(area, &drop);
        ASSERT_TRUE(drop.isAccepted());
        settle();
    }

    // A library model dragged from its library row onto the front elevation.
    static void dragModel(EditorView* view, const DeviceSpec& spec, QPointF at) {
        std::unique_ptr<QMimeData> data(LibraryRow::dragData(spec));
        ASSERT_TRUE(data);
        dropOnFront(view, *data, at);
    }

    // The centre of a device on the front view, in the view's coordinates.
    static QPoint centre(EditorView* view, const QUuid& id) {
        const RackDrawing& d = view->frontPane()->rackView()->drawing();
        const Device* device = d.rack.device(id);
        EXPECT_TRUE(device);
        return device ? d.metrics.deviceRect(d.rack, *device, false).center().toPoint() : QPoint();
    }

    // Runs `act` on the first top-level widget of type T once it is shown (a modal sheet run by
    // exec()), within a few seconds.
    template <typename T>
    static void whenShown(std::function<void(T*)> act) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* sheet = qobject_cast<T*>(w); sheet && sheet->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    act(sheet);
                    return;
                }
            }
            if (++*tries > 300) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the sheet never showed";
            }
        });
        timer->start(10);
    }

    // The saved file as JSON.
    QJsonObject savedJson() const {
        QFile file(m_path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        return doc.object();
    }

    static const Device* byModel(const Rack& rack, const QString& specId, int nth = 0) {
        for (const Device& d : rack.devices)
            if (d.spec.id == specId && nth-- == 0) return &d;
        return nullptr;
    }
    static int cablesOf(const Rack& rack, const QUuid& device) {
        int n = 0;
        for (const Cable& c : rack.cables)
            if (c.from.device == device || c.to.device == device) ++n;
        return n;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DocumentController> m_controller;
    QStringList m_alerts;
};

} // namespace zr::test
