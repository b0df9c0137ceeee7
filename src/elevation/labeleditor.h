#pragma once

// The small editor that replaces a device's name label in the elevation: a text field for the name
// and a row of nine label colours. Return or the field losing the focus keeps the change, Escape
// drops it; the elevation decides what to report.

#include <QAbstractButton>
#include <QLineEdit>
#include <QList>
#include <QWidget>
#include <optional>

namespace zr {

// A round colour swatch that never takes the keyboard focus, so that choosing a colour leaves the
// typing where it was.
class SwatchButton : public QAbstractButton {
    Q_OBJECT
public:
    // `ring` and `faint` are the outline's width when chosen and its opacity when not.
    SwatchButton(quint32 hex, double diameter, double ring, double faint, QWidget* parent = nullptr);
    quint32 hex() const { return m_hex; }
    void setChosen(bool chosen);
    void setDiameter(double diameter);
    // White by default, for dark grounds.
    void setRingColour(const QColor& colour);
    bool chosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    quint32 m_hex;
    double m_diameter;
    double m_ring;
    double m_faint;
    QColor m_ringColour = Qt::white;
    bool m_chosen = false;
};

class LabelField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
signals:
    void cancelled();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class LabelEditor : public QWidget {
    Q_OBJECT
public:
    explicit LabelEditor(QWidget* parent = nullptr);

    // The colours offered, white (no colour) first.
    static const QList<quint32>& colours();

    // Starts editing a name and a colour at a zoom, with the focus in the field.
    void open(const QString& name, const std::optional<quint32>& hex, double zoom);
    QString draft() const { return m_field->text(); }
    std::optional<quint32> draftHex() const { return m_hex; }
    LabelField* field() const { return m_field; }
    const QList<SwatchButton*>& swatches() const { return m_swatches; }

signals:
    // Return or loss of focus (true), Escape (false).
    void finished(bool save);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void choose(quint32 hex);
    void restyle();

    double m_zoom = 1;
    LabelField* m_field;
    QWidget* m_row;
    QList<SwatchButton*> m_swatches;
    std::optional<quint32> m_hex;
};

} // namespace zr
