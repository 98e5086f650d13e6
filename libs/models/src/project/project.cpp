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

// Components joined by NUL, which no component holds: equal keys are equal component lists.
std::string path_key(const std::filesystem::path& path) {
    std::string key;
    for (const auto& part : components(path)) {
        key += part.native();
        key += '\0';
    }
    return key;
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

const MediaSource* Project::media(MediaId media_id) const {
    const auto it = media_pool.find(media_id);
    return it == media_pool.end() ? nullptr : &it->second;
}

namespace {

void index_media(MediaPathIndex& index, const MediaSource& source) {
    const std::filesystem::path stored(source.path);
    MediaPathIndex::Entry entry{source.path, path_key(stored), std::nullopt};
    if (const auto resolved = canonical_form(stored)) {
        entry.canonical = path_key(*resolved);
        index.by_canonical.emplace(*entry.canonical, source.id);
    }
    index.by_key.emplace(entry.key, source.id);
    index.entries.insert_or_assign(source.id, std::move(entry));
}

void erase_key(std::multimap<std::string, MediaId>& keys, const std::string& key, MediaId id) {
    const auto [first, last] = keys.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second == id) {
            keys.erase(it);
            return;
        }
    }
}

void unindex_media(MediaPathIndex& index, MediaId id) {
    const auto found = index.entries.find(id);
    if (found == index.entries.end()) {
        return;
    }
    erase_key(index.by_key, found->second.key, id);
    if (found->second.canonical) {
        erase_key(index.by_canonical, *found->second.canonical, id);
    }
    index.entries.erase(found);
}

}  // namespace

void Project::reindex_media() {
    media_paths = MediaPathIndex{};
    for (const auto& [media_id, source] : media_pool) {
        index_media(media_paths, source);
    }
}

std::optional<MediaId> Project::media_by_path(const std::filesystem::path& path) const {
    const auto wanted = canonical_form(path);
    if (media_paths.entries.size() == media_pool.size()) {
        // The smallest id whose path equals the wanted one as a path or in canonical form, as the
        // entry-by-entry comparison below finds it; an entry whose path changed behind the index
        // is not trusted.
        std::optional<MediaId> found;
        const auto consider = [&](const std::multimap<std::string, MediaId>& keys, const std::string& key) {
            const auto [first, last] = keys.equal_range(key);
            for (auto it = first; it != last; ++it) {
                const MediaSource* source = media(it->second);
                if (source != nullptr && source->path == media_paths.entries.at(it->second).path &&
                    (!found || it->second < *found)) {
                    found = it->second;
                }
            }
        };
        consider(media_paths.by_key, path_key(path));
        if (wanted) {
            consider(media_paths.by_canonical, path_key(*wanted));
        }
        return found;
    }
    for (const auto& [media_id, source] : media_pool) {
        const std::filesystem::path stored(source.path);
        if (equal_as_paths(stored, path)) {
            return media_id;
        }
        if (wanted) {
            const auto resolved = canonical_form(stored);
            if (resolved && equal_as_paths(*resolved, *wanted)) {
                return media_id;
            }
        }
    }
    return std::nullopt;
}

MediaId Project::add_media(MediaSource source) {
    const MediaId media_id = source.id;
    const bool indexed = media_paths.entries.size() == media_pool.size();
    unindex_media(media_paths, media_id);
    const auto placed = media_pool.insert_or_assign(media_id, std::move(source)).first;
    if (indexed) {
        index_media(media_paths, placed->second);
    } else {
        reindex_media();
    }
    return media_id;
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
    return ClipCapabilities{visual, visual, !visual && !frozen, live_media, text,       shape, visual,
                            visual, true,   live_media,         true,       extractable};
}

std::expected<MediaSource, ModelError> Project::remove_media(MediaId media_id) {
    // Every track, not only those in the lane order: a clip left on a track missing from the
    // order would otherwise keep pointing at a removed entry.
    for (const auto& [track_id, track] : timeline.tracks) {
        for (const auto& [clip_id, clip] : track.clips) {
            const ClipSource::Media* media_content = clip.content.media();
            if (media_content != nullptr && media_content->media == media_id) {
                return std::unexpected(ModelError(ModelError::MediaInUse{media_id}));
            }
        }
    }
    auto node = media_pool.extract(media_id);
    if (node.empty()) {
        return std::unexpected(ModelError(ModelError::UnknownMedia{media_id}));
    }
    unindex_media(media_paths, media_id);
    return std::move(node.mapped());
}

}  // namespace morvane::models
