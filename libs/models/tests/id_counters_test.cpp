#include "morvane/models/id_counters.hpp"
#include "morvane/core/testing/id_counter_reset.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace morvane::models {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(Ids, PrintWithTheirTypeName) {
    EXPECT_EQ(to_string(ClipId{12}), "ClipId#12");
    EXPECT_EQ(to_string(TrackId{3}), "TrackId#3");
    EXPECT_EQ(to_string(MediaId{0}), "MediaId#0");
    EXPECT_EQ(to_string(MarkerId{kMax}), "MarkerId#18446744073709551615");
}

TEST(IdCounters, RaisedByReadersAndNeverLowered) {
    core::testing::reset_counter(id_counter(IdCounterKind::Clip), 1);
    raise_id_counter(ClipId{41});
    EXPECT_EQ(next_id<ClipId>().value(), (ClipId{42}));
    raise_id_counter(ClipId{5});
    EXPECT_EQ(next_id<ClipId>().value(), (ClipId{43}));
}

TEST(IdCounters, ExhaustedCounterRefusesInsteadOfRepeating) {
    struct Case {
        IdCounterKind kind;
        const char* message;
    };
    const Case cases[] = {
        {IdCounterKind::Clip, "invalid parameter: no new ClipId can be issued: the id counter is exhausted"},
        {IdCounterKind::Track, "invalid parameter: no new TrackId can be issued: the id counter is exhausted"},
        {IdCounterKind::LinkGroup, "invalid parameter: no new link group can be issued: the id counter is exhausted"},
        {IdCounterKind::Project, "invalid parameter: no new project id can be issued: the id counter is exhausted"},
    };
    for (const auto& c : cases) {
        core::testing::reset_counter(id_counter(c.kind), 1);
        raise_id_counter(c.kind, kMax);  // a document holding the largest id
        EXPECT_EQ(id_counter(c.kind).peek(), kMax);
        const auto issued = next_number(c.kind);
        ASSERT_FALSE(issued);
        EXPECT_EQ(issued.error().message(), c.message);
        EXPECT_EQ(id_counter(c.kind).peek(), kMax);
        core::testing::reset_counter(id_counter(c.kind), 1);
    }
}

TEST(IdCounters, UniqueAcrossThreads) {
    core::testing::reset_counter(id_counter(IdCounterKind::Media), 1);
    constexpr int kThreads = 8;
    constexpr int kEach = 2000;
    std::vector<std::vector<std::uint64_t>> issued(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    issued[t].push_back(next_id<MediaId>().value().value);
                    raise_id_counter(MediaId{static_cast<std::uint64_t>(i)});
                }
            });
        }
    }
    std::set<std::uint64_t> all;
    for (const auto& list : issued) {
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), std::size_t{kThreads * kEach});
    EXPECT_EQ(*all.begin(), 1u);
}

}  // namespace
}  // namespace morvane::models
