#pragma once

// Sheets taller than their window: the body scrolls within the sheet, whose height never passes
// the window's.

#include <QScrollArea>

class QDialog;

namespace zr {

// The scrolling body of a sheet: as tall as its content wants, and no taller than the sheet lets it.
class SheetScroll : public QScrollArea {
public:
    explicit SheetScroll(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// The room a sheet leaves to the edges of its window, above and below.
constexpr int kSheetMargin = 12;

// Keeps the sheet no taller than the window it is shown over (less the margins), each time it is
// shown and whenever that window is resized.
void keepInsideWindow(QDialog* sheet);

} // namespace zr
