#include "morvane/core/log.hpp"

#include <gtest/gtest.h>

using morvane::core::LogFilter;
using spdlog::level::level_enum;

TEST(LogFilter, LevelsByTarget) {
    struct Case {
        const char* spec;
        const char* target;
        level_enum expected;
    };
    const Case cases[] = {
        {"", "morvane_engine", spdlog::level::info},
        {"info", "morvane_engine", spdlog::level::info},
        {"warn", "morvane_engine", spdlog::level::warn},
        {"info,morvane_engine=debug", "morvane_engine", spdlog::level::debug},
        {"info,morvane_engine=debug", "morvane_engine::history", spdlog::level::debug},
        {"info,morvane_engine=debug", "morvane_engine_x", spdlog::level::info},
        {"info,morvane_engine=debug", "morvane_desktop", spdlog::level::info},
        {"morvane_desktop=trace,morvane_desktop::preview_worker=error", "morvane_desktop::preview_worker",
         spdlog::level::err},
        {"morvane_desktop=trace,morvane_desktop::preview_worker=error", "morvane_desktop::audio", spdlog::level::trace},
        {" debug , morvane_cloud = off ", "morvane_cloud", spdlog::level::off},
        {"morvane_ai", "morvane_ai::agent", spdlog::level::trace},
        {"nonsense=loud,error", "x", spdlog::level::err},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFilter::parse(c.spec).level_for(c.target), c.expected) << c.spec << " / " << c.target;
    }
}

TEST(Logging, LoggersAreSharedPerTargetAndFollowTheFilter) {
    morvane::core::init_logging("info,morvane_test=debug");
    auto a = morvane::core::logger("morvane_test::a");
    EXPECT_EQ(a, morvane::core::logger("morvane_test::a"));
    EXPECT_EQ(a->level(), spdlog::level::debug);
    morvane::core::init_logging("warn");
    EXPECT_EQ(a->level(), spdlog::level::warn);
}
