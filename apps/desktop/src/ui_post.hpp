// How worker threads reach the UI: a one-shot task posted to the UI event loop, and weak handles
// to UI objects that only the UI thread may turn into strong ones. The toolkit supplies the
// event loop behind `UiPost`; everything here stays free of it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace morvane::desktop {

using UiTask = std::move_only_function<void()>;

class UiPost {
public:
    virtual ~UiPost() = default;
    // Queues the task to run once on the UI thread; never blocks. Fails with the toolkit's error
    // text when no event loop is installed or it has ended; the task is then released on the
    // calling thread without running. Any thread.
    virtual std::expected<void, std::string> post(UiTask task) = 0;
};

// A weak reference to one UI object with the id of the thread that made it. Copies and releases
// happen on any thread; `upgrade` succeeds only on that thread while the object exists.
template <class T>
class UiHandle {
public:
    UiHandle() = default;
    // UI thread: the handle of an object the UI thread owns.
    static UiHandle of(const std::shared_ptr<T>& object) { return UiHandle(object, std::this_thread::get_id()); }

    std::shared_ptr<T> upgrade() const {
        if (std::this_thread::get_id() != thread_) return nullptr;
        return object_.lock();
    }
    std::thread::id thread() const noexcept { return thread_; }

private:
    UiHandle(const std::shared_ptr<T>& object, std::thread::id thread) : object_(object), thread_(thread) {}

    std::weak_ptr<T> object_;
    std::thread::id thread_;
};

}  // namespace morvane::desktop
