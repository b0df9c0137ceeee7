/*
 * Lists the ports of a device specification, works out their rates from free text, and holds the
 * fixed table of patch connectors. A group's own rate is used when set; otherwise one is inferred
 * from its label, then for some signals from the model. Rate texts become numbers that can be
 * compared, and numbers become short display names again. Parsing goes through per-thread tables
 * of earlier answers, which is correct only while the compute functions depend on nothing but
 * their key.
 */
#include "model/model.h"
#include "model/numbers.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace zr {

namespace {

QRegularExpression pattern(const char* p) {
    return QRegularExpression(QString::fromLatin1(p), QRegularExpression::CaseInsensitiveOption);
}

// A captured number, a comma read as a decimal point.
std::optional<double> readNumber(QStringView text) {
    bool ok = false;
    double v = 0;
    if (text.contains(QLatin1Char(','))) {
        QString copy = text.toString();
        copy.replace(QLatin1Char(','), QLatin1Char('.'));
        v = copy.toDouble(&ok);
    } else {
        v = text.toDouble(&ok);
    }
    if (!ok) return std::nullopt;
    return v;
}

} // namespace

// Rates are pure functions of short texts that repeat across a rack (the same labels and models on
// many devices), and their regular expressions dominate the link checks: remember recent answers.
// One table per thread, emptied when it grows, so it needs no lock and stays small.
template <class Key, class Value>
class Memo {
public:
    template <class Compute>
    Value get(const Key& key, Compute compute) {
        if (const auto it = m_table.constFind(key); it != m_table.constEnd()) return *it;
        // Dropping everything at 4096 entries costs only recomputation, because an answer can
        // always be worked out again from its key.
        if (m_table.size() >= 4096) m_table.clear();
        const Value v = compute();
        // Empty answers are stored too, so a text without a rate is matched once and not at each
        // call.
        m_table.insert(key, v);
        return v;
    }

private:
    QHash<Key, Value> m_table;
};

// Keys of the remembered answers: copies of the texts share their data, so making one allocates nothing.
struct RateKey {
    int signal;
    QString first;
    QString second;
    friend bool operator==(const RateKey&, const RateKey&) = default;
};
// Hashes the same three fields that equality compares. A field added to the key belongs in both,
// or unequal keys would share one answer.
size_t qHash(const RateKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.signal, k.first, k.second);
}

namespace Rate {

static std::optional<double> computeLevel(Signal signal, const QString* text);

// The number's meaning depends on the signal: a version for HDMI and DisplayPort, gigabits per
// second for the others. Compare levels only within one kind of signal.
std::optional<double> level(Signal signal, const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    thread_local Memo<RateKey, std::optional<double>> memo;
    // The signal is part of the key because one text reads differently per signal: "12G" is 12 for
    // SDI and nothing for HDMI.
    return memo.get(RateKey{int(signal), *text, QString()}, [&] { return computeLevel(signal, &*text); });
}

static std::optional<double> computeLevel(Signal signal, const QString* text) {
    switch (signal) {
    case Signal::hdmi:
    case Signal::dp: {
        // Takes the first digit, point, digit: "HDMI 2.1" gives 2.1, while "HDMI 2" gives nothing.
        static const QRegularExpression re = pattern(R"((\d\.\d))");
        const auto m = re.match(*text);
        if (!m.hasMatch()) return std::nullopt;
        return readNumber(m.capturedView(1));
    }
    case Signal::ethernet:
    case Signal::fiber: {
        // The lookbehind stops a match from starting inside a number, so "1.25G" gives nothing
        // instead of 25 or 5. The lookahead refuses a unit that begins a word: "2 Main" is not 2
        // megabits.
        static const QRegularExpression re = pattern(R"((?<![\d.])(\d+(?:[.,]\d)?)\s?(G|M)(?![A-Za-z]))");
        const auto m = re.match(*text);
        if (!m.hasMatch()) return std::nullopt;
        const auto v = readNumber(m.capturedView(1));
        if (!v) return std::nullopt;
        // Megabits are brought to gigabits: "100M" gives 0.1, "2.5G" gives 2.5.
        return m.capturedView(2).compare(QLatin1String("g"), Qt::CaseInsensitive) == 0 ? *v : *v / 1000;
    }
    case Signal::sdi: {
        // Unlike the network pattern, a letter may follow the G, so "12GSDI" still gives 12.
        static const QRegularExpression re = pattern(R"((?<![\d.])(\d+(?:[.,]\d)?)\s?G)");
        if (const auto m = re.match(*text); m.hasMatch()) return readNumber(m.capturedView(1));
        // Tried after the explicit figure, so "HD 3G" gives 3, and before SD, so "HD/SD" gives
        // 1.5.
        if (text->contains(QLatin1String("HD"), Qt::CaseInsensitive)) return 1.5;
        // "SD" as standard definition, never the "SD" that begins "SDI": a port labelled
        // "SDI in" says nothing of its rate, and its model name is read instead.
        static const QRegularExpression sd = pattern(R"(SD(?!I))");
        if (sd.match(*text).hasMatch()) return 0.27;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

static std::optional<QString> computeInferred(Signal signal, const QString& label, const QString& model);

std::optional<QString> inferred(Signal signal, const QString& label, const QString& model) {
    thread_local Memo<RateKey, std::optional<QString>> memo;
    return memo.get(RateKey{int(signal), label, model},
                    [&] { return computeInferred(signal, label, model); });
}

static std::optional<QString> computeInferred(Signal signal, const QString& label, const QString& model) {
    // The whole label is returned, not the number found in it; passing it to level() again yields
    // the same figure. The label comes before the model because it describes this group of ports.
    if (level(signal, label)) return label;
    switch (signal) {
    case Signal::sdi: {
        // The word boundary wants the G to end its word: "Mini 12G" gives "12G", "12GX" gives
        // nothing.
        static const QRegularExpression re = pattern(R"((?<![\d.])(12|6|3)G\b)");
        if (const auto m = re.match(model); m.hasMatch()) return m.captured(1) + QLatin1Char('G');
        return std::nullopt;
    }
    case Signal::hdmi: {
        // The version must follow the word HDMI, so a bare "3.1" elsewhere in a model name is not
        // taken for one.
        static const QRegularExpression re = pattern(R"(HDMI\s?(\d\.\d))");
        if (const auto m = re.match(model); m.hasMatch()) return m.captured(1);
        return std::nullopt;
    }
    case Signal::fiber:
        // "SFP+" carries no figure for level() to find, so its rate is supplied here.
        if (label.contains(QLatin1String("SFP+"), Qt::CaseInsensitive)) return QStringLiteral("10G");
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString name(Signal signal, double level) {
    switch (signal) {
    case Signal::sdi:
        // The thresholds sit between the values computeLevel gives: 0.27 reads "SD", 1.5 reads
        // "HD", and 3 or more is written with its figure, as "3G".
        if (level < 1) return QStringLiteral("SD");
        if (level < 3) return QStringLiteral("HD");
        return QString::number(truncatedInteger(level)) + QLatin1Char('G');
    case Signal::hdmi:
        return QStringLiteral("HDMI ") + fr(level);
    case Signal::dp:
        return QStringLiteral("DP ") + fr(level);
    default:
        // Undoes the division made on reading: 0.1 becomes "100 M".
        if (level < 1) return QString::number(roundedInteger(level * 1000)) + QStringLiteral(" M");
        return fr(level) + QStringLiteral(" G");
    }
}

} // namespace Rate

// Keeps one decimal and drops it when zero: 2.5 gives "2,5" and 10 gives "10". A small negative
// such as -0.04 rounds to a negative zero, whose sign is removed at the end.
QString fr(double value) {
    static const QLocale locale(QLocale::French, QLocale::France);
    QString text = locale.toString(value, 'f', 1);
    const QString zero = locale.decimalPoint() + QLatin1Char('0');
    if (text.endsWith(zero)) text.chop(zero.size());
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

QList<Port> DeviceSpec::allPorts() const {
    QList<Port> out;
    for (qsizetype g = 0; g < ports.size(); ++g) {
        const PortGroup& group = ports[g];
        // A skipped group still uses up its index: if group 0 is empty, the ports of group 1 are
        // still "1.0", "1.1" and so on, as portGroup expects.
        if (group.count <= 0) continue;
        // The rate depends on the group and model alone, so it is worked out once and shared by
        // the group's ports.
        const std::optional<QString> rate =
            group.rate ? group.rate : Rate::inferred(group.signal, group.label, model);
        for (int i = 0; i < group.count; ++i) {
            Port p;
            p.id = QString::number(g) + QLatin1Char('.') + QString::number(i);
            p.signal = group.signal;
            p.direction = group.direction;
            p.name = group.count == 1 ? group.label : group.label + QLatin1Char(' ') + QString::number(i + 1);
            p.rate = rate;
            out.append(std::move(p));
        }
    }
    return out;
}

QString DeviceSpec::displayName() const {
    return brand.isEmpty() ? model : brand + QLatin1Char(' ') + model;
}

const QList<PatchConnector>& PatchConnector::all() {
    // named() finds entries by label, so labels must stay distinct. Signals repeat: three
    // connectors carry audio, so a signal alone does not identify a connector.
    static const QList<PatchConnector> kinds{
        {QStringLiteral("XLR 3 broches"), Signal::audio, std::nullopt},
        {QStringLiteral("XLR 5 broches (DMX)"), Signal::dmx, std::nullopt},
        {QStringLiteral("Jack 6,35"), Signal::audio, std::nullopt},
        {QStringLiteral("Speakon"), Signal::audio, std::nullopt},
        {QStringLiteral("RJ45"), Signal::ethernet, std::nullopt},
        {QStringLiteral("EtherCon"), Signal::ethernet, std::nullopt},
        {QStringLiteral("HDMI"), Signal::hdmi, std::nullopt},
        {QStringLiteral("DisplayPort"), Signal::dp, std::nullopt},
        {QStringLiteral("BNC (SDI)"), Signal::sdi, std::nullopt},
        {QStringLiteral("opticalCON"), Signal::fiber, std::nullopt},
        {QStringLiteral("Fibre LC"), Signal::fiber, std::nullopt},
        {QStringLiteral("USB"), Signal::usb, std::nullopt},
        {QStringLiteral("PowerCon"), Signal::power, std::nullopt},
    };
    return kinds;
}

// The match is exact and case-sensitive. An unknown label yields RJ45, so the caller cannot tell
// it from a real RJ45 except by comparing labels.
PatchConnector PatchConnector::named(const QString& label) {
    for (const PatchConnector& k : all())
        if (k.label == label) return k;
    return {QStringLiteral("RJ45"), Signal::ethernet, std::nullopt};
}

} // namespace zr
