#include "morvane/storage/relocation.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "storage_test_support.hpp"

namespace {
namespace fs = std::filesystem;
using namespace morvane::storage;
using morvane::storage::test::read_file;
using morvane::storage::test::write_file;

// The real file system with hooks: the first rename of a folder can fail as if it crossed
// volumes, copies can fail or run a side effect, and created folders are recorded.
class Volumes : public morvane::core::FileSystem {
public:
    bool cross_device = false;
    std::error_code rename_failure;
    std::error_code copy_failure;
    std::function<void()> on_copy;
    std::error_code mkdir_failure;
    std::vector<fs::path> made;

    std::error_code rename(const fs::path& from, const fs::path& to) override {
        if (cross_device && from.filename().string().rfind(".morvane-storage-relocation-", 0) != 0) {
            return std::make_error_code(std::errc::cross_device_link);
        }
        if (rename_failure) {
            return rename_failure;
        }
        return FileSystem::rename(from, to);
    }
    std::error_code copy_file(const fs::path& from, const fs::path& to) override {
        if (on_copy) {
            on_copy();
        }
        return copy_failure ? copy_failure : FileSystem::copy_file(from, to);
    }
    std::error_code make_directory(const fs::path& path, unsigned mode) override {
        made.push_back(path);
        return mkdir_failure ? mkdir_failure : FileSystem::make_directory(path, mode);
    }
};

class Relocation : public morvane::storage::test::StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        source_ = dir_ / "old" / "luts";
        write_file(source_ / "a.cube", "abc");
        write_file(source_ / "sub" / "b.cube", "12345");
        fs::create_symlink("../a.cube", source_ / "sub" / "rel-link");
        fs::create_directory_symlink("sub", source_ / "dir-link");
        destination_ = dir_ / "new" / "deeper" / "luts";
    }

    std::expected<RelocationOutcome, StorageError> relocate(const PersistStep& persist, morvane::core::FileSystem& fs) {
        return relocate_cache_dir(source_, destination_, cancel_, persist, fs);
    }
    void expect_tree_at(const fs::path& root) {
        EXPECT_EQ(read_file(root / "a.cube"), "abc");
        EXPECT_EQ(read_file(root / "sub" / "b.cube"), "12345");
        EXPECT_EQ(fs::read_symlink(root / "sub" / "rel-link"), fs::path("../a.cube"));
        EXPECT_EQ(fs::read_symlink(root / "dir-link"), fs::path("sub"));
    }
    // Entries beside the destination other than the destination itself.
    std::size_t leftovers() const {
        std::size_t n = 0;
        for (const auto& entry : fs::directory_iterator(destination_.parent_path())) {
            n += entry.path() != destination_;
        }
        return n;
    }

    fs::path source_;
    fs::path destination_;
    CancelFlag cancel_{false};
    const PersistStep ok_ = [] { return std::expected<void, std::string>{}; };
};

TEST_F(Relocation, PlanRefusesBadPairsBeforeTouchingAnything) {
    fs::create_directories(dir_ / "existing");
    fs::create_directory_symlink(dir_ / "existing", dir_ / "dest-link");
    fs::create_directory_symlink(source_, dir_ / "source-link");
    fs::create_directory_symlink(dir_ / "old", dir_ / "via");
    struct Case {
        fs::path source;
        fs::path destination;
        std::string error;
    };
    const std::vector<Case> cases = {
        {source_, source_ / "inner", "relocation source and destination must not overlap"},
        {source_, source_.parent_path(), "relocation source and destination must not overlap"},
        {source_, dir_ / "via" / "luts" / "inner", "relocation source and destination must not overlap"},
        {source_, dir_ / "existing", "relocation destination already exists"},
        {source_, dir_ / "dest-link", "operation root must not be a symbolic link"},
        {dir_ / "source-link", dir_ / "fresh", "operation root must not be a symbolic link"},
        {dir_ / "missing", dir_ / "fresh", "relocation source does not exist"},
        {dir_ / "home", dir_ / "fresh",
         "dangerous storage path: a cache folder must not be or contain the home folder"},
        {"relative", dir_ / "fresh", "relocation source must be absolute"},
    };
    for (const Case& c : cases) {
        auto plan = plan_relocation(c.source, c.destination);
        EXPECT_EQ(plan ? "" : plan.error().message(), c.error) << c.source << " -> " << c.destination;
    }
    EXPECT_FALSE(fs::exists(dir_ / "fresh"));
    expect_tree_at(source_);
}

TEST_F(Relocation, ARenameMovesTheFolderAndCreatesMissingParents) {
    int persisted = 0;
    auto outcome = relocate(
        [&] {
            ++persisted;
            return std::expected<void, std::string>{};
        },
        morvane::core::FileSystem::real());
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_FALSE(outcome->used_copy_fallback);
    EXPECT_EQ(outcome->usage.files, 4u);
    EXPECT_EQ(persisted, 1);
    EXPECT_FALSE(fs::exists(source_));
    expect_tree_at(destination_);
}

TEST_F(Relocation, AcrossVolumesTheTreeIsCopiedThroughOneHiddenFolder) {
    Volumes volumes;
    volumes.cross_device = true;
    bool source_present_at_persist = false;
    auto outcome = relocate(
        [&] {
            source_present_at_persist = fs::exists(source_ / "a.cube");
            return std::expected<void, std::string>{};
        },
        volumes);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_TRUE(outcome->used_copy_fallback);
    EXPECT_TRUE(source_present_at_persist);
    EXPECT_FALSE(fs::exists(source_));
    expect_tree_at(destination_);
    EXPECT_EQ(leftovers(), 0u);
    ASSERT_FALSE(volumes.made.empty());
    const std::string temp = volumes.made.front().filename().string();
    EXPECT_EQ(volumes.made.front().parent_path(), destination_.parent_path());
    EXPECT_EQ(temp.rfind(".morvane-storage-relocation-" + std::to_string(::getpid()) + "-", 0), 0u) << temp;
    EXPECT_TRUE(temp.ends_with(".tmp"));
}

TEST_F(Relocation, AFailedPersistUndoesTheMove) {
    const PersistStep refuse = [] {
        return std::expected<void, std::string>(std::unexpected("storage settings could not be saved"));
    };
    const PersistStep panic = []() -> std::expected<void, std::string> { throw std::runtime_error("boom"); };
    struct Case {
        const PersistStep* persist;
        bool cross_device;
        std::string error;
    };
    const std::vector<Case> cases = {
        {&refuse, false, "persisting relocated cache failed: storage settings could not be saved"},
        {&refuse, true, "persisting relocated cache failed: storage settings could not be saved"},
        {&panic, false, "persisting relocated cache failed: persistence callback panicked"},
    };
    for (const Case& c : cases) {
        Volumes volumes;
        volumes.cross_device = c.cross_device;
        auto outcome = relocate(*c.persist, volumes);
        EXPECT_EQ(outcome ? "" : outcome.error().message(), c.error);
        expect_tree_at(source_);
        EXPECT_FALSE(fs::exists(destination_));
        EXPECT_EQ(leftovers(), 0u);
    }
}

TEST_F(Relocation, AnUndoThatFailsTooIsReportedAndTheDataStaysWhereItIs) {
    // The old place is taken again while the settings are saved, so the rename cannot be undone.
    const PersistStep refuse_after_reuse = [this] {
        fs::create_directories(source_);
        return std::expected<void, std::string>(std::unexpected("storage settings could not be saved"));
    };
    auto outcome = relocate(refuse_after_reuse, morvane::core::FileSystem::real());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), StorageError::Kind::PersistAndRollbackFailed);
    EXPECT_EQ(outcome.error().message(),
              "persisting relocated cache failed: storage settings could not be saved; rollback failed: relocation "
              "destination already exists");
    expect_tree_at(destination_);
    EXPECT_TRUE(fs::is_empty(source_));
}

TEST_F(Relocation, StopsBeforeOrAtTheRenameLeaveTheSourceAsItWas) {
    const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
    struct Case {
        const char* name;
        bool cancelled;
        std::error_code rename_failure;
        std::string error;
        bool parents_made;
    };
    const std::vector<Case> cases = {
        {"cancelled at the start", true, {}, "storage operation cancelled", false},
        {"rename refused", false, busy, "rename cache directory failed: " + busy.message(), true},
    };
    for (const Case& c : cases) {
        cancel_ = c.cancelled;
        Volumes volumes;
        volumes.rename_failure = c.rename_failure;
        int persisted = 0;
        auto outcome = relocate(
            [&] {
                ++persisted;
                return std::expected<void, std::string>{};
            },
            volumes);
        EXPECT_EQ(outcome ? "" : outcome.error().message(), c.error) << c.name;
        EXPECT_EQ(persisted, 0) << c.name;
        expect_tree_at(source_);
        EXPECT_FALSE(fs::exists(destination_)) << c.name;
        // Parent folders made by the plan stay.
        EXPECT_EQ(fs::is_directory(destination_.parent_path()), c.parents_made) << c.name;
    }
}

TEST_F(Relocation, CopyFailuresRemoveTheHiddenFolderAndKeepTheSource) {
    struct Case {
        const char* name;
        std::function<void(Volumes&)> arrange;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"full disk", [](Volumes& v) { v.copy_failure = std::make_error_code(std::errc::no_space_on_device); },
         "copy cache file failed: " + std::make_error_code(std::errc::no_space_on_device).message()},
        {"cancelled mid-copy", [this](Volumes& v) { v.on_copy = [this] { cancel_ = true; }; },
         "storage operation cancelled"},
        {"no free temporary name", [](Volumes& v) { v.mkdir_failure = std::make_error_code(std::errc::file_exists); },
         "could not allocate a temporary relocation directory"},
    };
    for (const Case& c : cases) {
        cancel_ = false;
        Volumes volumes;
        volumes.cross_device = true;
        c.arrange(volumes);
        auto outcome = relocate(ok_, volumes);
        EXPECT_EQ(outcome ? "" : outcome.error().message(), c.error) << c.name;
        expect_tree_at(source_);
        EXPECT_FALSE(fs::exists(destination_));
        EXPECT_EQ(leftovers(), 0u) << c.name;
    }
}

TEST_F(Relocation, ACopyRefusesAFifo) {
    ASSERT_EQ(::mkfifo((source_ / "sub" / "pipe").c_str(), 0600), 0);
    fs::create_directories(destination_.parent_path());
    auto copied = copy_cache_dir(source_, destination_, cancel_);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().message(), "copy fallback encountered an unsupported file type");
    EXPECT_EQ(leftovers(), 0u);
}

TEST_F(Relocation, RollbackPutsAMovedFolderBackOnlyWhenTheOldPlaceIsFree) {
    fs::create_directories(destination_.parent_path());
    fs::rename(source_, destination_);
    fs::create_directories(source_);
    auto blocked = rollback_rename(destination_, source_);
    EXPECT_EQ(blocked ? "" : blocked.error().message(), "relocation destination already exists");
    fs::remove(source_);
    ASSERT_TRUE(rollback_rename(destination_, source_));
    expect_tree_at(source_);
    auto missing = rollback_rename(destination_, source_.parent_path() / "again");
    EXPECT_EQ(missing ? "" : missing.error().message(), "relocation source does not exist");
    EXPECT_TRUE(is_cross_device(std::make_error_code(std::errc::cross_device_link)));
    EXPECT_FALSE(is_cross_device(std::make_error_code(std::errc::permission_denied)));
}

}  // namespace
