#include "morvane/models/project.hpp"

#include <system_error>
#include <vector>

#include "morvane/models/id_counters.hpp"

namespace morvane::models {
namespace {

// The components of a path as they count for equality: repeated separators, a trailing
// separator and "." components other than a leading one do not count.
std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> parts;
    for (const auto& part : path) {
        if (part.empty() || (part == "." && !parts.empty())) {
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

bool equal_as_paths(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native() || components(a) == components(b);
}

std::optional<std::filesystem::path> canonical_form(const std::filesystem::path& path) {
    std::error_code error;
    auto resolved = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

}  // namespace

std::expected<Project, ModelError> Project::make(std::string name, std::int32_t num, std::int32_t den) {
    const auto id = next_project_id();
    if (!id) {
        return std::unexpected(id.error());
    }
    Project project;
    project.id = *id;
    project.name = std::move(name);
    project.timeline = Timeline::make(Rational{num, den});
    return project;
}

std::expected<Project, ModelError> Project::make_default() {
    auto project = make("untitled", 24, 1);
    if (!project) {
        return project;
    }
    const auto track_id = next_id<TrackId>();
    if (!track_id) {
        return std::unexpected(track_id.error());
    }
    project->timeline.push_track(Track::make(*track_id, TrackKind::Video, "Main"));
    return project;
}

const MediaSource* Project::media(MediaId id) const {
    const auto it = media_pool.find(id);
    return it == media_pool.end() ? nullptr : &it->second;
}

std::optional<MediaId> Project::media_by_path(const std::filesystem::path& path) const {
    const auto wanted = canonical_form(path);
    for (const auto& [id, source] : media_pool) {
        const std::filesystem::path stored(source.path);
        if (equal_as_paths(stored, path)) {
            return id;
        }
        if (wanted) {
            const auto resolved = canonical_form(stored);
            if (resolved && equal_as_paths(*resolved, *wanted)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

MediaId Project::add_media(MediaSource source) {
    const MediaId id = source.id;
    media_pool.insert_or_assign(id, std::move(source));
    return id;
}

ClipCapabilities Project::clip_capabilities(const Clip& clip, TrackKind kind) const {
    const bool visual = kind != TrackKind::Audio;
    const bool frozen = clip.freeze_frame;
    const bool live_media = clip.is_media() && !frozen;
    const Generator* generator = clip.content.generated();
    const bool text = generator != nullptr && generator->get_if<Generator::Text>() != nullptr;
    const bool shape = generator != nullptr && generator->get_if<Generator::Shape>() != nullptr;
    const MediaSource* entry = clip.is_media() ? media(clip.content.media()->media) : nullptr;
    const bool extractable = entry != nullptr && !entry->is_image && entry->width != 0 && entry->has_audio &&
                             kind == TrackKind::Video && !frozen && !timeline.has_extracted_audio(clip.id);
    return ClipCapabilities{visual,     visual, !visual && !frozen, live_media, text, shape, visual, visual,
                            true,       live_media, true,           extractable};
}

std::expected<MediaSource, ModelError> Project::remove_media(MediaId id) {
    // Every track, not only those in the lane order: a clip left on a track missing from the
    // order would otherwise keep pointing at a removed entry.
    for (const auto& [track_id, track] : timeline.tracks) {
        for (const auto& [clip_id, clip] : track.clips) {
            const ClipSource::Media* media_content = clip.content.media();
            if (media_content != nullptr && media_content->media == id) {
                return std::unexpected(ModelError(ModelError::MediaInUse{id}));
            }
        }
    }
    auto node = media_pool.extract(id);
    if (node.empty()) {
        return std::unexpected(ModelError(ModelError::UnknownMedia{id}));
    }
    return std::move(node.mapped());
}

}  // namespace morvane::models
