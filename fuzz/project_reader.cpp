/*
 * Decodes the input, encodes the result and decodes that again, aborting when a step after the
 * first fails or the two projects differ.
 */
#include "model/coding.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

// Feeds arbitrary bytes to the project reader. Whatever it accepts must write back and read back
// to the same project.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Wraps the fuzzer's buffer without copying it, so bytes must not outlive this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = zr::decodeProject(bytes);
    if (!first) {
        // Refusing the input is fine, but only with a message: an empty error aborts.
        if (first.error().isEmpty()) std::abort();
        return 0;
    }
    const auto encoded = zr::encodeProject(first.value(), false);
    if (!encoded) {
        std::fprintf(stderr, "encode failed: %s\n", qPrintable(encoded.error()));
        std::abort();
    }
    const auto second = zr::decodeProject(encoded.value());
    if (!second) {
        std::fprintf(stderr, "re-read failed: %s\n", qPrintable(second.error()));
        std::abort();
    }
    const zr::Project& a = first.value();
    const zr::Project& b = second.value();
    if (!(a.uid == b.uid && a.formatVersion == b.formatVersion && a.racks == b.racks &&
          a.versions == b.versions && a.info == b.info))
        std::abort();
    return 0;
}
