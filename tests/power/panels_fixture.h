#pragma once

// Fold states on a settings file of the test's own, and a record of the edits and selections the
// result tab's panels report.

#include "app/foldpanel.h"
#include "model/model.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace zr::test {

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("folds.ini")), QSettings::IniFormat);
        m_folds = std::make_unique<FoldStates>(m_settings.get());
    }

    // Applies each edit to m_rack and records its title.
    std::function<void(const QString&, std::function<void(Rack&)>)> recorder() {
        return [this](const QString& title, std::function<void(Rack&)> mutation) {
            m_titles << title;
            mutation(m_rack);
        };
    }
    std::function<void(const QUuid&)> selector() {
        return [this](const QUuid& id) { m_selected.append(id); };
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<FoldStates> m_folds;
    Rack m_rack;
    QStringList m_titles;
    QList<QUuid> m_selected;
};

} // namespace zr::test
