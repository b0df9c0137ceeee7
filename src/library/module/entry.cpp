// The entry of the PDF module: its table, for a loader of the same interface version.

#include "app/module.h"
#include "library/module/parts.h"

namespace {

using namespace zr::Datasheet::PdfModule;

const Table kTable{Parts::openFile, Parts::openData,  Parts::close,  Parts::pageCount, Parts::pageText,
                   Parts::pageSize, Parts::render,    Parts::recognise, Parts::images, Parts::pageCost};

} // namespace

ZR_MODULE_ENTRY { return version == zr::Module::kInterface ? &kTable : nullptr; }
