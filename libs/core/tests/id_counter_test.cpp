#include "morvane/core/id_counter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using morvane::core::IdCounter;

TEST(IdCounter, StartsAtOneAndCounts) {
    IdCounter counter;
    EXPECT_EQ(counter.next(), 1u);
    EXPECT_EQ(counter.next(), 2u);
    EXPECT_EQ(counter.peek(), 3u);
}

TEST(IdCounter, RaiseNeverLowers) {
    IdCounter counter;
    counter.raise(41);
    EXPECT_EQ(counter.next(), 42u);
    counter.raise(5);
    EXPECT_EQ(counter.next(), 43u);
}

TEST(IdCounter, RaiseToLargestSaturatesAndRefusesFurtherIds) {
    IdCounter counter;
    counter.raise(IdCounter::kMax);
    EXPECT_EQ(counter.peek(), IdCounter::kMax);
    // The largest id may already be in a document: handing it out would repeat it.
    EXPECT_EQ(counter.next(), std::nullopt);
    EXPECT_EQ(counter.peek(), IdCounter::kMax);
}

TEST(IdCounter, LastIdBeforeTheLargestIsStillIssued) {
    IdCounter counter;
    counter.raise(IdCounter::kMax - 2);
    EXPECT_EQ(counter.next(), IdCounter::kMax - 1);
    EXPECT_EQ(counter.next(), std::nullopt);
}

TEST(IdCounter, ConcurrentIdsNeverRepeat) {
    IdCounter counter;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    std::vector<std::vector<std::uint64_t>> issued(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    issued[t].push_back(*counter.next());
                    if (i % 100 == 0) {
                        counter.raise(static_cast<std::uint64_t>(i));
                    }
                }
            });
        }
    }
    std::vector<std::uint64_t> all;
    for (auto& ids : issued) {
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
}
