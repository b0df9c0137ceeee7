#pragma once

// The upper half of the rack tab's "Rack" section: the current rack's name, its number of bays,
// each bay's height and depth. Every control shows the project's value and calls the editor's
// commands, which decide and may refuse; the widgets are refreshed in place.

#include "model/model.h"

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zr {

class EditorController;

// A label with "−" and "+" beside it. The buttons ask for the value one step away, kept in range;
// the value shown changes only through setValue.
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, QWidget* parent = nullptr);

    void setValue(int value, const QString& label);
    int value() const { return m_value; }
    QLabel* label() const { return m_label; }
    QToolButton* downButton() const { return m_down; }
    QToolButton* upButton() const { return m_up; }

signals:
    void stepped(int value);

private:
    int m_minimum;
    int m_maximum;
    int m_value;
    QLabel* m_label;
    QToolButton* m_down;
    QToolButton* m_up;
};

// "Profondeur", a whole number of millimetres typed freely, "mm" and the menu of common depths.
class DepthRow : public QWidget {
    Q_OBJECT
public:
    DepthRow(EditorController* controller, int bay, QWidget* parent = nullptr);

    // Shows a depth; unless `discardTyping`, a field being typed in keeps what the user typed.
    void setDepth(double depth, bool discardTyping = false);
    QLineEdit* field() const { return m_field; }
    QToolButton* presets() const { return m_presets; }
    // Reads the typed text as leaving the field would.
    void commit();

    // The whole number of millimetres shown for a depth.
    static QString depthText(double depth);
    // A typed depth in the user's locale (or plainly written); nothing for text that is not a finite
    // number, such as "inf" or "nan".
    static std::optional<double> readDepth(const QString& text);

private:
    EditorController* m_controller;
    int m_bay;
    double m_depth = 0;
    QLineEdit* m_field;
    QToolButton* m_presets;
};

class RackShapePanel : public QWidget {
    Q_OBJECT
public:
    explicit RackShapePanel(EditorController* controller, QWidget* parent = nullptr);

    // Shows the current rack again.
    void refresh();

    QLineEdit* nameField() const { return m_name; }
    Stepper* baysStepper() const { return m_bays; }
    QToolButton* simpleButton() const { return m_simple; }
    QToolButton* doubleButton() const { return m_double; }
    // With one bay: the rack's height; hidden otherwise.
    Stepper* heightStepper() const { return m_height; }
    // The height stepper and depth row of bay `bay` (with two bays or more), or bay 0's depth row.
    Stepper* bayStepper(int bay) const;
    DepthRow* depthRow(int bay) const;
    QPushButton* sameHeightButton() const { return m_sameHeight; }
    QPushButton* sameDepthButton() const { return m_sameDepth; }

    static QString baysText(int bays);
    static QString heightText(int units);
    static QString bayText(int bay, int units);
    static QString sameHeightText(const Rack& rack);
    static QString sameDepthText(const Rack& rack);

private:
    struct BayBlock {
        QWidget* block;
        Stepper* height;
        DepthRow* depth;
    };
    BayBlock makeBay(int bay);

    EditorController* m_controller;
    QLineEdit* m_name;
    Stepper* m_bays;
    QToolButton* m_simple;
    QToolButton* m_double;
    QWidget* m_single;
    Stepper* m_height;
    DepthRow* m_singleDepth;
    QWidget* m_multiple;
    QVBoxLayout* m_bayList;
    QList<BayBlock> m_bayBlocks;
    QPushButton* m_sameHeight;
    QPushButton* m_sameDepth;
    QUuid m_shownRack;
};

} // namespace zr
