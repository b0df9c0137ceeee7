#include "selftest/dispatch.h"

#include "library/catalogue.h"
#include "photos/photostore.h"
#include "selftest/analyse.h"
#include "selftest/harness.h"
#include "selftest/photoreport.h"
#include "selftest/series.h"

#include <cstdio>

namespace zr::SelfTest {

namespace {

void printLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// A writing mode's end: its line when every file is on the disk; otherwise the reasons have been
// said on standard error, and the run is not a success.
int finish(const Written& written) {
    if (!written.complete) return 1;
    printLine(written.line);
    return 0;
}

} // namespace

int run(const Request& request) {
    switch (request.mode) {
    case Mode::photoReport:
        return finish(writePhotoReport(request.value, reportModels(), PhotoStore::shared()));
    case Mode::photoSheets:
        return finish(writePhotoSheets(request.value, reportModels(), PhotoStore::shared()));
    case Mode::selfTest:
        runAll(request.value);
        return failures() > 0 ? 1 : 0;
    case Mode::importPhotos: {
        // The user's models first: where a name fits several, the user's own wins.
        const PhotoStore::FolderImport result =
            PhotoStore::shared().importImages(request.value, reportModels());
        printLine(importLine(result.done, result.missed, result.unwritten, result.writeFailure));
        // A photo that could not be written is named apart, with the reason, said on standard error too.
        if (!result.writeFailure.isEmpty()) {
            complain(result.writeFailure);
            return 1;
        }
        return 0;
    }
    case Mode::exportBundlePhotos: {
        const PhotoStore::BundleExport result =
            PhotoStore::shared().exportBundle(request.value, request.maxWidth, request.quality);
        if (result.writeError) {
            complain(*result.writeError);
            return 1;
        }
        printLine(bundleLine(result.count, result.bytes));
        return 0;
    }
    case Mode::tidyPhotos: {
        PhotoStore& store = PhotoStore::shared();
        const PhotoStore::Tidy result = store.tidy(!request.apply, store.tidyBackupPath());
        for (const QString& line :
             tidyLines(request.apply, result.whiteBackgrounds, result.trimmed, result.names))
            printLine(line);
        if (result.backupFailed) {
            // Nothing was changed: saying "0 cleaned" alone would read as a bank with nothing to do.
            printLine(tidyBackupFailedLine(store.tidyBackupPath()));
            return 1;
        }
        // A photo that could not be rewritten is as it was: each one is named with its reason.
        for (const QString& refused : result.writeErrors)
            complain(refused);
        return result.writeErrors.isEmpty() ? 0 : 1;
    }
    case Mode::analyseFiche:
        return analyseDatasheets(datasheetFiles(request.rest), distinctBrands(BuiltinLibrary::all()),
                                 [](const QByteArray& block) {
                                     std::fwrite(block.constData(), 1, size_t(block.size()), stdout);
                                     std::fflush(stdout);
                                 });
    }
    return 0;
}

} // namespace zr::SelfTest
