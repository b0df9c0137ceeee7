#pragma once

// A document, its undo stack and an editor controller on stand-in services: a small library of
// models, a record of the models used and automatic cabling that adds a chosen number of cables.

#include "app/document.h"
#include "editor/editorcontroller.h"
#include "model/placement_fixtures.h"

#include <QStringList>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace zr::test {

class EditorFixture : public ::testing::Test {
protected:
    EditorFixture() { recreate(); }

    // A fresh controller on the current document, as a new window would make.
    void recreate(Tab tab = Tab::front) {
        m_controller =
            std::make_unique<EditorController>(&m_document, &m_undo, tab, SideTab::library, services());
    }

    EditorServices services() {
        EditorServices s;
        s.findModel = [this](const QString& id) -> std::optional<DeviceSpec> {
            for (const DeviceSpec& spec : m_library)
                if (spec.id == id) return spec;
            return std::nullopt;
        };
        s.modelUsed = [this](const QString& id) { m_used.append(id); };
        s.autoCable = [this](Rack& rack) {
            for (int i = 0; i < m_cablesToAdd; ++i)
                rack.cables.append(Cable{});
            return m_cablesToAdd;
        };
        s.saveFormat = [this](const Rack& rack, const QString& name) { m_formats.append({rack, name}); };
        s.saveTemplate = [this](const Rack& rack, const QString& name) { m_templates.append({rack, name}); };
        return s;
    }

    // Replaces the project's racks without an undo step.
    void setRacks(const QList<Rack>& racks) {
        m_document.change(nullptr, QString(), [racks](Project& p) { p.racks = racks; });
        m_undo.clear();
    }
    void setRack(const Rack& rack) { setRacks({rack}); }

    EditorController& editor() { return *m_controller; }
    const Project& project() const { return m_document.project(); }
    const Rack& firstRack() const { return project().racks.first(); }
    const Device* device(const QUuid& id) const { return editor_rack().device(id); }
    Rack editor_rack() const { return m_controller->rack(); }
    int steps() const { return m_undo.count(); }
    QString lastStep() const { return m_undo.index() > 0 ? m_undo.text(m_undo.index() - 1) : QString(); }

    struct Saved {
        Rack rack;
        QString name;
    };

    RackDocument m_document;
    QUndoStack m_undo;
    std::unique_ptr<EditorController> m_controller;
    QList<DeviceSpec> m_library;
    QStringList m_used;
    int m_cablesToAdd = 0;
    QList<Saved> m_formats;
    QList<Saved> m_templates;
};

} // namespace zr::test
