#include "selftest/dispatch.h"

#include "photos/photostore.h"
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

} // namespace

std::optional<int> run(const Request& request) {
    switch (request.mode) {
    case Mode::photoReport:
        printLine(writePhotoReport(request.value, reportModels(), PhotoStore::shared()));
        return 0;
    case Mode::photoSheets:
        printLine(writePhotoSheets(request.value, reportModels(), PhotoStore::shared()));
        return 0;
    case Mode::selfTest:
        runAll(request.value);
        return failures() > 0 ? 1 : 0;
    case Mode::importPhotos:
    case Mode::exportBundlePhotos:
    case Mode::tidyPhotos:
    case Mode::analyseFiche:
        // Not built yet: the editor starts.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace zr::SelfTest
