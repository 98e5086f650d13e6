#include "morvane/jobs/job_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {
using namespace morvane::jobs;

std::vector<std::uint64_t> ids(const std::vector<JobSnapshot>& jobs) {
    std::vector<std::uint64_t> out;
    for (const auto& job : jobs) {
        out.push_back(job.id);
    }
    return out;
}

TEST(JobRegistry, AFreshRegistryKnowsNothing) {
    JobRegistry registry;
    EXPECT_TRUE(registry.list().empty());
    EXPECT_FALSE(registry.get(1));
    EXPECT_FALSE(registry.request_cancel(1));
}

TEST(JobRegistry, ListsNewestFirstAndFindsById) {
    JobRegistry registry;
    std::vector<JobHandle> handles;
    for (int i = 0; i < 12; ++i) {
        handles.push_back(registry.start("job " + std::to_string(i + 1)));
    }
    for (std::uint64_t gone : {1, 2, 4, 5, 6, 8, 9, 10, 11}) {
        handles[gone - 1].finish(JobState::done);
    }
    registry.prune_finished();
    EXPECT_EQ(ids(registry.list()), (std::vector<std::uint64_t>{12, 7, 3}));
    EXPECT_EQ(registry.get(7)->label, "job 7");
    EXPECT_FALSE(registry.get(5));
    EXPECT_FALSE(registry.request_cancel(5));
}

TEST(JobRegistry, CancellationIsAcceptedOnlyWhileActiveAndBeforeCommitting) {
    JobRegistry registry;
    struct Case {
        const char* name;
        std::function<void(const JobHandle&)> arrange;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"running", [](const JobHandle&) {}, true},
        {"queued", [](const JobHandle&) {}, true},
        {"done", [](const JobHandle& h) { h.finish(JobState::done); }, false},
        {"failed", [](const JobHandle& h) { h.finish(JobState::failed, "disk full"); }, false},
        {"cancelled", [](const JobHandle& h) { h.finish(JobState::cancelled); }, false},
        {"committing", [](const JobHandle& h) { h.begin_commit(); }, false},
    };
    for (const Case& c : cases) {
        JobHandle job =
            registry.start(c.name, std::string_view(c.name) == "queued" ? JobState::queued : JobState::running);
        c.arrange(job);
        const JobSnapshot before = *registry.get(job.id());
        EXPECT_EQ(registry.request_cancel(job.id()), c.accepted) << c.name;
        const JobSnapshot after = *registry.get(job.id());
        EXPECT_EQ(job.cancel_requested(), c.accepted) << c.name;
        EXPECT_EQ(after.cancel_requested, c.accepted) << c.name;
        EXPECT_EQ(after.state, before.state) << c.name;  // the worker decides when to stop
        if (c.accepted) {
            EXPECT_TRUE(registry.request_cancel(job.id()));  // again: accepted, nothing more changes
        }
    }
}

TEST(JobRegistry, SnapshotsCarryTheWorkersReports) {
    JobRegistry registry;
    JobHandle job = registry.start("Generate image", JobState::queued);
    job.set_running();
    job.set_progress(0.5f);
    job.set_detail("rendering");
    job.add_output("path", "/tmp/out.png");
    JobSnapshot running = *registry.get(job.id());
    job.finish(JobState::done);
    job.finish(JobState::failed, "late");  // a final state is left once
    JobSnapshot done = *registry.get(job.id());
    EXPECT_EQ(running.state, JobState::running);
    EXPECT_EQ(running.progress, 0.5f);
    EXPECT_EQ(running.detail, "rendering");
    EXPECT_FALSE(running.finished);
    EXPECT_EQ(done.state, JobState::done);
    EXPECT_EQ(done.outputs, (std::vector<std::pair<std::string, std::string>>{{"path", "/tmp/out.png"}}));
    ASSERT_TRUE(done.finished);
    EXPECT_EQ(done.elapsed(), *done.finished - done.started);
    EXPECT_EQ(job_state_text(JobState::cancelled), "cancelled");
    JobSnapshot future{.started = JobClock::now() + std::chrono::hours(1)};
    EXPECT_EQ(future.elapsed(), JobClock::duration::zero());
}

TEST(JobRegistry, ManyThreadsRegisterDistinctIncreasingIds) {
    JobRegistry registry;
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) {
                    registry.request_cancel(registry.start("w").id());
                }
            });
        }
    }
    auto all = ids(registry.list());
    ASSERT_EQ(all.size(), 200u);
    EXPECT_TRUE(std::is_sorted(all.rbegin(), all.rend()));
    EXPECT_EQ(all.front(), 200u);
}

}  // namespace
