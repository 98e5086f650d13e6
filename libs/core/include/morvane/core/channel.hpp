// Channels between threads: an unbounded queue with any number of senders and one receiver,
// closed for the receiver when the last sender goes and for the senders when the receiver goes;
// a one-slot reply form whose sender answers once; and the steady clock their timed receives
// read, which tests replace with one they move by hand so that deadlines pass without sleeping.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace morvane::core {

// The time source of deadlines. Any thread.
class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Blocks on `cv` (its lock held) until it is notified, woken spuriously or `deadline` passes
    // by this clock.
    virtual void wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                            time_point deadline) const = 0;

    // The process's monotonic clock.
    static const Clock& steady();
};

// A clock that stands still until it is moved; a wait for a deadline moves it there at once.
class ManualClock final : public Clock {
public:
    time_point now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void wait_until(std::condition_variable&, std::unique_lock<std::mutex>&, time_point deadline) const override {
        std::lock_guard lock(mutex_);
        if (now_ < deadline) {
            now_ = deadline;
        }
    }
    void advance(duration by) {
        std::lock_guard lock(mutex_);
        now_ += by;
    }

private:
    mutable std::mutex mutex_;
    mutable time_point now_{};
};

inline const Clock& Clock::steady() {
    struct Steady final : Clock {
        time_point now() const override { return std::chrono::steady_clock::now(); }
        void wait_until(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                        time_point deadline) const override {
            cv.wait_until(lock, deadline);
        }
    };
    static const Steady clock;
    return clock;
}

// What a timed or non-blocking receive found instead of a message.
enum class RecvFailure {
    Empty,         // nothing queued (non-blocking) or the deadline passed (timed)
    Disconnected,  // nothing queued and every sender is gone
};

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver_alive = true;
};

}  // namespace detail

template <class T>
class Receiver;

// A sending end. Copies are further senders of the same channel. Any thread.
template <class T>
class Sender {
public:
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { release(); }

    // Queues the message; false (and the message dropped) when the receiver is gone. Never blocks
    // for long: only for the queue's lock.
    bool send(T message) const {
        if (!state_) {
            return false;
        }
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) {
                return false;
            }
            state_->queue.push_back(std::move(message));
        }
        state_->ready.notify_one();
        return true;
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();

    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void release() noexcept {
        if (!state_) {
            return;
        }
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        if (last) {
            state_->ready.notify_all();
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The one receiving end; move-only. Dropping it makes every later send fail.
template <class T>
class Receiver {
public:
    using Result = std::variant<T, RecvFailure>;

    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Waits for a message; none once the queue is empty and every sender is gone.
    std::optional<T> recv() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take(lock);
    }

    // Waits for a message until `deadline` by `clock`: Empty when it passes first.
    Result recv_until(Clock::time_point deadline, const Clock& clock = Clock::steady()) {
        std::unique_lock lock(state_->mutex);
        while (state_->queue.empty() && state_->senders != 0) {
            if (clock.now() >= deadline) {
                return RecvFailure::Empty;
            }
            clock.wait_until(state_->ready, lock, deadline);
        }
        if (auto message = take(lock)) {
            return std::move(*message);
        }
        return RecvFailure::Disconnected;
    }

    // A queued message without waiting.
    Result try_recv() {
        std::unique_lock lock(state_->mutex);
        if (auto message = take(lock)) {
            return std::move(*message);
        }
        return state_->senders == 0 ? RecvFailure::Disconnected : RecvFailure::Empty;
    }

    bool empty() const {
        std::lock_guard lock(state_->mutex);
        return state_->queue.empty();
    }

private:
    template <class U>
    friend std::pair<Sender<U>, Receiver<U>> channel();

    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    std::optional<T> take(std::unique_lock<std::mutex>&) {
        if (state_->queue.empty()) {
            return std::nullopt;
        }
        T message = std::move(state_->queue.front());
        state_->queue.pop_front();
        return message;
    }

    void close() noexcept {
        if (!state_) {
            return;
        }
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);  // released outside the lock
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

// The answering end of a one-slot channel: move-only, and sending consumes it, so one answer at
// most travels. Dropping it unanswered disconnects the waiting side.
template <class T>
class ReplySender {
public:
    explicit ReplySender(Sender<T> sender) : sender_(std::move(sender)) {}
    ReplySender(ReplySender&&) noexcept = default;
    ReplySender& operator=(ReplySender&&) noexcept = default;
    ReplySender(const ReplySender&) = delete;
    ReplySender& operator=(const ReplySender&) = delete;

    // False when the asker has gone.
    bool send(T answer) && {
        if (!sender_) {
            return false;
        }
        const bool sent = sender_->send(std::move(answer));
        sender_.reset();
        return sent;
    }

private:
    std::optional<Sender<T>> sender_;
};

template <class T>
std::pair<ReplySender<T>, Receiver<T>> reply_channel() {
    auto [sender, receiver] = channel<T>();
    return {ReplySender<T>(std::move(sender)), std::move(receiver)};
}

}  // namespace morvane::core
