/*
 * Fetches the PDF module's function table from the app's loader by name.
 */
#include "library/pdfmodule.h"

#include "app/module.h"

namespace zr::Datasheet::PdfModule {

const Table* table(QString* reason) { return zr::Module::table<Table>(name(), reason); }

} // namespace zr::Datasheet::PdfModule
