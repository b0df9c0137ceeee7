/*
 * Carries out the editor window's commands on the project and holds the window's state: tabs,
 * current rack, selection, message and zoom. Commands work out what to do on the copy given by
 * rack(), then write through RackDocument::change(), directly or by edit(), with a title for the
 * undo stack. A refused command sets a message and leaves the project alone. The current rack and
 * the selection are kept as identifiers and looked up at each use, so undoing or deleting cannot
 * leave a dangling pointer. A new rack is appended before its identifier becomes the current one.
 */
#include "editor/editorcontroller.h"

#include "app/document.h"
#include "app/rackformats.h"
#include "app/templates.h"
#include "cabling/autocable.h"
#include "library/catalogue.h"
#include "library/store.h"
#include "model/limits.h"
#include "model/numbers.h"
#include "power/circuits.h"

#include <QUndoStack>
#include <algorithm>
#include <array>
#include <cmath>

namespace zr {

namespace {

// Turns any lane number into 0 or 1, so that 1 - lane is the other half.
int normalLane(int lane) {
    return lane > 0 ? 1 : 0;
}

} // namespace

std::optional<DeviceSpec> findModel(const LibraryStore& store, const QString& id) {
    // The user's models come first, so one that shares an identifier with a built-in model hides
    // it.
    for (const DeviceSpec& spec : store.userItems())
        if (spec.id == id) return spec;
    for (const DeviceSpec& spec : BuiltinLibrary::all())
        if (spec.id == id) return spec;
    return std::nullopt;
}

// Binds the services to the application's shared stores. The controller tests each function before
// calling it, so a caller may pass services with some left empty.
EditorServices EditorServices::shared() {
    EditorServices s;
    // The zr:: prefix is needed: inside this struct the bare name is the member being assigned,
    // not the free function.
    s.findModel = [](const QString& id) { return zr::findModel(LibraryStore::shared(), id); };
    s.modelUsed = [](const QString& id) { LibraryStore::shared().used(id); };
    s.autoCable = [](Rack& rack) { return zr::autoCable(rack); };
    s.saveFormat = [](const Rack& rack, const QString& name) {
        RackFormatStore::shared().add(RackFormat::fromRack(rack, name));
    };
    s.saveTemplate = [](const Rack& rack, const QString& name) { TemplateStore::shared().add(rack, name); };
    return s;
}

EditorController::EditorController(RackDocument* document, QUndoStack* undo, Tab tab, SideTab side,
                                   EditorServices services, QObject* parent)
    : QObject(parent), m_document(document), m_undo(undo), m_services(std::move(services)), m_tab(tab),
      m_side(side) {
    connect(m_document, &RackDocument::changed, this, &EditorController::projectChanged);
}

// ---------------------------------------------------------------- window state

void EditorController::setTab(Tab tab) {
    // As in the next setters, an equal value returns early, so a view that writes back the value
    // it was just told of causes no further signal.
    if (m_tab == tab) return;
    m_tab = tab;
    emit tabChanged(tab);
}

void EditorController::setSide(SideTab side) {
    if (m_side == side) return;
    m_side = side;
    emit sideChanged(side);
}

// No identifier means the first rack, as rackIndex() reads it.
void EditorController::setRackID(const std::optional<QUuid>& id) {
    if (m_rackID == id) return;
    m_rackID = id;
    emit currentRackChanged();
}

void EditorController::setSelection(const std::optional<QUuid>& id) {
    if (m_selection == id) return;
    m_selection = id;
    emit selectionChanged();
}

void EditorController::setMessage(const std::optional<QString>& text) {
    if (m_message == text) return;
    m_message = text;
    emit messageChanged();
}

void EditorController::takeOpenWarning() {
    // The warning is kept until dismissOpenWarning(); a document with none to give leaves the
    // earlier one in place.
    if (std::optional<QString> w = m_document->takeOpenWarning()) m_openWarning = std::move(w);
}

void EditorController::dismissOpenWarning() {
    m_openWarning.reset();
}

// Holds a copy of the device, so the modification starts from its values at that moment. The
// signal is sent on each call, with no comparison.
void EditorController::setModified(const std::optional<Device>& device) {
    m_modified = device;
    emit modifiedChanged();
}

// ---------------------------------------------------------------- the current rack

int EditorController::rackIndex() const {
    // An identifier no longer in the project, after an undo for instance, falls back to index 0
    // instead of failing.
    const QList<Rack>& racks = m_document->project().racks;
    if (m_rackID)
        for (int i = 0; i < racks.size(); ++i)
            if (racks[i].id == *m_rackID) return i;
    return 0;
}

// Returns a copy: callers may keep it, and pointers into it, while the document changes.
Rack EditorController::rack() const {
    const QList<Rack>& racks = m_document->project().racks;
    // The document always holds a rack; an empty list is met only by a broken caller.
    if (racks.isEmpty()) return Rack();
    return racks[std::min<qsizetype>(rackIndex(), racks.size() - 1)];
}

// The rack is fixed by index at the time of the call and captured by value, so a later change of
// current rack does not redirect the mutation. The index is checked again against the project
// being changed, and the rack's identifier goes along as the subject.
void EditorController::edit(const QString& title, const RackMutation& mutation) {
    const int index = rackIndex();
    const QString subject =
        index >= 0 && index < m_document->project().racks.size() ? m_document->project().racks[index].id.toString() : QString();
    m_document->change(
        m_undo, title,
        [index, mutation](Project& project) {
            if (index < 0 || index >= project.racks.size()) return;
            if (mutation) mutation(project.racks[index]);
        },
        subject);
}

// The pointer leads into the rack passed in, so callers must keep that copy in a local variable
// while they use it.
const Device* EditorController::selectedDevice(const Rack& rack) const {
    if (!m_selection) return nullptr;
    return rack.device(m_selection);
}

// ---------------------------------------------------------------- device commands

QString EditorController::noRoomText(const DeviceSpec& spec) {
    return QStringLiteral("Pas de place libre pour ") + spec.model + QStringLiteral(" (") +
           QString::number(spec.units) + QStringLiteral(" U") +
           (spec.isHalf() ? QStringLiteral(", demi-largeur") : QString()) + QStringLiteral(").");
}

// Without both a bay and a unit, the first free slot on the shown face is taken. With both, the
// search starts at the wanted place and goes no further than three units away. The new device is
// then appended, marked as used, selected, and any earlier message is cleared.
void EditorController::add(const DeviceSpec& spec, std::optional<int> bay, std::optional<int> u, int lane) {
    const Rack current = rack();
    const bool rear = isRearFace(m_tab);
    const bool half = spec.isHalf();

    std::optional<LaneSlot> place;
    if (!bay || !u) {
        place = current.firstFreeSlot(spec.units, rear, half);
    } else {
        const int first = half ? normalLane(lane) : 0;
        // Nearest first, the lower unit before the upper. A half-width model asked for at unit 10,
        // lane 1 tries 10 in lane 1, 10 in lane 0, 9 in lane 1, 9 in lane 0, then 11, and so on.
        static constexpr std::array<int, 7> offsets{0, -1, 1, -2, 2, -3, 3};
        for (int offset : offsets) {
            // Widened so that adding an offset to an extreme unit cannot overflow.
            const qint64 at = qint64(*u) + offset;
            for (int l : {first, 1 - first}) {
                if (current.isFreeUnits(*bay, at, spec.units, rear, half, l)) {
                    place = LaneSlot{*bay, int(at), l};
                    break;
                }
                // A full-width device has no other lane to try.
                if (!half) break;
            }
            if (place) break;
        }
    }
    if (!place) {
        setMessage(noRoomText(spec));
        return;
    }

    Device device;
    device.id = freshId();
    device.spec = spec;
    device.name = spec.model;
    device.bay = place->bay;
    device.u = place->u;
    device.rear = rear;
    device.mask = QStringLiteral("255.255.255.0");
    // Only a half-width device records a lane; the field stays unset for the others.
    if (half) device.side = place->lane;
    edit(addTitle(spec), [device](Rack& r) { r.devices.append(device); });

    if (m_services.modelUsed) m_services.modelUsed(spec.id);
    setSelection(device.id);
    setMessage(std::nullopt);
}

// Turns a point of the drawing into a bay, a unit and a lane, the point being the middle of the
// device's height. Units count from 1 at the bottom, rows from 0 at the top. It only aims: whether
// the place is free is for add() to find out.
EditorController::DropTarget EditorController::dropTarget(const Rack& rack, bool rearView, qint64 units,
                                                          QPointF point, const RackMetrics& metrics) {
    DropTarget t;
    const qint64 column = truncatedInteger((point.x() - metrics.margin()) / metrics.bayStep());
    // A point left or right of the bays counts as the nearest column.
    t.column = int(std::clamp<qint64>(column, 0, std::max(rack.bays - 1, 0)));
    // The row of the device's top edge, counted from the top unit of the tallest bay.
    const qint64 row =
        roundedInteger((point.y() - metrics.margin()) / metrics.unitHeight() - double(units) / 2.0);
    // In a 12 U rack, a 2 U device held three units below the top gives row 2, so u = 12 - 2 - 2 +
    // 1 = 9: it fills units 9 and 10.
    qint64 u = std::max<qint64>(qint64(rack.units) - row - units + 1, 1);
    // Seen from behind, the bays run the other way: with three bays, column 0 is bay 2.
    t.bay = rearView ? rack.bays - 1 - t.column : t.column;
    const double inColumn = point.x() - (metrics.margin() + metrics.bayStep() * t.column);
    t.lane = inColumn >= metrics.bayWidth() / 2 ? 1 : 0;
    // Shorter bays are drawn bottom-aligned: the device's top stays inside its bay.
    u = std::min<qint64>(u, std::max<qint64>(1, qint64(rack.unitsOf(t.bay)) - units + 1));
    // Limited while still 64 bits wide, so that the cast to int cannot wrap.
    t.u = int(std::clamp<qint64>(u, 1, limits::kUnits));
    return t;
}

// The text is the identifier CatalogueList drags out. False means that it names no known model;
// true means the drop was understood, even when add() found no room and only set a message.
bool EditorController::drop(const std::optional<QString>& text, QPointF point, const RackMetrics& metrics) {
    if (!text || !m_services.findModel) return false;
    const std::optional<DeviceSpec> spec = m_services.findModel(*text);
    if (!spec) return false;
    const DropTarget t = dropTarget(rack(), isRearFace(m_tab), spec->units, point, metrics);
    add(*spec, t.bay, t.u, t.lane);
    return true;
}

// Positions are in holes, three to a unit, counted from 0. The start is first brought inside the
// bay: with 12 U (36 holes) and a device of 6 holes, the highest start is 30. Without a lane, a
// half-width device keeps its own.
void EditorController::move(const QUuid& id, int bay, qint64 start, std::optional<int> lane) {
    const Rack current = rack();
    const Device* device = current.device(id);
    if (!device) return;
    const qint64 count = device->spec.holeCount();
    const qint64 highest = qint64(current.unitsOf(bay)) * 3 - count;
    start = std::min(std::max<qint64>(start, 0), highest);
    const bool half = device->spec.isHalf();
    const int targetLane = half ? (lane ? normalLane(*lane) : device->lane()) : 0;
    // Dropping a device back where it stood adds nothing to the undo stack.
    if (bay == device->bay && start == device->start() && targetLane == device->lane()) return;

    // Done before the check, so a device whose move is refused is still selected.
    setSelection(id);
    // A device taller than the bay makes highest negative, and is refused here whatever the start.
    const bool inside = bay >= 0 && bay < current.bays && highest >= 0;
    // The device's own identifier is passed so that its present holes do not block a move that
    // overlaps them.
    if (!inside || !current.isFree(bay, start, count, device->rear, half, targetLane, id)) {
        setMessage(occupiedText());
        return;
    }
    edit(QStringLiteral("Déplacer"), [id, bay, start, half, targetLane](Rack& r) {
        // Looked up again by identifier: the pointer above leads into the copy, not into the rack
        // being changed.
        for (Device& d : r.devices) {
            if (d.id != id) continue;
            d.bay = bay;
            d.place(start);
            if (half) d.side = targetLane;
            break;
        }
    });
    setMessage(std::nullopt);
}

// Moves the selected device by step holes, jumping over occupied places to the first free one.
// With 3 holes at 0, a step of 3 and a neighbour in holes 3 to 5, it lands on 6. The result tells
// whether a device was selected, not whether it moved.
bool EditorController::nudge(int step) {
    const Rack current = rack();
    const Device* device = selectedDevice(current);
    if (!device) return false;
    // A zero step would keep the loop below on the same target for ever.
    if (step == 0) return true;
    const qint64 count = device->spec.holeCount();
    const qint64 size = qint64(current.unitsOf(device->bay)) * 3;
    for (qint64 target = device->start() + step; target >= 0 && target + count <= size; target += step) {
        if (current.isFree(device->bay, target, count, device->rear, device->spec.isHalf(), device->lane(),
                           device->id)) {
            move(device->id, device->bay, target);
            break;
        }
    }
    return true;
}

// The copy goes to the first free slot on the same face, not next to its source, and becomes the
// selection.
void EditorController::duplicate() {
    const Rack current = rack();
    const Device* source = selectedDevice(current);
    if (!source) return;
    const bool half = source->spec.isHalf();
    const std::optional<LaneSlot> place = current.firstFreeSlot(source->spec.units, source->rear, half);
    if (!place) {
        setMessage(noDuplicateText());
        return;
    }
    Device copy = *source;
    copy.id = freshId();
    copy.bay = place->bay;
    copy.u = place->u;
    // The copy stands on the whole unit just found, so the source's hole position must not follow
    // it. The address is cleared too, since two devices should not share one.
    copy.hole.reset();
    copy.ip.clear();
    if (half) copy.side = place->lane;
    edit(QStringLiteral("Dupliquer"), [copy](Rack& r) { r.devices.append(copy); });
    setSelection(copy.id);
}

void EditorController::deleteSelection() {
    if (!m_selection) return;
    // Copied out because the selection is cleared once the device is gone.
    const QUuid id = *m_selection;
    edit(QStringLiteral("Retirer l'appareil"), [id](Rack& r) { r.remove(id); });
    setSelection(std::nullopt);
}

void EditorController::menuDuplicate(const QUuid& device) {
    setSelection(device);
    duplicate();
}

void EditorController::menuModify(const QUuid& device) {
    setSelection(device);
    const Rack current = rack();
    // An identifier that is not in the current rack opens no modification.
    if (const Device* d = current.device(device)) setModified(*d);
}

void EditorController::menuDelete(const QUuid& device) {
    setSelection(device);
    deleteSelection();
}

// Replaces both the name and the colour; no colour given removes the one the device had.
void EditorController::setLabel(const QUuid& id, const QString& name, std::optional<quint32> hex) {
    edit(QStringLiteral("Étiquette"), [id, name, hex](Rack& r) {
        for (Device& d : r.devices) {
            if (d.id != id) continue;
            d.name = name;
            d.labelHex = hex;
            break;
        }
    });
}

// No text means that the change can be accepted. Only the new height is tested, for the device
// being modified in the current rack.
std::optional<QString> EditorController::modifyRefusal(const DeviceSpec& spec) const {
    if (!m_modified) return std::nullopt;
    if (rack().slot(*m_modified, spec.units)) return std::nullopt;
    return QStringLiteral("Pas la place pour ") + QString::number(spec.units) +
           QStringLiteral(" U dans ce rack.");
}

void EditorController::saveModified(const DeviceSpec& spec, const QString& name) {
    if (!m_modified) return;
    // Read before setModified() clears the device it comes from.
    const QUuid id = m_modified->id;
    edit(QStringLiteral("Modifier les caractéristiques"),
         [id, spec, name](Rack& r) { r.update(id, spec, name); });
    setModified(std::nullopt);
}

// A click in the elevation also asks for the keyboard focus, even on an empty place. sideSelect()
// does not, so choosing from the side panel leaves the focus alone. Both open the edit tab only
// when a device is chosen.
void EditorController::elevationSelect(const std::optional<QUuid>& device) {
    setSelection(device);
    emit canvasFocusRequested();
    if (device) setSide(SideTab::edit);
}

void EditorController::sideSelect(const std::optional<QUuid>& device) {
    setSelection(device);
    if (device) setSide(SideTab::edit);
}

// ---------------------------------------------------------------- rack commands

QString EditorController::cablesText(int added) {
    // The noun and the participle agree together: 1 gives "1 câble ajouté.", 2 gives "2 câbles
    // ajoutés."
    if (added <= 0) return QStringLiteral("Aucune liaison à ajouter.");
    const QString plural = added >= 2 ? QStringLiteral("s") : QString();
    return QString::number(added) + QStringLiteral(" câble") + plural + QStringLiteral(" ajouté") + plural +
           QStringLiteral(".");
}

void EditorController::autoCable() {
    if (!canAutoCable()) return;
    // Filled by reference inside the mutation and read after edit(), so it counts on the change
    // being applied before edit() returns. It stays 0 when no service is set.
    int added = 0;
    auto cable = m_services.autoCable;
    // Recorded even when nothing is added, so that the user sees the command happened.
    edit(QStringLiteral("Câblage auto"), [&added, cable](Rack& r) {
        if (cable) added = cable(r);
    });
    setMessage(cablesText(added));
}

void EditorController::addNote(const RackNote& note) {
    edit(QStringLiteral("Annotation"), [note](Rack& r) {
        // The list is optional and is made with the first note.
        if (!r.annotations) r.annotations = QList<RackNote>{};
        r.annotations->append(note);
    });
}

void EditorController::clearNotes() {
    // Only the notes of the face now shown are removed; those of the other face stay.
    const bool rear = isRearFace(m_tab);
    edit(QStringLiteral("Effacer les annotations"), [rear](Rack& r) {
        if (r.annotations) r.annotations->removeIf([rear](const RackNote& n) { return n.rear == rear; });
    });
}

void EditorController::createCustomRack(const Rack& made, bool favourite) {
    m_document->change(m_undo, QStringLiteral("Rack sur mesure"),
                       [made](Project& project) { project.racks.append(made); });
    // Set after the append: rackIndex() would read an identifier not yet in the project as the
    // first rack.
    setRackID(made.id);
    setSelection(std::nullopt);
    if (favourite && m_services.saveFormat) m_services.saveFormat(made, made.name);
}

bool EditorController::canDeleteRack() const {
    return m_document->project().racks.size() >= 2;
}

void EditorController::deleteCurrentRack() {
    // The project keeps at least one rack: the command is not offered for the last one.
    if (!canDeleteRack()) return;
    // Read before the current rack is reset, after which rack() gives the first one. With racks A,
    // B, C and B current, B is removed and A becomes current.
    const QUuid id = rack().id;
    setRackID(std::nullopt);
    setSelection(std::nullopt);
    m_document->change(m_undo, QStringLiteral("Supprimer le rack"), [id](Project& project) {
        project.racks.removeIf([id](const Rack& r) { return r.id == id; });
    });
}

void EditorController::saveFavouriteFormat(const QString& name) {
    // A blank name saves nothing here, while saveTemplate() falls back on the rack's own name.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    if (m_services.saveFormat) m_services.saveFormat(rack(), trimmed);
    setMessage(QStringLiteral("Favori « ") + trimmed +
               QStringLiteral(" » ajouté à la bibliothèque (Formats de rack)."));
}

void EditorController::saveTemplate(const QString& name) {
    const Rack current = rack();
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) trimmed = current.name;
    if (m_services.saveTemplate) m_services.saveTemplate(current, trimmed);
}

// ---------------------------------------------------------------- rack tab: the project's racks

void EditorController::newRack(int bays) {
    Rack made;
    // Numbered from the count: with two racks, the new one is "Rack 3". Racks are told apart by
    // identifier, so names may repeat.
    made.name = QStringLiteral("Rack ") + QString::number(m_document->project().racks.size() + 1);
    made.units = 12;
    made.bays = std::clamp(bays, kMinBays, kMaxBays);
    made.depthMM = 600;
    m_document->change(m_undo, QStringLiteral("Nouveau rack"),
                       [made](Project& project) { project.racks.append(made); });
    chooseRack(made.id);
}

void EditorController::newRack(const RackFormat& format) {
    Rack made;
    made.name = format.name;
    // An empty rack takes any format that describes a rack; one read from a damaged file may not.
    if (const std::optional<QString> refusal = problem(made, format)) {
        setMessage(refusal);
        return;
    }
    // The format is applied before the rack joins the project, so a single undo removes the whole.
    apply(made, format);
    m_document->change(m_undo, QStringLiteral("Nouveau rack"),
                       [made](Project& project) { project.racks.append(made); });
    chooseRack(made.id);
}

void EditorController::duplicateRack() {
    Rack copy = rack();
    // With the source's identifier, rackIndex() would keep finding the original. The devices keep
    // theirs, which is enough for the commands here, as they look a device up inside the current
    // rack.
    copy.id = freshId();
    copy.name += QStringLiteral(" (copie)");
    m_document->change(m_undo, QStringLiteral("Dupliquer le rack"),
                       [copy](Project& project) { project.racks.append(copy); });
    chooseRack(copy.id);
}

void EditorController::chooseRack(const QUuid& id) {
    setRackID(id);
    setSelection(std::nullopt);
}

// A rack that holds devices is left alone and the template becomes a new rack. An empty one is
// overwritten in place, name included.
void EditorController::use(const RackTemplate& t) {
    const Rack current = rack();
    Rack copy = t.instantiated();
    if (!current.devices.isEmpty()) {
        m_document->change(m_undo, QStringLiteral("Nouveau rack depuis un modèle"),
                           [copy](Project& project) { project.racks.append(copy); });
        setRackID(copy.id);
    } else {
        // Keeping the identifier leaves the current rack valid, with no need to set it again.
        copy.id = current.id;
        edit(QStringLiteral("Appliquer le modèle"), [copy](Rack& r) { r = copy; });
    }
    setSelection(std::nullopt);
}

void EditorController::changeInfo(const std::function<void(ProjectInfo&)>& body) {
    m_document->change(m_undo, QStringLiteral("Infos du projet"), [body](Project& project) {
        // The body works on a copy, blank when the project has no information yet.
        ProjectInfo info = project.info.value_or(ProjectInfo{});
        if (body) body(info);
        // The project holds information only while some of it is written.
        if (info.isEmpty())
            project.info.reset();
        else
            project.info = info;
    });
}

// ---------------------------------------------------------------- rack tab: the current rack's shape

const QList<int>& EditorController::depthPresets() {
    static const QList<int> presets{300, 400, 450, 500, 600, 700, 800, 900, 1000, 1200};
    return presets;
}

// For a device whose top is in unit 10 the text begins "Un appareil occupe le U10".
QString EditorController::unitOccupiedText(int top) {
    return QStringLiteral("Un appareil occupe le U") + QString::number(top) +
           QStringLiteral(" : déplacez-le avant de réduire le rack.");
}

QString EditorController::formatAppliedText(const QString& name) {
    return QStringLiteral("Format « ") + name + QStringLiteral(" » appliqué.");
}

// The highest unit in use in one bay, or in the whole rack when no bay is given; 0 when there is
// no device, so any height is then accepted.
int EditorController::highestUnit(const Rack& rack, std::optional<int> bay) {
    qint64 top = 0;
    for (const Device& d : rack.devices) {
        if (bay && d.bay != *bay) continue;
        const qint64 end = d.end();
        if (end < 0) continue;
        // end() counts holes from 0, units from 1: a device ending at hole 29 reaches 29 / 3 + 1 =
        // 10, the unit of holes 27 to 29.
        top = std::max(top, end / 3 + 1);
    }
    return int(std::min<qint64>(top, limits::kHoles));
}

void EditorController::renameRack(const QString& name) {
    edit(QStringLiteral("Renommer"), [name](Rack& r) { r.name = name; });
}

void EditorController::setBays(int count) {
    if (count < 1 || count > limits::kBays) return;
    const Rack current = rack();
    for (const Device& d : current.devices) {
        // Bays count from 0: going down to 2 is refused while a device stands in bay 2, rather
        // than losing it.
        if (d.bay >= count) {
            setMessage(emptyBaysFirstText());
            return;
        }
    }
    edit(QStringLiteral("Baies"), [count](Rack& r) { r.setBayCount(count); });
}

void EditorController::setUnits(int height, std::optional<int> bay) {
    if (height < 1 || height > limits::kUnits) return;
    // Without a bay the tallest use anywhere counts, since the new height goes to all bays. With a
    // device up to unit 10, a height of 10 passes and 9 is refused.
    const int top = highestUnit(rack(), bay);
    if (height < top) {
        setMessage(unitOccupiedText(top));
        return;
    }
    edit(QStringLiteral("Hauteur"), [height, bay](Rack& r) {
        if (bay)
            r.setUnits(height, *bay);
        else
            r.setUnitsForAll(height);
    });
}

void EditorController::setDepth(double depth, int bay) {
    // "inf" and "nan" read as numbers in every locale; neither can be a depth nor be written.
    if (!std::isfinite(depth)) return;
    // The limits alone would not stop a NaN: std::clamp compares, and would return it unchanged.
    const double d = std::clamp(depth, kMinDepth, kMaxDepth);
    edit(QStringLiteral("Profondeur"), [d, bay](Rack& r) { r.setDepth(d, bay); });
}

void EditorController::sameDepths() {
    // Dropping the per-bay list leaves the rack's shared depth for all bays.
    edit(QStringLiteral("Profondeur"), [](Rack& r) { r.bayDepths.reset(); });
}

void EditorController::applyFormat(const RackFormat& format) {
    // Tested against the rack as it stands, devices included, before anything is changed.
    if (const std::optional<QString> refusal = problem(rack(), format)) {
        setMessage(refusal);
        return;
    }
    edit(QStringLiteral("Format de rack"), [format](Rack& r) { apply(r, format); });
    setMessage(formatAppliedText(format.name));
}

// ---------------------------------------------------------------- rack tab: versions

void EditorController::saveVersion(const QString& name) {
    // The time is read once, outside the mutation, so the version bears the moment of the command.
    // A clock set on the controller replaces the system's.
    const QDateTime now = m_wallClock ? m_wallClock() : QDateTime::currentDateTime();
    m_document->change(m_undo, QStringLiteral("Enregistrer une version"),
                       [name, now](Project& project) { project.saveVersion(name, now); });
}

void EditorController::restore(const QUuid& version) {
    const QDateTime now = m_wallClock ? m_wallClock() : QDateTime::currentDateTime();
    m_document->change(m_undo, QStringLiteral("Restaurer une version"), [version, now](Project& project) {
        project.restore(version, now);
        // A version read from a file may hold no rack; the window always works on one.
        if (project.racks.isEmpty()) project.racks.append(Rack());
    });
    // The restored racks need not include the one that was current, so the window goes back to the
    // first.
    setRackID(std::nullopt);
    setSelection(std::nullopt);
}

void EditorController::deleteVersion(const QUuid& version) {
    m_document->change(m_undo, QStringLiteral("Supprimer la version"),
                       [version](Project& project) { project.deleteVersion(version); });
}

// ---------------------------------------------------------------- main area

void EditorController::setZoom(double zoom) {
    // The value is stored as given; the limits are kept by zoomIn() and zoomOut().
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    emit zoomChanged();
}

void EditorController::zoomIn() {
    setZoom(std::min(m_zoom + 0.1, kMaxZoom));
}

void EditorController::zoomOut() {
    setZoom(std::max(m_zoom - 0.1, kMinZoom));
}

QString EditorController::zoomText() const {
    // Rounded because steps of 0.1 are not exact: 1.0 + 0.1 + 0.1 is held as 1.2000000000000002
    // and shows as "120 %".
    return QString::number(roundedInteger(m_zoom * 100)) + QStringLiteral(" %");
}

QString EditorController::undoTip() const {
    if (m_undo && m_undo->canUndo()) return m_undo->undoText();
    return QStringLiteral("Rien à annuler");
}

QString EditorController::redoTip() const {
    if (m_undo && m_undo->canRedo()) return m_undo->redoText();
    return QStringLiteral("Rien à rétablir");
}

// The largest scale at which the whole rack fits the space, less 20 points each way, kept between
// 0.35 and 1.4. For 12 U in one bay and 600 × 600, the height gives 580 / 554.3, about 1.05, the
// width 580 / 508, about 1.14, so the height decides.
double EditorController::fittedScale(const Rack& rack, QSizeF available) {
    // One unit is 440 × 44.45 / 482.6 points high at scale 1; 68 is twice the margin, 18 the gap.
    const double heightRatio = (available.height() - 20) / (rack.units * 40.526315789473685 + 68);
    const double widthRatio = (available.width() - 20) / (rack.bays * 440 + 68 + (rack.bays - 1) * 18);
    double s = std::min(heightRatio, widthRatio);
    if (s > 1.4) s = 1.4;
    // Also catches a size or a rack that gives no number.
    if (!(s > 0.35)) s = 0.35;
    return s;
}

RackMetrics EditorController::fitted(QSizeF available) const {
    // The zoom multiplies after the limits, so the drawn scale may go beyond them.
    return RackMetrics{fittedScale(rack(), available) * m_zoom};
}

void EditorController::setOptions(const DisplayOptions& options) {
    if (m_options == options) return;
    m_options = options;
    emit optionsChanged();
}

QList<EditorController::Figure> EditorController::figures(const Rack& rack) {
    // The current is worked out from this full value, while the watts shown are cut to a whole
    // number.
    const double power = rack.totalPower();
    return {
        {QString::number(rack.devices.size()), QStringLiteral("appareils")},
        {QString::number(rack.frontUnits()) + QStringLiteral(" / ") +
             QString::number(qint64(rack.units) * rack.bays) + QStringLiteral(" U"),
         QStringLiteral("occupés en façade")},
        {fr(rack.totalWeight()) + QStringLiteral(" kg"), QStringLiteral("de matériel")},
        {QString::number(truncatedInteger(power)) + QStringLiteral(" W"),
         fr(power / kMainsVolts) + QStringLiteral(" A sous 230 V")},
    };
}

} // namespace zr
