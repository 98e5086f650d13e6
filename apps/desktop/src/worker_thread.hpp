// Starts a media-preview worker on its own detached, named thread, serving a new channel.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "morvane/core/channel.hpp"
#include "morvane/core/named_thread.hpp"

namespace morvane::desktop {

// A worker that owns the receiving end of a new unbounded channel and serves it (`Worker::run`)
// on a thread nobody joins: it ends when its work does. The sending end, or the system's error
// text when the thread cannot start. Any thread.
template <class Worker, class Message, class Context>
std::expected<core::Sender<Message>, std::string> spawn_channel_worker(const std::string& name, Context context) {
    auto [sender, receiver] = core::channel<Message>();
    auto worker = std::make_shared<Worker>(std::move(receiver), std::move(context));
    auto started = core::spawn_named(name, [worker = std::move(worker)] { worker->run(); });
    if (!started) return std::unexpected(std::move(started.error()));
    started->detach();
    return std::move(sender);
}

}  // namespace morvane::desktop
