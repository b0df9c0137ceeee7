/*
 * Decides which device models a search and its filters keep. The query's words and the models'
 * texts go through the same fold, so that plain containment ignores accents and case.
 * LibrarySearch holds the folded texts beside the models, so a new query folds just its own words.
 */
#include "library/filter.h"

#include "library/fold.h"

namespace zr {

bool LibraryFilter::isActive() const {
    return !search.isEmpty() || brand.has_value() || height.has_value() || favoritesOnly;
}

bool LibraryFilter::keeps(const DeviceSpec& spec, const QSet<QString>& favorites) const {
    return LibraryMatcher(*this).keeps(spec, foldForSearch(searchedText(spec)), favorites);
}

QString searchedText(const DeviceSpec& spec) {
    return spec.displayName() + QLatin1Char(' ') + label(spec.category);
}

QStringList searchWords(const QString& search) {
    // Split before folding: a no-break space folds to a plain one but does not part two words
    // here.
    QStringList words = search.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word = foldForSearch(word);
    return words;
}

// `m_words` reads `m_filter`, which must therefore stay declared first.
LibraryMatcher::LibraryMatcher(LibraryFilter filter)
    : m_filter(std::move(filter)), m_words(searchWords(m_filter.search)) {}

bool LibraryMatcher::keeps(const DeviceSpec& spec, QStringView foldedText,
                           const QSet<QString>& favorites) const {
    // Words may match in any order and inside longer words; no words keep everything.
    for (const QString& word : m_words)
        if (!foldedText.contains(word)) return false;
    if (m_filter.brand && spec.brand.compare(*m_filter.brand, Qt::CaseInsensitive) != 0) return false;
    if (m_filter.height) {
        const int h = *m_filter.height;
        // With 5, a 7 U model passes; with 6, it does not.
        if (h == 5 ? spec.units < 5 : spec.units != h) return false;
    }
    if (m_filter.favoritesOnly && !favorites.contains(spec.id)) return false;
    return true;
}

LibrarySearch::LibrarySearch(QList<DeviceSpec> specs) : m_specs(std::move(specs)) {
    m_folded.reserve(m_specs.size());
    for (const DeviceSpec& spec : m_specs)
        m_folded.append(foldForSearch(searchedText(spec)));
}

QList<qsizetype> LibrarySearch::matching(const LibraryFilter& filter, const QSet<QString>& favorites) const {
    const LibraryMatcher matcher(filter);
    QList<qsizetype> kept;
    for (qsizetype i = 0; i < m_specs.size(); ++i)
        if (matcher.keeps(m_specs[i], m_folded[i], favorites)) kept.append(i);
    return kept;
}

} // namespace zr
