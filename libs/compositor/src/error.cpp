#include "morvane/compositor/error.hpp"

#include <fmt/format.h>

namespace morvane::compositor {

std::string CompositorError::message() const {
    switch (kind_) {
        case Kind::NoAdapter: return "no GPU adapter available: " + message_;
        case Kind::RequestDevice: return "failed to request GPU device: " + message_;
        case Kind::InvalidCanvas: return fmt::format("invalid canvas dimensions: {}x{}", width_, height_);
        case Kind::UnsupportedFrame: return "unsupported frame format: " + message_;
        case Kind::MalformedFrame: return "malformed frame: " + message_;
        case Kind::BufferMap: return "GPU buffer map failed";
        case Kind::GpuCall: return "GPU call failed: " + message_ + " returned " + result_;
        case Kind::DeviceLost: return "GPU device lost: " + message_ + " returned " + result_;
    }
    return message_;
}

}  // namespace morvane::compositor
