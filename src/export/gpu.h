#pragma once

// Whether this machine can draw the 3D model: an OpenGL context can be made (probed once per process,
// on the main thread, after the application object exists). Under the "offscreen" and "minimal"
// platforms Qt Quick would draw with its software renderer, which shows no 3D: no GPU there.
// Without a GPU there are no snapshots, no 3D cover page, and the 3D tab says so in a sentence.

#include <QString>

namespace zr::Gpu {

bool available();
// Starts loading the OpenGL driver on a thread of its own, so that available(), asked a little
// later, answers without waiting for all of it. False when the answer is already known to be no
// (under "offscreen" and "minimal", or once probed without success).
bool warmUp();
// Whether the loading warmUp() started is over (true when none was started): available() then
// answers without waiting for the driver.
bool warmedUp();

// Whether that OpenGL runs on hardware: its renderer is not one of Mesa's software rasterisers
// ("llvmpipe", "softpipe"). False without a GPU.
bool hardware();
// The OpenGL renderer's name, empty without a GPU.
QString renderer();

// What the 3D tab says instead of its view.
inline QString unavailableText() {
    return QStringLiteral("La vue 3D demande une carte graphique (OpenGL), absente sur cette machine.");
}

// A seam for tests: force the answer to "no GPU" (true) or back to the probe (false).
void forceUnavailable(bool off);

struct ForceOff {
    ForceOff() { forceUnavailable(true); }
    ~ForceOff() { forceUnavailable(false); }
    ForceOff(const ForceOff&) = delete;
    ForceOff& operator=(const ForceOff&) = delete;
};

} // namespace zr::Gpu
