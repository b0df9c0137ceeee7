#pragma once

// The automatic cabling as the program did it before, to compare the program's against.

#include "model/model.h"

namespace zr::previous {

int flowRank(Category category);
int autoCable(Rack& rack);

} // namespace zr::previous
