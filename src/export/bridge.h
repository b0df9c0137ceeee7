#pragma once

// What the sibling applications of the family take from a rack. Rules only: the model and Qt Core.

#include "model/model.h"

namespace zr::Bridge {

// The outer size of one bay's flight case, in millimetres.
struct CaseSize {
    double l = 0; // length: front to back
    double w = 0; // width
    double h = 0; // height
    friend bool operator==(const CaseSize&, const CaseSize&) = default;
};

// The flight case of a bay: its depth plus 190 mm, the width of a 19-inch case, and its height in U
// plus 4 mm of rails and 26 mm of lids. Bays past the per-bay lists take the rack's own height and
// depth.
CaseSize caseSize(const Rack& rack, int bay);

} // namespace zr::Bridge
