#pragma once

// The "Synoptique" tab: the signal-flow diagram of the current rack with its toolbar (signal
// chips, align menu, rows, all ports, legend, new zone), its message line, the canvas, the legend
// column and the zone inspector. It wires ports by two clicks or by a wire drop, trying each
// connection on a copy first; every change goes through the edit callback as one undo step.

#include "app/drawstyle.h"
#include "app/rackedit.h"
#include "cabling/linkcanvas.h"
#include "cabling/linkcommands.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QComboBox;
class QShortcut;
class QLabel;
class QScrollArea;
class QToolButton;
class QPushButton;

namespace zr {

class LegendView;
class ZoneInspector;

class LinksView : public QWidget {
    Q_OBJECT
public:
    using SelectionSetter = std::function<void(const std::optional<QUuid>&)>;
    LinksView(const Rack& rack, const std::optional<QUuid>& selection, SelectionSetter setSelection, RackEdit edit,
              double zoom, QWidget* parent = nullptr);

    // New values from the window; the view state stays, and `pending` is cleared when another rack
    // is shown.
    void setRack(const Rack& rack);
    void setSelection(const std::optional<QUuid>& selection);
    void setZoom(double zoom);
    void setDrawStyle(const DrawStyle& style);
    void followSettings(AppSettings& settings, ColorScheme fallback);

    // Click wiring and drag wiring.
    void tap(const PortRef& port);
    void connectPorts(const PortRef& a, const PortRef& b);

    const Rack& rack() const { return m_rack; }
    const std::optional<PortRef>& pending() const { return m_pending; }
    QString message() const { return m_message; }
    // The message line as shown: the message, else the hint.
    QString messageLine() const;
    static QString hint();
    // What the message line adds when the rack holds more zones than the synoptic draws.
    static QString cappedText(int zones);
    const std::optional<QUuid>& zoneID() const { return m_zoneID; }
    const QSet<QUuid>& multi() const { return m_multi; }
    SignalSet signalSet() const { return m_signals; }
    bool allPorts() const { return m_allPorts; }
    bool legendShown() const { return m_legend; }
    // The tab's layout, as the commands use it.
    LinkLayout layout() const;

    LinkCanvas* canvas() const { return m_canvas; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QToolButton* chip(Signal s) const { return m_chips.value(int(s)); }
    QToolButton* alignButton() const { return m_align; }
    QComboBox* rowsPicker() const { return m_rows; }
    QToolButton* allPortsToggle() const { return m_allPortsButton; }
    QToolButton* legendToggle() const { return m_legendButton; }
    QPushButton* zoneButton() const { return m_zoneButton; }
    QLabel* messageLabel() const { return m_messageLabel; }
    LegendView* legend() const { return m_legendView; }
    QWidget* legendColumn() const { return m_legendColumn; }
    QScrollArea* legendScroll() const { return m_legendScroll; }
    ZoneInspector* inspector() const { return m_inspector; }
    LinkCommands& commands() { return m_commands; }

    // Runs an align mode on the multiple selection (the align menu's entries).
    void align(Align mode);
    // Gives up the click wiring under way (Escape): no start port, and the hint again.
    void cancelWiring();

    // The side columns: folded, the zone inspector is a strip with a button that unfolds it.
    QWidget* sideColumns() const { return m_sideColumns; }
    QToolButton* unfoldButton() const { return m_unfold; }
    bool inspectorFolded() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kLegendWidth = 260;
    static constexpr int kLegendMinimum = 150;
    static constexpr int kFoldedWidth = 30;
    const SynoptiqueZone* shownZone() const;
    // Places the legend and the inspector within the width the canvas leaves them.
    void arrangeColumns();
    void refresh();
    void refreshToolbar();
    void refreshCanvas();
    void refreshColumns();
    void setMessage(const QString& text);
    void selectDevice(const QUuid& id);

    Rack m_rack;
    std::optional<QUuid> m_selection;
    SelectionSetter m_setSelection;
    RackEdit m_edit;
    LinkCommands m_commands;
    double m_zoom = 1;
    DrawStyle m_style = DrawStyle::dark();

    std::optional<PortRef> m_pending;
    QString m_message;
    std::optional<QUuid> m_zoneID;
    QSet<QUuid> m_multi;
    bool m_legend = false;
    bool m_allPorts = false;
    SignalSet m_signals = SignalSet::exported();

    QList<QToolButton*> m_chips;
    QToolButton* m_align = nullptr;
    QComboBox* m_rows = nullptr;
    QToolButton* m_allPortsButton = nullptr;
    QToolButton* m_legendButton = nullptr;
    QPushButton* m_zoneButton = nullptr;
    QLabel* m_messageLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    LinkCanvas* m_canvas = nullptr;
    QWidget* m_legendColumn = nullptr;
    LegendView* m_legendView = nullptr;
    QScrollArea* m_legendScroll = nullptr;
    ZoneInspector* m_inspector = nullptr;
    QWidget* m_inspectorColumn = nullptr;
    QWidget* m_sideColumns = nullptr;
    QBoxLayout* m_sideLayout = nullptr;
    QWidget* m_legendBox = nullptr;
    QToolButton* m_unfold = nullptr;
    QWidget* m_inspectorDivider = nullptr;
    std::optional<QUuid> m_unfolded; // the zone the user unfolded the inspector for
    QShortcut* m_cancelWiring = nullptr;
};

} // namespace zr
