#include "decode_device.hpp"

#include "morvane/core/log.hpp"
#include "morvane/decoder/open.hpp"
#include "morvane/decoder/platform_error.hpp"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <optional>

namespace morvane::decoder {
namespace {

std::optional<DecodeDevice> create_device() {
    AVBufferRef* device = nullptr;
    const int created = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    if (created < 0 || device == nullptr) {
        const std::string error = created < 0 ? platform_error_text(created) : std::string(kMissingObjectText);
        core::logger("morvane_decoder::wmf_d3d")
            ->warn("no D3D11 decode device; Media Foundation will decode in software error={}", error);
        return std::nullopt;
    }
    return DecodeDevice{device};
}

}  // namespace

const DecodeDevice* decode_device() {
    ensure_media_framework();
    static const std::optional<DecodeDevice> device = create_device();
    return device ? &*device : nullptr;
}

}  // namespace morvane::decoder
