#pragma once

// The custom-rack dialog: the user shapes a new rack (name, bays, heights and depths) and sees the
// flight case its first bay needs. "Créer" hands the rack and the favourite switch to the caller;
// "Annuler" and closing hand nothing.

#include "editor/customrack.h"

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zr {

// An integer field with its unit. What the user types is read in the current locale and, once
// committed (Return or leaving the field), clamped into the field's range; text that is no number
// brings the previous value back.
class NumberField : public QWidget {
    Q_OBJECT
public:
    NumberField(const QString& unit, int minimum, int maximum, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    QLineEdit* lineEdit() const { return m_edit; }
    // Reads the typed text now, as leaving the field would.
    void commit();

signals:
    void committed(int value);

private:
    QLineEdit* m_edit;
    int m_minimum;
    int m_maximum;
    int m_value;
};

class CustomRackSheet : public QDialog {
    Q_OBJECT
public:
    using Create = std::function<void(const Rack& rack, bool favourite)>;

    explicit CustomRackSheet(Create create, QWidget* parent = nullptr);
    ~CustomRackSheet() override;

    const CustomRack& state() const { return m_state; }
    QLineEdit* nameField() const { return m_name; }
    QToolButton* fewerBays() const { return m_fewer; }
    QToolButton* moreBays() const { return m_more; }
    QLabel* baysLabel() const { return m_baysLabel; }
    QCheckBox* perBaySwitch() const { return m_perBay; }
    QCheckBox* favouriteSwitch() const { return m_favourite; }
    NumberField* unitsField() const { return m_units; }
    NumberField* depthField() const { return m_depth; }
    NumberField* bayUnitsField(int bay) const { return m_bayUnits[bay]; }
    NumberField* bayDepthField(int bay) const { return m_bayDepths[bay]; }
    QLabel* caseLabel() const { return m_case; }
    QPushButton* createButton() const { return m_createButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // Whether the per-bay rows are on screen (the dialog itself may be hidden).
    bool perBayRowsShown() const;

private:
    void setBays(int bays);
    void refresh();
    void createRack();

    Create m_create;
    CustomRack m_state;
    QLineEdit* m_name;
    QToolButton* m_fewer;
    QToolButton* m_more;
    QLabel* m_baysLabel;
    QCheckBox* m_perBay;
    QWidget* m_sharedRow;
    NumberField* m_units;
    NumberField* m_depth;
    QList<QWidget*> m_bayRows;
    QList<NumberField*> m_bayUnits;
    QList<NumberField*> m_bayDepths;
    QLabel* m_case;
    QCheckBox* m_favourite;
    QPushButton* m_createButton;
    QPushButton* m_cancelButton;
};

} // namespace zr
