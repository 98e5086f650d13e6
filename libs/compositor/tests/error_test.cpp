#include <gtest/gtest.h>

#include "morvane/compositor/error.hpp"

namespace morvane::compositor {
namespace {

struct ErrorCase {
    CompositorError error;
    CompositorError::Kind kind;
    const char* text;
};

class ErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorText, IsTheKindsPrefixAndItsMessage) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.message(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ErrorText,
    ::testing::Values(
        ErrorCase{CompositorError::no_adapter("VK_ERROR_INCOMPATIBLE_DRIVER"), CompositorError::Kind::NoAdapter,
                  "no GPU adapter available: VK_ERROR_INCOMPATIBLE_DRIVER"},
        ErrorCase{CompositorError::request_device("VK_ERROR_FEATURE_NOT_PRESENT"), CompositorError::Kind::RequestDevice,
                  "failed to request GPU device: VK_ERROR_FEATURE_NOT_PRESENT"},
        ErrorCase{CompositorError::invalid_canvas(0, 1080), CompositorError::Kind::InvalidCanvas,
                  "invalid canvas dimensions: 0x1080"},
        ErrorCase{CompositorError::unsupported_frame("D3D12 surface import is unavailable on this device"),
                  CompositorError::Kind::UnsupportedFrame,
                  "unsupported frame format: D3D12 surface import is unavailable on this device"},
        ErrorCase{CompositorError::malformed_frame("rgba bitmap is 0x10"), CompositorError::Kind::MalformedFrame,
                  "malformed frame: rgba bitmap is 0x10"},
        ErrorCase{CompositorError::buffer_map(), CompositorError::Kind::BufferMap, "GPU buffer map failed"},
        ErrorCase{CompositorError::gpu_call("vkAllocateMemory", "VK_ERROR_OUT_OF_DEVICE_MEMORY"),
                  CompositorError::Kind::GpuCall,
                  "GPU call failed: vkAllocateMemory returned VK_ERROR_OUT_OF_DEVICE_MEMORY"},
        ErrorCase{CompositorError::device_lost("vkQueueSubmit2"), CompositorError::Kind::DeviceLost,
                  "GPU device lost: vkQueueSubmit2 returned VK_ERROR_DEVICE_LOST"}));

}  // namespace
}  // namespace morvane::compositor
