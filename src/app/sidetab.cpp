/*
 * One static table holds the stored name, title, icon and colour of the sidebar's tabs, and the
 * functions here read from it, by index for a known tab or by search for a stored name.
 */
#include "app/sidetab.h"

namespace zr {

const QList<SideTabInfo>& sideTabTable() {
    static const QList<SideTabInfo> table = {
        {SideTab::library, "library", "Biblio", "books.vertical", 0.85, 0.5, 1.0},
        {SideTab::rack, "rack", "Rack", "server.rack", 0.25, 0.85, 0.95},
        {SideTab::edit, "edit", "Édition", "hand.point.up.left", 1.0, 0.8, 0.25},
        {SideTab::result, "result", "Résultat", "chart.bar.doc.horizontal", 0.4, 0.85, 0.45},
    };
    return table;
}

namespace {

const SideTabInfo& info(SideTab tab) {
    // The enum value is the row index, with no bounds check, so the rows must keep the enum's
    // order: SideTab::edit is 2 and reads the third row.
    return sideTabTable()[static_cast<int>(tab)];
}

} // namespace

QList<SideTab> allSideTabs() {
    QList<SideTab> out;
    for (const SideTabInfo& i : sideTabTable())
        out.append(i.tab);
    return out;
}

QString rawValue(SideTab tab) {
    return QString::fromLatin1(info(tab).raw);
}

std::optional<SideTab> sideTabFromRaw(const QString& raw) {
    for (const SideTabInfo& i : sideTabTable())
        if (raw == QLatin1String(i.raw)) return i.tab;
    return std::nullopt;
}

QString title(SideTab tab) {
    return QString::fromUtf8(info(tab).title);
}

QString iconName(SideTab tab) {
    return QString::fromLatin1(info(tab).icon);
}

QColor color(SideTab tab) {
    const SideTabInfo& i = info(tab);
    return QColor::fromRgbF(float(i.red), float(i.green), float(i.blue));
}

} // namespace zr
