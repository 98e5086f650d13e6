// Starts a detached worker thread with its "morvane-…" name (the system keeps 15 characters).
#pragma once

#include <pthread.h>

#include <expected>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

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

}  // namespace morvane::desktop
