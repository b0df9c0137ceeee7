/*
 * Hands out the photo module's function table, or null when the caller's version differs from the
 * interface built here.
 */
#include "app/module.h"
#include "photos/module/parts.h"
#include "photos/photosmodule.h"

namespace {

const zr::PhotosModule kTable{
    zr::PhotosModuleParts::grabCut,
    zr::PhotosModuleParts::folderArchive,
    zr::PhotosModuleParts::openZip,
    zr::PhotosModuleParts::readZip,
    zr::PhotosModuleParts::closeZip,
};

} // namespace

ZR_MODULE_ENTRY {
    return version == zr::Module::kInterface ? &kTable : nullptr;
}
