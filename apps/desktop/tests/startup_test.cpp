#include "startup.hpp"

#include "morvane/core/log.hpp"
#include "morvane/core/testing/temp_home.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <fstream>

namespace {

using morvane::core::testing::TempHome;
using morvane::desktop::download_quota_bytes;
using morvane::desktop::load_startup_config;

// Captures what start-up logs under its target for the scope.
class LogCapture {
public:
    LogCapture() { logger_->sinks().push_back(sink_); }
    ~LogCapture() { logger_->sinks().pop_back(); }
    std::string text() const {
        std::string all;
        for (const auto& line : sink_->last_formatted()) {
            all += line;
        }
        return all;
    }

private:
    std::shared_ptr<spdlog::logger> logger_ = morvane::core::logger("morvane_desktop");
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
};

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST(DownloadQuota, BytesWhileTheyFitSixtyFourBits) {
    EXPECT_EQ(download_quota_bytes(2048), std::uint64_t{2048} << 20);
    EXPECT_EQ(download_quota_bytes(17592186044415ULL), 18446744073708503040ULL);
    EXPECT_EQ(download_quota_bytes(17592186044416ULL).error(), "download cache quota exceeds byte range");
    EXPECT_EQ(download_quota_bytes(UINT64_MAX).error(), "download cache quota exceeds byte range");
}

TEST(StartupConfig, MalformedSettingsGiveDefaultsAndStayUntouched) {
    TempHome home;
    auto config = home.home() / ".morvane" / "config.toml";
    const std::string broken = "[storage\ndownload_quota_mib = 12\n";
    write(config, broken);
    LogCapture capture;

    auto loaded = load_startup_config(config);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->settings, morvane::settings::Settings{});
    EXPECT_EQ(loaded->download_quota_bytes, std::uint64_t{2048} << 20);
    EXPECT_EQ(morvane::core::testing::read_file(config), broken);
    EXPECT_NE(capture.text().find("configuration could not be loaded; using in-memory defaults without overwriting it"),
              std::string::npos)
        << capture.text();
}

TEST(StartupConfig, MissingSettingsGiveDefaultsWithoutWarning) {
    TempHome home;
    LogCapture capture;
    auto loaded = load_startup_config(home.home() / ".morvane" / "config.toml");
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->settings, morvane::settings::Settings{});
    EXPECT_EQ(capture.text().find("configuration could not be loaded"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.home() / ".morvane" / "config.toml"));
}

TEST(StartupConfig, InvalidRootFallsBackToTheDefaultLayout) {
    TempHome home;
    auto config = home.home() / ".morvane" / "config.toml";
    write(config, "[storage]\nroot = \"/\"\n");
    LogCapture capture;
    auto loaded = load_startup_config(config);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ(loaded->layout, *morvane::storage::StorageLayout::from_settings({}));
    EXPECT_NE(capture.text().find("invalid cache storage layout; using default cache locations"), std::string::npos)
        << capture.text();
}
