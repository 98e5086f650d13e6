#include "preview_project.hpp"

#include <algorithm>

#include "morvane/models/id_counters.hpp"

namespace morvane::desktop {

std::expected<PreviewProject, std::string> preview_project(const std::string& name, const std::string& path,
                                                           std::uint32_t width, std::uint32_t height,
                                                           models::Rational rate, std::int64_t frames, bool has_audio,
                                                           bool is_image) {
    frames = std::max<std::int64_t>(frames, 1);
    auto project = models::Project::make(name, rate.num, rate.den);
    if (!project) return std::unexpected(project.error().message());
    auto media_id = models::next_id<models::MediaId>();
    if (!media_id) return std::unexpected(media_id.error().message());
    auto track_id = models::next_id<models::TrackId>();
    if (!track_id) return std::unexpected(track_id.error().message());

    models::MediaSource source;
    source.id = *media_id;
    source.path = path;
    source.width = width;
    source.height = height;
    source.frame_rate = rate;
    source.duration = models::RationalTime{frames, rate};
    source.has_audio = has_audio;
    source.is_image = is_image;
    project->add_media(source);
    project->timeline.push_track(models::Track::make(*track_id, models::TrackKind::Video, "Media"));
    const models::TimeRange whole{models::RationalTime{0, rate}, models::RationalTime{frames, rate}};
    if (auto clip = project->add_clip(*track_id, *media_id, whole, models::RationalTime{0, rate}); !clip) {
        return std::unexpected(clip.error().message());
    }
    return PreviewProject{std::move(*project), rate, frames};
}

std::expected<PreviewProject, std::string> preview_project(const std::string& name, const std::string& path,
                                                           const decoder::MediaProbe& probe) {
    if (probe.is_image) {
        return preview_project(name, path, probe.width, probe.height, models::Rational{1000, 1}, 5000, false, true);
    }
    return preview_project(name, path, probe.width, probe.height, probe.frame_rate, probe.duration, probe.has_audio,
                           false);
}

}  // namespace morvane::desktop
