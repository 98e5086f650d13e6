// What a renderer keeps between frames: the open video decoders per (media, occurrence), decoded
// still images, sticker animations, Lottie players with their rendered frames, parsed LUTs and the
// proxy bindings. Belongs to one renderer and its thread; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "morvane/compositor/cube_lut.hpp"
#include "morvane/core/image.hpp"
#include "morvane/core/shared_image.hpp"
#include "morvane/decoder/lottie.hpp"
#include "morvane/decoder/video_decoder.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/stickers.hpp"
#include "morvane/render/error.hpp"

namespace morvane::render {

// Pixel bytes of rendered frames one Lottie file may keep.
inline constexpr std::size_t kLottieFrameBudget = 33'554'432;

// Decoders and stills unused for this many passes are closed: a long project shows many media
// one after another, and an export must not keep every one of them open to its end.
inline constexpr std::uint64_t kIdlePassesBeforeEviction = 120;

// Decoded pictures are kept as shared images: their keys let the compositor keep their textures
// while the same picture is drawn frame after frame.
struct StickerAnimation {
    std::vector<core::SharedImage> frames;  // display order
    std::vector<std::uint32_t> delays_ms;
    std::uint64_t total_ms = 0;
};

// A parsed LUT with the identity of the file it was read from.
struct LoadedLut {
    compositor::LutKey key;
    compositor::CubeLut cube;
};

class MediaCache {
public:
    MediaCache();
    ~MediaCache();
    MediaCache(MediaCache&&) noexcept;
    MediaCache& operator=(MediaCache&&) noexcept;

    // Starts a pass: advances the frame stamp and closes decoders and stills that no pass used for
    // kIdlePassesBeforeEviction passes.
    void begin_pass();
    std::uint64_t frame_stamp() const noexcept { return frame_stamp_; }

    // The frame at a source time from the decoder of (media, occurrence), opened on first use
    // (from the bound proxy while proxies are in use). A failed open is not kept; after a failed
    // read the decoder stays open. Errors: MissingMedia, Decode, NoFrame.
    std::expected<decoder::VideoFrame, RenderError> video_frame(const models::Project& project, models::MediaId media,
                                                                std::uint32_t occurrence, models::RationalTime time,
                                                                bool hurry);
    // Decodes the media's still image once. Errors: MissingMedia, Decode.
    std::expected<void, RenderError> still_image(const models::Project& project, models::MediaId media);
    // Decodes a built-in sticker's frames once per name. Error: Decode.
    std::expected<void, RenderError> sticker(const models::StickerAsset& asset);
    // The index of the cached frame of a Lottie file at a clip-local time; none when the file
    // failed to load (logged once) or the frame failed to render (logged, tried again later).
    std::optional<std::uint64_t> lottie_frame(const std::string& path, double seconds);
    // The parsed table of a ".cube" file, none when it failed to read or parse (logged once).
    std::shared_ptr<const LoadedLut> lut_table(const std::string& path);

    // What the loads above left in the cache (null when absent).
    const core::SharedImage* still(models::MediaId media) const;
    const StickerAnimation* sticker_animation(std::string_view asset) const;
    const core::SharedImage* lottie_image(const std::string& path, std::uint64_t index) const;
    std::shared_ptr<const LoadedLut> cached_lut(const std::string& path) const;

    // Maintenance (the renderer's cache operations).
    void reset();  // decoders, stills and proxies; keeps stickers, Lottie players, LUTs and flags
    void invalidate_media(models::MediaId media);
    void bind_proxy(models::MediaId media, std::filesystem::path proxy);
    void unbind_proxy(models::MediaId media);
    void set_use_proxies(bool use);
    // Every decoder is closed; those opened from now on decode on the processor. For good.
    void switch_to_software_decode();
    bool software_decode() const noexcept { return software_decode_; }
    bool use_proxies() const noexcept { return use_proxies_; }

    // Inspection.
    std::size_t decoder_count() const noexcept;
    std::size_t decoder_count(models::MediaId media) const noexcept;
    std::size_t still_count() const noexcept;
    std::size_t lottie_frame_count(const std::string& path) const;

private:
    struct DecoderKey {
        models::MediaId media;
        std::uint32_t occurrence = 0;
        auto operator<=>(const DecoderKey&) const = default;
    };
    struct OpenDecoder {
        decoder::VideoDecoder source;
        std::uint64_t last_used = 0;
    };
    struct Still {
        core::SharedImage image;
        std::uint64_t last_used = 0;
    };
    struct LottieFrame {
        core::SharedImage image;
        std::uint64_t last_used = 0;
    };
    struct LottiePlayer {
        decoder::LottieAnimation animation;
        std::map<std::uint64_t, LottieFrame> frames;
    };

    void close_decoders_of(models::MediaId media);
    void trim_lottie(LottiePlayer& player);

    std::map<DecoderKey, OpenDecoder> decoders_;
    std::unordered_map<models::MediaId, Still> stills_;
    std::unordered_map<std::string, StickerAnimation> stickers_;
    std::unordered_map<std::string, std::optional<LottiePlayer>> lotties_;    // none: failed to load
    std::unordered_map<std::string, std::shared_ptr<const LoadedLut>> luts_;  // null: failed
    std::unordered_map<models::MediaId, std::filesystem::path> proxies_;
    std::uint64_t frame_stamp_ = 0;
    bool software_decode_ = false;
    bool use_proxies_ = true;
};

}  // namespace morvane::render
