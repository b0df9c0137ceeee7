#pragma once

namespace zr {

// The editor's view tabs, in the order they are shown; a new project window starts on `front`.
enum class Tab { front, rear, view3D, side, links, cables, network };

} // namespace zr
