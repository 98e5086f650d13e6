#include "morvane/core/atomic_file.hpp"
#include "morvane/core/testing/processes.hpp"
#include "morvane/core/testing/temp_home.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {
namespace fs = std::filesystem;
using morvane::core::BackupKind;
using morvane::core::FileSystem;
using morvane::core::ReplaceOptions;
using morvane::core::ReplaceStage;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777u;
}

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::error_code err(std::errc e) { return std::make_error_code(e); }

// The real file system with chosen calls failing: the n-th rename (counting from 0), every
// write, every removal of a file or every folder sync. A process that renames the `exit_at`-th
// time ends there, as a killed one would.
class FaultyFs : public FileSystem {
public:
    std::map<int, std::error_code> rename_failures;
    std::error_code write_failure;
    std::error_code remove_failure;
    std::error_code folder_sync_failure;
    int exit_at = -1;
    int renames = 0;

    std::error_code rename(const fs::path& from, const fs::path& to) override {
        if (renames == exit_at) {
            ::_exit(0);
        }
        auto it = rename_failures.find(renames++);
        return it != rename_failures.end() ? it->second : FileSystem::rename(from, to);
    }
    std::error_code sync_directory(const fs::path& path) override {
        return folder_sync_failure ? folder_sync_failure : FileSystem::sync_directory(path);
    }
    std::error_code write_all(int fd, std::string_view bytes) override {
        return write_failure ? write_failure : FileSystem::write_all(fd, bytes);
    }
    std::error_code remove_file(const fs::path& path) override {
        return remove_failure ? remove_failure : FileSystem::remove_file(path);
    }
};

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override { target_ = dir_ / "doc.json"; }

    ReplaceOptions options(BackupKind backup = BackupKind::renamed_file, FileSystem* fs = nullptr) {
        return {.naming = {.stem = ".doc.json.morvane-", .counter = &counter_},
                .backup = backup,
                .new_file_mode = 0600,
                .fs = fs};
    }
    std::string name(std::string_view purpose, std::uint64_t n) const {
        return ".doc.json.morvane-" + std::string(purpose) + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    }

    morvane::core::testing::TempDir temp_{"morvane-atomic"};
    fs::path dir_ = temp_.path();
    fs::path target_;
    std::atomic<std::uint64_t> counter_{0};
};

TEST_F(AtomicFile, SiblingNamesTakeAFreshCounterValueForEveryPurpose) {
    morvane::core::SiblingNaming naming{.stem = ".config.toml.morvane-", .counter = &counter_};
    EXPECT_EQ(morvane::core::sibling_name(naming, "tmp"),
              ".config.toml.morvane-tmp-" + std::to_string(::getpid()) + "-0");
    EXPECT_EQ(morvane::core::sibling_name(naming, "backup"),
              ".config.toml.morvane-backup-" + std::to_string(::getpid()) + "-1");
}

TEST_F(AtomicFile, CreatesANewFileWithTheNewFileModeAndLeavesNoSibling) {
    ASSERT_TRUE(morvane::core::replace_file(target_, "{}\n", options()));
    EXPECT_EQ(read_file(target_), "{}\n");
    EXPECT_EQ(mode_of(target_) & 077u, 0u);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});
}

TEST_F(AtomicFile, ReplacingKeepsTheExistingPermissionBits) {
    write_file(target_, "old");
    ::chmod(target_.c_str(), 0640);
    ASSERT_TRUE(morvane::core::replace_file(target_, "new", options()));
    EXPECT_EQ(read_file(target_), "new");
    EXPECT_EQ(mode_of(target_), 0640u);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});
}

TEST_F(AtomicFile, RefusesLinksAndEntriesThatAreNotRegularFiles) {
    write_file(dir_ / "real", "keep");
    fs::create_symlink(dir_ / "real", dir_ / "link");
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        ReplaceStage stage;
    };
    for (const Case& c :
         {Case{"link", ReplaceStage::destination_is_symlink}, Case{"folder", ReplaceStage::destination_not_regular},
          Case{"fifo", ReplaceStage::destination_not_regular}}) {
        auto result = morvane::core::replace_file(dir_ / c.name, "x", options());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().stage, c.stage) << c.name;
        EXPECT_TRUE(result.error().destination_unchanged());
    }
    EXPECT_EQ(read_file(dir_ / "real"), "keep");
    EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"fifo", "folder", "link", "real"}));
}

TEST_F(AtomicFile, ABareFileNamePutsItsSiblingsInTheCurrentFolder) {
    fs::path previous = fs::current_path();
    fs::current_path(dir_);
    auto result = morvane::core::replace_file("bare.txt", "x", options());
    fs::current_path(previous);
    ASSERT_TRUE(result);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"bare.txt"});
}

TEST_F(AtomicFile, SkipsTakenTemporaryNamesAndGivesUpAfter128) {
    write_file(dir_ / name("tmp", 0), "");
    write_file(dir_ / name("tmp", 1), "");
    ASSERT_TRUE(morvane::core::replace_file(target_, "first", options()));
    EXPECT_EQ(read_file(target_), "first");
    EXPECT_EQ(counter_.load(), 3u);

    for (std::uint64_t n = 3; n < 3 + 128; ++n) {
        write_file(dir_ / name("tmp", n), "");
    }
    auto result = morvane::core::replace_file(target_, "second", options());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().stage, ReplaceStage::temp_exhausted);
    EXPECT_EQ(read_file(target_), "first");
}

TEST_F(AtomicFile, AFailedWriteRemovesTheTemporaryAndSaysWhenThatFailsToo) {
    write_file(target_, "old");
    FaultyFs faulty;
    faulty.write_failure = err(std::errc::no_space_on_device);
    auto result = morvane::core::replace_file(target_, "new", options(BackupKind::renamed_file, &faulty));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().stage, ReplaceStage::write_temp);
    EXPECT_FALSE(result.error().temp_cleanup_error);
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});

    faulty.remove_failure = err(std::errc::permission_denied);
    result = morvane::core::replace_file(target_, "new", options(BackupKind::renamed_file, &faulty));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().temp_cleanup_error);
    EXPECT_NE(result.error().message().find("; the temporary file may remain"), std::string::npos);
    EXPECT_EQ(read_file(target_), "old");
}

// The direct rename fails; the table lists which later renames fail too and where that leaves
// the destination, for both kinds of backup.
TEST_F(AtomicFile, BackupRouteAfterAFailedRename) {
    struct Case {
        const char* name;
        std::map<int, std::error_code> failures;  // 0 direct, 1 move aside, 2 install, 3 restore
        std::optional<ReplaceStage> stage;
        const char* destination;  // nullptr: absent
        std::size_t leftovers;    // entries beside the destination
    };
    const std::error_code busy = err(std::errc::device_or_resource_busy);
    const std::vector<Case> cases = {
        {"installed after backup", {{0, busy}}, std::nullopt, "new", 0},
        {"move aside fails", {{0, busy}, {1, busy}}, ReplaceStage::move_to_backup_failed, "old", 0},
        {"install fails, restored", {{0, busy}, {2, busy}}, ReplaceStage::install_restored, "old", 0},
        {"restore fails", {{0, busy}, {2, busy}, {3, busy}}, ReplaceStage::install_rollback_failed, nullptr, 1},
    };
    for (BackupKind kind : {BackupKind::renamed_file, BackupKind::directory_holding_original}) {
        for (const Case& c : cases) {
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            write_file(target_, "old");
            FaultyFs faulty;
            faulty.rename_failures = c.failures;
            auto result = morvane::core::replace_file(target_, "new", options(kind, &faulty));
            SCOPED_TRACE(c.name);
            if (!c.stage) {
                ASSERT_TRUE(result);
            } else {
                ASSERT_FALSE(result);
                EXPECT_EQ(result.error().stage, *c.stage);
                EXPECT_EQ(result.error().rename_error, busy);
            }
            if (c.destination) {
                EXPECT_EQ(read_file(target_), c.destination);
            } else {
                EXPECT_FALSE(fs::exists(target_));
                fs::path kept = result.error().backup_path;
                if (kind == BackupKind::directory_holding_original) {
                    kept /= "original";
                }
                EXPECT_EQ(read_file(kept), "old");
            }
            EXPECT_EQ(names_in(dir_).size(), (c.destination ? 1u : 0u) + c.leftovers);
        }
    }
}

TEST_F(AtomicFile, AFailedRenameWithNoDestinationLeavesNothing) {
    FaultyFs faulty;
    faulty.rename_failures = {{0, err(std::errc::cross_device_link)}};
    auto result = morvane::core::replace_file(target_, "new", options(BackupKind::renamed_file, &faulty));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().stage, ReplaceStage::install_destination_absent);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(AtomicFile, TakenBackupNamesAreSkippedAndExhaustionKeepsTheFile) {
    write_file(target_, "old");
    // Counter 0 goes to the temporary file; every backup candidate after it is taken.
    for (std::uint64_t n = 1; n <= 128; ++n) {
        write_file(dir_ / name("backup", n), "");
    }
    FaultyFs faulty;
    faulty.rename_failures = {{0, err(std::errc::device_or_resource_busy)}};
    auto result = morvane::core::replace_file(target_, "new", options(BackupKind::renamed_file, &faulty));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().stage, ReplaceStage::backup_exhausted);
    EXPECT_EQ(read_file(target_), "old");
    EXPECT_EQ(names_in(dir_).size(), 129u);
}

using morvane::core::testing::ended_process_id;
using morvane::core::testing::run_in_child;

TEST_F(AtomicFile, DefaultOptionsUseTheSharedCounter) {
    const std::uint64_t before = morvane::core::shared_sibling_counter().load();
    ASSERT_TRUE(morvane::core::replace_file(target_, "x", ReplaceOptions{}));
    EXPECT_EQ(read_file(target_), "x");
    EXPECT_GT(morvane::core::shared_sibling_counter().load(), before);
    EXPECT_EQ(
        morvane::core::sibling_name({.stem = ".a-"}, "tmp").rfind(".a-tmp-" + std::to_string(::getpid()) + "-", 0), 0u);
}

TEST_F(AtomicFile, SiblingsOfEndedProcessesAreClearedAndThoseOfRunningOnesKept) {
    const std::string dead = std::to_string(ended_process_id());
    const std::string live = std::to_string(::getpid());
    auto sibling = [](std::string_view purpose, const std::string& pid, int n) {
        return ".doc.json.morvane-" + std::string(purpose) + "-" + pid + "-" + std::to_string(n);
    };
    struct Case {
        const char* name;
        bool stem_names_target;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        {"backups tied to the target", true, {"doc.json", sibling("backup", live, 2), sibling("tmp", live, 1)}},
        // Without the target in the name a backup may be another file's only copy.
        {"shared names",
         false,
         {"doc.json", sibling("backup", dead, 4), sibling("backup", live, 2), sibling("tmp", live, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write_file(target_, "old");
        for (const std::string& name : {sibling("tmp", dead, 0), sibling("tmp", live, 1), sibling("backup", live, 2),
                                        sibling("tmp", dead, 3), sibling("backup", dead, 4)}) {
            write_file(dir_ / name, "left");
        }
        write_file(dir_ / (".doc.json.morvane-tmp-" + dead + "-x"), "not ours");
        ReplaceOptions o = options();
        o.naming.stem_names_target = c.stem_names_target;
        ASSERT_TRUE(morvane::core::replace_file(target_, "new", o));
        EXPECT_EQ(read_file(target_), "new");
        auto expected = c.after;
        expected.push_back(".doc.json.morvane-tmp-" + dead + "-x");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(dir_), expected);
    }
}

// A save killed between moving the previous file aside and installing the new one leaves the
// destination missing; the next save puts the previous file back before it does anything else,
// so even a failing next save leaves the previous file in place.
TEST_F(AtomicFile, ASaveKilledBetweenItsRenamesIsRolledBackByTheNext) {
    for (BackupKind kind : {BackupKind::renamed_file, BackupKind::directory_holding_original}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write_file(target_, "old");
        ASSERT_TRUE(run_in_child([&] {
            FaultyFs killed;
            killed.rename_failures = {{0, err(std::errc::device_or_resource_busy)}};
            killed.exit_at = 2;  // after the move aside, before the install
            morvane::core::replace_file(target_, "new", options(kind, &killed));
        }));
        ASSERT_FALSE(fs::exists(target_));
        ASSERT_EQ(names_in(dir_).size(), 2u);  // the backup and the temporary file

        FaultyFs full;
        full.write_failure = err(std::errc::no_space_on_device);
        auto failed = morvane::core::replace_file(target_, "newer", options(kind, &full));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().stage, ReplaceStage::write_temp);
        EXPECT_EQ(read_file(target_), "old");
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});
        ASSERT_TRUE(morvane::core::replace_file(target_, "newer", options(kind)));
        EXPECT_EQ(read_file(target_), "newer");
    }
}

TEST_F(AtomicFile, ASaveWhoseFolderCannotBeSyncedIsNotReportedAsDone) {
    const std::error_code io = err(std::errc::io_error);
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct);
        write_file(target_, "old");
        FaultyFs faulty;
        faulty.folder_sync_failure = io;
        if (!direct) {
            faulty.rename_failures = {{0, err(std::errc::device_or_resource_busy)}};
        }
        auto result = morvane::core::replace_file(target_, "new", options(BackupKind::renamed_file, &faulty));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().stage, ReplaceStage::sync_folder);
        EXPECT_FALSE(result.error().destination_unchanged());
        EXPECT_EQ(result.error().message(), "could not sync the folder of the new file: " + io.message());
        EXPECT_EQ(read_file(target_), "new");
        EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});
    }
    // A restore after a failed install is synced too, and a failure there is said.
    FaultyFs faulty;
    faulty.folder_sync_failure = io;
    faulty.rename_failures = {{0, err(std::errc::device_or_resource_busy)},
                              {2, err(std::errc::device_or_resource_busy)}};
    auto restored = morvane::core::replace_file(target_, "newer", options(BackupKind::renamed_file, &faulty));
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().stage, ReplaceStage::install_restored);
    EXPECT_EQ(restored.error().rollback_sync_error, io);
    EXPECT_NE(restored.error().message().find("; syncing the folder after the restore also failed: " + io.message()),
              std::string::npos);
    EXPECT_EQ(read_file(target_), "new");
}

// A caller's own check before a fallback step stops that step as its own failure would, and a
// file the caller wrote itself is installed through the same route, named as the caller names.
TEST_F(AtomicFile, InstallingAWrittenFileWithChecksOnTheFallbackRoute) {
    const std::error_code busy = err(std::errc::device_or_resource_busy);
    const std::error_code stop = err(std::errc::operation_canceled);
    struct Case {
        const char* name;
        morvane::core::FallbackStep stopped;
        ReplaceStage stage;
    };
    for (const Case& c :
         {Case{"inspection", morvane::core::FallbackStep::inspect_destination, ReplaceStage::install_inspect_failed},
          Case{"move aside", morvane::core::FallbackStep::move_aside, ReplaceStage::move_to_backup_failed},
          Case{"install", morvane::core::FallbackStep::install, ReplaceStage::install_restored}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        write_file(target_, "old");
        write_file(dir_ / "staged", "new");
        FaultyFs faulty;
        faulty.rename_failures = {{0, busy}};
        std::vector<morvane::core::FallbackStep> asked;
        ReplaceOptions o{.naming = {.make = [](std::string_view purpose) { return ".kept-" + std::string(purpose); }},
                         .fs = &faulty,
                         .check = [&](morvane::core::FallbackStep step, const fs::path&) {
                             asked.push_back(step);
                             return step == c.stopped ? stop : std::error_code{};
                         }};
        auto result = morvane::core::install_file(dir_ / "staged", target_, o);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().stage, c.stage);
        EXPECT_EQ(result.error().error, stop);
        EXPECT_EQ(read_file(target_), "old");
        EXPECT_EQ(read_file(dir_ / "staged"), "new");  // the caller's to remove
        EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"doc.json", "staged"}));
        EXPECT_EQ(asked.back(),
                  c.stage == ReplaceStage::install_restored ? morvane::core::FallbackStep::restore : c.stopped);
    }
    FaultyFs faulty;
    faulty.rename_failures = {{0, busy}};
    fs::path removed;
    ReplaceOptions o{.naming = {.make = [](std::string_view purpose) { return ".kept-" + std::string(purpose); }},
                     .fs = &faulty,
                     .remove_backup = [&](const fs::path& kept) {
                         removed = kept;
                         fs::remove(kept);
                     }};
    ASSERT_TRUE(morvane::core::install_file(dir_ / "staged", target_, o));
    EXPECT_EQ(read_file(target_), "new");
    EXPECT_EQ(removed, dir_ / ".kept-backup");
    EXPECT_EQ(names_in(dir_), std::vector<std::string>{"doc.json"});
}

TEST_F(AtomicFile, CopyRefusesAFifoWithoutBlocking) {
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(FileSystem::real().copy_file(dir_ / "fifo", dir_ / "copy"), morvane::core::FileErrc::not_regular_file);
    EXPECT_FALSE(fs::exists(dir_ / "copy"));
    write_file(dir_ / "a", std::string(3 << 20, 'x'));
    ::chmod((dir_ / "a").c_str(), 0640);
    ASSERT_FALSE(FileSystem::real().copy_file(dir_ / "a", dir_ / "b"));
    EXPECT_EQ(read_file(dir_ / "b"), read_file(dir_ / "a"));
    EXPECT_EQ(mode_of(dir_ / "b"), 0640u);
}

}  // namespace
