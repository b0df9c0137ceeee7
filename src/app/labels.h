#pragma once

// The labels and fields every panel builds: texts in a style of the theme, secondary texts that
// follow the palette of their window, and fields refreshed without losing their cursor.

#include "app/theme.h"

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QString>

class QLineEdit;

namespace zr {

// A text in the secondary colour of its window; it follows the window's palette when that changes.
class SecondaryLabel : public QLabel {
    Q_OBJECT
public:
    explicit SecondaryLabel(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();
    bool m_recolouring = false;
};

// A text led by a symbol of the program's symbol set ("checkmark", "circle.dashed",
// "exclamationmark.triangle", …) in the text's colour, drawn at the height of its first line.
class MarkedLabel : public QLabel {
    Q_OBJECT
public:
    explicit MarkedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    // The symbol's name; an empty name leaves the text alone.
    void setMark(const QString& symbol);
    QString mark() const { return m_mark; }
    // The square the symbol is drawn in, in the label's coordinates.
    QRect markRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateIndent();
    QString m_mark;
};

// The pixels accented capitals (É, À, Ê) rise above the font's ascent and a cedilla or a descender
// falls below its descent, as drawn: a label only as tall as its font's height would cut them off.
QMargins accentRoom(const QFont& font);
// Gives a label's top and bottom the accent room of its font, now and whenever its font changes.
// The theme's labels below have it already.
void keepAccentsWhole(QLabel* label);

// A label in a text style of the theme, in `colour` when one is given.
QLabel* styledLabel(const QString& text, QWidget* parent, TextStyle style, const QColor& colour = QColor(),
                    bool wrap = true);
// The bold title at the top of a sheet.
QLabel* sheetTitle(const QString& text, QWidget* parent);
// A secondary text in a style of the theme (captions by default).
SecondaryLabel* secondaryLabel(const QString& text, QWidget* parent, TextStyle style = TextStyle::caption,
                               bool wrap = false);
// Gives a widget's text the secondary colour of the palette in use.
void setSecondary(QWidget* widget);
// Replaces a field's text only when it differs, without signals, so that the cursor stays put.
void showText(QLineEdit* field, const QString& text);

} // namespace zr
