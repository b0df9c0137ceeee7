#pragma once

// The rules of the project window, without a widget: which rack is current, the named change of
// that rack, every device command with its refusal sentence, the drop arithmetic, zoom and the
// figures of the status line. The window's widgets show this object and call it; tests drive it
// directly.

#include "app/sidetab.h"
#include "editor/tab.h"
#include "elevation/metrics.h"
#include "model/model.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>

class QUndoStack;

namespace zr {

class LibraryStore;
class RackDocument;
struct RackFormat;
struct RackTemplate;

// A library model by identifier: the user's models first, then the built-in catalogue.
std::optional<DeviceSpec> findModel(const LibraryStore& store, const QString& id);

// What the window uses of the shared stores, so that tests can hand in their own.
struct EditorServices {
    // A library model by identifier: the user's models first, then the built-in catalogue.
    std::function<std::optional<DeviceSpec>(const QString& id)> findModel;
    // A model was just placed: it goes first in the recent list.
    std::function<void(const QString& id)> modelUsed;
    // Adds cables automatically and answers how many it added.
    std::function<int(Rack&)> autoCable;
    // Keeps a rack's shape as a favourite format under a name.
    std::function<void(const Rack&, const QString& name)> saveFormat;
    // Keeps a whole rack as a user template under a name.
    std::function<void(const Rack&, const QString& name)> saveTemplate;

    // The process-wide stores.
    static EditorServices shared();
};

class EditorController : public QObject {
    Q_OBJECT
public:
    using RackMutation = std::function<void(Rack&)>;

    // The document and the undo stack (which may be null: changes then leave no undo step) must
    // outlive the controller.
    EditorController(RackDocument* document, QUndoStack* undo, Tab tab = Tab::front,
                     SideTab side = SideTab::library, EditorServices services = EditorServices::shared(),
                     QObject* parent = nullptr);

    RackDocument* document() const { return m_document; }
    QUndoStack* undoStack() const { return m_undo; }
    const EditorServices& services() const { return m_services; }

    // ---- window state
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    SideTab side() const { return m_side; }
    void setSide(SideTab side);
    std::optional<QUuid> rackID() const { return m_rackID; }
    // Makes a rack current (none: the first one). Clears nothing by itself.
    void setRackID(const std::optional<QUuid>& id);
    std::optional<QUuid> selection() const { return m_selection; }
    void setSelection(const std::optional<QUuid>& id);
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& text);
    double zoom() const { return m_zoom; }
    // What the elevations show: names, group colours, unit numbers.
    const DisplayOptions& options() const { return m_options; }
    void setOptions(const DisplayOptions& options);
    // The newer-format warning moved out of the document when the window is shown, once.
    const std::optional<QString>& openWarning() const { return m_openWarning; }
    void takeOpenWarning();
    void dismissOpenWarning();
    // The device whose characteristics are being edited.
    const std::optional<Device>& modified() const { return m_modified; }
    void setModified(const std::optional<Device>& device);

    // ---- the current rack
    // The first rack whose id is `rackID`, else 0; read afresh every time.
    int rackIndex() const;
    // A copy of the current rack.
    Rack rack() const;
    // The named change of the current rack: the index is taken now, the change goes through the
    // document's one change function with the window's undo stack.
    void edit(const QString& title, const RackMutation& mutation);

    // ---- device commands
    // Places a new device from a library model: with a bay and a unit near that point (offsets
    // 0, −1, +1, −2, +2, −3, +3, the lane first), otherwise on the first free slot.
    void add(const DeviceSpec& spec, std::optional<int> bay = std::nullopt,
             std::optional<int> u = std::nullopt, int lane = 0);

    // Where a drop at a point of an elevation drawn at `zoom` lands for a model of `units`.
    struct DropTarget {
        int column = 0; // the drawn column
        int bay = 0;    // in the rack's own numbering (mirrored on the rear view)
        int u = 1;
        int lane = 0;
        friend bool operator==(const DropTarget&, const DropTarget&) = default;
    };
    static DropTarget dropTarget(const Rack& rack, bool rearView, qint64 units, QPointF point,
                                 const RackMetrics& metrics);
    // A dragged text (a model identifier) dropped at a point of the front or rear elevation drawn
    // with `metrics`; answers whether the drop is taken (a known model), whatever the placement
    // decides.
    bool drop(const std::optional<QString>& text, QPointF point, const RackMetrics& metrics);

    void move(const QUuid& device, int bay, qint64 start, std::optional<int> lane = std::nullopt);
    // Moves the selected device by a step in thirds (±3 a unit, ±1 a third), skipping occupied
    // places; answers whether the key was handled (a device of the current rack is selected).
    bool nudge(int step);
    void duplicate();
    void deleteSelection();
    // The device context menu: each entry selects the device first.
    void menuDuplicate(const QUuid& device);
    void menuModify(const QUuid& device);
    void menuDelete(const QUuid& device);
    // Inline renaming: name and label colour in one step.
    void setLabel(const QUuid& device, const QString& name, std::optional<quint32> hex);
    // The characteristics sheet: the refusal while the height has no place, and the save.
    std::optional<QString> modifyRefusal(const DeviceSpec& spec) const;
    void saveModified(const DeviceSpec& spec, const QString& name);

    // A click on an elevation (device or empty part): selects, takes the keyboard focus and, for a
    // device, shows the inspector. On the side view the focus stays where it is.
    void elevationSelect(const std::optional<QUuid>& device);
    void sideSelect(const std::optional<QUuid>& device);

    // ---- rack commands
    bool canAutoCable() const { return !rack().devices.isEmpty(); }
    void autoCable();
    // Annotations of the face shown.
    void addNote(const RackNote& note);
    void clearNotes();
    // The custom-rack sheet's result: appended, made current.
    void createCustomRack(const Rack& rack, bool favourite);
    // Removes the current rack (never the last one); the first rack becomes current.
    void deleteCurrentRack();
    bool canDeleteRack() const;
    void saveFavouriteFormat(const QString& name);
    void saveTemplate(const QString& name);

    // ---- the rack tab: the project's racks
    // A new empty rack of 1 to 3 bays, named "Rack " and the count after it, made current.
    void newRack(int bays);
    // A new empty rack of the format's shape, named after it, made current.
    void newRack(const RackFormat& format);
    // A copy of the current rack named with " (copie)", identifiers inside kept, made current.
    void duplicateRack();
    // Makes a rack current and clears the selection.
    void chooseRack(const QUuid& id);
    // A template becomes a new current rack, or the current rack itself while that one is empty.
    void use(const RackTemplate& t);
    // The project's information through `body`; information left empty is removed.
    void changeInfo(const std::function<void(ProjectInfo&)>& body);

    // ---- the rack tab: the current rack's shape
    void renameRack(const QString& name);
    // Refused while a device stands in a bay to be removed.
    void setBays(int count);
    // With a bay, that bay's height; without, every bay's. Refused below the highest unit reached.
    void setUnits(int height, std::optional<int> bay = std::nullopt);
    // Brought into 150…1500 mm; a value that is no finite number is ignored.
    void setDepth(double depth, int bay);
    // Every bay as high as the tallest one, and as deep as the deepest one.
    void sameHeights() { setUnits(rack().units); }
    void sameDepths();
    // Gives the current rack a format's shape, or refuses with the reason.
    void applyFormat(const RackFormat& format);
    // The highest unit reached by the devices of one bay (or of all), 0 when there is none.
    static int highestUnit(const Rack& rack, std::optional<int> bay);

    static constexpr int kMinBays = 1;
    static constexpr int kMaxBays = 8;
    static constexpr int kMinUnits = 1;
    static constexpr int kMaxUnits = 60;
    static constexpr double kMinDepth = 150;
    static constexpr double kMaxDepth = 1500;
    static const QList<int>& depthPresets();
    static QString emptyBaysFirstText() { return QStringLiteral("Videz d'abord les baies à retirer."); }
    static QString unitOccupiedText(int top);
    static QString formatAppliedText(const QString& name);

    // ---- the rack tab: versions
    // Saved under the name typed (trimmed; blank gives a dated name).
    void saveVersion(const QString& name);
    // Brings a version's racks back, keeping the current ones first; the first rack becomes current.
    void restore(const QUuid& version);
    void deleteVersion(const QUuid& version);
    // The clock that dates versions, for tests.
    void setWallClock(std::function<QDateTime()> clock) { m_wallClock = std::move(clock); }

    // Ctrl+K: the quick search, once it exists, answers this.
    void requestSearch() { emit searchRequested(); }

    // ---- main area
    void zoomIn();
    void zoomOut();
    QString zoomText() const;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.0;
    QString undoTip() const;
    QString redoTip() const;
    // The elevation scale for an available size, times the user's zoom.
    RackMetrics fitted(QSizeF available) const;
    static double fittedScale(const Rack& rack, QSizeF available);

    struct Figure {
        QString value;
        QString caption;
        friend bool operator==(const Figure&, const Figure&) = default;
    };
    // The four figures of the status line.
    static QList<Figure> figures(const Rack& rack);

    // Texts of the window.
    static QString noRoomText(const DeviceSpec& spec);
    static QString cablesText(int added);
    static QString addTitle(const DeviceSpec& spec) { return QStringLiteral("Ajouter ") + spec.model; }
    static QString occupiedText() { return QStringLiteral("Emplacement occupé."); }
    static QString noDuplicateText() { return QStringLiteral("Pas de place pour dupliquer."); }

signals:
    void projectChanged();
    void tabChanged(zr::Tab tab);
    void sideChanged(zr::SideTab side);
    void currentRackChanged();
    void selectionChanged();
    void messageChanged();
    void zoomChanged();
    void optionsChanged();
    void modifiedChanged();
    // The elevation should take the keyboard focus.
    void canvasFocusRequested();
    void searchRequested();

private:
    const Device* selectedDevice(const Rack& rack) const;
    void setZoom(double zoom);

    RackDocument* m_document;
    QUndoStack* m_undo;
    EditorServices m_services;
    Tab m_tab;
    SideTab m_side;
    std::optional<QUuid> m_rackID;
    std::optional<QUuid> m_selection;
    std::optional<QString> m_message;
    double m_zoom = 1.0;
    DisplayOptions m_options;
    std::optional<QString> m_openWarning;
    std::optional<Device> m_modified;
    std::function<QDateTime()> m_wallClock;
};

} // namespace zr
