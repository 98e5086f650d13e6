#include "morvane/core/unique_fd.hpp"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "morvane/core/utf8.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "morvane/models/persist/project_records.hpp"

namespace morvane::models::persist {

namespace json = core::json;
using json::Value;

namespace {

constexpr std::string_view kProjectKind = "morvane.project";

std::unexpected<ModelError> invalid_file(std::string text) {
    return std::unexpected(ModelError(ModelError::InvalidProjectFile{std::move(text)}));
}

// One step per schema version older than the current one, rewriting the parsed document in
// place before the records read it.
struct Migration {
    std::uint32_t from;
    void (*apply)(Value& document);
};

constexpr Migration kMigrations[] = {
    {1, [](Value&) {}},  // version 1 documents read as version 2 unchanged
};

void migrate(Value& document, std::uint32_t version) {
    const std::uint32_t current = ProjectSchema::current().version;
    for (std::uint32_t v = version; v < current; ++v) {
        for (const Migration& step : kMigrations) {
            if (step.from == v) step.apply(document);
        }
    }
}

bool marker_before(const Marker& a, const Marker& b) {
    return a.tick.value != b.tick.value ? a.tick.value < b.tick.value : a.id < b.id;
}

template <class Tag>
std::string listed_under(std::string_view what, Id<Tag> key, Id<Tag> id) {
    return std::string(what) + " listed under " + to_string(key) + " has the id " + to_string(id);
}

std::expected<void, ModelError> check_tracks_and_rebuild_index(Timeline& timeline) {
    std::map<ClipId, TrackId> index;
    for (const auto& [key, track] : timeline.tracks) {
        if (key != track.id) return invalid_file(listed_under("track", key, track.id));
        for (const auto& [clip_key, clip] : track.clips) {
            if (clip_key != clip.id) return invalid_file(listed_under("clip", clip_key, clip.id));
            const auto [at, inserted] = index.emplace(clip_key, key);
            if (!inserted) {
                return invalid_file(to_string(clip_key) + " is on both " + to_string(at->second) + " and " +
                                    to_string(key));
            }
        }
    }
    std::set<TrackId> ordered;
    for (const TrackId id : timeline.order) {
        if (!timeline.tracks.contains(id)) {
            return invalid_file("the lane order names " + to_string(id) + ", which is not a track");
        }
        if (!ordered.insert(id).second) return invalid_file(to_string(id) + " appears twice in the lane order");
    }
    for (const auto& [id, track] : timeline.tracks) {
        if (!ordered.contains(id)) return invalid_file(to_string(id) + " is missing from the lane order");
    }
    timeline.clip_index = std::move(index);
    return {};
}

std::expected<void, ModelError> check_markers(const std::vector<Marker>& markers) {
    std::set<MarkerId> ids;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!ids.insert(markers[i].id).second) {
            return invalid_file(to_string(markers[i].id) + " appears twice among the markers");
        }
        if (i > 0 && !marker_before(markers[i - 1], markers[i])) {
            return invalid_file("markers are not in time order: " + to_string(markers[i].id) + " comes after " +
                                to_string(markers[i - 1].id));
        }
    }
    return {};
}

// The whole file, which must be a regular file: a FIFO or a device is refused before any read
// could block.
std::expected<std::string, std::string> read_regular_file(const std::filesystem::path& path) {
    auto text = core::read_regular_file(path.native());
    if (!text) return std::unexpected(core::read_error_text(text.error()));
    return std::move(*text);
}

}  // namespace

void unwrap_legacy_envelope(Value& document) {
    if (!document.is_object() || !document.contains("project") || !document.contains("version") ||
        document.contains("schema") || document.contains("schema_version")) {
        return;
    }
    const Value& version = document["version"];
    const bool has_version = version.is_number_unsigned();
    const std::uint64_t number = has_version ? version.get<std::uint64_t>() : 0;
    Value inner = std::move(document["project"]);
    if (inner.is_object() && has_version) {
        const auto schema = inner.find("schema");
        if (schema == inner.end() && !inner.contains("schema_version")) {
            inner["schema"] = number;
        } else if (schema != inner.end() && schema->is_object()) {
            const auto stored = schema->find("version");
            if (stored != schema->end() && stored->is_number_unsigned() && stored->get<std::uint64_t>() == 0) {
                *schema = number;
            }
        }
    }
    document = std::move(inner);
}

std::expected<ProjectSchema, ModelError> read_schema(const Value& document) {
    const Value* member = nullptr;
    if (document.is_object()) {
        auto it = document.find("schema");
        if (it == document.end()) it = document.find("schema_version");
        if (it != document.end()) member = &*it;
    }
    if (member == nullptr) return invalid_file("missing schema");
    auto schema = read_stored(*member, json::Tag<ProjectSchema>{});
    if (!schema) return invalid_file("invalid schema: " + schema.error().message());
    return std::move(*schema);
}

std::expected<void, ModelError> check_project_schema(const ProjectSchema& schema) {
    if (schema.kind == kProjectKind && (schema.version == 1 || schema.version == 2)) return {};
    return std::unexpected(ModelError(ModelError::UnsupportedSchema{schema, ProjectSchema::current()}));
}

std::expected<void, ModelError> check_references(Project& project) {
    for (const auto& [key, source] : project.media_pool) {
        if (key != source.id) return invalid_file(listed_under("media", key, source.id));
    }
    if (auto tracks = check_tracks_and_rebuild_index(project.timeline); !tracks) return tracks;
    return check_markers(project.timeline.markers);
}

std::expected<Project, ModelError> parse_project(std::string_view text) {
    if (!core::is_valid_utf8(text)) return invalid_file("stream did not contain valid UTF-8");
    auto document = json::parse(text);
    if (!document) return invalid_file(document.error().message());
    unwrap_legacy_envelope(*document);
    auto schema = read_schema(*document);
    if (!schema) return std::unexpected(std::move(schema.error()));
    if (schema->kind.empty()) schema->kind = kProjectKind;
    if (auto supported = check_project_schema(*schema); !supported) return std::unexpected(supported.error());
    migrate(*document, schema->version);
    auto project = read_stored(*document, json::Tag<Project>{});
    if (!project) return invalid_file(project.error().message());
    project->schema = std::move(*schema);
    if (auto references = check_references(*project); !references) return std::unexpected(references.error());
    project->timeline.normalize_main_track();
    project->timeline.sort_lanes();
    project->reindex_media();
    return std::move(*project);
}

std::expected<Project, ModelError> load_project(const std::filesystem::path& path) {
    auto text = read_regular_file(path);
    if (!text) return invalid_file(std::move(text.error()));
    return parse_project(*text);
}

}  // namespace morvane::models::persist
