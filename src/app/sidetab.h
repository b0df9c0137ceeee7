#pragma once

// The four tabs of the editor's sidebar.

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace zr {

enum class SideTab { library, rack, edit, result };

struct SideTabInfo {
    SideTab tab;
    const char* raw;   // stored name, also the tab's identifier
    const char* title; // UTF-8
    const char* icon;  // symbol name
    double red, green, blue;
};

// One line per tab, in display order.
const QList<SideTabInfo>& sideTabTable();

QList<SideTab> allSideTabs();
QString rawValue(SideTab tab);
// The tab whose raw value is exactly the text (case counts), or nothing.
std::optional<SideTab> sideTabFromRaw(const QString& raw);
QString title(SideTab tab);
QString iconName(SideTab tab);
QColor color(SideTab tab);

} // namespace zr
