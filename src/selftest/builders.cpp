/*
 * Builds minimal racks and devices for the self-test series and renders a rack's elevation to a
 * picture. shotOfRack fixes the view's options and zoom, takes its style from pictureStyle and
 * passes the painting to shot().
 */
#include "selftest/builders.h"

#include "app/settings.h"
#include "elevation/rackdrawing.h"
#include "selftest/harness.h"

#include <QPainter>

namespace zr::SelfTest {

Rack plainRack(const QString& name, int units, int bays, double depth) {
    Rack r;
    r.name = name;
    r.units = units;
    r.bays = bays;
    r.depthMM = depth;
    return r;
}

Device plainDevice(const DeviceSpec& spec, const QString& name, int bay, int u) {
    Device d;
    d.spec = spec;
    d.name = name;
    d.bay = bay;
    d.u = u;
    return d;
}

DrawStyle pictureStyle() {
    DrawStyle style = DrawStyle::fromSettings(AppSettings::shared(), ColorScheme::dark);
    // Set explicitly, so the pictures are dark whatever scheme fromSettings() leaves in the style.
    style.scheme = ColorScheme::dark;
    return style;
}

void shotOfRack(const Rack& rack, bool rearView, const QString& folder, const QString& name) {
    RackDrawing drawing;
    drawing.rack = rack;
    drawing.rearView = rearView;
    drawing.metrics.zoom = 1.0;
    drawing.options = DisplayOptions{true, true, true};
    const DrawStyle style = pictureStyle();
    // The size is asked only once rack, zoom and options are filled in.
    shot([&](QPainter& p) { Elevation::paint(p, drawing, style); }, drawing.size(), folder, name);
}

} // namespace zr::SelfTest
