#include "library/fold.h"

namespace zr {

namespace {

bool isCombiningMark(QChar::Category c) {
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

bool isPlainAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

} // namespace

QString foldForSearch(const QString& text) {
    // Plain ASCII has nothing to decompose: only its case folds.
    if (isPlainAscii(text)) return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    // Walk by code point so that marks outside the basic plane are recognised too.
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t code = decomposed.at(i).isHighSurrogate() && i + 1 < decomposed.size() &&
                                      decomposed.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1))
                                  : decomposed.at(i).unicode();
        const qsizetype width = code > 0xFFFF ? 2 : 1;
        if (!isCombiningMark(QChar::category(code))) kept.append(decomposed.mid(i, width));
        i += width;
    }
    return kept.toCaseFolded();
}

} // namespace zr
