#pragma once

// The lists the library panel shows, computed from the user's models and the catalogue.

#include "library/filter.h"
#include "model/model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zr::LibraryLists {

// The user's models in stored order, then the catalogue in its order; duplicates kept.
QList<DeviceSpec> libraryList(const QList<DeviceSpec>& userItems, const QList<DeviceSpec>& builtin);

// Every non-empty brand once (case counts), in the file browser's order.
QStringList brands(const QList<DeviceSpec>& list);

// The models whose identifier is starred, in list order.
QList<DeviceSpec> favorites(const QList<DeviceSpec>& list, const QSet<QString>& favorites);

// For each recent identifier, newest first, the first model of the list with it; stale ones skipped.
QList<DeviceSpec> recents(const QList<DeviceSpec>& list, const QStringList& recents);

// The models of `list` of one category, in list order.
QList<DeviceSpec> ofCategory(const QList<DeviceSpec>& list, Category category);

// How many models (first occurrence of each identifier) of a real brand still have an estimated
// depth, weight or power.
qsizetype unverifiedCount(const QList<DeviceSpec>& list);

// A model made from scratch: new identifier, empty names, 1 U, 300 mm, 3 kg, 50 W.
DeviceSpec newModel();

// A built-in model turned into an editable user model: only the identifier changes.
DeviceSpec editableCopy(const DeviceSpec& spec);

// The second line of a model row: "Brand · 50 W · 3,5 kg" ("Rack" without a brand).
QString rowCaption(const DeviceSpec& spec);

} // namespace zr::LibraryLists
