/*
 * Edits a device record owned by the caller and turns its values into French interface text, or
 * typed text back into values. Nothing is remembered between calls, so the results depend only on
 * the arguments. The height drives the hole rules: the allowed range and the displayed total both
 * derive from it, and changing it drops the stored hole count, so set the height before the holes.
 * Positions and values out of range are ignored without a report.
 */
#include "panels/characteristicsrules.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zr::SpecRules {

void setUnits(DeviceSpec& spec, int units) {
    spec.units = units;
    // A stored count belongs to the old height: 5 holes kept from 2 U would fall outside the 7 to
    // 9 that 3 U allows.
    spec.holes.reset();
}

HoleRange holeRange(const DeviceSpec& spec) {
    // Widened before multiplying, so a height near the int limit cannot overflow.
    const qint64 whole = qint64(spec.units) * 3;
    // 2 U gives 4 to 6 and 1 U gives 1 to 3. At 0 U or less the clamp keeps low at 1 while high is
    // 0 or negative, which is what makes the range empty.
    return {std::max<qint64>(0, whole - 3) + 1, whole};
}

void setHoles(DeviceSpec& spec, qint64 value) {
    const HoleRange range = holeRange(spec);
    if (range.isEmpty() || value < range.low || value > range.high) return;
    if (value == range.high)
        spec.holes.reset();
    else if (value <= std::numeric_limits<int>::max())
        spec.holes = int(value);
}

QString heightText(const DeviceSpec& spec) {
    return QStringLiteral("Hauteur : ") + QString::number(spec.units) + QStringLiteral(" U");
}

QString holesText(const DeviceSpec& spec) {
    return QStringLiteral("Trous utilisés : ") + QString::number(spec.holeCount()) + QStringLiteral(" sur ") +
           QString::number(qint64(spec.units) * 3);
}

void setHalf(DeviceSpec& spec, bool on) {
    if (on)
        spec.half = true;
    else
        spec.half.reset();
}

double measure(const DeviceSpec& spec, Measure m) {
    switch (m) {
    case Measure::depth:
        return spec.depthMM;
    case Measure::weight:
        return spec.weightKG;
    case Measure::power:
        return spec.powerW;
    }
    return 0;
}

void setMeasure(DeviceSpec& spec, Measure m, double value) {
    // Only finiteness is tested here; zero and negative values are stored.
    if (!std::isfinite(value)) return;
    switch (m) {
    case Measure::depth:
        spec.depthMM = value;
        break;
    case Measure::weight:
        spec.weightKG = value;
        break;
    case Measure::power:
        spec.powerW = value;
        break;
    }
}

std::optional<double> readNumber(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    QLocale strict = locale;
    // In a German locale "1.234" would otherwise be read as 1234. Refused here, it falls to the
    // plain reading below and gives 1.234.
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = strict.toDouble(t, &ok);
    if (!ok) value = QLocale::c().toDouble(t, &ok);
    // Text such as "inf" can parse successfully, so the ok flag alone is not enough.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString numberText(double value, const QLocale& locale) {
    QLocale plain = locale;
    // Grouping is left out so that readNumber, which refuses separators in the locale, can read
    // the shown text back.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fewest digits that still read back as the same double, without an exponent: 4.2 gives "4,2"
    // in French, with no padding zeros.
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}

void setChecked(DeviceSpec& spec, Measure m, bool on) {
    QList<Measure> list = spec.checked.value_or(QList<Measure>{});
    // Removing first prevents duplicates and makes the list follow the order of ticking: depth
    // ticked again in [depth, weight] gives [weight, depth].
    list.removeAll(m);
    if (on) list.append(m);
    spec.checked = list;
}

std::optional<QString> optionalText(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

void setMaxFormat(DeviceSpec& spec, const QString& text) {
    spec.maxFormat = optionalText(text);
}

QString directionLabel(PortDirection direction) {
    switch (direction) {
    case PortDirection::input:
        return QStringLiteral("Entrée");
    case PortDirection::output:
        return QStringLiteral("Sortie");
    case PortDirection::both:
        return QStringLiteral("Les deux");
    }
    return QString();
}

QString countText(int count) {
    return QStringLiteral("× ") + QString::number(count);
}

// Returns a copy: changes to it reach the spec only through setPort.
PortGroup portAt(const DeviceSpec& spec, qsizetype index) {
    if (index < 0 || index >= spec.ports.size())
        return PortGroup{Signal::sdi, PortDirection::input, 1, {}, {}};
    return spec.ports[index];
}

void setPort(DeviceSpec& spec, qsizetype index, const PortGroup& group) {
    if (index < 0 || index >= spec.ports.size()) return;
    spec.ports[index] = group;
}

void removePort(DeviceSpec& spec, qsizetype index) {
    if (index < 0 || index >= spec.ports.size()) return;
    spec.ports.removeAt(index);
}

void addPort(DeviceSpec& spec) {
    spec.ports.append(PortGroup{Signal::sdi, PortDirection::input, 1, QStringLiteral("Port"), std::nullopt});
}

bool isBlankModel(const QString& model) {
    // An empty model passes this test too, as there is no character to fail it. Tab is named apart
    // because its Unicode category is control, not space; no-break spaces are covered by the
    // category.
    return std::all_of(model.cbegin(), model.cend(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
}

std::optional<SaveBlock> saveBlock(const DeviceSpec& spec, bool reading,
                                   const std::optional<QString>& refusal) {
    if (reading) return SaveBlock::reading;
    if (isBlankModel(spec.model)) return SaveBlock::blankModel;
    // Presence counts, not content: a refusal holding an empty text still blocks.
    if (refusal) return SaveBlock::refused;
    return std::nullopt;
}

std::optional<QString> dropTarget(const QList<QUrl>& urls, bool mounted, bool reading) {
    if (mounted || reading) return std::nullopt;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        // Only the name is tested, not the content of the file.
        if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return path;
    }
    return std::nullopt;
}

QStringList knownBrands(const QList<DeviceSpec>& user, const QList<DeviceSpec>& builtin) {
    QStringList out;
    // The set answers the lookups while the list keeps first-seen order. Comparison is exact, so
    // spellings that differ in case both stay.
    QSet<QString> seen;
    for (const QList<DeviceSpec>* list : {&user, &builtin})
        for (const DeviceSpec& s : *list)
            if (!seen.contains(s.brand)) {
                seen.insert(s.brand);
                out.append(s.brand);
            }
    return out;
}

QString missingText(const QStringList& missing) {
    if (missing.isEmpty()) return QString();
    return QStringLiteral("Introuvable, à compléter : ") + missing.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

void choose(PictureChoice& choice, int index, bool rear, bool on) {
    std::optional<int>& slot = rear ? choice.rear : choice.front;
    if (on)
        slot = index;
    else if (slot == index)
        slot.reset();
}

QList<std::pair<int, bool>> photosToStore(const PictureChoice& choice, qsizetype count) {
    QList<std::pair<int, bool>> out;
    const auto add = [&](const std::optional<int>& index, bool rear) {
        // Stale indexes are dropped: with 3 pictures, index 3 is skipped. A picture chosen for
        // both sides gives two entries.
        if (index && *index >= 0 && *index < count) out.append({*index, rear});
    };
    add(choice.front, false);
    add(choice.rear, true);
    return out;
}

} // namespace zr::SpecRules
