/*
 * Hands the picture to the photos module's segmentation; without a module or a result, gives
 * nothing.
 */
#include "photos/cutout.h"

#include "photos/photosmodule.h"

namespace zr {

std::optional<QImage> GrabCutCutout::cut(const QImage& image) const {
    const PhotosModule* module = PhotosModule::get();
    QImage subject;
    if (!module || !module->grabCut(image, &subject)) return std::nullopt;
    return subject;
}

} // namespace zr
