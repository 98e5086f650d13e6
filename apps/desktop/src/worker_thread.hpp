// Starts a detached worker thread with its "morvane-…" name (the system keeps 15 characters).
#pragma once

#include <pthread.h>

#include <expected>
#include <memory>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "morvane/core/channel.hpp"

namespace morvane::desktop {

// The body runs on the new thread, which nobody joins: it ends when its work does. A thread the
// system refuses gives the error's display text, and the body is released unrun. Any thread.
inline std::expected<void, std::string> start_detached(const std::string& name, std::move_only_function<void()> body) {
    try {
        std::thread thread([name, body = std::move(body)]() mutable {
            ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
            body();
        });
        thread.detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string(error.what()));
    }
    return {};
}

// A worker that owns the receiving end of a new unbounded channel and serves it on its own
// detached thread (`Worker::run`); the sending end, or the system's error text.
template <class Worker, class Message, class Context>
std::expected<core::Sender<Message>, std::string> spawn_channel_worker(const std::string& name, Context context) {
    auto [sender, receiver] = core::channel<Message>();
    auto worker = std::make_unique<Worker>(std::move(receiver), std::move(context));
    auto started = start_detached(name, [worker = std::move(worker)] { worker->run(); });
    if (!started) return std::unexpected(std::move(started.error()));
    return std::move(sender);
}

}  // namespace morvane::desktop
