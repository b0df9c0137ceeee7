/*
 * Turns the text of a datasheet's pages into a Result: measures, brand, model, category and
 * connectors. fromPages() runs the whole read in a fixed order: the text rules for measures and
 * brand, then the questions to the on-device model, then the connector list found by rules, which
 * takes precedence over the model's answer. The steps share one Result, and later ones depend on
 * what earlier ones left in it, such as the brand and the power. Rules are regular expressions
 * compiled through one cache, and a rule that finds nothing leaves its value unset, so that
 * missing() can name it.
 */
#include "library/datasheet.h"

#include "model/numbers.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace zr::Datasheet {

namespace {

// The height of one rack unit, 1.75 inch.
constexpr double kMillimetresPerUnit = 44.45;

// Every rule compiles once per thread.
const QRegularExpression& compiled(const QString& pattern, bool caseSensitive = false) {
    // Two tables, because the same pattern text can be wanted both with and without regard to
    // case. Being thread_local, they need no lock. The returned reference points into the table
    // and may not outlive the next insertion, so callers finish with one rule before asking for
    // another.
    thread_local QHash<QString, QRegularExpression> cache[2];
    QHash<QString, QRegularExpression>& table = cache[caseSensitive ? 1 : 0];
    auto it = table.constFind(pattern);
    if (it == table.constEnd()) {
        // With Unicode properties, \w and \b treat accented letters as letters, so a French word
        // is not cut in the middle.
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!caseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
        it = table.insert(pattern, QRegularExpression(pattern, options));
    }
    return *it;
}

bool found(const QString& pattern, const QString& text, bool caseSensitive = false) {
    const QRegularExpression& re = compiled(pattern, caseSensitive);
    return re.isValid() && re.match(text).hasMatch();
}

// The comparison is exact as to case: the words are written in lower case and the text must be
// lowered first, as lookBack() does.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

// The `length` UTF-16 code units before `start`, lowercased.
QString lookBack(const QString& text, qsizetype start, qsizetype length) {
    // Near the beginning of the text the window is simply shorter.
    const qsizetype from = std::max<qsizetype>(0, start - length);
    return text.mid(from, start - from).toLower();
}

std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Rounded to the nearest unit, never below one: 88 mm is 1.98 units and gives 2, and 10 mm gives 1
// rather than 0.
int unitsOf(double millimetres) {
    return int(std::max<qint64>(1, roundedInteger(millimetres / kMillimetresPerUnit)));
}

// Cuts spaces and tabs only; a line break at either end stays.
QString trimmedHorizontal(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && (text[a] == u' ' || text[a] == u'\t'))
        ++a;
    while (b > a && (text[b - 1] == u' ' || text[b - 1] == u'\t'))
        --b;
    return text.mid(a, b - a);
}

QString suffix(PortDirection d) {
    switch (d) {
    case PortDirection::input:
        return QStringLiteral(" in");
    case PortDirection::output:
        return QStringLiteral(" out");
    case PortDirection::both:
        break;
    }
    return QString();
}

// Unpaired surrogates become U+FFFD: a text the regular expressions would refuse as a whole
// otherwise loses every rule over one bad character.
QString validText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // A sound pair is stepped over whole, otherwise its second half would be taken for a lone
        // surrogate. Replacements are one code unit for one, so positions in the text do not move.
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

// Only the last extension goes: "unit.v2.pdf" gives "unit.v2". A name whose only dot comes first,
// such as ".pdf", is kept whole.
QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// One side of a dimension: two to four digits with optional decimals, then perhaps "mm" and a
// short parenthesis such as "(19 in)". It holds exactly one capturing group, so that the three
// sides of kTriple are groups 1, 2 and 3; another capture here would shift them.
const QString kPart = QStringLiteral(R"((\d{2,4}(?:[.,]\d+)?)\s*(?:mm)?\s*(?:\([^)\n]{1,14}\))?)");
const QString kSeparator = QStringLiteral(R"(\s*[×xX*]\s*)");
// Built from the two strings above, which must stay before it: constants of one source file are
// initialised in the order they are written.
const QString kTriple = kPart + kSeparator + kPart + kSeparator + kPart;
const QString kHalf = QStringLiteral(R"((½|1/2|half|demi)[\s-]*(rack|width|largeur|19))");
// Three consecutive lines for width, height and depth, each with its "mm". The rest of a line is
// skipped, \W* lets a bullet stand before the letter, and the third line may begin with L or D.
const QString kBlock = QStringLiteral(
    R"(\bW:\s*(\d{2,4}(?:[.,]\d+)?)\s*mm[^\n]*\n\W*H:\s*(\d{2,4}(?:[.,]\d+)?)\s*mm[^\n]*\n\W*[LD]:\s*(\d{2,4}(?:[.,]\d+)?)\s*mm)");
// The look-behind refuses a digit that follows a point or a word character, so "1.5U" is not read
// as 5U. This form also accepts a hyphen, as in "2-RU"; the next one does not.
const QString kHeightFirst = QStringLiteral(R"((?<![\w.])(\d{1,2})\s?-?R?U(?![\w]))");
const QString kHeightSecond = QStringLiteral(R"((?<![\w.])(\d{1,2})\s?R?U(?![\w]))");
const QString kWeight = QStringLiteral(R"((\d{1,3}(?:[.,]\d+)?)\s*kg)");
// A table whose unit comes before the word, as in "(kg) weight 7.5".
const QString kWeightTable = QStringLiteral(R"(kg[^\n]{0,12}weight\s*(\d{1,3}(?:[.,]\d+)?))");
// Two decimal numbers in neighbouring table cells; measures() keeps the pair only when their ratio
// is that of pounds to kilograms.
const QString kWeightPair = QStringLiteral(R"((\d{1,3}[.,]\d+)\s*\|\s*(\d{1,3}[.,]\d+))");
// No digit may stand between the words and the value, so the number taken is the first one after
// them. The W must not be followed by a letter, which keeps "90 Wh" out.
const QString kPower = QStringLiteral(
    R"((?:power\s+consumption|consommation|max(?:imum|\.)?\s+power)[^\d]{0,60}?(\d{1,4}(?:[.,]\d+)?)\s*W(?![a-z]))");

} // namespace

QString noTextProblem() { return QStringLiteral("Aucun texte lisible dans ce PDF."); }
QString modelMissingProblem() { return QStringLiteral("L'IA locale n'est pas disponible sur ce système."); }
QString identityProblem() { return QStringLiteral("L'IA locale n'a pas pu identifier le produit."); }
QString connectorsProblem() { return QStringLiteral("L'IA locale n'a pas pu lire la connectique."); }
QString missingFileProblem() { return QStringLiteral("Ce fichier est introuvable."); }
QString folderProblem() { return QStringLiteral("C'est un dossier, pas un fichier PDF."); }
QString notAFileProblem() {
    return QStringLiteral("Ce n'est pas un fichier ordinaire (tube, périphérique…) : il n'a pas été lu.");
}
QString unreadableProblem() { return QStringLiteral("Ce fichier ne peut pas être ouvert en lecture."); }
QString notPdfProblem() { return QStringLiteral("Ce fichier n'est pas un PDF."); }
QString tooLargeProblem() {
    return QStringLiteral("Ce fichier est trop grand pour une fiche technique (plus de 1 Go) : il n'a pas été lu.");
}
QString damagedProblem() { return QStringLiteral("Ce PDF est endommagé : il n'a pas pu être ouvert."); }
QString lockedProblem() { return QStringLiteral("Ce PDF est protégé par un mot de passe."); }
QString timeLimitProblem() {
    return QStringLiteral("La lecture s'est arrêtée après 20 s : le reste du PDF n'a pas été lu.");
}
QString sizeLimitProblem() {
    return QStringLiteral("Une partie du PDF dépasse les limites de lecture : elle n'a pas été lue.");
}
QString readingProgress() { return QStringLiteral("Lecture du PDF…"); }
QString modelProgress() { return QStringLiteral("L'IA locale lit la fiche…"); }

// ---------------------------------------------------------------- result

QStringList Result::missing() const {
    QStringList out;
    if (model.isEmpty()) out << QStringLiteral("modèle");
    if (!units) out << QStringLiteral("hauteur");
    if (!depthMM) out << QStringLiteral("profondeur");
    if (!weightKG) out << QStringLiteral("poids");
    if (!powerW) out << QStringLiteral("puissance");
    // Power groups do not count as connectors: fromPages() adds a mains inlet by itself, and that
    // alone must not hide that no signal connector was found.
    if (std::none_of(ports.begin(), ports.end(), [](const PortGroup& g) { return g.signal != Signal::power; }))
        out << QStringLiteral("connectique");
    return out;
}

// Overwrites the specification, except for the category, which stays when none was read. Measures
// not found become 0 and are left out of `checked`, so a 0 that was not read is not marked as
// confirmed. An unknown height becomes 1 unit, and a known one is held between 1 and 20.
void Result::apply(DeviceSpec& spec) const {
    spec.brand = brand;
    spec.model = model;
    if (category) spec.category = *category;
    spec.units = units ? std::clamp(*units, 1, 20) : 1;
    spec.depthMM = depthMM.value_or(0);
    spec.weightKG = weightKG.value_or(0);
    spec.powerW = powerW.value_or(0);
    // Unset rather than false: the rules can only establish that a device is half width, not that
    // it is not.
    spec.half = half ? std::optional<bool>(true) : std::nullopt;
    spec.ports = ports;
    QList<Measure> checked;
    if (depthMM) checked << Measure::depth;
    if (weightKG) checked << Measure::weight;
    if (powerW) checked << Measure::power;
    spec.checked = checked;
}

// ---------------------------------------------------------------- text rules

QList<Match> matches(const QString& pattern, const QString& text) {
    QList<Match> out;
    const QRegularExpression& re = compiled(pattern);
    if (!re.isValid()) return out;
    const int groups = re.captureCount();
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Match match;
        match.start = m.capturedStart(0);
        match.length = m.capturedLength(0);
        for (int g = 0; g <= groups; ++g)
            match.groups << m.captured(g);
        out << match;
    }
    return out;
}

std::optional<double> number(const QString& text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return std::nullopt;
    QString t = text;
    // A comma is read as the decimal sign: "482,6" gives 482.6. A text with both signs, such as
    // "1,234.5", ends with two points and is refused.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Counts characters as a reader sees them: a letter followed by a combining accent is one, though
// it takes two code units.
qsizetype graphemeCount(const QString& text) {
    qsizetype n = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

// Cuts only between whole characters, so an accent or a surrogate pair is never split at the
// limit. The result can therefore hold more than `count` code units.
QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) return QString();
    if (text.size() <= count) return text; // never more graphemes than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    qsizetype at = 0;
    while (n < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return text;
        at = next;
        ++n;
    }
    return text.left(at);
}

// Each separator ends a line by itself, so CR followed by LF leaves an empty line between them. An
// empty text gives one empty line, not an empty list.
QStringList lines(const QString& text) {
    QStringList out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            out << text.mid(from, i - from);
            from = i + 1;
        }
    }
    out << text.mid(from);
    return out;
}

// Works in stages whose order matters: a labelled block replaces the values of a triple, and a
// height in U either fills the gap both left or corrects them. Weight and power are then read on
// their own.
void measures(const QString& text, Result& result) {
    // Stage 1: width × height × depth triples, scored by the words before them.
    struct Best {
        int score;
        int units;
        double depth;
    };
    std::optional<Best> best;
    for (const Match& m : matches(kTriple, text)) {
        const std::optional<double> a = number(m.groups.value(1)), b = number(m.groups.value(2)),
                                    c = number(m.groups.value(3));
        if (!a || !b || !c) continue;
        const double n[3] = {*a, *b, *c};
        const QString back = lookBack(text, m.start, 90);
        // The band around the 482.6 mm of a 19-inch front panel.
        const auto inWindow = [](double v) { return v >= 430 && v <= 500; };
        // Without "mm" in or before the triple, one number must be a rack width. This keeps out
        // triples that are no dimensions: 1920 x 1080 x 60 has neither.
        if (!(m.groups[0].toLower() + back).contains(QLatin1String("mm")) &&
            !std::any_of(std::begin(n), std::end(n), inWindow))
            continue;
        int width = -1;
        int score = 0;
        // The first number in the band is the width and gives 4 points, wherever it stands in the
        // triple. For 482.6 x 88 x 350 mm, 88 and 350 are left: the height is the smaller, so 2
        // units, and the depth is 350.
        for (int i = 0; i < 3; ++i)
            if (inWindow(n[i])) {
                width = i;
                score = 4;
                break;
            }
        // With no rack width, the middle value is taken as the width: 44 x 220 x 200 mm gives a
        // width of 200, a height of 44 and a depth of 220.
        if (width < 0) {
            int order[3] = {0, 1, 2};
            std::stable_sort(std::begin(order), std::end(order), [&](int x, int y) { return n[x] < n[y]; });
            width = order[1];
        }
        double rest[2];
        int k = 0;
        for (int i = 0; i < 3; ++i)
            if (i != width) rest[k++] = n[i];
        const double height = std::min(rest[0], rest[1]);
        const double depth = std::max(rest[0], rest[1]);
        // Sizes out of proportion for a device are dropped before scoring, so they cannot displace
        // a plausible triple.
        if (height < 30 || depth < 60 || depth > 1200) continue;
        // Words of packaging cost more than a rack width earns, so a device's own triple wins over
        // that of its carton.
        if (containsAny(back, {"case", "packag", "carton", "boxed", "box:", "shipping", "packing"})) score -= 6;
        if (back.contains(QLatin1String("dimension")) || back.contains(QLatin1String("device"))) score += 1;
        // Only a strictly better score replaces the best, so the first of equal triples is kept.
        if (!best || score > best->score) best = Best{score, unitsOf(height), depth};
    }
    // The threshold lets a rack-width triple near a packaging word through when nothing better
    // exists (4 - 6 = -2), but not one without a rack width (0 - 6 = -6).
    if (best && best->score >= -2) {
        result.units = best->units;
        result.depthMM = double(roundedInteger(best->depth));
    }

    // Stage 2: half width, only ever set.
    if (!matches(kHalf, text.toLower()).isEmpty()) result.half = true;

    // Stage 3: a W:/H:/D: block on three lines.
    if (const QList<Match> block = matches(kBlock, text); !block.isEmpty()) {
        const std::optional<double> h = number(block[0].groups.value(2)), d = number(block[0].groups.value(3));
        if (h && d) {
            // Both values are replaced together, so height and depth always come from the same
            // block here.
            result.units = unitsOf(*h);
            result.depthMM = double(roundedInteger(*d));
        }
    }

    // Stage 4: a height stated in U.
    if (!result.units) {
        // Only the first mention is considered: when it lies outside 1 to 20, as "42U" does, the
        // height stays unknown.
        if (const QList<Match> u = matches(kHeightFirst, text); !u.isEmpty())
            if (const std::optional<int> n = wholeNumber(u[0].groups.value(1)); n && *n >= 1 && *n <= 20)
                result.units = *n;
    } else if (result.depthMM) {
        if (const QList<Match> u = matches(kHeightSecond, text); !u.isEmpty())
            if (const std::optional<int> m = wholeNumber(u[0].groups.value(1))) {
                // Detects a swap of height and depth, since the triple's smaller value was taken
                // as the height. For 482 x 311 x 150 mm, stage 1 gives 3 units and 311 mm; a text
                // that says 7U is more than one unit away from 3, and 311 / 44.45 rounds to 7. The
                // height becomes 7 units and the depth 3 x 44.45, rounded to 133 mm.
                if (*m > *result.units + 1 && *m <= 20 && *m == roundedInteger(*result.depthMM / kMillimetresPerUnit)) {
                    // The value taken as the depth was the height.
                    result.depthMM = double(roundedInteger(*result.units * kMillimetresPerUnit));
                    result.units = *m;
                }
            }
    }

    // Stage 5: weights, scored by the words before them.
    struct Candidate {
        int score;
        double kg;
    };
    QList<Candidate> candidates;
    for (const Match& m : matches(kWeight, text)) {
        const std::optional<double> kg = number(m.groups.value(1));
        if (!kg || *kg <= 0) continue;
        const QString back = lookBack(text, m.start, 60);
        // Words nearby decide which weight is the device's own: "Net weight: 5.2 kg" scores 2 + 3
        // = 5, "Gross weight: 8 kg" scores 2 - 6 = -4.
        int score = containsAny(back, {"weight", "poids"}) ? 2 : 0;
        if (containsAny(back, {"net", "unboxed", "device"})) score += 3;
        // The penalty looks only at the last 30 characters, so that a gross weight given earlier
        // does not count against the net weight after it. "unboxed:" contains "boxed:", hence the
        // exception.
        if (containsAny(back.right(30), {"gross", "boxed:", "flight", "packag", "total", "load capacity"}) &&
            !back.right(20).contains(QLatin1String("unboxed")))
            score -= 6;
        candidates << Candidate{score, *kg};
    }
    for (const Match& m : matches(kWeightTable, text))
        if (const std::optional<double> kg = number(m.groups.value(1))) candidates << Candidate{3, *kg};
    if (text.contains(QLatin1String("weight"), Qt::CaseInsensitive)) {
        for (const Match& m : matches(kWeightPair, text)) {
            const std::optional<double> a = number(m.groups.value(1)), b = number(m.groups.value(2));
            // Kilograms then pounds: 5.0 | 11.02 has a ratio of 2.204 and gives 5.0 kg. Other
            // pairs of decimals in a table fail this test.
            if (a && b && std::fabs(*b / *a - 2.2046) < 0.04) candidates << Candidate{3, *a};
        }
    }
    if (!candidates.isEmpty()) {
        int top = candidates[0].score;
        for (const Candidate& c : candidates)
            top = std::max(top, c.score);
        // When every candidate scores below 0, each one looks like a packed or total weight, and
        // none is better than a wrong one. Among equal scores the first candidate wins, in the
        // order the three rules added them.
        if (top >= 0)
            for (const Candidate& c : candidates)
                if (c.score == top) {
                    result.weightKG = c.kg;
                    break;
                }
    }

    // Stage 6: power, the first value above 0 or none.
    result.powerW.reset();
    for (const Match& m : matches(kPower, text))
        if (const std::optional<double> w = number(m.groups.value(1)); w && *w > 0) {
            result.powerW = *w;
            break;
        }
}

// Reads lists such as "4 x 12G-SDI inputs" line by line. A line without a quantity may be a
// heading that sets the direction for the lines below; a line with quantities gives counts, which
// are gathered first and turned into port groups at the end.
QList<PortGroup> listedConnectors(const QString& text) {
    static const struct {
        Signal signal;
        const char* pattern;
    } kListing[] = {{Signal::hdmi, "HDMI"},
                    {Signal::sdi, "SDI"},
                    {Signal::dp, R"(DisplayPort|\bDP\b)"},
                    {Signal::ref, "genlock"},
                    {Signal::fiber, "optical|fib(er|re)|Q?SFP"},
                    {Signal::ethernet, "Ethernet|RJ-?45"},
                    {Signal::usb, "USB"},
                    {Signal::audio, "audio|SPDIF|XLR"}};
    const QString item = QStringLiteral(R"((?<![\w.])(\d{1,3})\s?[x×]\s+([^,;\n]{2,48}))");
    const QString trimSet = QStringLiteral(" •−–-▪");

    // signal → direction → variant → count, keeping the largest count of a key.
    QMap<int, QMap<int, QMap<QString, int>>> counts;
    std::optional<PortDirection> section;
    for (const QString& line : lines(text)) {
        const QList<Match> items = matches(item, line);
        if (items.isEmpty()) {
            qsizetype a = 0, b = line.size();
            while (a < b && trimSet.contains(line[a]))
                ++a;
            while (b > a && trimSet.contains(line[b - 1]))
                --b;
            const QString heading = line.mid(a, b - a);
            // A line longer than 39 characters is taken as prose, not a heading, so a sentence
            // that mentions an input does not change the section. Headings without any of the
            // words below, empty lines included, leave the section as it was.
            if (graphemeCount(heading) > 39) continue;
            const bool in = found(QStringLiteral("input"), heading);
            const bool out = found(QStringLiteral("output"), heading);
            if (in && out)
                section = PortDirection::both;
            else if (in)
                section = PortDirection::input;
            else if (out)
                section = PortDirection::output;
            else if (found(QStringLiteral("control|management|network"), heading))
                section = PortDirection::both;
            continue;
        }
        for (const Match& m : items) {
            const std::optional<int> quantity = wholeNumber(m.groups.value(1));
            if (!quantity || *quantity < 1 || *quantity > 128) continue;
            const QString name = m.groups.value(2);
            // The signal is looked for at the beginning of the item only, where the connector's
            // name stands; the direction and the exclusions read the whole text.
            const QString head = graphemePrefix(name, 30);
            std::optional<Signal> signal;
            for (const auto& l : kListing)
                if (found(QString::fromUtf8(l.pattern), head)) {
                    signal = l.signal;
                    break;
                }
            if (!signal) continue;
            // Options and accessories are not connectors of the device. The second test needs
            // capitals, so it is the one search made with regard to case: it catches codes of the
            // form ABC-123.
            if (found(QStringLiteral("card|slot|layer|cable|adapter"), name) ||
                found(QStringLiteral(R"(\b[A-Z]{3}-\d{3,})"), name, true))
                continue;
            // From the weakest source to the strongest: the section's heading, then a word in the
            // item itself, then what the kind of signal imposes. A reference is always an input
            // and USB always goes both ways.
            std::optional<PortDirection> direction = section;
            if (found(QStringLiteral(R"(\binput)"), name))
                direction = PortDirection::input;
            else if (found(QStringLiteral(R"(\boutput)"), name))
                direction = PortDirection::output;
            if (*signal == Signal::ref)
                direction = PortDirection::input;
            else if (*signal == Signal::usb)
                direction = PortDirection::both;
            else if (*signal == Signal::ethernet && found(QStringLiteral("control|management"), name))
                direction = PortDirection::both;
            if (!direction) direction = PortDirection::both;
            // The first rate or qualifier keeps variants of one signal apart: "4 x 12G-SDI inputs"
            // is stored as 4 under SDI, input, "12g".
            const QList<Match> v = matches(QStringLiteral(R"(\d+(\.\d+)?\s?G\b|\d\.\d|control|SPDIF|3\.5)"), name);
            const QString variant = v.isEmpty() ? QString() : v[0].groups[0].toLower();
            // operator[] creates missing levels with a count of 0, so the first quantity always
            // replaces it.
            int& stored = counts[int(*signal)][int(*direction)][variant];
            stored = std::max(stored, *quantity);
        }
    }

    QList<PortGroup> out;
    for (Signal signal : allCases<Signal>()) {
        const auto bySignal = counts.constFind(int(signal));
        if (bySignal == counts.constEnd()) continue;
        // Once a signal has a known direction, its mentions without one are most likely the same
        // connectors again and are dropped. Ethernet and USB are exempt, being two-way by nature.
        const bool directed =
            bySignal->contains(int(PortDirection::input)) || bySignal->contains(int(PortDirection::output));
        for (PortDirection direction : allCases<PortDirection>()) {
            if (direction == PortDirection::both && signal != Signal::ethernet && signal != Signal::usb && directed)
                continue;
            const auto byDirection = bySignal->constFind(int(direction));
            if (byDirection == bySignal->constEnd()) continue;
            QStringList rated;
            int rest = 0;
            // A variant that is a rate of this signal gets a group of its own; all others are
            // added up in one group without a rate. Unrated counts of 2 and 1 thus become a single
            // group of 3.
            for (auto it = byDirection->constBegin(); it != byDirection->constEnd(); ++it) {
                if (Rate::level(signal, it.key()))
                    rated << it.key();
                else
                    rest += it.value();
            }
            std::sort(rated.begin(), rated.end(), std::greater<QString>());
            for (const QString& variant : rated) {
                PortGroup g;
                g.signal = signal;
                g.direction = direction;
                g.count = byDirection->value(variant);
                g.rate = variant.toUpper();
                g.label = label(signal) + suffix(direction) + QLatin1Char(' ') + variant.toUpper();
                out << g;
            }
            if (rest >= 1) {
                PortGroup g;
                g.signal = signal;
                g.direction = direction;
                g.count = rest;
                g.label = label(signal) + suffix(direction);
                out << g;
            }
        }
    }
    return out;
}

// Chooses the parts of the datasheet worth showing to the on-device model, as windows of eight
// lines, and gives them back in page order within the budget. The budget counts characters of the
// windows, without the line breaks that join them.
QString connectorExcerpt(const QStringList& pages, qsizetype budget) {
    const QString words =
        QStringLiteral(R"(HDMI|SDI|DisplayPort|\bDP\b|Ethernet|RJ45|fib(er|re)|optical|SFP|genlock|\bUSB\b|audio)");
    const QString quantities = QStringLiteral(R"(\d+\s*[x×]\s)");
    struct Window {
        int number;
        qsizetype score;
        QString text;
    };
    QList<Window> kept;
    int number = 0;
    for (const QString& page : pages) {
        const QStringList pageLines = lines(page);
        for (qsizetype at = 0; at < pageLines.size(); at += 8) {
            const QString window = pageLines.mid(at, 8).join(QLatin1Char('\n'));
            // A quantity weighs as much as three connector words, so a single "4 x" is enough to
            // keep a window, and so are three names without quantities.
            const qsizetype score = matches(words, window).size() + 3 * matches(quantities, window).size();
            if (score >= 3) kept << Window{number++, score, window};
        }
    }
    QList<Window> order = kept;
    // The best windows are served first; equal scores keep page order because the sort is stable.
    std::stable_sort(order.begin(), order.end(), [](const Window& a, const Window& b) { return a.score > b.score; });
    QSet<int> taken;
    qsizetype total = 0;
    for (const Window& w : order) {
        const qsizetype size = graphemeCount(w.text);
        // A window too large for what is left is passed over, not the end of the search: a smaller
        // one further on may still fit.
        if (total + size > budget) continue;
        total += size;
        taken.insert(w.number);
    }
    QStringList out;
    // Back to the order of the pages, so that headings still precede the lists they introduce
    // where both were taken.
    for (const Window& w : kept)
        if (taken.contains(w.number)) out << w.text;
    return out.join(QLatin1Char('\n'));
}

// Finds the longest known brand standing as a whole word, so "AB Video" wins over "AB", and "AB"
// is not found inside "ABC". Between equal lengths the first in the list wins. Gives an empty text
// when none is present.
QString brandIn(const QString& text, const QStringList& brands) {
    QString best;
    qsizetype bestLength = 0;
    for (const QString& brand : brands) {
        if (brand.isEmpty()) continue;
        bool whole = false;
        // An occurrence inside a longer word does not end the search; the next one starts a single
        // position further, so overlapping ones are seen too.
        for (qsizetype at = text.indexOf(brand, 0, Qt::CaseInsensitive); at >= 0 && !whole;
             at = text.indexOf(brand, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + brand.size();
            const bool before = at > 0 && text[at - 1].isLetterOrNumber();
            const bool after = end < text.size() && text[end].isLetterOrNumber();
            whole = !before && !after;
        }
        if (!whole) continue;
        const qsizetype length = graphemeCount(brand);
        if (length > bestLength) {
            best = brand;
            bestLength = length;
        }
    }
    return best;
}

// ---------------------------------------------------------------- on-device model

const Field& Record::field(const QString& wanted) const {
    // An unknown name gives an empty field instead of a null, and being static it can be returned
    // by reference.
    static const Field none;
    for (const Field& f : fields)
        if (f.name == wanted) return f;
    return none;
}

const Record& identityRecord() {
    static const Record record{
        QStringLiteral("Identity"),
        {Field{QStringLiteral("brand"), QStringLiteral("Manufacturer name"), {}, {}, {}, {}},
         Field{QStringLiteral("model"),
               QStringLiteral("Product model name, without the manufacturer and without a generic description"),
               {}, {}, {}, {}},
         Field{QStringLiteral("category"),
               QStringLiteral("source = media server or computer or player, camera = camera control unit, router = "
                              "video matrix, switcher = vision mixer or presentation switcher, converter = converter "
                              "or distributor, processor = LED wall or image processor, recorder, monitor = display, "
                              "network = network switch, intercom, power = power distribution, accessory"),
               {QStringLiteral("source"), QStringLiteral("camera"), QStringLiteral("router"),
                QStringLiteral("switcher"), QStringLiteral("converter"), QStringLiteral("processor"),
                QStringLiteral("recorder"), QStringLiteral("monitor"), QStringLiteral("network"),
                QStringLiteral("intercom"), QStringLiteral("power"), QStringLiteral("accessory")},
               {}, {}, {}}}};
    return record;
}

// These limits serve twice: they describe the answer wanted, and askModel() checks each connector
// against them. The names of signals and directions must also be ones enumFromName() knows, or
// their entries are dropped.
const Record& connectorRecord() {
    static const Record record{
        QStringLiteral("Connector"),
        {Field{QStringLiteral("signal"),
               QString(),
               {QStringLiteral("sdi"), QStringLiteral("hdmi"), QStringLiteral("dp"), QStringLiteral("ethernet"),
                QStringLiteral("fiber"), QStringLiteral("ref"), QStringLiteral("usb"), QStringLiteral("audio")},
               {}, {}, {}},
         Field{QStringLiteral("direction"),
               QStringLiteral("input, output, or both for network, USB and bidirectional ports"),
               {QStringLiteral("input"), QStringLiteral("output"), QStringLiteral("both")},
               {}, {}, {}},
         Field{QStringLiteral("count"), QStringLiteral("Number of connectors"), {}, 1, 128, {}}}};
    return record;
}

const Record& connectorsRecord() {
    static const Record record{
        QStringLiteral("Connectors"),
        {Field{QStringLiteral("list"), QStringLiteral("One entry per connector type and direction"), {}, {}, {}, 16}}};
    return record;
}

QString identityInstructions() {
    return QStringLiteral(
        "You read technical datasheets of professional video equipment. Answer only with facts written in the text.");
}

QString connectorInstructions() {
    return QStringLiteral(
        "You list the physical video, network, sync, USB and audio connectors of one device from its datasheet.\n"
        "Use only connectors written in the text, with the quantity written in the text.\n"
        "\"ref\" means genlock or reference sync. \"fiber\" means optical, SFP or QSFP ports.\n"
        "A loop-through counts as an output. Do not list power connectors, and ignore optional cards listed "
        "twice.");
}

QString identityPrompt(const QString& fileName, const QStringList& pages) {
    // Only the first two pages, cut at 2500 characters: the name of a product is expected at the
    // beginning.
    const QString excerpt = graphemePrefix(pages.mid(0, 2).join(QLatin1Char('\n')), 2500);
    return QStringLiteral("File name: ") + fileName + QStringLiteral("\n\nBeginning of the datasheet:\n") + excerpt;
}

// Asks two separate questions, identity then connectors, and a failed first one does not prevent
// the second. The last failure is the one left in aiProblem. An unavailable model leaves the rest
// of the result untouched, so the rules' findings remain.
void askModel(LocalModel& model, const QString& fileName, const QStringList& pages, Result& result) {
    if (const std::optional<QString> why = model.unavailable()) {
        result.aiProblem = *why;
        return;
    }
    if (const std::optional<Identity> id = model.identity(identityInstructions(), identityPrompt(fileName, pages))) {
        // A brand found by the text rules is kept; the model's own is used only when they found
        // none. The product name is taken even when empty, and fromPages() then falls back on the
        // file name.
        if (result.brand.isEmpty()) result.brand = trimmedHorizontal(id->brand);
        result.model = trimmedHorizontal(id->model);
        const bool known = identityRecord().field(QStringLiteral("category")).allows(id->category);
        result.category = known ? enumFromName<Category>(id->category) : std::nullopt;
    } else {
        result.aiProblem = identityProblem();
    }

    const QString excerpt = connectorExcerpt(pages, 6000);
    // No window worth asking about: the question is not put, and this is not reported as a
    // problem.
    if (excerpt.isEmpty()) return;
    const std::optional<Connectors> answer = model.connectors(connectorInstructions(), excerpt);
    if (!answer) {
        result.aiProblem = connectorsProblem();
        return;
    }
    // Indexed by the number of the signal, so the entries must follow the order of the Signal
    // enumeration, and a signal added there needs its pattern here.
    static const char* const kCheck[] = {"SDI",
                                         "HDMI",
                                         R"(DisplayPort|\bDP\b)",
                                         "Ethernet|RJ-?45|LAN|network",
                                         "fib(er|re)|optical|SFP|OPT",
                                         "genlock|reference|sync",
                                         "USB",
                                         "audio|XLR|SPDIF",
                                         "power",
                                         "DMX|RDM"};
    // What the records allow: entries past the list's length, and values outside their limits,
    // are dropped, as the model framework never gives them.
    const Field& list = connectorsRecord().field(QStringLiteral("list"));
    const Record& entry = connectorRecord();
    const Field& signalField = entry.field(QStringLiteral("signal"));
    const Field& directionField = entry.field(QStringLiteral("direction"));
    const Field& countField = entry.field(QStringLiteral("count"));
    QList<PortGroup> groups;
    for (const Connector& c : answer->list.mid(0, list.maximumCount.value_or(int(answer->list.size())))) {
        if (!signalField.allows(c.signal) || !directionField.allows(c.direction) || !countField.allows(c.count))
            continue;
        const std::optional<Signal> signal = enumFromName<Signal>(c.signal);
        const std::optional<PortDirection> direction = enumFromName<PortDirection>(c.direction);
        if (!signal || !direction) continue;
        // The answer must be backed by the text: a signal with no matching word in the excerpt is
        // dropped, however plausible it is.
        if (!found(QString::fromUtf8(kCheck[int(*signal)]), excerpt)) continue;
        auto same = std::find_if(groups.begin(), groups.end(), [&](const PortGroup& g) {
            return g.signal == *signal && g.direction == *direction;
        });
        // One group per signal and direction. A repeated entry keeps the larger count instead of
        // adding up: 2 then 4 HDMI inputs give 4.
        if (same != groups.end()) {
            same->count = std::max(same->count, c.count);
            continue;
        }
        PortGroup g;
        g.signal = *signal;
        g.direction = *direction;
        g.count = c.count;
        g.label = label(*signal) + suffix(*direction);
        groups << g;
    }
    result.ports = groups;
}

// ---------------------------------------------------------------- one read

Result fromPages(const QStringList& rawPages, const QString& fileName, const QStringList& brands, LocalModel& model,
                 const std::function<void(const QString&)>& progress) {
    // Cleaned before anything else, since every later step runs regular expressions or cuts on
    // this text.
    QStringList pages;
    for (const QString& page : rawPages)
        pages << validText(page);
    Result result;
    const QString text = pages.join(QLatin1Char('\n'));
    if (text.isEmpty()) {
        result.aiProblem = noTextProblem();
        return result;
    }
    measures(text, result);
    // The file name comes first so that the cut at 4000 characters cannot remove it; it often
    // carries the brand.
    const QString brandText =
        graphemePrefix(fileName + QLatin1Char('\n') + pages.mid(0, 2).join(QLatin1Char('\n')), 4000);
    result.brand = brandIn(brandText, brands);
    if (progress) progress(modelProgress());
    askModel(model, fileName, pages, result);

    const QList<PortGroup> listed = listedConnectors(text);
    // Three groups or more found by the rules are taken as the full list, and the model's answer
    // is set aside. Below that, the model only adds signals the rules did not see: with 2 HDMI
    // inputs listed, its 4 HDMI inputs are ignored but its 2 SDI outputs are added.
    if (listed.size() < 3) {
        QList<PortGroup> merged = listed;
        for (const PortGroup& g : result.ports)
            if (std::none_of(listed.begin(), listed.end(), [&](const PortGroup& l) { return l.signal == g.signal; }))
                merged << g;
        result.ports = merged;
    } else {
        result.ports = listed;
    }

    if (result.model.isEmpty()) result.model = withoutExtension(fileName);
    // Removes a brand repeated before the name: with brand "ABC", "ABC 200" becomes "200". The
    // space is required, so "ABC200" stays whole. This comes after the fallback above, so a name
    // taken from the file is shortened too.
    if (!result.brand.isEmpty() && result.model.toLower().startsWith(result.brand.toLower() + QLatin1Char(' '))) {
        const QString prefix = graphemePrefix(result.model, graphemeCount(result.brand) + 1);
        result.model = result.model.mid(prefix.size());
    }
    // A device that consumes power has an inlet, though neither the rules nor the model's record
    // lists one. It is added last, after the ports have been replaced, or it would be lost.
    if (result.powerW && *result.powerW > 0 &&
        std::none_of(result.ports.begin(), result.ports.end(), [](const PortGroup& g) { return g.signal == Signal::power; })) {
        PortGroup mains;
        mains.signal = Signal::power;
        mains.direction = PortDirection::input;
        mains.count = 1;
        mains.label = QStringLiteral("Secteur");
        result.ports << mains;
    }
    return result;
}

} // namespace zr::Datasheet
