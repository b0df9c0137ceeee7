#pragma once

// Whether PNG bytes can go into the photo bank as they are, without decoding the picture: every
// chunk whole with its checksum right, a header a reader takes, and image data that inflates to
// exactly the rows the header declares, each row starting with a known filter. Checking costs the
// inflating alone (no unfiltering, no conversion of pixels), a fraction of a decoder's time.
//
// The verdicts follow what Qt's PNG reader (libpng) does with the same bytes: a picture called
// `broken` is one it refuses, and a `sound` one it reads (given the memory to hold its pixels, which
// Qt limits: the caller looks at that). Whatever libpng only warns about (an ancillary chunk's
// checksum, data after the last row, bytes after the end) or what this check does not look into is
// left to the decoder: `decode`.

#include <QByteArray>
#include <QSize>
#include <atomic>

namespace zr::PngCheck {

enum class Verdict {
    sound,   // the file is the picture and nothing else: it can be copied as it is
    decode,  // maybe readable, maybe not: the decoder decides, and what it reads is written again
    broken,  // a PNG reader refuses it
    stopped, // `stop` was set while checking
};

struct Result {
    Verdict verdict = Verdict::decode;
    QSize size; // as the header declares it, when it was read
};

// Checks `bytes` (a whole file); gives up soon after `stop` is set.
Result check(const QByteArray& bytes, const std::atomic<bool>* stop = nullptr);

} // namespace zr::PngCheck
