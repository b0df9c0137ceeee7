#pragma once

// "Fiches à vérifier": the library models whose depth, weight or power is still an estimate, with
// a badge per measure, the model's editor one click away and the list as a CSV file. It changes
// only the user library, through its store.

#include "library/checks.h"
#include "model/model.h"
#include "panels/characteristicseditor.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zr {

class LibraryStore;

class VerifySheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    // `used`: the identifiers of the models mounted in the open project. `builtin` is the
    // catalogue (the built-in one by default).
    VerifySheet(const QSet<QString>& used, LibraryStore& library, QWidget* parent = nullptr);
    VerifySheet(const QSet<QString>& used, LibraryStore& library, QList<DeviceSpec> builtin, QWidget* parent);

    // The rows shown: check box and search applied.
    const QList<LibraryChecks::Row>& rows() const { return m_rows; }
    // Writes the rows shown to `path` through the one safe write; a failure shows an alert and is
    // returned.
    std::optional<QString> exportTo(const QString& path);
    // Opens the editor on the row's model (as its "Modifier" does).
    SpecEditor* edit(qsizetype row);

    // Where "Exporter la liste (CSV)" asks for a file; the default is the shared save dialog, which
    // gives the file the ".csv" suffix.
    std::function<QString(QWidget*)> chooseFile;

    QLineEdit* searchField() const { return m_search; }
    QCheckBox* onlyUsedBox() const { return m_onlyUsed; }
    QLabel* emptyLabel() const { return m_empty; }
    QScrollArea* list() const { return m_scroll; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* closeButton() const { return m_close; }
    QList<QPushButton*> editButtons() const { return m_editButtons; }
    SpecEditor* editor() const { return m_editor; }

private:
    void refresh();

    QSet<QString> m_used;
    LibraryStore& m_library;
    QList<DeviceSpec> m_builtin;
    QList<LibraryChecks::Row> m_rows;
    QLineEdit* m_search = nullptr;
    QCheckBox* m_onlyUsed = nullptr;
    QLabel* m_empty = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listBody = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_close = nullptr;
    QList<QPushButton*> m_editButtons;
    QPointer<SpecEditor> m_editor;
};

// Opens the sheet over `parent`, window-modal, deleted when closed, on the shared library.
VerifySheet* openVerifySheet(const QSet<QString>& used, QWidget* parent);

// A measure's badge: its word on a capsule, orange while estimated, green once confirmed.
QLabel* measureBadge(const QString& word, bool estimated, QWidget* parent);

} // namespace zr
