#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "morvane/compositor/error.hpp"

namespace morvane::compositor {
namespace {

struct ErrorCase {
    const char* name;
    CompositorError error;
    CompositorError::Kind kind;
    const char* text;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorText, IsTheKindsPrefixAndItsMessage) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorText,
    ::testing::Values(
        ErrorCase{"no_adapter", CompositorError::no_adapter("VK_ERROR_INCOMPATIBLE_DRIVER"),
                  CompositorError::Kind::NoAdapter, "no GPU adapter available: VK_ERROR_INCOMPATIBLE_DRIVER"},
        ErrorCase{"request_device", CompositorError::request_device("VK_ERROR_FEATURE_NOT_PRESENT"),
                  CompositorError::Kind::RequestDevice, "failed to request GPU device: VK_ERROR_FEATURE_NOT_PRESENT"},
        ErrorCase{"invalid_canvas", CompositorError::invalid_canvas(0, 1080), CompositorError::Kind::InvalidCanvas,
                  "invalid canvas dimensions: 0x1080"},
        ErrorCase{"unsupported_frame",
                  CompositorError::unsupported_frame("D3D12 surface import is unavailable on this device"),
                  CompositorError::Kind::UnsupportedFrame,
                  "unsupported frame format: D3D12 surface import is unavailable on this device"},
        ErrorCase{"malformed_frame", CompositorError::malformed_frame("rgba bitmap is 0x10"),
                  CompositorError::Kind::MalformedFrame, "malformed frame: rgba bitmap is 0x10"},
        ErrorCase{"buffer_map", CompositorError::buffer_map(), CompositorError::Kind::BufferMap,
                  "GPU buffer map failed"},
        ErrorCase{"gpu_call", CompositorError::gpu_call("vkAllocateMemory", "VK_ERROR_OUT_OF_DEVICE_MEMORY"),
                  CompositorError::Kind::GpuCall,
                  "GPU call failed: vkAllocateMemory returned VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        ErrorCase{"device_lost", CompositorError::device_lost("vkQueueSubmit2"), CompositorError::Kind::DeviceLost,
                  "GPU device lost: vkQueueSubmit2 returned VK_ERROR_DEVICE_LOST"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace morvane::compositor
