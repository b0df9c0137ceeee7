/*
 * Supplies the small helpers behind the project's records: random identifiers, blank trimming,
 * colour packing, the fixed choices offered for synoptic zones, the project's footer line, the
 * ranking of findings and date conversion. The parts are mostly independent of one another.
 * ProjectInfo relies on trimmedBlanks to decide what counts as filled in, while colours and dates
 * go through the helpers of numbers.h so that odd reals never reach a raw cast.
 */
#include "model/model.h"
#include "model/numbers.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <algorithm>
#include <array>
#include <cmath>

namespace zr {

QUuid freshId() {
    std::array<quint32, 4> words;
    QRandomGenerator::global()->fillRange(words.data(), qsizetype(words.size()));
    // Exactly 16 bytes are needed: QUuid::fromRfc4122 returns a null identifier for any other
    // size.
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    // The masks overwrite only the marker bits and leave the other 122 random: 0xFF becomes 0x4F
    // here and 0xBF in byte 8.
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

QString trimmedBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first]))
        ++first;
    // Stopping at first keeps the length from going negative; a text made only of blanks yields an
    // empty one.
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// ---------------------------------------------------------------- colours

Rgb Device::labelColor() const {
    return labelHex ? rgbFromHex(*labelHex) : Rgb{1, 1, 1};
}

quint32 Device::hex(const Rgb& colour) {
    auto byte = [](double c) -> quint32 {
        if (!(c > 0)) return 0; // also NaN
        // Capping at 1 keeps each component within 255, so it cannot carry into its neighbour when
        // packed. For example 0.5 gives 127.5 + 0.5 = 128, or 0x80.
        return quint32(truncatedInteger(std::floor(std::min(c, 1.0) * 255 + 0.5)));
    };
    return byte(colour.red) * 65536 + byte(colour.green) * 256 + byte(colour.blue);
}

// ---------------------------------------------------------------- synoptic zones

std::optional<Rgb> SynoptiqueZone::textColor() const {
    if (!textHex) return std::nullopt;
    return rgbFromHex(*textHex);
}

QString SynoptiqueZone::label(Border b) {
    switch (b) {
    case Border::solid:
        return QStringLiteral("Plein");
    case Border::dashed:
        return QStringLiteral("Tirets");
    case Border::dotted:
        return QStringLiteral("Pointillés");
    case Border::none:
        return QStringLiteral("Aucune");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

bool SynoptiqueZone::isTop(TextPosition p) {
    return p == TextPosition::topLeading || p == TextPosition::top || p == TextPosition::topTrailing;
}

const QList<QString>& SynoptiqueZone::icons() {
    static const QList<QString> list{QString(),
                                     QStringLiteral("theatermasks"),
                                     QStringLiteral("music.mic"),
                                     QStringLiteral("tv"),
                                     QStringLiteral("video"),
                                     QStringLiteral("camera"),
                                     QStringLiteral("speaker.wave.2"),
                                     QStringLiteral("lightbulb"),
                                     QStringLiteral("bolt"),
                                     QStringLiteral("server.rack"),
                                     QStringLiteral("wifi"),
                                     QStringLiteral("person.2"),
                                     QStringLiteral("building.2"),
                                     QStringLiteral("shippingbox"),
                                     QStringLiteral("star")};
    return list;
}

const QList<quint32>& SynoptiqueZone::palette() {
    // The first colour is also the default fill of a new zone.
    static const QList<quint32> list{0x1F94FF, 0x32D974, 0xFF9F0A, 0xBF8CFF,
                                     0xFF453A, 0x2AD4F5, 0xFFD60A, 0xFF6BB5};
    return list;
}

// ---------------------------------------------------------------- project information

bool ProjectInfo::isEmpty() const {
    // A field holding only spaces or tabs counts as empty, the same rule as in line(), so
    // isEmpty() is true exactly when line() has nothing to join.
    for (const QString* f : {&event, &date, &venue, &contact})
        if (!trimmedBlanks(*f).isEmpty()) return false;
    return true;
}

QString ProjectInfo::line() const {
    QStringList parts;
    for (const QString* f : {&event, &date, &venue, &contact}) {
        const QString t = trimmedBlanks(*f);
        // Skipping empty fields avoids stray separators: with only an event and a venue, a single
        // dot stands between them.
        if (!t.isEmpty()) parts.append(t);
    }
    return parts.join(QStringLiteral("  ·  "));
}

// ---------------------------------------------------------------- findings

std::optional<Finding::Level> Finding::levelFromRaw(int raw) {
    // The bounds follow the numeric values of Level, 0 to 2, and must change with them; the cast
    // itself checks nothing.
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<Level>(raw);
}

QString Finding::symbol(Level level) {
    switch (level) {
    case Level::error:
        return QStringLiteral("xmark.octagon.fill");
    case Level::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case Level::info:
        return QStringLiteral("circle.dotted");
    }
    return {};
}

Finding::Tint Finding::tint(Level level) {
    switch (level) {
    case Level::error:
        return Tint::red;
    case Level::warning:
        return Tint::orange;
    case Level::info:
        return Tint::secondary;
    }
    return Tint::secondary;
}

void Finding::sort(QList<Finding>& findings) {
    // Compares levels by number, so error (0) comes first; the stable sort keeps findings of equal
    // level in the order they were added.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.level < b.level; });
}

// ---------------------------------------------------------------- dates

namespace {
const QDateTime& reference2001() {
    // Fixed in UTC so that stored seconds do not depend on the machine's time zone; built once, on
    // first use.
    static const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return ref;
}
} // namespace

double secondsSince2001(const QDateTime& when) {
    // Keeps millisecond precision. An invalid date gives 0, since msecsTo returns 0 for it, and so
    // reads back as the reference date.
    return double(reference2001().msecsTo(when)) / 1000.0;
}

QDateTime dateFromSecondsSince2001(double seconds) {
    // Beyond a few thousand years a date means nothing; clamp rather than overflow.
    const double ms = std::clamp(seconds * 1000.0, -1e17, 1e17);
    // NaN passes through the clamp, then roundedInteger turns it into 0, which gives the reference
    // date.
    return reference2001().addMSecs(roundedInteger(ms));
}

} // namespace zr
