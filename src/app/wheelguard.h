#pragma once

// Fields inside a scrolling column or sheet (combo boxes, spin boxes, sliders) take the mouse wheel
// only once the user has focused them, by a click or Tab. Until then a notch over one scrolls the
// column, as it does anywhere else in it: scrolling down a panel never changes the project.

class QAbstractScrollArea;
class QWidget;

namespace zr {

// Applies the rule to everything `area` shows, now and later (a page swapped in, rows rebuilt).
void scrollPastFields(QAbstractScrollArea* area);

// Whether the rule covers `widget`: a combo box, a spin box or a slider (scroll bars are not fields).
bool isWheelField(const QWidget* widget);

} // namespace zr
