// The one error of the compositor: a kind and its payload, displayed as the kind's fixed text.
// A refused GPU call ends the frame with the call's name and result; a lost device also ends the
// compositor, whose owner then builds a new context and compositor.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace morvane::compositor {

class CompositorError {
public:
    enum class Kind {
        NoAdapter,
        RequestDevice,
        InvalidCanvas,
        UnsupportedFrame,
        MalformedFrame,
        BufferMap,
        GpuCall,
        DeviceLost
    };

    static CompositorError no_adapter(std::string m) { return {Kind::NoAdapter, std::move(m)}; }
    static CompositorError request_device(std::string m) { return {Kind::RequestDevice, std::move(m)}; }
    static CompositorError invalid_canvas(std::uint32_t width, std::uint32_t height) {
        CompositorError e{Kind::InvalidCanvas, {}};
        e.width_ = width;
        e.height_ = height;
        return e;
    }
    static CompositorError unsupported_frame(std::string m) { return {Kind::UnsupportedFrame, std::move(m)}; }
    static CompositorError malformed_frame(std::string m) { return {Kind::MalformedFrame, std::move(m)}; }
    static CompositorError buffer_map() { return {Kind::BufferMap, {}}; }
    // `call` is the GPU function ("vkAllocateMemory"), `result` its result ("VK_ERROR_OUT_OF_DEVICE_MEMORY").
    static CompositorError gpu_call(std::string call, std::string result) {
        CompositorError e{Kind::GpuCall, std::move(call)};
        e.result_ = std::move(result);
        return e;
    }
    static CompositorError device_lost(std::string call) {
        CompositorError e{Kind::DeviceLost, std::move(call)};
        e.result_ = "VK_ERROR_DEVICE_LOST";
        return e;
    }

    Kind kind() const noexcept { return kind_; }
    // The message after the kind's prefix (empty for InvalidCanvas and BufferMap); the call's
    // name for GpuCall and DeviceLost.
    const std::string& detail() const noexcept { return message_; }
    // The call's result for GpuCall and DeviceLost.
    const std::string& result() const noexcept { return result_; }
    // The canvas size of InvalidCanvas.
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

    std::string message() const;

    bool operator==(const CompositorError&) const = default;

private:
    CompositorError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
    std::string result_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace morvane::compositor
