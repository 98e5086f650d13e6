// The compositor's 3-D textures of ".cube" LUTs, one per file as it was read (path, size and
// modification time), bounded by count and emptied whole when a frame needs a new one while
// the bound is reached.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "frame_resources.hpp"
#include "morvane/compositor/frame.hpp"

namespace morvane::compositor::detail {

struct LutTexture {
    Texture texture;  // "morvane.lut3d": size^3 RGBA texels, red along the width
    std::uint32_t size = 0;
    std::array<float, 3> domain_min{};
    std::array<float, 3> domain_max{};
};

class LutTextureCache {
public:
    static constexpr std::size_t LIMIT = 32;

    // Makes sure every LUT of the items' layers and adjustments has an entry (the layers of a
    // transition are drawn without theirs). New textures are uploaded in the frame's command
    // buffer, before any pass. Renderer thread.
    // On a refusal the entries made so far stay fresh: abandon_frame drops them.
    Result<void> update(FrameResources& frame, std::span<const FrameItem> items);
    // Forgets the entries the last update made: their uploads were never submitted.
    void abandon_frame();
    // The last update's uploads were submitted.
    void commit_frame() { fresh_.clear(); }

    // Present for every key the last update saw.
    const LutTexture* find(const LutKey& key) const;
    std::size_t size() const noexcept { return entries_.size(); }

private:
    std::map<LutKey, LutTexture> entries_;
    std::vector<LutKey> fresh_;
};

}  // namespace morvane::compositor::detail
