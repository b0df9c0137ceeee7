#pragma once

// How the checks of the power module make their findings. Not part of the module's public face.

#include "model/model.h"

namespace zr::power {

// A fresh random (version 4) identifier. Taken from the process's seeded generator: a check can
// produce hundreds of findings, and asking the system for each one would cost more than the check.
QUuid freshId();

inline Finding makeFinding(Finding::Level level, QString title, QString detail,
                           std::optional<QUuid> device = std::nullopt) {
    return Finding{freshId(), level, std::move(title), std::move(detail), device};
}

} // namespace zr::power
