#include "morvane/core/log.hpp"

#include <gtest/gtest.h>

#include <chrono>

using morvane::core::LogFilter;
using spdlog::level::level_enum;

TEST(LogFilter, LevelsByTarget) {
    struct Case {
        const char* spec;
        const char* target;
        level_enum expected;
    };
    const Case cases[] = {
        // Set but empty: no directive, nothing is logged.
        {"", "morvane_engine", spdlog::level::off},
        {"info", "morvane_engine", spdlog::level::info},
        {"warn", "morvane_engine", spdlog::level::warn},
        {"info,morvane_engine=debug", "morvane_engine", spdlog::level::debug},
        {"info,morvane_engine=debug", "morvane_engine::history", spdlog::level::debug},
        {"info,morvane_engine=debug", "morvane_engine_x", spdlog::level::info},
        {"info,morvane_engine=debug", "morvane_desktop", spdlog::level::info},
        {"warn,morvane_desktop::session=debug", "morvane_desktop::session", spdlog::level::debug},
        {"warn,morvane_desktop::session=debug", "morvane_desktop::preview_worker", spdlog::level::warn},
        {"morvane_desktop=trace,morvane_desktop::preview_worker=error", "morvane_desktop::preview_worker",
         spdlog::level::err},
        {"morvane_desktop=trace,morvane_desktop::preview_worker=error", "morvane_desktop::audio", spdlog::level::trace},
        // Without a bare level, a target no directive names is dropped.
        {"morvane_desktop=trace", "morvane_engine", spdlog::level::off},
        {" debug , morvane_cloud = off ", "morvane_cloud", spdlog::level::off},
        {"morvane_ai", "morvane_ai::agent", spdlog::level::trace},
        // One malformed directive discards the whole value for "info".
        {"nonsense=loud,error", "x", spdlog::level::info},
        {"error,morvane_engine=debug,=warn", "morvane_engine", spdlog::level::info},
        {"error,loud!", "x", spdlog::level::info},
        {"morvane_\xc3(=debug", "morvane_engine", spdlog::level::info},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFilter::parse(c.spec).level_for(c.target), c.expected) << c.spec << " / " << c.target;
    }
}

TEST(LogFilter, MostVerboseLevelOfAllDirectives) {
    EXPECT_EQ(LogFilter::parse("warn,morvane_desktop::session=debug").most_verbose(), spdlog::level::debug);
    EXPECT_EQ(LogFilter::parse("").most_verbose(), spdlog::level::off);
    EXPECT_EQ(LogFilter::parse("bad=").most_verbose(), spdlog::level::info);
}

TEST(LogLine, LayoutOfEveryLevel) {
    auto formatter = morvane::core::make_line_formatter();
    using namespace std::chrono;
    auto when = sys_days{year{2025} / 3 / 1} + hours{9} + minutes{15} + seconds{2} + microseconds{123456};
    struct Case {
        level_enum level;
        const char* expected;
    };
    const Case cases[] = {
        {spdlog::level::trace, "2025-03-01T09:15:02.123456Z TRACE morvane_desktop::session: engine session ready\n"},
        {spdlog::level::debug, "2025-03-01T09:15:02.123456Z DEBUG morvane_desktop::session: engine session ready\n"},
        {spdlog::level::info, "2025-03-01T09:15:02.123456Z  INFO morvane_desktop::session: engine session ready\n"},
        {spdlog::level::warn, "2025-03-01T09:15:02.123456Z  WARN morvane_desktop::session: engine session ready\n"},
        {spdlog::level::err, "2025-03-01T09:15:02.123456Z ERROR morvane_desktop::session: engine session ready\n"},
    };
    for (const auto& c : cases) {
        spdlog::details::log_msg msg(time_point_cast<system_clock::duration>(when), spdlog::source_loc{},
                                     "morvane_desktop::session", c.level, "engine session ready");
        spdlog::memory_buf_t out;
        formatter->format(msg, out);
        EXPECT_EQ(std::string(out.data(), out.size()), c.expected);
    }
}

TEST(LogLine, ColourUnlessNoColorHoldsAValue) {
    EXPECT_TRUE(morvane::core::colour_wanted(nullptr));
    EXPECT_TRUE(morvane::core::colour_wanted(""));
    EXPECT_FALSE(morvane::core::colour_wanted("1"));
}

TEST(Logging, LoggersAreSharedPerTargetAndFollowTheFilter) {
    morvane::core::init_logging("info,morvane_test=debug");
    auto a = morvane::core::logger("morvane_test::a");
    EXPECT_EQ(a, morvane::core::logger("morvane_test::a"));
    EXPECT_EQ(a->level(), spdlog::level::debug);
    morvane::core::init_logging("warn");
    EXPECT_EQ(a->level(), spdlog::level::warn);
}
