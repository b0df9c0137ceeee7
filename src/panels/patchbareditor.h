#pragma once

// The patch-bar editor, shown by the device inspector for a generic patch bar: one row per
// connector group (type, count, remove), a button that adds a type, the bar's height and the total
// of connectors. It holds copies of the bar and its rack as last drawn; every change goes through
// the edit callback and is applied to the rack the editor window holds.

#include "app/rackedit.h"
#include "model/model.h"

#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

// A value with two small buttons that move it by one inside a range. It shows the value it is
// given, even outside the range, and only reports the steps; the owner shows the new value.
class PatchStepper : public QWidget {
    Q_OBJECT
public:
    PatchStepper(int lowest, int highest, const QString& suffix, QWidget* parent = nullptr);
    void setValue(int value);
    int value() const { return m_value; }
    QLabel* label() const { return m_label; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepped(int value);

private:
    void step(int direction);

    int m_lowest;
    int m_highest;
    QString m_suffix;
    int m_value = 0;
    QLabel* m_label;
    QToolButton* m_down;
    QToolButton* m_up;
};

class PatchEditor : public QWidget {
    Q_OBJECT
public:
    PatchEditor(const Device& device, const Rack& rack, RackEdit edit, QWidget* parent = nullptr);

    // Shows another state of the bar and its rack; rows are kept by position and refreshed.
    void setBar(const Device& device, const Rack& rack);

    // Calls the edit callback with the title and a rack change that applies the specification change
    // to the bar and removes the cables whose port is gone.
    void change(const QString& title, std::function<void(DeviceSpec&)> mutation);

    // The bar as shown: the rack's copy, else the device given.
    const Device& bar() const;

    int rowCount() const { return int(m_rows.size()); }
    QComboBox* typePicker(int row) const { return m_rows.value(row).type; }
    PatchStepper* countStepper(int row) const { return m_rows.value(row).count; }
    QToolButton* removeButton(int row) const { return m_rows.value(row).remove; }
    QPushButton* addButton() const { return m_add; }
    PatchStepper* heightStepper() const { return m_height; }
    QLabel* totalLabel() const { return m_total; }

private:
    struct Row {
        QWidget* widget = nullptr;
        QComboBox* type = nullptr;
        PatchStepper* count = nullptr;
        QToolButton* remove = nullptr;
    };
    Row makeRow(int position);
    void refresh();

    Device m_device;
    Rack m_rack;
    RackEdit m_edit;
    QVBoxLayout* m_rowsLayout;
    QList<Row> m_rows;
    QPushButton* m_add;
    PatchStepper* m_height;
    QLabel* m_total;
};

} // namespace zr
