#pragma once

#include "model/model.h"

#include <QString>
#include <functional>

namespace zr {

// How a side panel changes the current rack: an undo title and a mutation, which the editor window
// applies as one undoable change of the project.
using RackEdit = std::function<void(const QString& title, std::function<void(Rack&)> mutation)>;

} // namespace zr
