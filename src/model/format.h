#pragma once

#include "model/enums.h"

#include <QString>
#include <optional>
#include <utility>

namespace zr {

// A picture format typed by the user ("4K60", "1080i50"). fps is the number as written.
struct VideoFormat {
    int width = 0;
    int height = 0;
    double fps = 0;
    bool interlaced = false;

    static std::optional<VideoFormat> parse(const QString& text);
    // Pixels per second; an interlaced format written with its field rate counts half.
    double pixelRate() const;
    // The best format a link of that signal and rate level carries: its name and the format.
    static std::optional<std::pair<QString, VideoFormat>> capacity(Signal signal, double level);

    friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

} // namespace zr
