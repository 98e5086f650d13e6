// The process-wide list of background jobs: what each is doing, and a cooperative way to ask one
// to stop. Readers get snapshots; a job's worker polls its own cancellation flag without the
// registry's lock. Any thread; one mutex serialises every operation.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::jobs {

enum class JobState { queued, running, done, failed, cancelled };

// "queued", "running", "done", "failed", "cancelled".
std::string_view job_state_text(JobState state);
bool is_final(JobState state);

using JobClock = std::chrono::steady_clock;

struct JobSnapshot {
    std::uint64_t id = 0;
    std::string label;
    std::string detail;
    std::vector<std::pair<std::string, std::string>> outputs;
    std::optional<float> progress;
    JobClock::time_point started;
    std::optional<JobClock::time_point> finished;
    bool cancellable = true;
    bool cancel_requested = false;
    JobState state = JobState::queued;

    // `finished` (or `now` while unfinished) minus `started`, never negative.
    JobClock::duration elapsed(JobClock::time_point now = JobClock::now()) const;
};

class JobHandle;

// Any thread.
class JobRegistry {
public:
    JobRegistry();

    // Registers a new job (queued or running) with the next id; newer jobs have larger ids.
    JobHandle start(std::string label, JobState initial = JobState::running) const;

    std::optional<JobSnapshot> get(std::uint64_t id) const;
    // Every job, newest first.
    std::vector<JobSnapshot> list() const;
    // Raises the job's flag when it is active and still accepts cancellation.
    bool request_cancel(std::uint64_t id) const;
    // Removes finished jobs; readers then see them as unknown.
    void prune_finished() const;

private:
    friend class JobHandle;
    struct Entry;
    struct Record;
    explicit JobRegistry(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    template <typename F>
    void update(std::uint64_t id, F&& change) const;

    std::shared_ptr<Record> record_;
};

// What a job's worker holds: it reports through the registry and polls `cancel_requested`.
class JobHandle {
public:
    std::uint64_t id() const { return id_; }
    // Read without the registry's lock, at the worker's own check points.
    bool cancel_requested() const { return flag_->load(std::memory_order_relaxed); }

    void set_running() const;
    void set_progress(std::optional<float> progress) const;
    void set_detail(std::string detail) const;
    void add_output(std::string name, std::string value) const;
    // From here on the job no longer accepts cancellation.
    void begin_commit() const;
    // Moves the job into a final state once; later calls change nothing.
    void finish(JobState state, std::string detail = {}) const;

private:
    friend class JobRegistry;
    JobHandle(JobRegistry registry, std::uint64_t id, std::shared_ptr<std::atomic<bool>> flag);

    JobRegistry registry_;
    std::uint64_t id_;
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace morvane::jobs
