#pragma once

// The photo menu of one library model: edit either photo, choose a file for either side, remove
// either photo. What it offers is read from the photo bank each time it is filled.

#include "model/model.h"
#include "photos/photostore.h"

#include <QString>
#include <functional>

class QMenu;
class QWidget;

namespace zr {

struct PhotoButtons {
    // Opens the photo editor on that model and side.
    using Opener = std::function<void(const DeviceSpec& spec, PhotoStore::Side side)>;

    // Appends the items to `menu`: "Éditer la photo…", "Éditer la photo arrière…", a separator,
    // "Photo de façade…", "Photo arrière…", then "Retirer la photo de façade" and "Retirer la photo
    // arrière" for the sides the bank has a photo of (the user's or a shipped one). Without an
    // opener, the edit items open a photo editor window on `store`.
    static void fill(QMenu& menu, const DeviceSpec& spec, PhotoStore& store, Opener openEditor = {});
};

} // namespace zr
