// Worker threads with the project's "morvane-…" names. Linux keeps only 15 characters of a
// thread's name, so the full name lives in a registry of our own (for logs and tests) and the
// operating system gets the first 15. Every thread reserves the same stack: 2 MiB, or the byte
// count in MORVANE_THREAD_STACK, read once at the first thread.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

namespace morvane::core {

inline constexpr std::size_t kOsThreadNameLength = 15;
inline constexpr std::size_t kDefaultThreadStack = 2 * 1024 * 1024;

// The stack a new thread reserves: the variable's decimal byte count when it holds one, else
// 2 MiB. Pure, so the rule can be checked without starting threads.
std::size_t thread_stack_size_from(const char* variable);

// A started thread; joinable until joined or detached. Dropping a joinable one joins it.
class NamedThread {
public:
    NamedThread() = default;
    NamedThread(NamedThread&& other) noexcept;
    NamedThread& operator=(NamedThread&& other) noexcept;
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;
    ~NamedThread();

    bool joinable() const { return joinable_; }
    void join();
    void detach();

private:
    friend std::expected<NamedThread, std::string> spawn_named(std::string name, std::function<void()> body);
    pthread_t handle_{};
    bool joinable_ = false;
};

// Starts `body` on a new thread named `name`. On failure the body is dropped unrun and the
// error is the system's description. Any thread.
std::expected<NamedThread, std::string> spawn_named(std::string name, std::function<void()> body);

// The full registered name of the calling thread, while it runs a body started here.
std::optional<std::string> current_thread_name();

}  // namespace morvane::core
