#include "lut_cache.hpp"

#include <algorithm>
#include <cstring>

namespace morvane::compositor::detail {

namespace {

const LayerLut* lut_of(const FrameItem& item) {
    if (const auto* layer = std::get_if<Layer>(&item); layer != nullptr && layer->lut) {
        return &*layer->lut;
    }
    if (const auto* adjustment = std::get_if<Adjustment>(&item); adjustment != nullptr && adjustment->lut) {
        return &*adjustment->lut;
    }
    return nullptr;
}

Result<LutTexture> upload(FrameResources& frame, const CubeLut& lut) {
    const std::vector<std::uint8_t> texels = lut_texels(lut);
    const auto slice = frame.staging(texels.size());
    if (!slice) {
        return std::unexpected(slice.error());
    }
    std::memcpy(slice->data, texels.data(), texels.size());
    auto texture = Texture::volume(frame.device_ptr(), lut.size(), VK_FORMAT_R8G8B8A8_UNORM,
                                   VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "morvane.lut3d");
    if (!texture) {
        return std::unexpected(texture.error());
    }
    record_upload(frame, *texture, *slice);
    return LutTexture{std::move(*texture), lut.size(), lut.domain_min(), lut.domain_max()};
}

}  // namespace

Result<void> LutTextureCache::update(FrameResources& frame, std::span<const FrameItem> items) {
    fresh_.clear();
    std::vector<const LayerLut*> luts;
    for (const FrameItem& item : items) {
        if (const LayerLut* lut = lut_of(item)) {
            luts.push_back(lut);
        }
    }
    const bool missing =
        std::ranges::any_of(luts, [this](const LayerLut* lut) { return !entries_.contains(lut->key); });
    if (missing && entries_.size() >= LIMIT) {
        // The previous frame has finished on the GPU (begin waited for it), so its textures can go.
        entries_.clear();
    }
    for (const LayerLut* lut : luts) {
        if (entries_.contains(lut->key)) {
            continue;
        }
        auto texture = upload(frame, lut->cube.get());
        if (!texture) {
            return std::unexpected(texture.error());
        }
        entries_.emplace(lut->key, std::move(*texture));
        fresh_.push_back(lut->key);
    }
    return {};
}

void LutTextureCache::abandon_frame() {
    for (const LutKey& key : fresh_) {
        entries_.erase(key);
    }
    fresh_.clear();
}

const LutTexture* LutTextureCache::find(const LutKey& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace morvane::compositor::detail
