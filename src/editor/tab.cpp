/*
 * One table ties tabs to titles, and the functions walk it: in order for the list, by tab for a
 * title, by exact text for the way back.
 */
#include "editor/tab.h"

#include <array>

namespace zr {

namespace {

struct TabInfo {
    Tab tab;
    const char* title; // UTF-8
};

constexpr std::array<TabInfo, 7> kTabs{{
    {Tab::front, "Avant"},
    {Tab::rear, "Arrière"},
    {Tab::view3D, "3D"},
    {Tab::side, "Coupe de côté"},
    {Tab::links, "Synoptique"},
    {Tab::cables, "Câbles"},
    {Tab::network, "Réseau IP"},
}};

} // namespace

QList<Tab> allTabs() {
    QList<Tab> out;
    for (const TabInfo& i : kTabs)
        out.append(i.tab);
    return out;
}

QString title(Tab tab) {
    for (const TabInfo& i : kTabs)
        if (i.tab == tab) return QString::fromUtf8(i.title);
    // Reached only when a tab has no row in kTabs, so a new enumerator needs one.
    return {};
}

std::optional<Tab> tabFromTitle(const QString& text) {
    for (const TabInfo& i : kTabs)
        if (text == QString::fromUtf8(i.title)) return i.tab;
    return std::nullopt;
}

} // namespace zr
