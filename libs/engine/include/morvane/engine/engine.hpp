// The one object through which the open project is edited. It owns the project, the renderer
// that draws it, the undo history, the file the project is bound to, the live overrides that
// previews use while a control is dragged, and the revision counters that tell whether the
// project has unsaved changes.
//
// Contract: Engine::apply either succeeds, records the command's undo entry and raises the
// revision as the outcome says, or fails and leaves the history, the project path and both
// counters as they were; a refused edit leaves the project == to what it was.
//
// One thread owns an engine and makes every call (the preview worker for the open project, the
// assistant's thread for its sandbox); it takes no locks.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "morvane/engine/edit_command.hpp"
#include "morvane/engine/error.hpp"
#include "morvane/engine/history.hpp"
#include "morvane/engine/renderer.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

// What one edit command changed.
struct EngineChange {
    enum class Kind {
        Created,
        CreatedTrack,
        Updated,
        Removed,
        RemovedTrack,
        ShiftedTrack,
        UpdatedTrack,
        CreatedMarker,
        UpdatedMarker,
        RemovedMarker,
        UpdatedCanvas,
        UpdatedProject,
    };
    using Target = std::variant<std::monostate, models::ClipId, models::TrackId, models::MarkerId>;

    Kind kind = Kind::UpdatedProject;
    Target target;

    bool operator==(const EngineChange&) const = default;
};

// "Created(ClipId#3)", "UpdatedCanvas".
std::string to_string(const EngineChange& change);
std::string_view to_string(EngineChange::Kind kind) noexcept;

// What a successful Engine::apply reports.
struct ApplyOutcome {
    struct Edited {
        EngineChange change;
        bool operator==(const Edited&) const = default;
    };
    struct Imported {
        models::MediaId media;
        bool operator==(const Imported&) const = default;
    };
    struct RemovedMedia {
        models::MediaId media;
        bool operator==(const RemovedMedia&) const = default;
    };
    struct Saved {
        bool operator==(const Saved&) const = default;
    };
    struct Opened {
        bool operator==(const Opened&) const = default;
    };
    struct Loaded {
        bool operator==(const Loaded&) const = default;
    };
    struct Relinked {
        models::MediaId media;
        bool operator==(const Relinked&) const = default;
    };
    struct Exported {
        std::uint64_t frames = 0;
        bool operator==(const Exported&) const = default;
    };
    struct SavedTemplate {
        bool operator==(const SavedTemplate&) const = default;
    };
    struct AppliedTemplate {
        bool operator==(const AppliedTemplate&) const = default;
    };

    std::variant<Edited, Imported, RemovedMedia, Saved, Opened, Loaded, Relinked, Exported, SavedTemplate,
                 AppliedTemplate>
        value;

    // The change of an Edited outcome, or none.
    const EngineChange* change() const noexcept {
        const auto* edited = std::get_if<Edited>(&value);
        return edited == nullptr ? nullptr : &edited->change;
    }

    bool operator==(const ApplyOutcome&) const = default;
};

// "Edited(Created(ClipId#3))", "Imported { media: MediaId#2 }", "Exported { frames: 48 }", "Saved".
std::string to_string(const ApplyOutcome& outcome);

// Seven transform values a render of the clip uses instead of the ones it would compute.
struct TransformOverride {
    models::ClipId clip;
    models::TransformSample transform;
    bool operator==(const TransformOverride&) const = default;
};

struct LookOverride {
    struct FilterStrength {
        std::string preset;
        float strength = 0.0f;
        bool operator==(const FilterStrength&) const = default;
    };
    std::optional<FilterStrength> filter;  // none when the preview worker got an empty preset id
    models::ClipId clip;
    models::ColorAdjustments adjust;
    bool operator==(const LookOverride&) const = default;
};

// A whole generator renders use in place of the clip's generated content.
struct PreviewOverride {
    models::ClipId clip;
    models::Generator generator;
    bool operator==(const PreviewOverride&) const = default;
};

// Owner thread only.
class Engine {
public:
    // "untitled" at 24/1 without tracks. Fails when the renderer cannot be built (Render).
    static std::expected<Engine, EngineError> make(std::size_t depth, const RendererFactory& renderer);
    // A depth of 0 keeps one step. The renderer is built first; on failure the project is released.
    static std::expected<Engine, EngineError> with_project(std::size_t depth, models::Project project,
                                                           const RendererFactory& renderer);

    Engine(Engine&&) noexcept;
    Engine& operator=(Engine&&) noexcept;
    ~Engine();

    // The owner assigns it directly; renders of that clip use its values.
    std::optional<TransformOverride> transform_override;

    const models::Project& project() const noexcept { return project_; }
    const History& history() const noexcept { return history_; }
    const std::optional<std::filesystem::path>& project_path() const noexcept { return project_path_; }
    std::uint64_t revision() const noexcept { return revision_; }
    std::uint64_t saved_revision() const noexcept { return saved_revision_; }
    bool is_saved() const noexcept { return revision_ == saved_revision_; }
    const std::optional<LookOverride>& look_override() const noexcept { return look_override_; }
    const std::optional<PreviewOverride>& preview_override() const noexcept { return preview_override_; }

    // A new "untitled" project at 24/1 with one Video track "Main", taken as replace_project
    // does. Returns the new revision.
    std::expected<std::uint64_t, EngineError> start_new_project();
    // Takes the project, clears the history, the path and the overrides, resets the renderer's
    // caches and counts the new document as saved. Returns the new revision.
    std::uint64_t replace_project(models::Project project);
    // Not undoable; raises the revision only when the rules change.
    void set_project_rules(std::string rules);

    void set_look_override(std::optional<LookOverride> look);
    void set_preview_override(std::optional<PreviewOverride> preview);

    std::expected<ApplyOutcome, EngineError> apply(EditCommand command);

    // Applied when a step was undone or redone, None when there was none. A failing step clears
    // the whole history and is returned (and logged) with its error.
    std::expected<HistoryStep, HistoryFailure> undo();
    std::expected<HistoryStep, HistoryFailure> redo();

    // Groups do not nest: an inner begin joins the open group, and the first end closes it.
    void begin_history_group();
    void end_history_group();
    // Undoes the open group's entries, newest first, instead of recording them. Stops at the
    // first entry that fails and returns it: the project is then partly rolled back.
    std::expected<void, HistoryFailure> rollback_history_group();

    void bind_proxy(models::MediaId media, const std::filesystem::path& proxy);
    void unbind_proxy(models::MediaId media);

    // What preview and gesture-frame renders are handed.
    RenderOverrides render_overrides() const noexcept;

    // Renders of the open project through the renderer, with the live overrides where stated;
    // a renderer failure comes back as Render.
    // The frame scaled down to fit the maximum, into the caller's reusable image (overrides).
    std::expected<void, EngineError> render_frame_into_fitted(models::RationalTime time, std::uint32_t max_width,
                                                              std::uint32_t max_height, bool hurry,
                                                              core::RgbaImage& target);
    // The frame no larger than width x height (overrides).
    std::expected<core::RgbaImage, EngineError> render_preview_frame(models::RationalTime time, std::uint32_t width,
                                                                     std::uint32_t height);
    // The images of a canvas drag of the clip (no overrides); none when it cannot be separated.
    std::expected<std::optional<GestureSprites>, EngineError> render_gesture_sprites(models::ClipId clip,
                                                                                     models::RationalTime time,
                                                                                     std::uint32_t width,
                                                                                     std::uint32_t height);
    // The natural size of generated content (a text's laid-out bitmap) at the project's canvas
    // size; none when it draws nothing.
    std::optional<GeneratedSize> layout_text(const models::Generator& generator, std::int64_t local_tick);

    Renderer& renderer() noexcept { return *renderer_; }

private:
    Engine(std::size_t depth, models::Project project, std::unique_ptr<Renderer> renderer);

    ApplyContext context() noexcept { return ApplyContext{project_, project_path_, history_}; }
    std::expected<ApplyOutcome, EngineError> export_project(const std::filesystem::path& path);
    // Counts the current project as a new, saved document and empties the renderer's caches.
    void take_new_document();
    // After OpenProject and LoadProject: a "Main" track when no track is main, then a new document.
    void open_document();
    std::expected<HistoryStep, HistoryFailure> step(HistoryFailure::Operation operation);

    std::unique_ptr<Renderer> renderer_;
    models::Project project_;
    History history_;
    std::optional<std::filesystem::path> project_path_;
    std::optional<LookOverride> look_override_;
    std::optional<PreviewOverride> preview_override_;
    std::uint64_t revision_ = 0;
    std::uint64_t saved_revision_ = 0;
};

}  // namespace morvane::engine
