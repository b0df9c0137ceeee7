#pragma once

// The view tabs of the editor's main area. A tab is known by its French title: the title is its
// stored form and its identity, and only the exact title gives the tab back.

#include <QList>
#include <QString>
#include <optional>

namespace zr {

// In the order they are shown; a new project window starts on `front`.
enum class Tab { front, rear, view3D, side, links, cables, network };

QList<Tab> allTabs();
QString title(Tab tab);
// The tab with exactly this title (case and accents count), or nothing.
std::optional<Tab> tabFromTitle(const QString& title);

// The face a tab works on: the rear face on the rear elevation, the front face everywhere else.
inline bool isRearFace(Tab tab) {
    return tab == Tab::rear;
}
// Only the two elevations take drops, arrows and the delete key.
inline bool isElevation(Tab tab) {
    return tab == Tab::front || tab == Tab::rear;
}

inline size_t qHash(Tab tab, size_t seed = 0) {
    return ::qHash(title(tab), seed);
}

} // namespace zr
