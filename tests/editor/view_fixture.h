#pragma once

// A project window's editor on its own: a document, an undo stack and the view in a top-level
// widget of the default window size, with automatic cabling that adds a chosen number of cables.

#include "app/document.h"
#include "editor/editorview.h"
#include "editor/mainarea.h"
#include "editor/sidebar.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace zr::test {

class ViewFixture : public ::testing::Test {
protected:
    void TearDown() override {
        m_view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the window on `project`.
    void open(const Project& project = Project(), Tab tab = Tab::front) {
        m_view.reset();
        m_document = std::make_unique<RackDocument>(project);
        m_undo = std::make_unique<QUndoStack>();
        EditorServices services = EditorServices::shared();
        services.autoCable = [this](Rack& rack) {
            if (m_autoCable) return m_autoCable(rack);
            return 0;
        };
        m_view = std::make_unique<EditorView>(m_document.get(), tab, SideTab::library, m_undo.get(), nullptr,
                                              services);
        m_view->resize(1500, 940);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
        QCoreApplication::processEvents();
    }

    EditorView& view() { return *m_view; }
    EditorController& editor() { return *m_view->controller(); }
    EditorMainArea& main() { return *m_view->mainArea(); }
    EditorSidebar& sidebar() { return *m_view->sidebar(); }
    const Project& project() const { return m_document->project(); }
    QUndoStack& undo() { return *m_undo; }

    // Saves a picture of the window for a person to look at.
    void shot(const QString& name) {
        const QString folder = QStringLiteral(ZR_TEST_OUTPUT);
        QDir().mkpath(folder);
        QCoreApplication::processEvents();
        m_view->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<RackDocument> m_document;
    std::unique_ptr<QUndoStack> m_undo;
    std::unique_ptr<EditorView> m_view;
    std::function<int(Rack&)> m_autoCable;
};

} // namespace zr::test
