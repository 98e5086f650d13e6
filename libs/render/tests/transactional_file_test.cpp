#include "morvane/render/transactional_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "morvane/core/testing/temp_home.hpp"

namespace morvane::render {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Refuses the one call a test names, with the error it gives.
struct FailingFs : core::FileSystem {
    std::error_code make_dir_error, rename_error, sync_error, remove_tree_error;
    int remove_tree_failures = 0;  // how many removals fail before they work again
    std::error_code make_directory(const fs::path& path, unsigned mode) override {
        return make_dir_error ? make_dir_error : core::FileSystem::make_directory(path, mode);
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        return rename_error ? rename_error : core::FileSystem::rename(from, to);
    }
    std::error_code sync(int fd) override { return sync_error ? sync_error : core::FileSystem::sync(fd); }
    std::error_code remove_tree(const fs::path& path) override {
        if (remove_tree_failures > 0) {
            --remove_tree_failures;
            return remove_tree_error;
        }
        return core::FileSystem::remove_tree(path);
    }
};

class StagedExportTest : public ::testing::Test {
protected:
    core::testing::TempDir dir_{"morvane-staging-test"};
    fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(StagedExportTest, StagesAHiddenFolderBesideTheDestinationAndCommitsByRename) {
    auto staged = StagedExport::create(at("trip.mp4"));
    ASSERT_TRUE(staged) << staged.error().message();
    const std::string folder = staged->staging_dir().filename().string();
    EXPECT_TRUE(std::regex_match(folder, std::regex(R"(\.morvane-export-[0-9a-f]{8}-[0-9a-f]{32}-[0-9a-f]{16})")))
        << folder;
    EXPECT_EQ(staged->staging_dir().parent_path(), dir_.path());
    EXPECT_EQ(staged->staging_file(), staged->staging_dir() / "export.mp4");
    EXPECT_EQ(fs::file_size(staged->staging_file()), 0u);
    EXPECT_FALSE(fs::exists(at("trip.mp4")));

    write(staged->staging_file(), "movie");
    ASSERT_TRUE(std::move(*staged).commit());
    EXPECT_EQ(read(at("trip.mp4")), "movie");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"trip.mp4"});
}

TEST_F(StagedExportTest, ReplacesAnExistingFileOnlyAtCommit) {
    write(at("old.mp4"), "old bytes");
    {
        auto staged = StagedExport::create(at("old.mp4"));
        ASSERT_TRUE(staged);
        write(staged->staging_file(), "half");
        EXPECT_EQ(read(at("old.mp4")), "old bytes");
    }  // dropped: an export that failed
    EXPECT_EQ(read(at("old.mp4")), "old bytes");
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"old.mp4"});

    auto staged = StagedExport::create(at("old.mp4"));
    ASSERT_TRUE(staged);
    write(staged->staging_file(), "new bytes");
    ASSERT_TRUE(std::move(*staged).commit());
    EXPECT_EQ(read(at("old.mp4")), "new bytes");
}

TEST_F(StagedExportTest, NamesTheStagedFileAfterTheExtension) {
    struct Case {
        std::string destination;
        std::string staged;  // empty: refused with `error`
        std::string error;
    };
    const std::string ext64(64, 'x');
    const std::string ext65(65, 'x');
    // Four-byte sequences count as two units: 32 of them make 64.
    std::string wide;
    for (int i = 0; i < 32; ++i) wide += "\xF0\x9F\x8E\xAC";
    const std::vector<Case> cases = {
        {"trip", "export", ""},
        {"trip.mov", "export.mov", ""},
        {"trip." + ext64, "export." + ext64, ""},
        {"trip." + wide, "export." + wide, ""},
        {"trip." + ext65, "", "export destination extension is too long"},
        {"trip." + wide + "x", "", "export destination extension is too long"},
    };
    for (const auto& c : cases) {
        auto staged = StagedExport::create(at(c.destination));
        if (c.staged.empty()) {
            ASSERT_FALSE(staged) << c.destination;
            EXPECT_EQ(staged.error().message(), c.error);
            EXPECT_EQ(staged.error(), std::errc::invalid_argument);
        } else {
            ASSERT_TRUE(staged) << c.destination << ": " << staged.error().message();
            EXPECT_EQ(staged->staging_file().filename(), c.staged);
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(StagedExportTest, RefusesDestinationsThatAreNoFileBeforeMakingAnything) {
    fs::create_directory(at("folder.mp4"));
    fs::create_symlink(at("elsewhere.mp4"), at("link.mp4"));
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {"/", "export destination has no file name"},
        {at("sub") / "", "export destination has no file name"},
        {at(".."), "export destination file name is not a single path component"},
        {at("folder.mp4"), "export destination exists but is not a regular file"},
        {at("link.mp4"), "export destination exists but is not a regular file"},
    };
    for (const auto& [destination, text] : cases) {
        auto staged = StagedExport::create(destination);
        ASSERT_FALSE(staged) << destination;
        EXPECT_EQ(staged.error().message(), text) << destination;
    }
    EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"folder.mp4", "link.mp4"}));
}

TEST_F(StagedExportTest, ResolvesARelativeDestinationAgainstTheCurrentFolder) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_.path());
    auto staged = StagedExport::create("trip.mp4");
    fs::current_path(before);
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->destination(), dir_.path() / "trip.mp4");
    EXPECT_EQ(staged->staging_dir().parent_path(), dir_.path());
}

TEST_F(StagedExportTest, SixtyFourTakenNamesEndTheAttempts) {
    struct CountingFs : FailingFs {
        int attempts = 0;
        std::error_code make_directory(const fs::path&, unsigned) override {
            ++attempts;
            return std::make_error_code(std::errc::file_exists);
        }
    } taken;
    auto staged = StagedExport::create(at("trip.mp4"), &taken);
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error().message(), "could not allocate a unique export staging directory");
    EXPECT_EQ(staged.error(), std::errc::file_exists);
    EXPECT_EQ(taken.attempts, 64);
}

TEST_F(StagedExportTest, AFolderOrLinkPutAtTheDestinationBeforeCommitStopsIt) {
    for (const bool link : {false, true}) {
        auto staged = StagedExport::create(at("late.mp4"));
        ASSERT_TRUE(staged);
        write(staged->staging_file(), "movie");
        link ? fs::create_symlink(at("elsewhere"), at("late.mp4")) : (void)fs::create_directory(at("late.mp4"));
        auto committed = std::move(*staged).commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error().message(), "export destination exists but is not a regular file");
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"late.mp4"});
        fs::remove(at("late.mp4"));
    }
}

TEST_F(StagedExportTest, AStagedFileReplacedByAFolderIsRefused) {
    auto staged = StagedExport::create(at("trip.mp4"));
    ASSERT_TRUE(staged);
    fs::remove(staged->staging_file());
    fs::create_directory(staged->staging_file());
    auto committed = std::move(*staged).commit();
    ASSERT_FALSE(committed);
    EXPECT_EQ(committed.error().message(), "export staging path is not a regular file after encoding");
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(StagedExportTest, AFailedFlushOrRenameKeepsTheOldFileAndLeavesNoStaging) {
    for (const bool rename_fails : {false, true}) {
        write(at("kept.mp4"), "old bytes");
        FailingFs failing;
        (rename_fails ? failing.rename_error : failing.sync_error) =
            std::make_error_code(std::errc::no_space_on_device);
        auto staged = StagedExport::create(at("kept.mp4"), &failing);
        ASSERT_TRUE(staged);
        write(staged->staging_file(), "new bytes");
        auto committed = std::move(*staged).commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error(), std::errc::no_space_on_device);
        EXPECT_EQ(read(at("kept.mp4")), "old bytes");
        EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"kept.mp4"});
    }
}

TEST_F(StagedExportTest, AFolderThatWillNotGoAfterTheMoveStillCommitsAndIsTriedAgain) {
    FailingFs failing;
    failing.remove_tree_error = std::make_error_code(std::errc::permission_denied);
    auto staged = StagedExport::create(at("trip.mp4"), &failing);
    ASSERT_TRUE(staged);
    write(staged->staging_file(), "movie");
    const fs::path folder = staged->staging_dir();
    failing.remove_tree_failures = 1;  // the removal after the move; the drop's second try works
    ASSERT_TRUE(std::move(*staged).commit());
    EXPECT_EQ(read(at("trip.mp4")), "movie");
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(StagedExportTest, AFailedCreateInsideTheFolderRemovesIt) {
    struct NoCreate : FailingFs {
        std::expected<int, std::error_code> create_exclusive(const fs::path&, unsigned) override {
            return std::unexpected(std::make_error_code(std::errc::no_space_on_device));
        }
    } failing;
    auto staged = StagedExport::create(at("trip.mp4"), &failing);
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(), std::errc::no_space_on_device);
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

}  // namespace
}  // namespace morvane::render
