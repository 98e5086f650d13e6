#include "morvane/engine/engine.hpp"

#include "dispatch.hpp"
#include "overloaded.hpp"
#include "morvane/core/log.hpp"
#include "morvane/models/id_counters.hpp"

namespace morvane::engine {
namespace {

constexpr std::string_view kLogTarget = "morvane_engine::engine";

// The lane every new session starts with; the only video track, so it becomes the main one.
std::expected<void, models::ModelError> add_main_track(models::Timeline& timeline) {
    auto id = models::next_id<models::TrackId>();
    if (!id) {
        return std::unexpected(std::move(id.error()));
    }
    timeline.push_track(models::Track::make(*id, models::TrackKind::Video, "Main"));
    return {};
}

std::expected<models::Project, models::ModelError> untitled_project() {
    return models::Project::make("untitled", 24, 1);
}

}  // namespace

std::string_view to_string(EngineChange::Kind kind) noexcept {
    switch (kind) {
        case EngineChange::Kind::Created: return "Created";
        case EngineChange::Kind::CreatedTrack: return "CreatedTrack";
        case EngineChange::Kind::Updated: return "Updated";
        case EngineChange::Kind::Removed: return "Removed";
        case EngineChange::Kind::RemovedTrack: return "RemovedTrack";
        case EngineChange::Kind::ShiftedTrack: return "ShiftedTrack";
        case EngineChange::Kind::UpdatedTrack: return "UpdatedTrack";
        case EngineChange::Kind::CreatedMarker: return "CreatedMarker";
        case EngineChange::Kind::UpdatedMarker: return "UpdatedMarker";
        case EngineChange::Kind::RemovedMarker: return "RemovedMarker";
        case EngineChange::Kind::UpdatedCanvas: return "UpdatedCanvas";
        case EngineChange::Kind::UpdatedProject: return "UpdatedProject";
    }
    return "UpdatedProject";
}

std::string to_string(const EngineChange& change) {
    std::string text(to_string(change.kind));
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](auto id) { text += "(" + models::to_string(id) + ")"; },
               },
               change.target);
    return text;
}

std::string to_string(const ApplyOutcome& outcome) {
    using O = ApplyOutcome;
    const auto media = [](std::string_view name, models::MediaId id) {
        return std::string(name) + " { media: " + models::to_string(id) + " }";
    };
    return std::visit(Overloaded{
                          [](const O::Edited& o) { return "Edited(" + to_string(o.change) + ")"; },
                          [&](const O::Imported& o) { return media("Imported", o.media); },
                          [&](const O::RemovedMedia& o) { return media("RemovedMedia", o.media); },
                          [](const O::Saved&) { return std::string("Saved"); },
                          [](const O::Opened&) { return std::string("Opened"); },
                          [](const O::Loaded&) { return std::string("Loaded"); },
                          [&](const O::Relinked& o) { return media("Relinked", o.media); },
                          [](const O::Exported& o) { return "Exported { frames: " + std::to_string(o.frames) + " }"; },
                          [](const O::SavedTemplate&) { return std::string("SavedTemplate"); },
                          [](const O::AppliedTemplate&) { return std::string("AppliedTemplate"); },
                      },
                      outcome.value);
}

Engine::Engine(std::size_t depth, models::Project project, std::unique_ptr<Renderer> renderer)
    : renderer_(std::move(renderer)), project_(std::move(project)), history_(depth) {
    project_.forget_transition_checks();
}

Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;
Engine::~Engine() = default;

std::expected<Engine, EngineError> Engine::make(std::size_t depth, const RendererFactory& renderer) {
    auto project = untitled_project();
    if (!project) {
        return std::unexpected(EngineError(std::move(project.error())));
    }
    return with_project(depth, std::move(*project), renderer);
}

std::expected<Engine, EngineError> Engine::with_project(std::size_t depth, models::Project project,
                                                        const RendererFactory& make_renderer) {
    auto renderer = make_renderer();
    if (!renderer) {
        return std::unexpected(EngineError(std::move(renderer.error())));
    }
    return Engine(depth, std::move(project), std::move(*renderer));
}

std::expected<std::uint64_t, EngineError> Engine::start_new_project() {
    auto project = untitled_project();
    if (!project) {
        return std::unexpected(EngineError(std::move(project.error())));
    }
    if (auto added = add_main_track(project->timeline); !added) {
        return std::unexpected(EngineError(std::move(added.error())));
    }
    return replace_project(std::move(*project));
}

std::uint64_t Engine::replace_project(models::Project project) {
    project_ = std::move(project);
    history_.clear();
    project_path_.reset();
    transform_override.reset();
    preview_override_.reset();
    look_override_.reset();
    take_new_document();
    return revision_;
}

void Engine::take_new_document() {
    project_.forget_transition_checks();
    renderer_->reset_caches();
    ++revision_;
    saved_revision_ = revision_;
}

void Engine::set_project_rules(std::string rules) {
    if (project_.metadata.agent_rules == rules) {
        return;
    }
    project_.metadata.agent_rules = std::move(rules);
    ++revision_;
}

void Engine::set_look_override(std::optional<LookOverride> look) { look_override_ = std::move(look); }

void Engine::set_preview_override(std::optional<PreviewOverride> preview) { preview_override_ = std::move(preview); }

std::expected<ApplyOutcome, EngineError> Engine::export_project(const std::filesystem::path& path) {
    // The export reads the media files themselves; proxies come back on whatever happens.
    renderer_->set_use_proxies(false);
    auto frames = renderer_->export_project(project_, path);
    renderer_->set_use_proxies(true);
    if (!frames) {
        return std::unexpected(EngineError(std::move(frames.error())));
    }
    return ApplyOutcome{ApplyOutcome::Exported{*frames}};
}

std::expected<ApplyOutcome, EngineError> Engine::apply(EditCommand command) {
    if (const auto* export_command = std::get_if<cmd::Export>(&command.value)) {
        return export_project(export_command->path);
    }
    ApplyContext ctx = context();
    auto dispatched = dispatch(std::move(command), ctx);
    if (!dispatched) {
        return std::unexpected(std::move(dispatched.error()));
    }
    using O = ApplyOutcome;
    std::visit(Overloaded{
                   [&](const O::Saved&) { saved_revision_ = revision_; },
                   [&](const O::Opened&) { open_document(); },
                   [&](const O::Loaded&) { open_document(); },
                   [&](const O::Relinked& o) {
                       renderer_->forget_media(o.media);
                       ++revision_;
                   },
                   [&](const O::SavedTemplate&) {},
                   [&](const O::AppliedTemplate&) {
                       project_.forget_transition_checks();
                       renderer_->reset_caches();
                       ++revision_;
                   },
                   [&](const auto&) { ++revision_; },
               },
               dispatched->outcome.value);
    if (dispatched->entry) {
        history_.push(std::move(dispatched->entry));
    }
    return std::move(dispatched->outcome);
}

void Engine::open_document() {
    if (!project_.timeline.main_track()) {
        // Only an exhausted track id counter refuses; the document then opens as it is.
        (void)add_main_track(project_.timeline);
    }
    take_new_document();
}

std::expected<HistoryStep, HistoryFailure> Engine::step(HistoryFailure::Operation operation) {
    const bool undo = operation == HistoryFailure::Operation::Undo;
    UndoEntryPtr entry = undo ? history_.pop_undo() : history_.pop_redo();
    if (!entry) {
        return HistoryStep::None;
    }
    ApplyContext ctx = context();
    auto inverse = apply_entry(std::move(entry), ctx);
    ++revision_;
    if (!inverse) {
        // The remaining entries may no longer match the project.
        HistoryFailure failure{operation, std::move(inverse.error())};
        core::logger(kLogTarget)->error("{}", failure.message());
        history_.clear();
        return std::unexpected(std::move(failure));
    }
    if (undo) {
        history_.keep_redo(std::move(*inverse));
    } else {
        history_.keep_undo(std::move(*inverse));
    }
    return HistoryStep::Applied;
}

std::expected<HistoryStep, HistoryFailure> Engine::undo() { return step(HistoryFailure::Operation::Undo); }

std::expected<HistoryStep, HistoryFailure> Engine::redo() { return step(HistoryFailure::Operation::Redo); }

void Engine::begin_history_group() { history_.begin_group(); }

void Engine::end_history_group() {
    auto group = history_.take_group();
    if (!group || group->empty()) {
        return;
    }
    if (group->size() == 1) {
        history_.push(std::move(group->front()));
        return;
    }
    history_.push(std::make_unique<CompoundEntry>(std::move(*group)));
}

std::expected<void, HistoryFailure> Engine::rollback_history_group() {
    auto group = history_.take_group();
    if (!group || group->empty()) {
        return {};
    }
    ++revision_;
    ApplyContext ctx = context();
    while (!group->empty()) {
        UndoEntryPtr entry = std::move(group->back());
        group->pop_back();
        auto inverse = apply_entry(std::move(entry), ctx);
        if (!inverse) {
            HistoryFailure failure{HistoryFailure::Operation::Rollback, std::move(inverse.error())};
            core::logger(kLogTarget)->error("{}", failure.message());
            return std::unexpected(std::move(failure));
        }
    }
    return {};
}

void Engine::bind_proxy(models::MediaId media, const std::filesystem::path& proxy) {
    renderer_->bind_proxy(media, proxy);
}

void Engine::unbind_proxy(models::MediaId media) { renderer_->unbind_proxy(media); }

RenderOverrides Engine::render_overrides() const noexcept {
    return RenderOverrides{
        transform_override ? &*transform_override : nullptr,
        preview_override_ ? &*preview_override_ : nullptr,
        look_override_ ? &*look_override_ : nullptr,
    };
}

std::expected<void, EngineError> Engine::render_frame_into_fitted(models::RationalTime time, std::uint32_t max_width,
                                                                  std::uint32_t max_height, bool hurry,
                                                                  core::RgbaImage& target) {
    auto rendered =
        renderer_->render_frame_into_fitted(project_, time, max_width, max_height, render_overrides(), hurry, target);
    if (!rendered) {
        return std::unexpected(EngineError(std::move(rendered.error())));
    }
    return {};
}

std::expected<core::RgbaImage, EngineError> Engine::render_preview_frame(models::RationalTime time, std::uint32_t width,
                                                                         std::uint32_t height) {
    auto frame = renderer_->render_frame(project_, time, width, height, render_overrides());
    if (!frame) {
        return std::unexpected(EngineError(std::move(frame.error())));
    }
    return std::move(*frame);
}

std::expected<std::optional<GestureSprites>, EngineError> Engine::render_gesture_sprites(models::ClipId clip,
                                                                                         models::RationalTime time,
                                                                                         std::uint32_t width,
                                                                                         std::uint32_t height) {
    auto sprites = renderer_->render_gesture_sprites(project_, time, clip, width, height);
    if (!sprites) {
        return std::unexpected(EngineError(std::move(sprites.error())));
    }
    return std::move(*sprites);
}

std::optional<GeneratedSize> Engine::layout_text(const models::Generator& generator, std::int64_t local_tick) {
    const models::CanvasSize canvas = project_.canvas_size();
    return renderer_->measure_generated(generator, canvas.width, canvas.height, local_tick);
}

}  // namespace morvane::engine
