#pragma once

#include <functional>

namespace zr {

// Qt's raster engine shares each fill of many spans out to its global thread pool when the paint is
// made on a thread outside that pool, and waits for the pieces: for a picture of hundreds of thin
// antialiased strokes the hand-overs cost several times the drawing itself. Runs `paint` on one of
// the pool's threads, where the engine fills on the spot, and returns once it is done; on the
// calling thread when that is one of the pool's already, or when the pool has no thread free.
// Only for paints on pictures (QImage): a widget is painted on the window's thread.
void paintOnPoolThread(const std::function<void()>& paint);

} // namespace zr
