// The project document: one timeline, the media pool its media clips draw from, a name, free
// metadata and the schema record of its file. A project is owned and changed by one thread at
// a time; every operation either succeeds or leaves the project == to what it was.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project_schema.hpp"
#include "morvane/models/time.hpp"
#include "morvane/models/timeline.hpp"

namespace morvane::models {

struct ProjectMetadata {
    std::string description;
    std::optional<std::string> author;
    std::string agent_rules;  // added to every assistant prompt of this project
    bool operator==(const ProjectMetadata&) const = default;
};

// An entry of the media pool.
struct MediaSource {
    MediaId id;
    std::string path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rational frame_rate{24, 1};
    RationalTime duration;  // bounds every source range, except for still images
    bool has_audio = false;
    bool is_image = false;
    bool operator==(const MediaSource&) const = default;
};

struct Project {
    ProjectSchema schema = ProjectSchema::current();
    std::uint64_t id = 0;
    std::string name;
    ProjectMetadata metadata;
    std::map<MediaId, MediaSource> media_pool;  // stored as "media"
    Timeline timeline;

    // The current schema, a fresh project id, the name, default metadata, an empty pool and an
    // empty timeline at num/den. Fails only when the project id counter is exhausted.
    static std::expected<Project, ModelError> make(std::string name, std::int32_t num, std::int32_t den);

    // What the editor starts with: "untitled" at 24/1 with one Video track "Main", the main track.
    static std::expected<Project, ModelError> make_default();

    const Clip* clip(ClipId id) const { return timeline.clip(id); }
    const MediaSource* media(MediaId id) const;

    // The entry whose path names the same file: equal as paths, or equal canonical forms when
    // both exist. Never fails.
    std::optional<MediaId> media_by_path(const std::filesystem::path& path) const;

    // Stores the record under its own id, replacing any entry with that id.
    MediaId add_media(MediaSource source);

    // Refused while any clip of any track still names the media (MediaInUse), or when the pool
    // has no such entry (UnknownMedia).
    std::expected<MediaSource, ModelError> remove_media(MediaId id);

    bool operator==(const Project&) const = default;
};

}  // namespace morvane::models
