/*
 * Asks the shared module loader for the table registered as "photos", typed as PhotosModule.
 */
#include "photos/photosmodule.h"

#include "app/module.h"

namespace zr {

const PhotosModule* PhotosModule::get() {
    return Module::table<PhotosModule>(QStringLiteral("photos"));
}

} // namespace zr
