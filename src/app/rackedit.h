#pragma once

#include "model/model.h"

#include <QString>
#include <functional>

namespace zr {

// How a view changes the current rack: an undo title and a mutation of the rack. The editor window
// turns it into one change of the document; views never hold a copy of the project.
using RackEdit = std::function<void(const QString& title, std::function<void(Rack&)> mutation)>;

} // namespace zr
