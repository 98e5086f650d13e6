#include "morvane/core/log.hpp"
#include "preview_worker/handlers.hpp"

#include <vector>

namespace morvane::desktop::proxy {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::proxy"); }

// The path's components without the current-directory ones; repeated separators are already one.
std::vector<std::filesystem::path> components(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> parts;
    for (const auto& part : path) {
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    return parts;
}

}  // namespace

void bind_proxy(WorkerContext& ctx, command::BindProxy&& cmd) {
    const models::MediaSource* media = ctx.engine.project().media(cmd.media);
    if (media == nullptr) {
        log()->info("proxy ignored: media left the pool while it generated media={}", cmd.media.value);
        return;
    }
    if (components(media->path) != components(cmd.source)) {
        log()->info("proxy ignored: media was relinked while it generated media={}", cmd.media.value);
        return;
    }
    log()->info("preview proxy bound media={} proxy={}", cmd.media.value, cmd.proxy.string());
    ctx.engine.bind_proxy(cmd.media, cmd.proxy);
    (void)ctx.cache.clear();
    notify_strip_proxy(ctx.link, cmd.media, std::move(cmd.proxy));
}

void project_maintenance(WorkerContext& ctx, command::ProjectMaintenance&& cmd) {
    // The requester works on the disk caches from this copy while the worker waits for it.
    if (!std::move(cmd.reply.sender).send(ctx.engine.project())) {
        return;
    }
    const std::optional<bool> go_ahead = cmd.go_ahead.recv();
    if (!go_ahead.value_or(false)) {
        return;
    }
    for (const auto& [id, media] : ctx.engine.project().media_pool) {
        ctx.engine.unbind_proxy(id);
    }
    if (ctx.link.strips) {
        (void)ctx.link.strips->send(StripCommand{StripCommand::ClearProxies{}});
    }
    (void)ctx.cache.clear();
}

}  // namespace morvane::desktop::proxy
