/*
 * Turns a rack's cables into the texts and marks a list can show, and applies that list's edits to
 * the rack. The reading functions take the rack as const and put a fallback in place of a missing
 * device or port. The changing functions work in place on the rack they are given and find cables
 * by identifier, so the caller needs no pointer into the cable list.
 */
#include "cabling/cablerows.h"

#include <algorithm>
#include <cmath>

namespace zr {

const QStringList& linkFormats() {
    static const QStringList formats{
        QStringLiteral("720p60"),  QStringLiteral("1080i50"), QStringLiteral("1080p25"),
        QStringLiteral("1080p30"), QStringLiteral("1080p50"), QStringLiteral("1080p60"),
        QStringLiteral("4K24"),    QStringLiteral("4K30"),    QStringLiteral("4K50"),
        QStringLiteral("4K60"),    QStringLiteral("8K30"),    QStringLiteral("8K60")};
    return formats;
}

QString cableSummary(const Rack& rack) {
    // One counter for each signal, indexed by the signal's numeric value, so the enumerators must
    // run from 0 without gaps.
    QList<int> counts(int(allCases<Signal>().size()), 0);
    for (const Cable& c : rack.cables)
        if (const auto p = rack.port(c.from)) ++counts[int(p->signal)];
    QStringList parts;
    for (Signal s : allCases<Signal>())
        if (counts[int(s)] > 0) parts.append(QString::number(counts[int(s)]) + QLatin1Char(' ') + label(s));
    return parts.join(QStringLiteral(" · "));
}

Signal rowSignal(const Rack& rack, const Cable& cable) {
    const auto p = rack.port(cable.from);
    return p ? p->signal : Signal::sdi;
}

// Device and port are looked up separately: a device that is still there but lacks the port shows
// its name above "?".
EndLabel endLabel(const Rack& rack, const PortRef& ref) {
    const Device* d = rack.device(ref.device);
    const auto p = rack.port(ref);
    return {d ? d->name : QStringLiteral("?"), p ? p->name : QStringLiteral("?")};
}

// A stored length of 0 is still the cable's own and is shown as 0; only an unset length falls back
// to the estimate.
double shownLength(const Rack& rack, const Cable& cable) {
    return cable.length ? *cable.length : rack.estimatedLength(cable);
}

QString lengthText(double metres, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(metres, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> readLength(const QString& text, const QLocale& locale) {
    bool ok = false;
    // The locale decides the decimal sign: "2,5" reads as 2.5 in French.
    const double v = locale.toDouble(text, &ok);
    // The locale reads "inf" and "nan" too: no such length is ever stored.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v < 0 ? 0.0 : v;
}

std::optional<ProblemMark> problemMark(const QList<LinkProblem>& problems) {
    if (problems.isEmpty()) return std::nullopt;
    Finding::Level worst = problems.front().level;
    QStringList details;
    for (const LinkProblem& p : problems) {
        // A lower level value is more severe, so this keeps the smallest one. Finding::Level must
        // stay ordered from most to least severe.
        if (p.level < worst) worst = p.level;
        details.append(p.detail);
    }
    return ProblemMark{worst, Finding::symbol(worst), details.join(QLatin1Char('\n'))};
}

void changeCable(Rack& rack, const QUuid& cable, const std::function<void(Cable&)>& change) {
    const auto it =
        std::find_if(rack.cables.begin(), rack.cables.end(), [&](const Cable& c) { return c.id == cable; });
    if (it != rack.cables.end()) change(*it);
}

void setCableFormat(Cable& cable, const QString& text) {
    cable.format = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void unplugCable(Rack& rack, const QUuid& cable) {
    rack.cables.removeIf([&](const Cable& c) { return c.id == cable; });
}

void setVideoFormats(Rack& rack, const std::optional<QString>& format) {
    for (Cable& c : rack.cables) {
        // Clearing skips the video test, so a format left on a cable that does not carry video
        // goes too.
        if (!format)
            c.format.reset();
        else if (rack.isVideo(c))
            c.format = format;
    }
}

} // namespace zr
