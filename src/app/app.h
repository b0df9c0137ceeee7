#pragma once

#include <QString>

namespace zr {

// The program's own folder for its files ("ZelvarRack" in the user's data folder). Not created here.
QString supportFolderPath();

} // namespace zr
