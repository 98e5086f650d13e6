#include "preview_worker/worker_loop.hpp"

#include "morvane/core/log.hpp"
#include "preview_worker/dispatch.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"
#include "preview_worker/render.hpp"

#include <utility>

namespace morvane::desktop {
namespace {

namespace c = command;

auto log() { return core::logger("morvane_desktop::preview_worker::worker_loop"); }

template <class Kind>
std::optional<Kind> take_if(PreviewCommand& command) {
    if (auto* kind = std::get_if<Kind>(&command)) {
        return std::move(*kind);
    }
    return std::nullopt;
}

std::int64_t tick_of(const PreviewCommand& command) {
    return std::visit(
        [](const auto& kind) -> std::int64_t {
            if constexpr (requires { kind.tick; }) {
                return kind.tick;
            } else {
                return 0;
            }
        },
        command);
}

// Commands whose handling says nothing about unsaved changes: they leave the autosave alone.
bool arms_autosave(const PreviewCommand& command) {
    return !std::holds_alternative<c::RenderFrame>(command) && !std::holds_alternative<c::PreviewCacheStats>(command) &&
           !std::holds_alternative<c::ClearPreviewCache>(command) &&
           !std::holds_alternative<c::ProjectMaintenance>(command);
}

}  // namespace

namespace worker_loop {

bool sets_pending_rerender(const PreviewCommand& command) {
    if (const auto* del = std::get_if<c::DeleteMedia>(&command)) {
        return del->remove_clips;
    }
    return std::visit(
        [](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            return std::is_same_v<K, c::BindProxy> || std::is_same_v<K, c::DropMedia> ||
                   std::is_same_v<K, c::DropGenerated> || std::is_same_v<K, c::MoveClip> ||
                   std::is_same_v<K, c::MoveClipGroup> || std::is_same_v<K, c::TrimClip> ||
                   std::is_same_v<K, c::DeleteClips> || std::is_same_v<K, c::RippleDelete> ||
                   std::is_same_v<K, c::ReverseClip> || std::is_same_v<K, c::SetGenerator> ||
                   std::is_same_v<K, c::SetClipSpeed> || std::is_same_v<K, c::SetClipPitch> ||
                   std::is_same_v<K, c::SetSpeedCurve> || std::is_same_v<K, c::SetSpeedCurvePoint> ||
                   std::is_same_v<K, c::SetClipCrop> || std::is_same_v<K, c::SetClipFilter> ||
                   std::is_same_v<K, c::SetClipLut> || std::is_same_v<K, c::SetClipAdjust> ||
                   std::is_same_v<K, c::SetClipAnimation> || std::is_same_v<K, c::AddEffect> ||
                   std::is_same_v<K, c::RemoveEffect> || std::is_same_v<K, c::SetEffectParam> ||
                   std::is_same_v<K, c::AddTransition> || std::is_same_v<K, c::RemoveTransition> ||
                   std::is_same_v<K, c::SetTransition> || std::is_same_v<K, c::SetCanvasSettings> ||
                   std::is_same_v<K, c::SetParamKeyframe> || std::is_same_v<K, c::RemoveParamKeyframe> ||
                   std::is_same_v<K, c::RetimeKeyframes> || std::is_same_v<K, c::RemoveKeyframes> ||
                   std::is_same_v<K, c::SplitClip> || std::is_same_v<K, c::Undo> || std::is_same_v<K, c::Redo> ||
                   std::is_same_v<K, c::PasteClips> || std::is_same_v<K, c::DuplicateClips> ||
                   std::is_same_v<K, c::SetMainTrackMagnet> || std::is_same_v<K, c::SetTrackFlag> ||
                   std::is_same_v<K, c::OpenProject> || std::is_same_v<K, c::OpenProjectWithReply> ||
                   std::is_same_v<K, c::Relink> || std::is_same_v<K, c::RelinkWithReply> ||
                   std::is_same_v<K, c::FolderRelink> || std::is_same_v<K, c::FolderRelinkWithReply> ||
                   std::is_same_v<K, c::NewSession> || std::is_same_v<K, c::NewSessionWithReply> ||
                   std::is_same_v<K, c::ApplyTemplate> || std::is_same_v<K, c::ApplyTemplateWithReply> ||
                   std::is_same_v<K, c::ApplyAgentPlan>;
        },
        command);
}

void run(WorkerInputs inputs) {
    if (auto loop = WorkerLoop::start(std::move(inputs))) {
        loop->run();
    }
}

}  // namespace worker_loop

std::optional<WorkerLoop> WorkerLoop::start(WorkerInputs inputs) {
    auto made = engine::Engine::make(inputs.history_depth, inputs.renderer);
    if (!made) {
        const std::string text = made.error().message();
        log()->error("preview worker exited: {}", text);
        (void)std::move(inputs.startup).send(std::unexpected(text));
        return std::nullopt;
    }
    const models::Timeline& timeline = made->project().timeline;
    const PreviewWorkerReady ready{timeline.duration().value, timeline.frame_rate};
    log()->debug("preview worker ready (empty project) duration_ticks={} tl_rate={}/{}", ready.duration_ticks,
                 ready.tl_rate.num, ready.tl_rate.den);
    if (!std::move(inputs.startup).send(ready)) {
        log()->error("preview worker exited: sending on a disconnected channel");
        return std::nullopt;
    }
    WorkerLoop loop(std::move(inputs), std::move(*made));
    publish::publish_projection(*loop.engine_, loop.inputs_.link);
    return loop;
}

WorkerLoop::WorkerLoop(WorkerInputs inputs, engine::Engine engine)
    : inputs_(std::move(inputs)),
      engine_(std::make_unique<engine::Engine>(std::move(engine))),
      clock_(*inputs_.clock),
      fit_(clock_.now()) {}

WorkerContext WorkerLoop::context() {
    // Frame numbers count in the open timeline's rate, whichever project is open.
    return WorkerContext{*engine_,    clipboard_, magnet_, linkage_,        engine_->project().timeline.frame_rate,
                         fit_,        cache_,     clock_,  gesture_active_, export_slots_,
                         inputs_.link};
}

void WorkerLoop::deliver(std::int64_t tick, bool hurry) {
    const WorkerContext ctx = context();
    render::deliver_frame(*engine_, ctx.frame_target(), tick, hurry, *inputs_.link.ui);
}

bool WorkerLoop::pass() {
    if (pending_rerender_ && inputs_.commands.empty()) {
        deliver(current_, false);
        render_deadline_.reset();
        pending_rerender_ = false;
    }

    std::variant<PreviewCommand, core::RecvFailure> event = core::RecvFailure::Disconnected;
    bool render_due = false;
    if (!render_deadline_ && !autosave_deadline_) {
        if (auto command = inputs_.commands.recv()) {
            event = std::move(*command);
        }
    } else {
        render_due = render_deadline_ && (!autosave_deadline_ || *render_deadline_ <= *autosave_deadline_);
        const auto deadline = render_due ? *render_deadline_ : *autosave_deadline_;
        auto received = inputs_.commands.recv_until(deadline, clock_);
        if (auto* command = std::get_if<PreviewCommand>(&received)) {
            event = std::move(*command);
        } else {
            event = std::get<core::RecvFailure>(received);
        }
    }

    if (auto* failure = std::get_if<core::RecvFailure>(&event)) {
        if (*failure == core::RecvFailure::Disconnected) {
            // The last sender went with the window: an unsaved change must not be lost with it.
            if (autosave_deadline_) {
                autosave();
            }
            return false;
        }
        if (render_due) {
            deliver(current_, false);
            render_deadline_.reset();
            pending_rerender_ = false;
        } else {
            autosave();
        }
        return true;
    }
    handle(std::move(std::get<PreviewCommand>(event)));
    return true;
}

void WorkerLoop::autosave() {
    WorkerContext ctx = context();
    (void)project::save_project(ctx, std::nullopt);
    autosave_deadline_.reset();
}

void WorkerLoop::arm_autosave() {
    if (engine_->revision() != engine_->saved_revision()) {
        autosave_deadline_ = clock_.now() + kAutosaveDelay;
    } else {
        autosave_deadline_.reset();
    }
}

void WorkerLoop::dispatch(PreviewCommand command) {
    WorkerContext ctx = context();
    dispatch::dispatch(ctx, std::move(command));
}

void WorkerLoop::handle(PreviewCommand command) {
    const bool arms = arms_autosave(command);
    if (auto frame = take_if<c::RenderFrame>(command)) {
        frame_request(frame->tick);
    } else if (auto resize = take_if<c::ResizeViewport>(command)) {
        if (fit_.set_viewport(resize->width, resize->height)) {
            deliver(current_, false);
            render_deadline_.reset();
            pending_rerender_ = false;
        }
    } else if (auto transform = take_if<c::TransformOverride>(command)) {
        live_override(std::move(*transform));
    } else if (auto look = take_if<c::LookOverride>(command)) {
        live_override(std::move(*look));
    } else if (auto generator = take_if<c::GeneratorOverride>(command)) {
        live_override(std::move(*generator));
    } else if (auto field = take_if<c::GeneratorFieldOverride>(command)) {
        live_override(std::move(*field));
    } else if (auto begin = take_if<c::BeginTransformGesture>(command)) {
        current_ = begin->tick;
        WorkerContext ctx = context();
        render::begin_transform_gesture(ctx, std::move(*begin));
    } else if (std::holds_alternative<c::EndTransformGesture>(command)) {
        WorkerContext ctx = context();
        if (render::end_transform_gesture(ctx)) {
            deliver(current_, false);  // the frame on screen still shows the dropped transform
        }
    } else {
        if (worker_loop::sets_pending_rerender(command)) {
            pending_rerender_ = true;
        }
        dispatch(std::move(command));
    }
    if (arms) {
        arm_autosave();
    }
}

void WorkerLoop::frame_request(std::int64_t frame) {
    std::int64_t skipped = 0;
    bool dispatched = false;
    for (;;) {
        auto received = inputs_.commands.try_recv();
        auto* command = std::get_if<PreviewCommand>(&received);
        if (command == nullptr) {
            break;
        }
        if (auto next = take_if<c::RenderFrame>(*command)) {
            frame = next->tick;
            ++skipped;
        } else if (auto transform = take_if<c::TransformOverride>(*command)) {
            frame = transform->tick;
            WorkerContext ctx = context();
            overrides::transform_override(ctx, std::move(*transform));
        } else {
            dispatch(std::move(*command));
            dispatched = true;
        }
    }
    const bool hurry = skipped > 0 || !inputs_.commands.empty();
    deliver(frame, hurry);
    if (hurry) {
        render_deadline_ = clock_.now() + kRerenderDelay;
        pending_rerender_ = false;
        current_ = frame;
        return;
    }
    render_deadline_.reset();
    pending_rerender_ = false;
    const std::int64_t step = frame - current_;
    if (step >= 1 && step <= 8 && inputs_.commands.empty() && !engine_->transform_override &&
        !engine_->look_override() && !engine_->preview_override()) {
        const WorkerContext ctx = context();
        (void)render::obtain_frame(*engine_, ctx.frame_target(), frame + step, false);
    }
    current_ = frame;
    // An edit that arrived while frames were drawn is as unsaved as any other.
    if (dispatched) {
        arm_autosave();
    }
}

void WorkerLoop::apply_override(PreviewCommand& pending) {
    WorkerContext ctx = context();
    if (auto transform = take_if<c::TransformOverride>(pending)) {
        overrides::transform_override(ctx, std::move(*transform));
    } else if (auto look = take_if<c::LookOverride>(pending)) {
        overrides::look_override(ctx, std::move(*look));
    } else if (auto generator = take_if<c::GeneratorOverride>(pending)) {
        overrides::generator_override(ctx, generator->clip_id, std::move(generator->generator));
    } else if (auto field = take_if<c::GeneratorFieldOverride>(pending)) {
        if (auto resized = timeline_ops::resized_generator(ctx, field->clip_id, field->width, field->height)) {
            overrides::generator_override(ctx, field->clip_id, std::move(*resized));
        }
    }
}

template <class Kind>
void WorkerLoop::live_override(Kind command) {
    current_ = command.tick;
    std::optional<PreviewCommand> pending{std::move(command)};
    for (;;) {
        auto received = inputs_.commands.try_recv();
        auto* next = std::get_if<PreviewCommand>(&received);
        if (next == nullptr) {
            break;
        }
        if (std::holds_alternative<Kind>(*next)) {
            current_ = tick_of(*next);
            pending = std::move(*next);
        } else if (auto frame = take_if<c::RenderFrame>(*next)) {
            current_ = frame->tick;
        } else {
            if (pending) {
                apply_override(*pending);
                pending.reset();
            }
            dispatch(std::move(*next));
        }
    }
    if (pending) {
        apply_override(*pending);
    }
    constexpr bool is_transform = std::is_same_v<Kind, c::TransformOverride>;
    if (is_transform && gesture_active_) {
        return;  // the UI moves the sprites itself
    }
    deliver(current_, false);
    if constexpr (!std::is_same_v<Kind, c::LookOverride>) {
        render_deadline_.reset();
        pending_rerender_ = false;
    }
}

}  // namespace morvane::desktop
