#include "morvane/core/named_thread.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace morvane::core {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<pthread_t, std::string> names;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::size_t process_stack_size() {
    static const std::size_t size = thread_stack_size_from(std::getenv("MORVANE_THREAD_STACK"));
    return size;
}

struct Start {
    std::string name;
    std::function<void()> body;
};

void* run(void* raw) {
    std::unique_ptr<Start> start(static_cast<Start*>(raw));
    auto self = pthread_self();
    {
        auto& reg = registry();
        std::lock_guard lock(reg.mutex);
        reg.names[self] = start->name;
    }
    pthread_setname_np(self, start->name.substr(0, kOsThreadNameLength).c_str());
    start->body();
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.names.erase(self);
    return nullptr;
}

}  // namespace

std::size_t thread_stack_size_from(const char* variable) {
    if (variable == nullptr || *variable == '\0') {
        return kDefaultThreadStack;
    }
    std::size_t value = 0;
    auto end = variable + std::strlen(variable);
    auto [ptr, ec] = std::from_chars(variable, end, value);
    if (ec != std::errc{} || ptr != end) {
        return kDefaultThreadStack;
    }
    return value;
}

NamedThread::NamedThread(NamedThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
    if (this != &other) {
        if (joinable_) {
            join();
        }
        handle_ = other.handle_;
        joinable_ = std::exchange(other.joinable_, false);
    }
    return *this;
}

NamedThread::~NamedThread() {
    if (joinable_) {
        join();
    }
}

void NamedThread::join() {
    if (joinable_) {
        pthread_join(handle_, nullptr);
        joinable_ = false;
    }
}

void NamedThread::detach() {
    if (joinable_) {
        pthread_detach(handle_);
        joinable_ = false;
    }
}

std::expected<NamedThread, std::string> spawn_named(std::string name, std::function<void()> body) {
    pthread_attr_t attr;
    if (int rc = pthread_attr_init(&attr); rc != 0) {
        return std::unexpected(std::string(std::strerror(rc)));
    }
    // A size below the system minimum is raised to it rather than refused.
    if (int rc = pthread_attr_setstacksize(&attr, process_stack_size()); rc == EINVAL) {
        pthread_attr_setstacksize(&attr, PTHREAD_STACK_MIN);
    }
    auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
    NamedThread thread;
    int rc = pthread_create(&thread.handle_, &attr, &run, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        return std::unexpected(std::string(std::strerror(rc)));
    }
    start.release();
    thread.joinable_ = true;
    return thread;
}

std::optional<std::string> current_thread_name() {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (auto found = reg.names.find(pthread_self()); found != reg.names.end()) {
        return found->second;
    }
    return std::nullopt;
}

}  // namespace morvane::core
