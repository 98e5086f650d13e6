#include "morvane/engine/import.hpp"

#include <algorithm>

#include "morvane/core/log.hpp"
#include "morvane/decoder/probe.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::engine {
namespace {

constexpr models::Rational kStillRate{1000, 1};
constexpr std::int64_t kStillTicks = 5000;

}  // namespace

std::expected<models::MediaSource, EngineError> probe_media_source(std::string_view path) {
    auto probe = decoder::probe_media(path);
    if (!probe) {
        return std::unexpected(EngineError(std::move(probe.error())));
    }
    // Drawn only after a successful probe, so a refused file leaves its id to the next one.
    auto id = models::next_id<models::MediaId>();
    if (!id) {
        return std::unexpected(EngineError(std::move(id.error())));
    }
    models::MediaSource source;
    source.id = *id;
    source.path = std::string(path);
    source.width = probe->width;
    source.height = probe->height;
    if (probe->is_image) {
        source.frame_rate = kStillRate;
        source.duration = models::RationalTime{kStillTicks, kStillRate};
        source.is_image = true;
    } else {
        source.frame_rate = probe->frame_rate;
        source.duration = models::RationalTime{std::max<std::int64_t>(probe->duration, 0), probe->frame_rate};
        source.has_audio = probe->has_audio;
    }
    core::logger("morvane_engine::import")
        ->debug("probed media path={} width={} height={} frames={} has_audio={}", source.path, source.width,
                source.height, source.duration.value, source.has_audio);
    return source;
}

}  // namespace morvane::engine
