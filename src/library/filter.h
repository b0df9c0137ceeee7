#pragma once

// The search and filters of the device library lists.

#include "model/model.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace zr {

struct LibraryFilter {
    QString search;               // the query as typed, words separated by spaces
    std::optional<QString> brand; // only this brand (case ignored, accents not)
    std::optional<int> height;    // only this height in U; 5 stands for 5 U and more
    bool favoritesOnly = false;   // only starred models

    // Something narrows the list; a search of spaces alone counts.
    bool isActive() const;

    // Whether the model passes every part of the filter: each word of the search is contained,
    // accents and case ignored, in the model's searched text; then brand, height and favourites.
    bool keeps(const DeviceSpec& spec, const QSet<QString>& favorites) const;

    friend bool operator==(const LibraryFilter&, const LibraryFilter&) = default;
};

// The text a search looks through: the display name, one space and the category's French label.
QString searchedText(const DeviceSpec& spec);

// The words of a search: split at U+0020 only, empty pieces dropped, each folded.
QStringList searchWords(const QString& search);

// A filter prepared for many models: the search is folded once, and the caller passes each model's
// folded searched text (`foldForSearch(searchedText(spec))`), which it may keep between searches.
// Keeps exactly the models that `LibraryFilter::keeps` keeps.
class LibraryMatcher {
public:
    explicit LibraryMatcher(LibraryFilter filter);

    bool keeps(const DeviceSpec& spec, QStringView foldedText, const QSet<QString>& favorites) const;

private:
    LibraryFilter m_filter;
    QStringList m_words;
};

// Models with their folded searched texts, for the lists that filter them at every keystroke.
class LibrarySearch {
public:
    LibrarySearch() = default;
    explicit LibrarySearch(QList<DeviceSpec> specs);

    const QList<DeviceSpec>& specs() const { return m_specs; }
    // The positions in `specs()` of the models the filter keeps, in order.
    QList<qsizetype> matching(const LibraryFilter& filter, const QSet<QString>& favorites) const;

private:
    QList<DeviceSpec> m_specs;
    QStringList m_folded;
};

} // namespace zr
