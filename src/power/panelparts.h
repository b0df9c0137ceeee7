#pragma once

// Small pieces shared by the result tab's panels: coloured labels, a label and value row, the
// load bar, a row that reacts to a click, and a column whose rows are replaced safely.

#include "app/labels.h"
#include "app/theme.h"

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

class QBoxLayout;
namespace zr {
class FoldPanel;
class FoldStates;
} // namespace zr
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace zr::panel {

// The green of confirmed values and normal loads.
QColor green();
// The tint of the power, UPS, blanks, totals and export sections.
QColor sectionTint();

// A label of one text style and colour (an invalid colour keeps the palette's text colour). The
// colour follows the appearance: the secondary colour is the palette's, and any other colour is
// darkened on a light background as far as legibility needs (`Theme::legible`).
QLabel* label(const QString& text, TextStyle style, const QColor& colour = QColor(), bool semibold = false,
              QWidget* parent = nullptr);
// A new colour for a label of `label()`: `Theme::secondaryText()` gives the secondary colour, an
// invalid colour the palette's text colour.
void setColour(QLabel* label, const QColor& colour);
// A symbol of `size` points as a label, in a colour kept legible as the label's.
QLabel* symbol(const QString& name, const QColor& colour, int size = 14, QWidget* parent = nullptr);
// A flat button showing a symbol in the secondary colour of its palette (the × of a row).
QToolButton* symbolButton(const QString& name, const QString& tip, QWidget* parent = nullptr);

// A label whose text colour is kept legible on the palette it inherits (app/labels.h).
using InkLabel = zr::InkLabel;
// A row: the label in the secondary colour, a flexible space, the value semibold (digits aligned).
QWidget* valueRow(const QString& label, const QString& value, TextStyle style = TextStyle::callout,
                  QWidget* parent = nullptr, QLabel** valueLabel = nullptr);

// A capsule bar: a grey track at 25 % and a coloured part `ratio` (0…1) of its width from the
// left, at least `minimum` points wide when the ratio is above 0 or `minimum` is set.
class LoadBar : public QWidget {
    Q_OBJECT
public:
    explicit LoadBar(int height = 6, bool track = true, QWidget* parent = nullptr);
    void setLoad(double ratio, const QColor& colour, double minimum = 0, double opacity = 1);
    double ratio() const { return m_ratio; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override { return QSize(100, m_height); }
    QSize minimumSizeHint() const override { return QSize(10, m_height); }
    // The width of the coloured part for a width of the bar.
    double fillWidth(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_height;
    bool m_track;
    double m_ratio = 0;
    double m_minimum = 0;
    double m_opacity = 1;
    QColor m_colour;
};

// A widget whose whole rectangle calls `onClick` on a single click.
class ClickRow : public QWidget {
    Q_OBJECT
public:
    explicit ClickRow(QWidget* parent = nullptr);
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The panel's foldable section, filling `owner`, with an empty column as its content: rows go into
// `body`, `spacing` points apart.
struct Section {
    FoldPanel* fold;
    QVBoxLayout* body;
};
Section addSection(QWidget* owner, const QString& title, const QString& symbol, const QColor& tint,
                   const QString& key, FoldStates* folds, int spacing = 8);

// Removes every item of a layout; widgets are deleted later, so that a row may be replaced from
// its own click.
void clear(QBoxLayout* layout);

} // namespace zr::panel
