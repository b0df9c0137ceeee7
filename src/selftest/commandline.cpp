/*
 * Turns the program's arguments into a Request and words the lines that the modes print. match()
 * tries the modes in the fixed order of kOrder, finds each one's option through optionText and
 * reads its values with the strict number parsers. The remaining functions only build text and
 * print nothing themselves.
 */
#include "selftest/commandline.h"

#include <QRegularExpression>

#include <cmath>

namespace zr::SelfTest {

namespace {

// The order is a priority: with several options present, the earliest mode here wins, wherever
// they stand on the command line. A new mode needs an entry here as well as in optionText, or
// match() never tries it.
constexpr Mode kOrder[] = {Mode::importPhotos, Mode::exportBundlePhotos, Mode::tidyPhotos, Mode::photoReport,
                           Mode::photoSheets,  Mode::analyseFiche,       Mode::selfTest};

} // namespace

QString optionText(Mode mode) {
    switch (mode) {
    case Mode::importPhotos: return QStringLiteral("--import-photos");
    case Mode::exportBundlePhotos: return QStringLiteral("--export-bundle-photos");
    case Mode::tidyPhotos: return QStringLiteral("--tidy-photos");
    case Mode::photoReport: return QStringLiteral("--photo-report");
    case Mode::photoSheets: return QStringLiteral("--photo-sheets");
    case Mode::analyseFiche: return QStringLiteral("--analyse-fiche");
    case Mode::selfTest: return QStringLiteral("--selftest");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<int> wholeNumber(const QString& text) {
    // Stricter than toInt(), which tolerates surrounding spaces. The check after it still matters:
    // "3000000000" fits the pattern but not an int.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> decimalNumber(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<Request> match(const QStringList& arguments) {
    for (const Mode mode : kOrder) {
        const qsizetype at = arguments.indexOf(optionText(mode));
        if (at < 0) continue;
        Request r;
        r.mode = mode;
        // The one mode without a value, so it may be the last argument; "--apply" counts anywhere
        // on the line.
        if (mode == Mode::tidyPhotos) {
            r.apply = arguments.contains(QStringLiteral("--apply"));
            return r;
        }
        // An option with nothing after it is passed over, and the later modes still get their
        // chance.
        if (at + 1 >= arguments.size()) continue;
        r.value = arguments[at + 1];
        // Starts with the value itself, so "value" is also the first item of "rest".
        r.rest = arguments.mid(at + 1);
        if (mode == Mode::exportBundlePhotos) {
            // Text that is not a number gives the fallback, while an absent argument keeps the
            // Request's own default. "out abc 0.7" after the option gives width 1100 and quality
            // 0.7.
            if (at + 2 < arguments.size()) r.maxWidth = wholeNumber(arguments[at + 2]).value_or(1100);
            if (at + 3 < arguments.size()) r.quality = decimalNumber(arguments[at + 3]).value_or(0.8);
        }
        return r;
    }
    return std::nullopt;
}

QString quotedList(const QStringList& names) {
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) out += QStringLiteral(", ");
        out += QLatin1Char('"');
        for (const QChar c : names[i]) {
            switch (c.unicode()) {
            case '"': out += QStringLiteral("\\\""); break;
            case '\\': out += QStringLiteral("\\\\"); break;
            case '\n': out += QStringLiteral("\\n"); break;
            case '\r': out += QStringLiteral("\\r"); break;
            case '\t': out += QStringLiteral("\\t"); break;
            case 0: out += QStringLiteral("\\0"); break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
                else
                    out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

QString importLine(int done, const QStringList& missed, const QStringList& unwritten, const QString& why) {
    QString line = QString::number(done) + QStringLiteral(" photos importées, non reconnues : ") + quotedList(missed);
    if (!unwritten.isEmpty()) {
        line += QStringLiteral(", non écrites : ") + quotedList(unwritten);
        // The reason appears only beside unwritten photos; without any, it is dropped.
        if (!why.isEmpty()) line += QStringLiteral(" (") + why + QLatin1Char(')');
    }
    return line;
}

// Whole units of 1024 bytes, rounded down: 2047 bytes read as 1 Ko. A negative size counts as 0.
QString bundleLine(int count, qint64 bytes) {
    return QString::number(count) + QStringLiteral(" photos, ") + QString::number(std::max<qint64>(bytes, 0) / 1024) +
           QStringLiteral(" Ko");
}

// The total is the number of names; the two counts in brackets are printed as given and not
// checked against it.
QStringList tidyLines(bool applied, int whiteBackgrounds, int trimmed, const QStringList& names) {
    QStringList lines;
    lines << (applied ? QStringLiteral("nettoyées") : QStringLiteral("à nettoyer")) + QStringLiteral(" : ") +
                 QString::number(names.size()) + QStringLiteral(" (fonds blancs ") + QString::number(whiteBackgrounds) +
                 QStringLiteral(", marges ") + QString::number(trimmed) + QLatin1Char(')');
    for (const QString& name : names) lines << QStringLiteral("  ") + name;
    return lines;
}

QString tidyBackupFailedLine(const QString& backupPath) {
    return QStringLiteral("Sauvegarde impossible dans « ") + backupPath +
           QStringLiteral(" » : aucune photo n'a été modifiée.");
}

} // namespace zr::SelfTest
