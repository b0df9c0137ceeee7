#pragma once

// The side column of the synoptic tab that edits one zone: name and icon, colours, border, title,
// position and size (or the margin of a zone that follows devices), the devices it follows, its
// place among the zones, duplication and deletion. It holds no state: every control hands the
// host an undo title and a change of the zone, and the host shows the stored zone again.

#include "app/drawstyle.h"
#include "model/model.h"

#include <QHash>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace zr {

// A button showing a colour; a click opens the colour chooser, without opacity, whose colour is
// handed on while it is being chosen (and the first one again when the chooser is cancelled).
class ColourWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColourWell(const QString& text, QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    // What choosing a colour in the chooser does.
    void choose(const QColor& colour);
    std::function<void(const QColor&)> onChosen;
    // When the chooser opens, and when it is cancelled after handing on colours (without it, the
    // colour the well showed is chosen again).
    std::function<void()> onOpened;
    std::function<void()> onCancelled;

private:
    QColor m_colour;
};

namespace ZoneTitles {
inline QString colour() { return QStringLiteral("Couleur de la zone"); }
inline QString opacity() { return QStringLiteral("Opacité de la zone"); }
inline QString border() { return QStringLiteral("Bordure de la zone"); }
inline QString corners() { return QStringLiteral("Coins de la zone"); }
inline QString text() { return QStringLiteral("Texte de la zone"); }
inline QString padding() { return QStringLiteral("Marge de la zone"); }
inline QString frame() { return QStringLiteral("Dimensions de la zone"); }
inline QString rename() { return QStringLiteral("Renommer la zone"); }
inline QString icon() { return QStringLiteral("Icône de la zone"); }
inline QString lock() { return QStringLiteral("Verrouiller la zone"); }
inline QString devices() { return QStringLiteral("Appareils de la zone"); }
} // namespace ZoneTitles

// The value texts of the slider rows.
namespace ZoneTexts {
QString opacity(double v); // the whole part of v × 100, then " %"
QString width(double v);   // one decimal, a point
QString whole(double v);   // the whole part
// A number typed in a cell, in the user's locale, raised to `floor`; none when it is not a finite
// number.
std::optional<double> cell(const QString& text, double floor);
} // namespace ZoneTexts

class ZoneInspector : public QWidget {
    Q_OBJECT
public:
    using Change = std::function<void(const QString& title, std::function<void(SynoptiqueZone&)>)>;
    ZoneInspector(Change change, std::function<void()> duplicate, std::function<void()> remove,
                  std::function<void(bool)> reorder, std::function<void()> close, QWidget* parent = nullptr);

    // Shows a zone of a rack (the rack gives the device list); the controls take the stored values.
    void setZone(const Rack& rack, const SynoptiqueZone& zone);
    const SynoptiqueZone& zone() const { return m_zone; }

    // For tests and the window: the controls by their French titles.
    QLineEdit* nameField() const { return m_name; }
    QComboBox* iconMenu() const { return m_icon; }
    QList<QAbstractButton*> swatches() const { return m_swatches; }
    ColourWell* fillWell() const { return m_fill; }
    QSlider* opacitySlider() const { return m_opacity; }
    QLabel* opacityText() const { return m_opacityText; }
    QAbstractButton* styleButton(SynoptiqueZone::Border border) const;
    QWidget* widthRow() const { return m_widthRow; }
    QSlider* widthSlider() const { return m_width; }
    QLabel* widthText() const { return m_widthText; }
    ColourWell* borderWell() const { return m_borderWell; }
    QPushButton* likeFillButton() const { return m_likeFill; }
    QSlider* radiusSlider() const { return m_radius; }
    QLabel* radiusText() const { return m_radiusText; }
    QSlider* sizeSlider() const { return m_size; }
    QLabel* sizeText() const { return m_sizeText; }
    QCheckBox* boldToggle() const { return m_bold; }
    QCheckBox* upperToggle() const { return m_upper; }
    ColourWell* textWell() const { return m_textWell; }
    QPushButton* whiteButton() const { return m_white; }
    QAbstractButton* positionCell(SynoptiqueZone::TextPosition p) const;
    QLabel* positionHeading() const { return m_positionHeading; }
    QWidget* freeSection() const { return m_free; }
    QWidget* automaticSection() const { return m_automatic; }
    QLineEdit* cell(int i) const { return m_cells[i]; } // 0 X, 1 Y, 2 Largeur, 3 Hauteur
    QCheckBox* lockToggle() const { return m_lock; }
    QSlider* paddingSlider() const { return m_padding; }
    QLabel* paddingText() const { return m_paddingText; }
    QCheckBox* deviceToggle(const QUuid& device) const { return m_deviceToggles.value(device); }
    int deviceToggleCount() const { return int(m_deviceToggles.size()); }
    QPushButton* frontButton() const { return m_front; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* deleteButton() const { return m_delete; }
    QToolButton* closeButton() const { return m_close; }

private:
    QWidget* section(const QString& heading, QVBoxLayout*& body, QLabel** headingLabel = nullptr);
    QWidget* sliderRow(const QString& label, double lo, double hi, QSlider*& slider, QLabel*& text,
                       std::function<void(double)> write);
    void refresh();
    void rebuildDevices(const Rack& rack);
    void set(const QString& title, std::function<void(SynoptiqueZone&)> mutation);
    void watchChooser(ColourWell* well);

    Change m_change;
    SynoptiqueZone m_zone;
    // The zone's colours when a colour chooser opened.
    struct ColoursBefore {
        quint32 fill = 0;
        std::optional<quint32> border;
        std::optional<quint32> text;
    };
    ColoursBefore m_colourBefore;
    QList<std::pair<QUuid, QString>> m_devices;

    QLineEdit* m_name = nullptr;
    QComboBox* m_icon = nullptr;
    QList<QAbstractButton*> m_swatches;
    ColourWell* m_fill = nullptr;
    QSlider* m_opacity = nullptr;
    QLabel* m_opacityText = nullptr;
    QButtonGroup* m_styles = nullptr;
    QWidget* m_widthRow = nullptr;
    QSlider* m_width = nullptr;
    QLabel* m_widthText = nullptr;
    QWidget* m_borderColourRow = nullptr;
    ColourWell* m_borderWell = nullptr;
    QPushButton* m_likeFill = nullptr;
    QSlider* m_radius = nullptr;
    QLabel* m_radiusText = nullptr;
    QSlider* m_size = nullptr;
    QLabel* m_sizeText = nullptr;
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_upper = nullptr;
    ColourWell* m_textWell = nullptr;
    QPushButton* m_white = nullptr;
    QList<QToolButton*> m_positions;
    QLabel* m_positionHeading = nullptr;
    QWidget* m_free = nullptr;
    QWidget* m_automatic = nullptr;
    QLineEdit* m_cells[4] = {};
    QCheckBox* m_lock = nullptr;
    QSlider* m_padding = nullptr;
    QLabel* m_paddingText = nullptr;
    QVBoxLayout* m_deviceList = nullptr;
    QHash<QUuid, QCheckBox*> m_deviceToggles;
    QPushButton* m_front = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_delete = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace zr
