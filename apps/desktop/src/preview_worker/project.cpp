#include "drafts/api.hpp"
#include "morvane/core/log.hpp"
#include "morvane/decoder/probe.hpp"
#include "preview_worker/decimal_id.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/handlers.hpp"
#include "preview_worker/publish.hpp"

#include <algorithm>
#include <set>
#include <system_error>

namespace morvane::desktop::project {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::project"); }

bool file_exists(const std::string& path) {
    std::error_code error;
    (void)std::filesystem::status(path, error);
    return !error && std::filesystem::exists(path, error);
}

std::uint64_t count_missing(const models::Project& project) { return publish::collect_missing_media(project).size(); }

SessionFailure failure(std::string log_text, std::string user_text, bool uncertain = false) {
    log()->error("{}", log_text);
    return SessionFailure{std::move(log_text), std::move(user_text), uncertain};
}

// A project that holds edits is never replaced before they are on disk: a bound project is saved
// first, and a save that fails refuses the switch, so the user keeps the edits and sees why.
std::optional<SessionFailure> refuse_unsaved_switch(WorkerContext& ctx) {
    if (ctx.engine.is_saved() || !ctx.engine.project_path()) {
        return std::nullopt;
    }
    auto saved = save_project(ctx, std::nullopt);
    if (saved) {
        return std::nullopt;
    }
    return failure("session switch refused: the open project has changes that could not be saved: " + saved.error(),
                   "The current project has changes that couldn't be saved, so it was kept open. Save it "
                   "elsewhere or try again.");
}

}  // namespace

void request_media_previews(WorkerContext& ctx, const models::MediaSource& media) {
    notify_strip_media(ctx.link, media.id, media.path);
}

std::expected<SavedProject, std::string> save_project(WorkerContext& ctx,
                                                      const std::optional<std::filesystem::path>& path) {
    const std::optional<std::filesystem::path> target = path ? path : ctx.engine.project_path();
    if (!target) {
        return std::unexpected("save project failed: no current project path is bound");
    }
    const std::string shown = target->string();
    auto saved = ctx.engine.apply(engine::cmd::SaveProject{*target});
    if (!saved) {
        const std::string error = saved.error().message();
        std::string text = "save failed for " + shown + ": " + error;
        log()->error("{}", text);
        publish::publish_session_error(ctx.link, "Couldn't save the project to " + shown + ": " + error);
        return std::unexpected(std::move(text));
    }
    if (!std::holds_alternative<engine::ApplyOutcome::Saved>(saved->value)) {
        std::string text = "unexpected save outcome for " + shown + ": " + engine::to_string(*saved);
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    drafts::write_meta_in_default_root(*target, ctx.engine.project().name);
    publish::publish_projection(ctx.engine, ctx.link);
    const auto& bound = ctx.engine.project_path();
    if (!bound) {
        return std::unexpected("save reported success for " + shown + " but the engine has no current project path");
    }
    if (!ctx.engine.is_saved()) {
        return std::unexpected("save reported success for " + shown + " but the engine remains dirty");
    }
    return SavedProject{bound->string(), false};
}

SessionSwitch new_session(WorkerContext& ctx) {
    if (auto refused = refuse_unsaved_switch(ctx)) {
        return std::unexpected(std::move(*refused));
    }
    if (auto started = ctx.engine.start_new_project(); !started) {
        return std::unexpected(failure("new session failed: " + started.error().message(),
                                       "Couldn't start a new project: " + started.error().message()));
    }
    log()->info("new session");
    return SessionOpened{"", ctx.engine.project().name, count_missing(ctx.engine.project())};
}

SessionSwitch open_project(WorkerContext& ctx, const std::filesystem::path& path) {
    if (auto refused = refuse_unsaved_switch(ctx)) {
        return std::unexpected(std::move(*refused));
    }
    const std::string shown = path.string();
    auto loaded = ctx.engine.apply(engine::cmd::LoadProject{path});
    if (!loaded) {
        const std::string error = loaded.error().message();
        return std::unexpected(
            failure("open project failed for " + shown + ": " + error, "Couldn't open " + shown + ": " + error));
    }
    if (!std::holds_alternative<engine::ApplyOutcome::Loaded>(loaded->value)) {
        const std::string outcome = engine::to_string(*loaded);
        return std::unexpected(failure("unexpected open outcome for " + shown + ": " + outcome,
                                       "Couldn't open " + shown + ": unexpected engine outcome " + outcome));
    }
    const auto& bound = ctx.engine.project_path();
    if (!bound) {
        return std::unexpected(failure("open project outcome uncertain/partially committed: " + shown +
                                           " replaced the in-memory session, but the engine reports no bound "
                                           "project path",
                                       "The project was opened, but its file binding couldn't be confirmed.", true));
    }
    log()->info("opened project path={} pool={}", bound->string(), ctx.engine.project().media_pool.size());
    return SessionOpened{bound->string(), ctx.engine.project().name, count_missing(ctx.engine.project())};
}

SessionSwitch apply_template(WorkerContext& ctx, const std::filesystem::path& template_path,
                             std::vector<engine::cmd::TemplatePick> slots) {
    if (auto refused = refuse_unsaved_switch(ctx)) {
        return std::unexpected(std::move(*refused));
    }
    const std::string shown = template_path.string();
    auto applied = ctx.engine.apply(engine::cmd::ApplyTemplate{template_path, std::move(slots)});
    if (!applied) {
        const std::string error = applied.error().message();
        return std::unexpected(
            failure("apply template failed for " + shown + ": " + error, "Couldn't use the template: " + error));
    }
    if (!std::holds_alternative<engine::ApplyOutcome::AppliedTemplate>(applied->value)) {
        const std::string outcome = engine::to_string(*applied);
        return std::unexpected(failure("unexpected apply-template outcome for " + shown + ": " + outcome,
                                       "Couldn't use the template: unexpected engine outcome " + outcome));
    }
    log()->info("applied template template={} pool={}", shown, ctx.engine.project().media_pool.size());
    auto draft = drafts::create_in_default_root();
    if (!draft) {
        const std::string error = draft.error().message();
        return std::unexpected(failure("apply template outcome uncertain/partially committed: " + shown +
                                           " replaced the in-memory session, but creating an app-owned draft "
                                           "failed: " +
                                           error +
                                           "; the current session is unbound and has not "
                                           "been persisted",
                                       "The template was applied but a project draft couldn't be created: " + error,
                                       true));
    }
    auto saved = save_project(ctx, *draft);
    if (!saved) {
        const auto& bound = ctx.engine.project_path();
        return std::unexpected(
            failure("apply template outcome uncertain/partially committed: " + shown +
                        " replaced the in-memory session, but binding/persisting app-owned draft " + draft->string() +
                        " failed or could not be verified: " + saved.error() +
                        "; current engine binding: " + (bound ? bound->string() : std::string("<unbound>")),
                    "The template was applied but its project draft couldn't be saved: " + saved.error(), true));
    }
    return SessionOpened{saved->path, ctx.engine.project().name, count_missing(ctx.engine.project())};
}

std::expected<SessionOpened, std::string> finish_session_switch(WorkerContext& ctx, SessionSwitch result,
                                                                bool report_error) {
    if (!result && report_error) {
        publish::publish_session_error(ctx.link, result.error().user_text);
    }
    if (result || result.error().uncertain) {
        for (const auto& [id, media] : ctx.engine.project().media_pool) {
            if (file_exists(media.path)) {
                request_media_previews(ctx, media);
            }
        }
        publish::publish_projection(ctx.engine, ctx.link);
        publish::bump_session_epoch(ctx.link);
    }
    if (!result) {
        return std::unexpected(std::move(result.error().log_text));
    }
    return std::move(*result);
}

std::expected<PooledMedia, std::string> relink_media(WorkerContext& ctx, const std::string& media_id,
                                                     const std::filesystem::path& path) {
    const auto id = parse_id<models::MediaId>(media_id);
    if (!id) {
        std::string text = "relink failed: unparsable media id ``" + media_id + "``";
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    const std::string shown = path.string();
    const std::string id_text = std::to_string(id->value);
    auto relinked = ctx.engine.apply(engine::cmd::Relink{*id, path});
    if (!relinked) {
        const std::string error = relinked.error().message();
        std::string text = "relink failed for media " + id_text + " to " + shown + ": " + error;
        log()->error("{}", text);
        publish::publish_session_error(ctx.link, "Couldn't relink to " + shown + ": " + error);
        return std::unexpected(std::move(text));
    }
    const auto* outcome = std::get_if<engine::ApplyOutcome::Relinked>(&relinked->value);
    if (outcome == nullptr || outcome->media != *id) {
        std::string text = outcome != nullptr ? "relink for media " + id_text + " returned mismatched media " +
                                                    std::to_string(outcome->media.value)
                                              : "unexpected relink outcome for media " + id_text + " to " + shown +
                                                    ": " + engine::to_string(*relinked);
        log()->error("{}", text);
        return std::unexpected(std::move(text));
    }
    log()->info("relinked media relinked={} path={}", id_text, shown);
    const auto entry = ctx.engine.project().media_pool.find(*id);
    if (entry == ctx.engine.project().media_pool.end()) {
        return std::unexpected("relink succeeded but media " + id_text + " is missing from the pool");
    }
    request_media_previews(ctx, entry->second);
    publish::publish_projection(ctx.engine, ctx.link);
    return PooledMedia{entry->second.path, *id};
}

std::expected<std::vector<FolderRelinkEntry>, std::string> folder_relink(WorkerContext& ctx,
                                                                         const std::filesystem::path& folder,
                                                                         bool report_error) {
    auto fail = [&](std::string text) -> std::expected<std::vector<FolderRelinkEntry>, std::string> {
        if (report_error) {
            publish::publish_session_error(ctx.link, text);
        }
        return std::unexpected(std::move(text));
    };
    const publish::MissingMedia missing = publish::collect_missing_media(ctx.engine.project());
    std::vector<std::pair<models::MediaId, std::filesystem::path>> candidates;
    for (const models::MediaId id : missing) {  // ascending
        const auto& media = ctx.engine.project().media_pool.at(id);
        const std::filesystem::path name = std::filesystem::path(media.path).filename();
        if (name.empty()) {
            continue;
        }
        std::error_code error;
        if (std::filesystem::exists(folder / name, error) && !error) {
            candidates.emplace_back(id, folder / name);
        }
    }
    if (candidates.empty()) {
        return fail("No missing media files were found in " + folder.string() +
                    ". Pick individual files or choose a folder that contains them.");
    }
    for (auto& [id, candidate] : candidates) {
        const std::string prefix =
            "folder relink preflight failed for media " + std::to_string(id.value) + " at " + candidate.string() + ": ";
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::canonical(candidate, error);
        if (error) {
            std::string text = prefix + error.message() + "; no media was relinked";
            log()->error("{}", text);
            return fail(std::move(text));
        }
        if (auto probed = decoder::probe_media(canonical.string()); !probed) {
            std::string text = prefix + probed.error().message() + "; no media was relinked";
            log()->error("{}", text);
            return fail(std::move(text));
        }
        candidate = std::move(canonical);
    }
    std::vector<FolderRelinkEntry> relinked;
    std::vector<std::string> failures;
    for (const auto& [id, candidate] : candidates) {
        const std::string id_text = std::to_string(id.value);
        const std::string shown = candidate.string();
        auto applied = ctx.engine.apply(engine::cmd::Relink{id, candidate});
        std::optional<std::string> failed;
        if (!applied) {
            failed = "folder relink failed for media " + id_text + " at " + shown + ": " + applied.error().message();
        } else if (!std::holds_alternative<engine::ApplyOutcome::Relinked>(applied->value)) {
            failed = "unexpected folder relink outcome for media " + id_text + " at " + shown + ": " +
                     engine::to_string(*applied);
        } else if (const auto entry = ctx.engine.project().media_pool.find(id);
                   entry == ctx.engine.project().media_pool.end()) {
            failed = "media " + id_text + " disappeared after a successful relink to " + shown;
        } else {
            request_media_previews(ctx, entry->second);
            relinked.push_back(FolderRelinkEntry{id, entry->second.path});
        }
        if (failed) {
            log()->error("{}", *failed);
            failures.push_back(std::move(*failed));
        }
    }
    std::ranges::sort(relinked, {}, &FolderRelinkEntry::media);
    if (!relinked.empty()) {
        log()->info("relinked media from folder count={} folder={}", relinked.size(), folder.string());
        publish::publish_projection(ctx.engine, ctx.link);
    }
    if (failures.empty()) {
        return relinked;
    }
    std::string note = "no relinks succeeded";
    if (!relinked.empty()) {
        note = "non-undoable successful relinks remain applied for media ids [";
        for (std::size_t i = 0; i < relinked.size(); ++i) {
            note += (i == 0 ? "" : ", ") + std::to_string(relinked[i].media.value);
        }
        note += "]";
    }
    std::string text = "folder relink completed with individual failures; " + note;
    for (const std::string& failed : failures) {
        text += "; " + failed;
    }
    return fail(std::move(text));
}

void delete_media(WorkerContext& ctx, command::DeleteMedia&& cmd) {
    const auto id = parse_id<models::MediaId>(cmd.media_id);
    if (!id) {
        log()->error("delete-media ignored: unparsable media id media={}", cmd.media_id);
        return;
    }
    if (!ctx.engine.project().media_pool.contains(*id)) {
        log()->error("delete-media ignored: not in the pool media_id={}", id->value);
        return;
    }
    if (!cmd.remove_clips) {
        auto removed = ctx.engine.apply(engine::cmd::RemoveMedia{*id});
        if (!removed) {
            const std::string error = removed.error().message();
            log()->error("remove media failed: {} media_id={}", error, id->value);
            publish::publish_session_error(ctx.link, "Couldn't remove the media: " + error);
            return;
        }
        if (!std::holds_alternative<engine::ApplyOutcome::RemovedMedia>(removed->value)) {
            log()->error("unexpected remove-media outcome: {} media_id={}", engine::to_string(*removed), id->value);
            return;
        }
        log()->info("removed media from pool media={}", id->value);
        publish::publish_projection(ctx.engine, ctx.link);
        return;
    }
    std::vector<std::pair<models::ClipId, models::TrackId>> users;
    const models::Timeline& timeline = ctx.engine.project().timeline;
    for (const models::TrackId lane : timeline.order) {
        const models::Track* track = timeline.track(lane);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            const auto* media = clip.content.media();
            if (media != nullptr && media->media == *id) {
                users.emplace_back(clip_id, lane);
            }
        }
    }
    auto abandon = [&] {
        if (auto rolled = ctx.engine.rollback_history_group(); !rolled) {
            log()->error("rollback after a failed media removal stopped early");
        }
        publish::publish_projection(ctx.engine, ctx.link);
    };
    ctx.engine.begin_history_group();
    for (const auto& [clip_id, lane] : users) {
        if (auto removed = edit_helpers::apply_edit(ctx.engine, engine::cmd::RemoveClip{clip_id}); !removed) {
            log()->error("remove referencing clip failed: {} clip_id={}", removed.error(), clip_id.value);
            abandon();
            return;
        }
    }
    if (auto removed = edit_helpers::apply_edit(ctx.engine, engine::cmd::RemoveMedia{*id}); !removed) {
        log()->error("remove media failed after clearing clips: {} media_id={}", removed.error(), id->value);
        abandon();
        return;
    }
    std::set<models::TrackId> lanes;
    for (const auto& [clip_id, lane] : users) {
        lanes.insert(lane);
    }
    for (const models::TrackId lane : lanes) {
        edit_helpers::remove_track_if_empty(ctx.engine, lane);
    }
    ctx.engine.end_history_group();
    log()->info("removed media and its referencing clips media_id={} clips={}", id->value, users.size());
    publish::publish_projection(ctx.engine, ctx.link);
}

}  // namespace morvane::desktop::project
