#include "morvane/core/named_thread.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>

using morvane::core::spawn_named;

namespace {

struct Seen {
    std::optional<std::string> registered;
    std::string os_name;
    std::size_t stack = 0;
};

Seen observe(const std::string& name) {
    Seen seen;
    auto thread = spawn_named(name, [&seen] {
        seen.registered = morvane::core::current_thread_name();
        std::array<char, 32> os{};
        pthread_getname_np(pthread_self(), os.data(), os.size());
        seen.os_name = os.data();
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &seen.stack);
        pthread_attr_destroy(&attr);
    });
    EXPECT_TRUE(thread.has_value()) << thread.error();
    thread->join();
    return seen;
}

}  // namespace

TEST(NamedThread, FullNameInTheRegistryFirstFifteenForTheSystem) {
    struct Case {
        const char* name;
        const char* os_name;
    };
    const Case cases[] = {
        {"morvane-thumbs", "morvane-thumbs"},
        {"morvane-ai-media", "morvane-ai-medi"},
        {"morvane-preview-worker", "morvane-preview"},
    };
    for (const auto& c : cases) {
        auto seen = observe(c.name);
        EXPECT_EQ(seen.registered, std::optional<std::string>(c.name));
        EXPECT_EQ(seen.os_name, c.os_name);
        EXPECT_EQ(seen.stack, morvane::core::kDefaultThreadStack) << c.name;
    }
    // A thread the registry did not start has no registered name, and an ended one leaves none.
    EXPECT_EQ(morvane::core::current_thread_name(), std::nullopt);
}

TEST(NamedThread, StackSizeVariable) {
    struct Case {
        const char* value;
        std::size_t expected;
    };
    const Case cases[] = {
        {nullptr, 2097152}, {"", 2097152}, {"8388608", 8388608}, {"4 MiB", 2097152}, {"-1", 2097152}, {"12x", 2097152},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvane::core::thread_stack_size_from(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(NamedThread, DetachedThreadStillRuns) {
    std::atomic<bool> ran = false;
    auto thread = spawn_named("morvane-proxy", [&ran] {
        ran = true;
        ran.notify_one();
    });
    ASSERT_TRUE(thread.has_value());
    thread->detach();
    EXPECT_FALSE(thread->joinable());
    ran.wait(false);
    EXPECT_TRUE(ran.load());
}
