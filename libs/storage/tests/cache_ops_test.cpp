#include "morvane/storage/cache_ops.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>

#include "storage_test_support.hpp"

namespace {
namespace fs = std::filesystem;
using namespace morvane::storage;
using morvane::storage::test::write_file;

class CacheOps : public morvane::storage::test::StorageTest {
protected:
    // cache/a (3 bytes), cache/sub/b (5 bytes), cache/sub/deep/c (0 bytes), cache/out -> a large
    // folder outside the cache.
    fs::path make_cache() {
        const fs::path cache = dir_ / "cache";
        write_file(cache / "a", "abc");
        write_file(cache / "sub" / "b", "12345");
        write_file(cache / "sub" / "deep" / "c", "");
        write_file(dir_ / "outside" / "big", std::string(100000, 'x'));
        fs::create_directory_symlink("../outside", cache / "out");
        return cache;
    }
    CancelFlag cancel{false};
};

TEST_F(CacheOps, MeasureCountsFilesAndLinksWithoutEnteringLinks) {
    auto usage = measure_cache_dir(make_cache(), cancel);
    ASSERT_TRUE(usage) << usage.error().message();
    EXPECT_EQ(usage->files, 4u);
    EXPECT_EQ(usage->bytes, 3u + 5u + 0u + fs::path("../outside").native().size());
    EXPECT_EQ(measure_cache_dir(dir_ / "absent", cancel).value(), StorageUsage{});
}

TEST_F(CacheOps, RootsThatAreLinksFilesOrUnsafeAreRefused) {
    const fs::path cache = make_cache();
    fs::create_directory_symlink(cache, dir_ / "link");
    write_file(dir_ / "file", "x");
    struct Case {
        fs::path root;
        std::string error;
    };
    const std::vector<Case> cases = {
        {dir_ / "link", "operation root must not be a symbolic link"},
        {dir_ / "file", "operation root must be a directory"},
        {"relative", "measurement root must be absolute"},
    };
    for (const Case& c : cases) {
        auto measured = measure_cache_dir(c.root, cancel);
        EXPECT_EQ(measured ? "" : measured.error().message(), c.error) << c.root;
    }
    auto cleared = clear_cache_dir(dir_ / "link", cancel);
    EXPECT_EQ(cleared ? "" : cleared.error().message(), "operation root must not be a symbolic link");
    auto home = clear_cache_dir(dir_ / "home", cancel);
    EXPECT_EQ(home ? "" : home.error().message(),
              "dangerous storage path: a cache folder must not be or contain the home folder");
    EXPECT_TRUE(fs::exists(cache / "a"));
}

// A measurement refuses a FIFO or socket without opening it; a clear removes them, since a
// removal never opens an entry, so such an entry can never make a cache impossible to clear.
TEST_F(CacheOps, FifosAndSocketsAreNeverOpenedAndAClearRemovesThem) {
    const fs::path cache = make_cache();
    ASSERT_EQ(::mkfifo((cache / "sub" / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((cache / "a-pipe").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = (cache / "sub" / "sock").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    auto measured = measure_cache_dir(cache, cancel);
    ASSERT_FALSE(measured);
    EXPECT_EQ(measured.error().kind(), StorageError::Kind::UnsupportedFileType);
    auto cleared = clear_cache_dir(cache, cancel);
    ASSERT_TRUE(cleared) << cleared.error().message();
    EXPECT_EQ(cleared->files, 7u);  // the four files and links of the cache, two FIFOs and the socket
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_TRUE(fs::is_empty(cache));
}

TEST_F(CacheOps, ClearEmptiesTheFolderKeepsItAndLeavesLinkTargets) {
    const fs::path cache = make_cache();
    auto removed = clear_cache_dir(cache, cancel);
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(removed->files, 4u);
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_TRUE(fs::is_empty(cache));
    EXPECT_EQ(fs::file_size(dir_ / "outside" / "big"), 100000u);

    auto created = clear_cache_dir(dir_ / "new" / "cache", cancel);
    ASSERT_TRUE(created);
    EXPECT_EQ(*created, StorageUsage{});
    EXPECT_TRUE(fs::is_directory(dir_ / "new" / "cache"));
}

TEST_F(CacheOps, ACancelledClearStopsAndKeepsTheRest) {
    const fs::path cache = make_cache();
    cancel = true;
    auto cleared = clear_cache_dir(cache, cancel);
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error().message(), "storage operation cancelled");
    EXPECT_TRUE(fs::exists(cache / "sub" / "b"));
    auto measured = measure_cache_dir(cache, cancel);
    EXPECT_EQ(measured.error().kind(), StorageError::Kind::Cancelled);
}

TEST_F(CacheOps, RemoveTreeNeverFollowsLinks) {
    const fs::path cache = make_cache();
    EXPECT_TRUE(remove_cache_tree(dir_ / "absent"));
    fs::create_symlink(dir_ / "outside" / "big", dir_ / "file-link");
    ASSERT_TRUE(remove_cache_tree(dir_ / "file-link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "file-link")));
    ASSERT_TRUE(remove_cache_tree(cache));
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache)));
    EXPECT_EQ(fs::file_size(dir_ / "outside" / "big"), 100000u);
}

TEST(StorageUsageTally, OverflowIsAnError) {
    StorageUsage usage{.bytes = std::numeric_limits<std::uint64_t>::max() - 1, .files = 1};
    morvane::core::FileStatus entry{.size = 2};
    auto added = add_file(usage, entry);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message(), "storage usage accounting overflowed");
    EXPECT_EQ(usage.files, 1u);
}

}  // namespace
