#pragma once

// The texts and choices of the verification sheet and of the batch import of datasheets.

#include "library/checks.h"
#include "library/datasheet.h"
#include "model/model.h"

#include <QList>
#include <QString>

namespace zr {

namespace VerifyRules {

// The rows whose "brand model" holds the search as one piece, ignoring case; "" keeps every row.
QList<LibraryChecks::Row> searched(const QList<LibraryChecks::Row>& rows, const QString& search);
// "0 produit", "1 produit", "2 produits".
QString countText(qsizetype count);

} // namespace VerifyRules

namespace BatchRules {

// A result worth a model: a model name, a port group or a height.
bool usable(const Datasheet::Result& result);
// A new user model from a result: fresh identifier and defaults, then the result applied.
DeviceSpec specFrom(const Datasheet::Result& result);
// Why a read gave nothing: its sentence, else "Fiche illisible.".
QString problemOf(const Datasheet::Result& result);
// "2 U · 350 mm · 4,2 kg · 45 W · 7 ports"; a value no whole number stands for shows "–".
QString summary(const DeviceSpec& spec);
// "Importer 1 fiche", "Importer 2 fiches".
QString importText(qsizetype included);
// "Lecture en cours…" while reading, then "N fiche(s) à importer".
QString statusText(bool finished, qsizetype included);

} // namespace BatchRules

} // namespace zr
