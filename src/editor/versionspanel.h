#pragma once

// The "Versions" section of the rack tab: saving the project's racks as a named version, the
// versions newest first with their date and summary, restoring and deleting them.

#include "model/model.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class EditorController;

class VersionRow : public QWidget {
    Q_OBJECT
public:
    explicit VersionRow(QWidget* parent = nullptr);
    void display(const Version& version);

    QLabel* name() const { return m_name; }
    QLabel* caption() const { return m_caption; }
    QPushButton* restoreButton() const { return m_restore; }
    QToolButton* deleteButton() const { return m_delete; }

private:
    QLabel* m_name;
    QLabel* m_caption;
    QPushButton* m_restore;
    QToolButton* m_delete;
};

class VersionsPanel : public QWidget {
    Q_OBJECT
public:
    explicit VersionsPanel(EditorController* controller, QWidget* parent = nullptr);

    // Shows the project's versions again; rows are kept by version.
    void refresh();

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    // Newest first, as shown.
    QList<VersionRow*> rows() const;
    QLabel* closing() const { return m_closing; }

    // "19 déc. 2026 à 07:05 · 2 rack(s) · …".
    static QString captionText(const Version& version);

private:
    EditorController* m_controller;
    QLineEdit* m_name;
    QPushButton* m_save;
    QVBoxLayout* m_list;
    QHash<QUuid, VersionRow*> m_rows;
    QList<QUuid> m_order;
    QLabel* m_closing;
};

} // namespace zr
