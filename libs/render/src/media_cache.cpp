#include "morvane/render/media_cache.hpp"

#include <string>
#include <utility>

#include "morvane/core/log.hpp"
#include "morvane/decoder/animation.hpp"
#include "morvane/decoder/image.hpp"

namespace morvane::render {
namespace {

auto log() { return core::logger("morvane_render::render::media_cache"); }

template <class Map>
void evict_idle(Map& map, std::uint64_t stamp) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second.last_used + kIdlePassesBeforeEviction < stamp) {
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

MediaCache::MediaCache() = default;
MediaCache::~MediaCache() = default;
MediaCache::MediaCache(MediaCache&&) noexcept = default;
MediaCache& MediaCache::operator=(MediaCache&&) noexcept = default;

void MediaCache::begin_pass() {
    ++frame_stamp_;
    evict_idle(decoders_, frame_stamp_);
    evict_idle(stills_, frame_stamp_);
}

std::expected<decoder::VideoFrame, RenderError> MediaCache::video_frame(const models::Project& project,
                                                                        models::MediaId media, std::uint32_t occurrence,
                                                                        models::RationalTime time, bool hurry) {
    const DecoderKey key{media, occurrence};
    auto it = decoders_.find(key);
    if (it == decoders_.end()) {
        const models::MediaSource* source = project.media(media);
        if (source == nullptr) {
            return std::unexpected(RenderError::MissingMedia{media});
        }
        std::string path = source->path;
        if (use_proxies_) {
            if (const auto proxy = proxies_.find(media); proxy != proxies_.end()) {
                path = proxy->second.string();
            }
        }
        auto opened =
            decoder::VideoDecoder::open(path, software_decode_ ? decoder::OutputMode::Cpu : decoder::OutputMode::Gpu);
        if (!opened) {
            return std::unexpected(RenderError(std::move(opened.error())));
        }
        it = decoders_.emplace(key, OpenDecoder{std::move(*opened), frame_stamp_}).first;
    }
    OpenDecoder& open = it->second;
    open.last_used = frame_stamp_;
    auto frame = hurry ? open.source.frame_near(time) : open.source.frame_at(time);
    if (!frame) {
        return std::unexpected(RenderError(std::move(frame.error())));
    }
    if (!*frame) {
        frame = open.source.frame_near(time);
        if (!frame) {
            return std::unexpected(RenderError(std::move(frame.error())));
        }
        if (!*frame) {
            return std::unexpected(RenderError::NoFrame{media, time});
        }
    }
    return std::move(**frame);
}

std::expected<void, RenderError> MediaCache::still_image(const models::Project& project, models::MediaId media) {
    if (auto it = stills_.find(media); it != stills_.end()) {
        it->second.last_used = frame_stamp_;
        return {};
    }
    const models::MediaSource* source = project.media(media);
    if (source == nullptr) {
        return std::unexpected(RenderError::MissingMedia{media});
    }
    auto image = decoder::load_still_image(source->path);
    if (!image) {
        return std::unexpected(RenderError(std::move(image.error())));
    }
    stills_.emplace(media, Still{core::SharedImage::make(std::move(*image)), frame_stamp_});
    return {};
}

std::expected<void, RenderError> MediaCache::sticker(const models::StickerAsset& asset) {
    const std::string name(asset.id);
    if (stickers_.contains(name)) {
        return {};
    }
    auto decoded = decoder::AnimatedImage::decode(asset.image);
    if (!decoded) {
        return std::unexpected(RenderError(std::move(decoded.error())));
    }
    StickerAnimation animation;
    for (const decoder::AnimatedFrame& frame : decoded->frames()) {
        animation.frames.push_back(core::SharedImage::make(frame.image));
        animation.delays_ms.push_back(frame.duration_ms);
        animation.total_ms += frame.duration_ms;
    }
    stickers_.emplace(name, std::move(animation));
    return {};
}

std::optional<std::uint64_t> MediaCache::lottie_frame(const std::string& path, double seconds) {
    auto it = lotties_.find(path);
    if (it == lotties_.end()) {
        auto opened = decoder::LottieAnimation::open(path);
        if (!opened) {
            log()->warn("lottie '{}' failed to load: {}", path, opened.error().message());
            it = lotties_.emplace(path, std::nullopt).first;
        } else {
            it = lotties_.emplace(path, LottiePlayer{std::move(*opened), {}}).first;
        }
    }
    if (!it->second) {
        return std::nullopt;
    }
    LottiePlayer& player = *it->second;
    const std::uint64_t index = player.animation.frame_at(seconds);
    if (auto cached = player.frames.find(index); cached != player.frames.end()) {
        cached->second.last_used = frame_stamp_;
        return index;
    }
    auto rendered = player.animation.render_frame(index);
    if (!rendered) {
        log()->warn("lottie '{}' frame {} failed to render: {}", path, index, rendered.error().message());
        return std::nullopt;
    }
    player.frames.emplace(index, LottieFrame{core::SharedImage::make(std::move(*rendered)), frame_stamp_});
    trim_lottie(player);
    return index;
}

void MediaCache::trim_lottie(LottiePlayer& player) {
    std::size_t total = 0;
    for (const auto& [index, frame] : player.frames) {
        total += frame.image.pixels().data.size();
    }
    // Least recently used first; frames of the current pass stay even past the budget.
    while (total > kLottieFrameBudget) {
        auto oldest = player.frames.end();
        for (auto it = player.frames.begin(); it != player.frames.end(); ++it) {
            if (it->second.last_used != frame_stamp_ &&
                (oldest == player.frames.end() || it->second.last_used < oldest->second.last_used)) {
                oldest = it;
            }
        }
        if (oldest == player.frames.end()) {
            return;
        }
        total -= oldest->second.image.pixels().data.size();
        player.frames.erase(oldest);
    }
}

std::shared_ptr<const LoadedLut> MediaCache::lut_table(const std::string& path) {
    if (auto it = luts_.find(path); it != luts_.end()) {
        return it->second;
    }
    std::shared_ptr<const LoadedLut> loaded;
    auto file = compositor::read_lut_file(path);
    if (!file) {
        log()->warn("LUT '{}' failed to read: {}", path, file.error().message());
    } else if (auto cube = compositor::CubeLut::parse(file->text); !cube) {
        log()->warn("LUT '{}' failed to parse: {}", path, cube.error().message());
    } else {
        loaded = std::make_shared<const LoadedLut>(LoadedLut{std::move(file->key), std::move(*cube)});
    }
    luts_.emplace(path, loaded);
    return loaded;
}

const core::SharedImage* MediaCache::still(models::MediaId media) const {
    const auto it = stills_.find(media);
    return it == stills_.end() ? nullptr : &it->second.image;
}

const StickerAnimation* MediaCache::sticker_animation(std::string_view asset) const {
    const auto it = stickers_.find(std::string(asset));
    return it == stickers_.end() ? nullptr : &it->second;
}

const core::SharedImage* MediaCache::lottie_image(const std::string& path, std::uint64_t index) const {
    const auto it = lotties_.find(path);
    if (it == lotties_.end() || !it->second) {
        return nullptr;
    }
    const auto frame = it->second->frames.find(index);
    return frame == it->second->frames.end() ? nullptr : &frame->second.image;
}

std::shared_ptr<const LoadedLut> MediaCache::cached_lut(const std::string& path) const {
    const auto it = luts_.find(path);
    return it == luts_.end() ? nullptr : it->second;
}

void MediaCache::reset() {
    decoders_.clear();
    stills_.clear();
    proxies_.clear();
}

void MediaCache::close_decoders_of(models::MediaId media) {
    std::erase_if(decoders_, [media](const auto& entry) { return entry.first.media == media; });
}

void MediaCache::invalidate_media(models::MediaId media) {
    proxies_.erase(media);
    close_decoders_of(media);
    stills_.erase(media);
}

void MediaCache::bind_proxy(models::MediaId media, std::filesystem::path proxy) {
    proxies_.insert_or_assign(media, std::move(proxy));
    close_decoders_of(media);
}

void MediaCache::unbind_proxy(models::MediaId media) {
    proxies_.erase(media);
    close_decoders_of(media);
}

void MediaCache::set_use_proxies(bool use) {
    if (use == use_proxies_) {
        return;
    }
    use_proxies_ = use;
    for (const auto& [media, path] : proxies_) {
        close_decoders_of(media);
    }
}

void MediaCache::switch_to_software_decode() {
    software_decode_ = true;
    decoders_.clear();
}

std::size_t MediaCache::decoder_count() const noexcept { return decoders_.size(); }

std::size_t MediaCache::decoder_count(models::MediaId media) const noexcept {
    std::size_t count = 0;
    for (const auto& [key, open] : decoders_) {
        count += key.media == media ? 1 : 0;
    }
    return count;
}

std::size_t MediaCache::still_count() const noexcept { return stills_.size(); }

std::size_t MediaCache::lottie_frame_count(const std::string& path) const {
    const auto it = lotties_.find(path);
    return it == lotties_.end() || !it->second ? 0 : it->second->frames.size();
}

}  // namespace morvane::render
