#pragma once

// The quick search sheet: finds a device of the current rack by name, product, IP address or note,
// or hands the text to the library's search.

#include "model/model.h"

#include <QDialog>
#include <QUuid>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zr {

// One result: the device's name over its product, position and IP address; the whole row clicks.
class QuickResultRow : public QWidget {
    Q_OBJECT
public:
    QuickResultRow(const Device& device, QWidget* parent = nullptr);
    QUuid deviceID() const { return m_id; }
    QString caption() const;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QUuid m_id;
    QLabel* m_caption;
    bool m_hover = false;
};

class QuickSearch : public QDialog {
    Q_OBJECT
public:
    // `select` receives the chosen device, `library` the text for the library's search; each sheet
    // calls at most one of them, once, and closes.
    QuickSearch(const Rack& rack, std::function<void(const QUuid&)> select,
                std::function<void(const QString&)> library, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_field; }
    QList<QuickResultRow*> rows() const;
    QLabel* noResult() const { return m_none; }
    QPushButton* libraryButton() const { return m_library; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void submit();
    void choose(const QUuid& id);

    Rack m_rack;
    std::function<void(const QUuid&)> m_select;
    std::function<void(const QString&)> m_libraryCallback;
    bool m_done = false;

    QLineEdit* m_field;
    QWidget* m_results;
    QVBoxLayout* m_resultsLayout;
    QLabel* m_none;
    QLabel* m_librarySection;
    QPushButton* m_library;
    QPushButton* m_close;
};

} // namespace zr
