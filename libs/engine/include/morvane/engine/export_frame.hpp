// The frame size and rate every H.264 encode starts from. The encoder works on 4:2:0 frames, so
// width and height must be even: even_frame_size makes any format encodable.
#pragma once

#include <cstdint>

#include "morvane/models/project.hpp"

namespace morvane::engine {

struct ExportFrameFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    models::Rational frame_rate;
    bool operator==(const ExportFrameFormat&) const = default;
};

// The project's canvas size and the timeline's frame rate. Reads only. Any thread holding the
// project.
ExportFrameFormat export_frame_format(const models::Project& project);

// Each side with its lowest bit cleared and at least 2 (so 0 and 1 become 2, 1919 becomes 1918);
// the rate is kept. Applying it twice changes nothing more.
ExportFrameFormat even_frame_size(ExportFrameFormat format) noexcept;

}  // namespace morvane::engine
