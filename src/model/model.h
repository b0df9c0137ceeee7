#pragma once

// The records of a project and the rules that work on them. Plain values, Qt Core only.

#include "model/enums.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <mutex>
#include <optional>

namespace zr {

// A fresh random (version 4) identifier, from the global generator the system seeded once.
// QUuid::createUuid asks the system (or the processor) for every one, which costs a microsecond
// each: a project read makes one for each record before taking the one it stores.
QUuid freshId();

// ---------------------------------------------------------------- device specification and ports

struct PortGroup {
    Signal signal = Signal::sdi;
    PortDirection direction = PortDirection::input;
    int count = 1; // 0 or less gives no port
    QString label;
    std::optional<QString> rate;
    friend bool operator==(const PortGroup&, const PortGroup&) = default;
};

// One port expanded from a group; never stored. Its id is "group.index", both from 0.
struct Port {
    QString id;
    Signal signal = Signal::sdi;
    PortDirection direction = PortDirection::input;
    QString name;
    std::optional<QString> rate;

    bool canReceive() const { return direction != PortDirection::output; }
    friend bool operator==(const Port&, const Port&) = default;
};

// A reference to one port of one device of a rack.
struct PortRef {
    QUuid device;
    QString port;
    friend bool operator==(const PortRef&, const PortRef&) = default;
};

inline size_t qHash(const PortRef& r, size_t seed = 0) {
    return qHashMulti(seed, r.device, r.port);
}

struct DeviceSpec {
    QString id;
    QString brand;
    QString model;
    Category category = Category::source;
    int units = 1;
    double depthMM = 0;
    double weightKG = 0;
    double powerW = 0;
    FaceStyle face = FaceStyle::compact;
    QList<PortGroup> ports;
    std::optional<QList<Loueur>> loueurs;
    std::optional<QList<Measure>> checked;
    std::optional<QString> maxFormat;
    std::optional<int> holes;
    std::optional<bool> half;

    QList<Port> allPorts() const;
    // The group and the index within it of the port "group.index", as allPorts() names it (plain
    // decimal indices, no sign, no leading zero), without expanding the ports; nothing otherwise.
    std::optional<std::pair<const PortGroup*, int>> portGroup(QStringView id) const;
    QString displayName() const;
    bool isHalf() const { return half.value_or(false); }
    bool isChecked(Measure m) const { return checked && checked->contains(m); }
    // Height in thirds of a unit.
    qint64 holeCount() const;

    friend bool operator==(const DeviceSpec&, const DeviceSpec&) = default;
};

// A connector kind of a patch bar.
struct PatchConnector {
    QString label;
    Signal signal = Signal::ethernet;
    std::optional<QString> rate;

    static const QList<PatchConnector>& all();
    static PatchConnector named(const QString& label);
    friend bool operator==(const PatchConnector&, const PatchConnector&) = default;
};

// Reading, guessing and naming the data rate of a port. A level is in Gbit/s for SDI, Ethernet
// and fibre, and the interface version for HDMI and DisplayPort.
namespace Rate {
std::optional<double> level(Signal signal, const std::optional<QString>& text);
std::optional<QString> inferred(Signal signal, const QString& label, const QString& model);
QString name(Signal signal, double level);
} // namespace Rate

// A number as French text: decimal comma, at most one decimal, no trailing zero.
QString fr(double value);

// ---------------------------------------------------------------- racks, devices, cables, groups

struct Device {
    QUuid id = freshId();
    DeviceSpec spec;
    QString name;
    int bay = 0;
    int u = 1;
    bool rear = false;
    std::optional<QUuid> groupID;
    QString ip;
    QString mask = QStringLiteral("255.255.255.0");
    QString vlan;
    std::optional<QUuid> circuitID;
    std::optional<quint32> labelHex;
    std::optional<int> hole;
    std::optional<int> side;
    std::optional<QString> note;

    // Positions in thirds of a unit from the bottom of the bay; end is inclusive.
    qint64 start() const;
    qint64 end() const;
    int lane() const;
    int physicalLane() const;
    void place(qint64 start);
    QString positionText() const;

    Rgb labelColor() const;
    // A colour as 0xRRGGBB: components clamped to 0…1, halves rounded up.
    static quint32 hex(const Rgb& colour);

    friend bool operator==(const Device&, const Device&) = default;
};

struct Cable {
    QUuid id = freshId();
    PortRef from;
    PortRef to;
    std::optional<double> length; // metres; absent means estimated
    QString note;
    std::optional<QString> format;
    friend bool operator==(const Cable&, const Cable&) = default;
};

struct DeviceGroup {
    QUuid id = freshId();
    QString name;
    quint32 hex = 0;
    friend bool operator==(const DeviceGroup&, const DeviceGroup&) = default;
};

// A point of the synoptic canvas.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A named, coloured rectangle of the synoptic, optionally following devices.
struct SynoptiqueZone {
    enum class Border { solid, dashed, dotted, none };
    enum class TextPosition {
        topLeading,
        top,
        topTrailing,
        leading,
        center,
        trailing,
        bottomLeading,
        bottom,
        bottomTrailing
    };

    QUuid id = freshId();
    QString name = QStringLiteral("Zone");
    QString icon;
    quint32 fillHex = 0x1F94FF;
    double fillOpacity = 0.14;
    std::optional<quint32> borderHex;
    double borderWidth = 2;
    Border border = Border::dashed;
    double radius = 14;
    double textSize = 16;
    bool bold = true;
    bool uppercase = false;
    std::optional<quint32> textHex;
    TextPosition textPosition = TextPosition::topLeading;
    double x = 40;
    double y = 40;
    double w = 380;
    double h = 240;
    bool locked = false;
    QList<QUuid> deviceIDs;
    double padding = 22;

    bool isAutomatic() const { return !deviceIDs.isEmpty(); }
    Rgb borderColor() const { return rgbFromHex(borderHex.value_or(fillHex)); }
    // The title colour; absent means the appearance's primary text colour, which the view picks.
    std::optional<Rgb> textColor() const;

    static QString label(Border b);
    static bool isTop(TextPosition p);
    static const QList<QString>& icons();
    static const QList<quint32>& palette();

    friend bool operator==(const SynoptiqueZone&, const SynoptiqueZone&) = default;
};

template <>
struct EnumNames<SynoptiqueZone::Border> {
    static constexpr std::array<const char*, 4> names{"solid", "dashed", "dotted", "none"};
};
template <>
struct EnumNames<SynoptiqueZone::TextPosition> {
    static constexpr std::array<const char*, 9> names{"topLeading",    "top",    "topTrailing",
                                                      "leading",       "center", "trailing",
                                                      "bottomLeading", "bottom", "bottomTrailing"};
};

// A post-it or an arrow on one face of a rack; positions are fractions of the drawn face.
struct RackNote {
    enum class Kind { postit, arrow };

    QUuid id = freshId();
    Kind kind = Kind::postit;
    bool rear = false;
    QString text = QStringLiteral("Note");
    quint32 hex = 0xFFD60A;
    double x = 0.5;
    double y = 0.5;
    double x2 = 0.7;
    double y2 = 0.5;

    // The two presets the annotate menu adds, each with a new id.
    static RackNote postit(bool rear);
    static RackNote arrow(bool rear);

    friend bool operator==(const RackNote&, const RackNote&) = default;
};

template <>
struct EnumNames<RackNote::Kind> {
    static constexpr std::array<const char*, 2> names{"postit", "arrow"};
};

// A mains power circuit of a rack ("Départ").
struct Circuit {
    QUuid id = freshId();
    QString name;
    double amps = 16;
    friend bool operator==(const Circuit&, const Circuit&) = default;
};

// Event, date, venue and contact of a project, printed in the exports' footers.
struct ProjectInfo {
    QString event;
    QString date;
    QString venue;
    QString contact;

    bool isEmpty() const;
    QString line() const;
    friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

// One result of a check on a rack.
struct Finding {
    enum class Level { error = 0, warning = 1, info = 2 };
    // Which of the shared colours shows a level.
    enum class Tint { red, orange, secondary };

    QUuid id = freshId();
    Level level = Level::info;
    QString title;
    QString detail;
    std::optional<QUuid> device;

    static std::optional<Level> levelFromRaw(int raw);
    static QString symbol(Level level);
    static Tint tint(Level level);
    // Errors first, then warnings, then information; a stable order within a level.
    static void sort(QList<Finding>& findings);

    friend bool operator==(const Finding&, const Finding&) = default;
};

inline bool operator<(Finding::Level a, Finding::Level b) {
    return static_cast<int>(a) < static_cast<int>(b);
}

// One finding on a cable.
struct LinkProblem {
    Finding::Level level = Finding::Level::warning;
    QString title;
    QString detail;
    friend bool operator==(const LinkProblem&, const LinkProblem&) = default;
};

struct BaySlot {
    int bay = 0;
    int u = 1;
    friend bool operator==(const BaySlot&, const BaySlot&) = default;
};

struct LaneSlot {
    int bay = 0;
    int u = 1;
    int lane = 0;
    friend bool operator==(const LaneSlot&, const LaneSlot&) = default;
};

// Where each device of a rack's list was when the list was last scanned, so that finding a device
// by its identifier does not walk the whole list each time: a remembered place is used only when
// the device there still has that identifier, and a stale one is found again by a scan, after which
// the places are taken again. A copy remembers nothing, and it never makes two racks differ. Safe
// to use from several threads at once on one rack that does not change meanwhile.
class DevicePlaces {
public:
    DevicePlaces() = default;
    DevicePlaces(const DevicePlaces&) {}
    DevicePlaces& operator=(const DevicePlaces&);
    friend bool operator==(const DevicePlaces&, const DevicePlaces&) { return true; }

    const Device* find(const QList<Device>& devices, const QUuid& id) const;

private:
    mutable std::mutex m_mutex;
    mutable QHash<QUuid, qsizetype> m_at;
};

struct Rack {
    using LinkProblem = zr::LinkProblem;

    QUuid id = freshId();
    QString name = QStringLiteral("Rack vidéo");
    int units = 12;
    int bays = 1;
    std::optional<QList<int>> bayUnits;
    std::optional<QList<SynoptiqueZone>> zones;
    std::optional<QMap<QUuid, Point>> nodePos;
    std::optional<int> synoptiqueRows;
    std::optional<QList<RackNote>> annotations;
    std::optional<bool> blanks;
    double depthMM = 600;
    std::optional<QList<double>> bayDepths;
    QList<Device> devices;
    QList<Cable> cables;
    QList<DeviceGroup> groups;
    QString notes;
    std::optional<QList<Circuit>> circuits;
    DevicePlaces devicePlaces; // what device() uses; no part of the record

    // The annotations of one face, in stacking order (`notes` is the rack's free text).
    QList<RackNote> notesRear(bool rear) const;

    // A bay's own height and depth.
    int unitsOf(int bay) const;
    double depthOf(int bay) const;

    // Placement in thirds of a unit.
    bool isFree(int bay, qint64 start, qint64 count, bool rear, bool half, int lane,
                const std::optional<QUuid>& ignoring = std::nullopt) const;
    bool isFreeUnits(int bay, qint64 u, qint64 height, bool rear, bool half, int lane,
                     const std::optional<QUuid>& ignoring = std::nullopt) const;
    std::optional<LaneSlot> firstFreeSlot(qint64 height, bool rear, bool half) const;
    std::optional<BaySlot> firstFree(qint64 height, bool rear) const;
    void remove(const QUuid& device);
    int frontUnits() const;
    double totalWeight() const;
    double totalPower() const;

    // Bay geometry.
    void setBayCount(int n);
    void setUnits(int height, int ofBay);
    void setDepth(double depth, int ofBay);
    void setUnitsForAll(int height);
    QSet<QUuid> depthConflicts() const;

    // Connections and lookups. Pointers stay valid until the rack changes.
    std::optional<QString> connect(const PortRef& a, const PortRef& b);
    const Device* device(const std::optional<QUuid>& id) const;
    const DeviceGroup* group(const std::optional<QUuid>& id) const;
    std::optional<Port> port(const PortRef& ref) const;
    const Cable* cableAt(const PortRef& ref) const;

    // Product replacement.
    bool update(const QUuid& device, const DeviceSpec& spec, const QString& name);
    std::optional<BaySlot> slot(const Device& device, qint64 units) const;

    // Cable length and link checks.
    double estimatedLength(const Cable& cable) const;
    QList<LinkProblem> linkProblems(const Cable& cable) const;
    QList<LinkProblem> formatProblems(const Cable& cable, const QString& ends) const;
    bool isVideo(const Cable& cable) const;

    friend bool operator==(const Rack&, const Rack&) = default;
};

// ---------------------------------------------------------------- project and versions

// Seconds since 1 January 2001 00:00 UTC, the form dates take in the project file.
double secondsSince2001(const QDateTime& when);
QDateTime dateFromSecondsSince2001(double seconds);

struct Version {
    QUuid id = freshId();
    QString name;
    double date = 0; // seconds since 2001-01-01 UTC
    QList<Rack> racks;

    QString summary() const;
    friend bool operator==(const Version&, const Version&) = default;
};

struct Project {
    std::optional<QUuid> uid;
    std::optional<int> formatVersion;
    QList<Rack> racks{Rack()};
    std::optional<QList<Version>> versions;
    std::optional<ProjectInfo> info;

    // The clock is a parameter so that callers and tests choose the moment.
    void saveVersion(const QString& named, const QDateTime& now = QDateTime::currentDateTime());
    QList<Version> history() const { return versions.value_or(QList<Version>{}); }
    void restore(const QUuid& version, const QDateTime& now = QDateTime::currentDateTime());
    void deleteVersion(const QUuid& version);
};

// Spaces and tabs removed at both ends (line breaks kept).
QString trimmedBlanks(const QString& text);

} // namespace zr
