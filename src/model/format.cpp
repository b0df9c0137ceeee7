/*
 * Reads picture formats as people type them and checks whether a cable's format fits its link and
 * the devices at both ends. formatProblems resolves the two ends and passes them to
 * formatFindings, which parses the text and compares it with what the link's level carries and
 * with each device's stated maximum. Each comparison is made on pixelRate, a single number, so
 * formats of different sizes and rates can be ranked against one another.
 */
#include "model/format.h"
#include "model/linkends.h"
#include "model/model.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace zr {

namespace {

bool carriesPictures(Signal signal) {
    return signal == Signal::sdi || signal == Signal::hdmi || signal == Signal::dp;
}

} // namespace

// The whole text has to match, and the rate is required: "4K" alone gives nullopt. "1080i59,94"
// splits into the size 1080, the mark i and the rate 59,94, which ends up as 1920 x 1080,
// interlaced, 59.94.
std::optional<VideoFormat> VideoFormat::parse(const QString& text) {
    // Unicode properties so that blanks and digits are those of the whole character set; a digit
    // outside ASCII then fails to read as a number below.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(8K|4K|UHD|4320|2160|1080|720|576|480)\s*([pi])?\s*[@/ ]?\s*)"
                       R"((\d{2,3}(?:[.,]\d+)?)\s*(?:hz)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;

    VideoFormat f;
    const QString size = m.captured(1).toUpper();
    if (size == QLatin1String("8K") || size == QLatin1String("4320")) {
        f.width = 7680;
        f.height = 4320;
    } else if (size == QLatin1String("4K") || size == QLatin1String("UHD") || size == QLatin1String("2160")) {
        f.width = 3840;
        f.height = 2160;
    } else if (size == QLatin1String("1080")) {
        f.width = 1920;
        f.height = 1080;
    } else if (size == QLatin1String("720")) {
        f.width = 1280;
        f.height = 720;
    } else if (size == QLatin1String("576")) {
        f.width = 720;
        f.height = 576;
    } else if (size == QLatin1String("480")) {
        f.width = 720;
        f.height = 480;
    } else {
        return std::nullopt; // a look-alike letter matched without case
    }

    QString rate = m.captured(3);
    rate.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    f.fps = rate.toDouble(&ok);
    // Two zeros match the pattern, so a rate of zero has to be refused here.
    if (!ok || !(f.fps > 0)) return std::nullopt;
    f.interlaced = m.captured(2).compare(QLatin1String("i"), Qt::CaseInsensitive) == 0;
    return f;
}

double VideoFormat::pixelRate() const {
    // An interlaced rate of 47 or more is taken as fields, two to a frame. 1080i50 and 1080i25
    // therefore both come to 25 x 1920 x 1080 = 51,840,000 pixels per second.
    const double frames = interlaced && fps >= 47 ? fps * 0.5 : fps;
    return frames * width * height;
}

std::optional<std::pair<QString, VideoFormat>> VideoFormat::capacity(Signal signal, double level) {
    const char* name = nullptr;
    switch (signal) {
    case Signal::sdi:
        // Thresholds are tested from the highest down, so a level between two steps gets the lower
        // one: 2.9 gives 1080p30.
        name = level >= 12    ? "4K60"
               : level >= 6   ? "4K30"
               : level >= 3   ? "1080p60"
               : level >= 1.5 ? "1080p30"
                              : "576p25";
        break;
    case Signal::hdmi:
        name = level >= 2.1 ? "8K60" : level >= 2 ? "4K60" : "4K30";
        break;
    case Signal::dp:
        name = level >= 2 ? "8K60" : level >= 1.4 ? "8K30" : "4K60";
        break;
    default:
        return std::nullopt;
    }
    // Each of these names is read once.
    static const QHash<QString, VideoFormat> formats = [] {
        QHash<QString, VideoFormat> out;
        // Every name the switch can choose has to be in this list. One left out would be looked up
        // as an empty format with a pixel rate of 0, and any wanted format would then seem too
        // much for the link.
        for (const char* n : {"4K60", "4K30", "1080p60", "1080p30", "576p25", "8K60", "8K30"})
            out.insert(QString::fromLatin1(n), parse(QString::fromLatin1(n)).value_or(VideoFormat{}));
        return out;
    }();
    const QString text = QString::fromLatin1(name);
    return std::pair{text, formats.value(text)};
}

QList<Rack::LinkProblem> detail::formatFindings(const Cable& cable, const LinkEnd& from, const LinkEnd& to,
                                                const std::function<const QString&()>& ends) {
    if (!cable.format || !carriesPictures(from.signal())) return {};
    const QString text = trimmedBlanks(*cable.format);
    if (text.isEmpty()) return {};

    const std::optional<VideoFormat> f = VideoFormat::parse(text);
    if (!f)
        return {{Finding::Level::warning, QStringLiteral("Format non reconnu"),
                 ends() + QStringLiteral(" : « ") + text +
                     QStringLiteral(" » (exemples : 4K60, 1080p50, 1080i25)")}};

    QList<LinkProblem> out;
    const double wanted = f->pixelRate();
    const Signal signal = from.signal();
    // The weaker end limits the link. With one level known, that one counts; with none, the link
    // check is skipped and the device checks still run.
    std::optional<double> m;
    if (from.level && to.level)
        m = std::min(*from.level, *to.level);
    else if (from.level)
        m = from.level;
    else
        m = to.level;
    if (m) {
        // The margin of 0.1 % absorbs small differences in the written rate. A 1080p30 link
        // carries 62,208,000 pixels per second: 720p60 needs 55,296,000 and passes, 1080p50 needs
        // 103,680,000 and is reported.
        if (const auto cap = VideoFormat::capacity(signal, *m);
            cap && cap->second.pixelRate() * 1.001 < wanted)
            out.append({Finding::Level::error, QStringLiteral("Format non supporté"),
                        ends() + QStringLiteral(" : ") + text + QStringLiteral(" ne passe pas en ") +
                            Rate::name(signal, *m) + QStringLiteral(", la liaison porte au mieux ") +
                            cap->first});
    }

    for (const Device* d : {from.device, to.device}) {
        if (!d->spec.maxFormat) continue;
        const std::optional<VideoFormat> g = VideoFormat::parse(*d->spec.maxFormat);
        // A maximum that does not parse leaves the device unchecked, without a finding.
        if (g && g->pixelRate() * 1.001 < wanted)
            out.append({Finding::Level::error, QStringLiteral("Format trop élevé pour l'appareil"),
                        d->name + QStringLiteral(" accepte ") + *d->spec.maxFormat +
                            QStringLiteral(" au maximum, la liaison est en ") + text});
    }
    return out;
}

QList<Rack::LinkProblem> Rack::formatProblems(const Cable& cable, const QString& ends) const {
    // Tested before the ends are resolved, so a cable without a format costs no lookup.
    if (!cable.format || trimmedBlanks(*cable.format).isEmpty()) return {};
    const auto resolved = detail::linkEnds(*this, cable);
    if (!resolved) return {};
    return detail::formatFindings(cable, resolved->first, resolved->second,
                                  [&ends]() -> const QString& { return ends; });
}

bool Rack::isVideo(const Cable& cable) const {
    // The port at the from end decides alone; if it is not found, the cable does not count as
    // video.
    const std::optional<Port> a = port(cable.from);
    return a && carriesPictures(a->signal);
}

} // namespace zr
