// A project prepared for reuse. Media clips that carry a slot marker are the template's fill
// slots; instantiating the template with media the user picked yields a new, independent project
// in which those clips show the picked media at unchanged positions and durations. A template is
// a plain value: saving, counting slots and instantiating never change it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "morvane/models/error.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/project_schema.hpp"
#include "morvane/models/slot_media.hpp"
#include "morvane/models/time.hpp"

namespace morvane::models {

// The gallery category of a template.
enum class TemplateCategory {
    Trending,
    Travel,
    Lifestyle,
    Birthday,
    Wedding,
    Slideshow,
    Vlog,
    Gaming,
    Business,
    Education,
    Other,
};

// The stored name: "trending", "travel", … "other".
std::string_view to_string(TemplateCategory category) noexcept;

// What the template gallery shows.
struct TemplateMeta {
    std::string name;
    std::optional<std::string> author;
    TemplateCategory category = TemplateCategory::Trending;
    std::vector<std::string> tags;
    std::optional<RationalTime> cover;  // the frame that represents the template
    std::optional<std::string> description;
    bool operator==(const TemplateMeta&) const = default;
};

// One picked file for one fill slot: the file's complete pool record, as the probe gave it,
// and where in the media the slot begins (the media's start when absent).
struct TemplatePick {
    std::optional<RationalTime> start;
    MediaSource media;
};

// The kind of a media record offered to a slot: Image when it is an image, Audio when it has
// no picture but audio, Video otherwise (also for a record with neither).
MediaKind media_kind(const MediaSource& media) noexcept;

// Whether a slot accepting `accepts` takes media of `kind` (Any takes video and images).
bool slot_accepts(SlotMedia accepts, MediaKind kind) noexcept;

// The failure of Template::save: the document could not be written (a media path that is not
// valid UTF-8), or the file could not be replaced. In both cases the file at the path is as it was.
class TemplateSaveError {
public:
    enum class Kind { Encode, Write };

    TemplateSaveError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return text_; }

private:
    Kind kind_;
    std::string text_;
};

struct Template {
    ProjectSchema schema = current_schema();
    std::uint64_t id = 0;
    TemplateMeta meta;
    Project project;  // stored whole, with its own schema record

    // Version 2, kind "morvane.template", no extensions: what every saved template carries.
    static ProjectSchema current_schema();

    // The current template schema and the next template id around the project and metadata.
    // Fails only when the template id counter is exhausted.
    static std::expected<Template, ModelError> make(Project project, TemplateMeta meta);

    // Writes the template (with the current template schema, whatever this one holds) through a
    // hidden sibling that is synced and renamed over the path, so a failure or a crash leaves
    // the previous file whole. A path that is a symbolic link or not a regular file is refused.
    std::expected<void, TemplateSaveError> save(const std::filesystem::path& path) const;

    // Reads a template file: kind "morvane.template", version 1 or 2. Every id read raises its
    // counter, also when the load fails later.
    static std::expected<Template, ModelError> load(const std::filesystem::path& path);

    // The number of fill slots: marked clips on tracks of the lane order, audio-only slots excluded.
    std::size_t slot_count() const;

    // A new project (fresh project id) whose first fill slots, in slot order (marker order, ties
    // by clip id), show the picked media from the pick's start for the length each slot consumes.
    // Slots beyond the last pick keep the template's media. The first failing pick ends it.
    std::expected<Project, ModelError> instantiate(std::span<const TemplatePick> picks) const;

    bool operator==(const Template&) const = default;
};

}  // namespace morvane::models
