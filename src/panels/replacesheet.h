#pragma once

// The sheet that chooses the library product replacing a device's product. It changes nothing:
// the choice goes to `pick`, which the inspector tries and commits.

#include "model/model.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zr {

class LibraryStore;

class ReplaceCandidateRow : public QWidget {
    Q_OBJECT
public:
    ReplaceCandidateRow(const DeviceSpec& spec, QWidget* parent = nullptr);
    const DeviceSpec& spec() const { return m_spec; }
    QString caption() const { return m_caption; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DeviceSpec m_spec;
    QString m_caption;
};

class ReplaceSheet : public QDialog {
    Q_OBJECT
public:
    ReplaceSheet(const Device& device, LibraryStore& library, std::function<void(const DeviceSpec&)> pick,
                 QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QList<ReplaceCandidateRow*> rows() const;
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    // "Annuler" has no key: Escape leaves the sheet open.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    Device m_device;
    LibraryStore& m_library;
    std::function<void(const DeviceSpec&)> m_pick;
    bool m_done = false;
    QLineEdit* m_search;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    QPushButton* m_cancel;
};

} // namespace zr
