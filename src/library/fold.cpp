#include "library/fold.h"

#include <QVarLengthArray>
#include <array>

namespace zr {

namespace {

bool isCombiningMark(QChar::Category c) {
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

// The fold of any text, the long way.
QString foldSlowly(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    // Walk by code point so that marks outside the basic plane are recognised too.
    const qsizetype n = decomposed.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < n && decomposed.at(i + 1).isLowSurrogate()) {
            const QChar low = decomposed.at(i + 1);
            if (!isCombiningMark(QChar::category(QChar::surrogateToUcs4(c, low)))) {
                kept.append(c);
                kept.append(low);
            }
            ++i;
        } else if (!isCombiningMark(c.category())) {
            kept.append(c);
        }
    }
    return kept.toCaseFolded();
}

// Decomposition, marks and case all work code point by code point, so a text folds as the
// concatenation of its characters' folds. The Latin letters of French and its neighbours are
// folded once, into this table; other characters take the long way.
constexpr char16_t kTableEnd = 0x0250;

struct Folded {
    std::array<char16_t, 4> units{};
    quint8 size = 0;
};

const std::array<Folded, kTableEnd>& latinTable() {
    static const std::array<Folded, kTableEnd> table = [] {
        std::array<Folded, kTableEnd> t{};
        for (char16_t c = 0; c < kTableEnd; ++c) {
            const QString f = c < 0x80 ? QString(QChar(c)).toCaseFolded() : foldSlowly(QString(QChar(c)));
            Folded& entry = t[c];
            // Every fold in this range is short; a longer one would take the long way.
            entry.size = f.size() <= qsizetype(entry.units.size()) ? quint8(f.size()) : quint8(0xFF);
            for (qsizetype i = 0; i < f.size() && i < qsizetype(entry.units.size()); ++i)
                entry.units[size_t(i)] = f.at(i).unicode();
        }
        return t;
    }();
    return table;
}

} // namespace

QString foldForSearch(const QString& text) {
    const auto& table = latinTable();
    const auto inTable = [&](char16_t c) { return c < kTableEnd && table[c].size != 0xFF; };
    QVarLengthArray<char16_t, 256> out;
    out.reserve(text.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = units[i];
        if (c < 0x80) {
            out.append(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c);
            ++i;
        } else if (inTable(c)) {
            const Folded& f = table[c];
            out.append(f.units.data(), f.size);
            ++i;
        } else {
            // A run of characters outside the table, folded together.
            qsizetype end = i + 1;
            while (end < n && !inTable(units[end]))
                ++end;
            const QString folded = foldSlowly(QStringView(units + i, end - i));
            out.append(reinterpret_cast<const char16_t*>(folded.utf16()), folded.size());
            i = end;
        }
    }
    return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

} // namespace zr
