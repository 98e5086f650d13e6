#include "morvane/jobs/job_registry.hpp"

#include <algorithm>

namespace morvane::jobs {

struct JobRegistry::Entry {
    JobSnapshot job;
    std::shared_ptr<std::atomic<bool>> flag;
    bool accepts_cancel = true;
};

struct JobRegistry::Record {
    std::mutex mutex;
    std::uint64_t next_id = 1;
    std::vector<Entry> entries;  // ascending id

    Entry* find(std::uint64_t id) {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, std::uint64_t key) { return e.job.id < key; });
        return it != entries.end() && it->job.id == id ? &*it : nullptr;
    }
};

std::string_view job_state_text(JobState state) {
    switch (state) {
        case JobState::queued: return "queued";
        case JobState::running: return "running";
        case JobState::done: return "done";
        case JobState::failed: return "failed";
        case JobState::cancelled: break;
    }
    return "cancelled";
}

bool is_final(JobState state) { return state != JobState::queued && state != JobState::running; }

JobClock::duration JobSnapshot::elapsed(JobClock::time_point now) const {
    const JobClock::time_point end = finished.value_or(now);
    return end > started ? end - started : JobClock::duration::zero();
}

JobRegistry::JobRegistry() : record_(std::make_shared<Record>()) {}

JobHandle JobRegistry::start(std::string label, JobState initial) const {
    std::lock_guard lock(record_->mutex);
    Entry entry;
    entry.job.id = record_->next_id++;
    entry.job.label = std::move(label);
    entry.job.state = is_final(initial) ? JobState::running : initial;
    entry.job.started = JobClock::now();
    entry.flag = std::make_shared<std::atomic<bool>>(false);
    record_->entries.push_back(entry);
    return JobHandle(*this, entry.job.id, entry.flag);
}

std::optional<JobSnapshot> JobRegistry::get(std::uint64_t id) const {
    std::lock_guard lock(record_->mutex);
    if (const Entry* e = record_->find(id)) {
        return e->job;
    }
    return std::nullopt;
}

std::vector<JobSnapshot> JobRegistry::list() const {
    std::lock_guard lock(record_->mutex);
    std::vector<JobSnapshot> out;
    out.reserve(record_->entries.size());
    for (auto it = record_->entries.rbegin(); it != record_->entries.rend(); ++it) {
        out.push_back(it->job);
    }
    return out;
}

bool JobRegistry::request_cancel(std::uint64_t id) const {
    std::lock_guard lock(record_->mutex);
    Entry* e = record_->find(id);
    if (e == nullptr || is_final(e->job.state) || !e->accepts_cancel) {
        return false;
    }
    e->flag->store(true, std::memory_order_relaxed);
    e->job.cancel_requested = true;
    return true;
}

void JobRegistry::prune_finished() const {
    std::lock_guard lock(record_->mutex);
    std::erase_if(record_->entries, [](const Entry& e) { return is_final(e.job.state); });
}

template <typename F>
void JobRegistry::update(std::uint64_t id, F&& change) const {
    std::lock_guard lock(record_->mutex);
    if (Entry* e = record_->find(id); e != nullptr && !is_final(e->job.state)) {
        change(*e);
    }
}

JobHandle::JobHandle(JobRegistry registry, std::uint64_t id, std::shared_ptr<std::atomic<bool>> flag)
    : registry_(std::move(registry)), id_(id), flag_(std::move(flag)) {}

void JobHandle::set_running() const {
    registry_.update(id_, [](JobRegistry::Entry& e) { e.job.state = JobState::running; });
}

void JobHandle::set_progress(std::optional<float> progress) const {
    registry_.update(id_, [&](JobRegistry::Entry& e) { e.job.progress = progress; });
}

void JobHandle::set_detail(std::string detail) const {
    registry_.update(id_, [&](JobRegistry::Entry& e) { e.job.detail = std::move(detail); });
}

void JobHandle::add_output(std::string name, std::string value) const {
    registry_.update(id_,
                     [&](JobRegistry::Entry& e) { e.job.outputs.emplace_back(std::move(name), std::move(value)); });
}

void JobHandle::begin_commit() const {
    registry_.update(id_, [](JobRegistry::Entry& e) {
        e.accepts_cancel = false;
        e.job.cancellable = false;
    });
}

void JobHandle::finish(JobState state, std::string detail) const {
    if (!is_final(state)) {
        return;
    }
    registry_.update(id_, [&](JobRegistry::Entry& e) {
        e.job.state = state;
        e.job.finished = JobClock::now();
        e.accepts_cancel = false;
        if (!detail.empty()) {
            e.job.detail = std::move(detail);
        }
    });
}

}  // namespace morvane::jobs
