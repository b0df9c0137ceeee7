#pragma once

// The labels and fields every panel builds: texts in a style of the theme, secondary texts that
// follow the palette of their window, and fields refreshed without losing their cursor.

#include "app/theme.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QRect>
#include <QSizePolicy>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;

namespace zr {

// A label that measures its word-wrapped text once: its size hints and its heights per width are
// kept for its current text, font, margins and policies (a layout asks for them again at every
// change around it, and each answer of a wrapped label is a whole text layout). The answers are
// QLabel's own; for a plain text they come from the text boxes below, laid out again only for
// widths narrower than the text.
class WrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    // The height at `width` as this label lays its text out (QLabel's own by default).
    virtual int computeHeight(int width) const;

private:
    // QLabel's size for `width` (-1: its preferred size), computed as QLabel does for a plain text
    // with the text boxes kept below; nothing for a label QLabel lays out otherwise (a picture,
    // rich or selectable text, a buddy, right to left).
    std::optional<QSize> plainSize(int width) const;
    // The box of the text laid out `width` wide, as QFontMetrics::boundingRect gives it. Once a
    // width holds the text on lines as long as it has without limit, every wider one gives that
    // same box: only narrower widths lay the text out again.
    QRect textBox(int width, int flags) const;

    struct Inputs {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0, indent = 0, frameWidth = 0;
        int alignment = 0, format = 0;
        bool wordWrap = false, scaled = false;
        qint64 pixmap = 0;
        QSizePolicy policy;
        QSize minimum, maximum;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    Inputs inputs() const;
    // Forgets every kept answer when an input changed.
    void refresh() const;

    mutable Inputs m_inputs;
    mutable std::optional<QRect> m_unlimitedBox;
    mutable QHash<int, QRect> m_boxes;
    mutable std::optional<QSize> m_sizeHint, m_minimumSizeHint;
    mutable QHash<int, int> m_heights;
};

// A one-line label that shows as much of its text as its width holds, ending in "…" when the text
// is cut (a long rack name in a header or a list); its text stays whole.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);
    // The text as it is drawn at the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label whose text colour is kept legible on the palette it inherits, as the appearance changes.
class InkLabel : public WrapLabel {
    Q_OBJECT
public:
    explicit InkLabel(const QString& text = QString(), QWidget* parent = nullptr);
    // An invalid colour: the palette's text colour; `secondary`: the palette's secondary colour.
    void setInk(const QColor& colour, bool secondary = false);
    QColor ink() const { return m_ink; }
    bool secondary() const { return m_secondary; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();
    QColor m_ink;
    bool m_secondary = false;
    bool m_recolouring = false;
};

// A text in the secondary colour of its window; it follows the window's palette when that changes.
class SecondaryLabel : public InkLabel {
    Q_OBJECT
public:
    explicit SecondaryLabel(const QString& text = QString(), QWidget* parent = nullptr);
};

// A text led by a symbol of the program's symbol set ("checkmark", "circle.dashed",
// "exclamationmark.triangle", …) in the text's colour, drawn at the height of its first line.
class MarkedLabel : public InkLabel {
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
// Gives a widget's text the secondary colour of the palette it inherits, now and whenever that
// palette changes.
void setSecondary(QWidget* widget);

// Calls `apply` now and again whenever the widget's palette changes (the appearance switched, the
// widget moved to another window): for what a widget takes from its palette once, such as an icon
// drawn in its text colour. One `apply` per `key`: following again under the same key replaces it.
void followPalette(QWidget* widget, const QString& key, std::function<void()> apply);
// The palette a widget inherits: its parent's, or the application's for a window.
QPalette inheritedPalette(const QWidget* widget);
// Gives a button a symbol of the program's set as its icon, drawn in its palette's button text
// colour, or in `colour` made legible on its button colour, as the appearance changes.
void setSymbolIcon(QAbstractButton* button, const QString& name, const QColor& colour = QColor());
// The same in the secondary colour of the palette the button inherits (the × of a row).
void setSecondarySymbolIcon(QAbstractButton* button, const QString& name);
// Gives a button's text `colour`, made legible on its button colour as the appearance changes.
void setButtonInk(QAbstractButton* button, const QColor& colour);
// Replaces a field's text only when it differs, without signals, so that the cursor stays put.
void showText(QLineEdit* field, const QString& text);

} // namespace zr
