#include "morvane/cloud/cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "morvane/cloud/download.hpp"
#include "morvane/core/atomic_file.hpp"
#include "morvane/core/testing/log_capture.hpp"
#include "morvane/core/testing/temp_home.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace morvane::cloud {
namespace {

void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an entry's modification time (links themselves, never their targets).
void set_mtime(const fs::path& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// DEBUG messages of the cache's log target while the capture lives.
struct CacheLog : core::testing::LogCapture {
    CacheLog() : core::testing::LogCapture("morvane_cloud::cache", spdlog::level::debug) {}
};

class CacheTest : public ::testing::Test {
protected:
    core::testing::TempDir temp_{"morvane-cache"};
    fs::path root_ = temp_.path() / "cache";
    DownloadCache cache_{root_, 1000, 200ms};

    // A file in the cache with its size and time.
    fs::path put(const std::string& key, std::size_t size, time_t when) {
        fs::path path = root_ / key;
        write_file(path, std::string(size, 'x'));
        set_mtime(path, when);
        return path;
    }
};

TEST_F(CacheTest, KeysWrittenEitherWayNameOneFile) {
    std::vector<fs::path> paths;
    for (std::string_view key : {"a/b.png", "a\\b.png", "a//./b.png", "a/b.png/", "a\\\\b.png"}) {
        auto op = cache_.begin_operation(key);
        ASSERT_TRUE(op) << key << ": " << op.error().message();
        paths.push_back(op->path());
    }
    for (const fs::path& path : paths) {
        EXPECT_EQ(path, root_ / "a" / "b.png");
    }
}

TEST_F(CacheTest, InvalidKeysAreRefusedBeforeAnythingIsCreated) {
    const std::string long_key = std::string(1025, 'k');
    for (std::string_view key :
         {std::string_view(""), std::string_view(long_key), std::string_view("../a"), std::string_view("a/../b"),
          std::string_view("./a"), std::string_view("."), std::string_view("/a"), std::string_view("\\a"),
          std::string_view("C:a"), std::string_view("c:\\a"), std::string_view("///"), std::string_view("\\\\"),
          std::string_view("a/b\0c", 5)}) {
        auto op = cache_.begin_operation(key);
        ASSERT_FALSE(op) << key;
        EXPECT_EQ(op.error().kind(), CloudError::Kind::BadResponse);
        EXPECT_EQ(op.error().message(), "bad response: invalid download cache key");
        EXPECT_FALSE(cache_.lookup(key)) << key;
    }
    EXPECT_FALSE(fs::exists(root_));
    // The operations that failed are not counted: maintenance is free at once.
    EXPECT_TRUE(cache_.begin_exclusive(0ms));
}

TEST_F(CacheTest, KeyOfExactly1024BytesIsAccepted) {
    std::string key;
    while (key.size() < 1020) {
        key += "abcdefghi/";
    }
    key += "x.pn";
    ASSERT_EQ(key.size(), 1024U);
    auto op = cache_.begin_operation(key);
    ASSERT_TRUE(op) << op.error().message();
    EXPECT_TRUE(fs::is_directory(op->path().parent_path()));
}

TEST_F(CacheTest, MissingRootAndKeyFoldersAreCreated) {
    DownloadCache deep(temp_.path() / "x" / "y" / "cache", 0);
    auto op = deep.begin_operation("stock/thumbs/1.jpg");
    ASSERT_TRUE(op) << op.error().message();
    EXPECT_EQ(op->path(), temp_.path() / "x" / "y" / "cache" / "stock" / "thumbs" / "1.jpg");
    EXPECT_TRUE(fs::is_directory(op->path().parent_path()));
    EXPECT_FALSE(fs::exists(op->path()));
}

TEST_F(CacheTest, UnsafeEntriesOnTheWayOrAtTheKeyAreRefused) {
    fs::create_directories(root_);
    fs::path outside = temp_.path() / "outside";
    fs::create_directories(outside);
    write_file(root_ / "file", "f");
    fs::create_directory_symlink(outside, root_ / "dirlink");
    fs::create_directories(root_ / "folder");
    write_file(outside / "target", "t");
    fs::create_symlink(outside / "target", root_ / "filelink");
    for (std::string_view key : {"file/a", "dirlink/a", "dirlink/sub/a", "folder", "filelink", "dirlink"}) {
        auto op = cache_.begin_operation(key);
        ASSERT_FALSE(op) << key;
        EXPECT_EQ(op.error().message(), "io: download cache path crosses an unsafe filesystem entry") << key;
    }
    EXPECT_FALSE(fs::exists(outside / "sub"));
    EXPECT_FALSE(fs::exists(outside / "a"));
}

TEST_F(CacheTest, AFifoAtTheKeyIsAcceptedWithoutBeingOpened) {
    fs::create_directories(root_);
    ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
    auto op = cache_.begin_operation("pipe");
    ASSERT_TRUE(op) << op.error().message();
    EXPECT_EQ(op->path(), root_ / "pipe");
    // Neither found as a cached file nor touched: touching it through an open would block.
    EXPECT_FALSE(cache_.lookup("pipe"));
}

TEST_F(CacheTest, ARelativeLinkedOrFileRootIsRefused) {
    fs::path real = temp_.path() / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, temp_.path() / "linked");
    write_file(temp_.path() / "plain", "x");
    for (const fs::path& root : {fs::path("relative/cache"), temp_.path() / "linked", temp_.path() / "plain"}) {
        DownloadCache cache(root, 0);
        auto op = cache.begin_operation("a.png");
        ASSERT_FALSE(op) << root;
        EXPECT_EQ(op.error().message(), "io: download cache root must be an absolute, real directory");
        EXPECT_FALSE(cache.lookup("a.png"));
    }
    EXPECT_FALSE(fs::exists("relative"));
    EXPECT_TRUE(fs::is_empty(real));
}

TEST_F(CacheTest, ProtectAcceptsOnlyPlainEntriesInsideTheRoot) {
    fs::create_directories(root_ / "folder");
    fs::create_symlink(temp_.path(), root_ / "link");
    const std::string unsafe = "io: download cache path crosses an unsafe filesystem entry";
    for (const fs::path& path :
         {root_, fs::path(root_.native() + "/"), temp_.path() / "elsewhere.png", root_ / ".." / "cache2" / "a",
          root_ / "folder", root_ / "link", fs::path("cache/a.png")}) {
        auto result = cache_.protect(path);
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().message(), unsafe) << path;
    }
    // A file not there yet is protected from the moment it exists.
    ASSERT_TRUE(cache_.protect(root_ / "later" / "clip.mp4"));
    write_file(root_ / "later" / "clip.mp4", "keep");
    write_file(root_ / "other.bin", "go");
    auto cleared = cache_.clear();
    ASSERT_TRUE(cleared) << cleared.error().message();
    EXPECT_EQ(cleared->protected_files, 1U);
    EXPECT_EQ(read_file(root_ / "later" / "clip.mp4"), "keep");
    EXPECT_FALSE(fs::exists(root_ / "other.bin"));
}

TEST_F(CacheTest, EvictionTrimsOldestUnprotectedFilesToTheQuota) {
    put("a/old.bin", 400, 1000);
    put("b/mid.bin", 300, 2000);
    put("new.bin", 300, 3000);
    cache_.set_quota_bytes(1000);
    cache_.evict_to_quota();
    EXPECT_TRUE(fs::exists(root_ / "a" / "old.bin")) << "a total equal to the quota stays";

    cache_.set_quota_bytes(999);
    cache_.evict_to_quota();
    EXPECT_FALSE(fs::exists(root_ / "a" / "old.bin"));
    EXPECT_TRUE(fs::exists(root_ / "b" / "mid.bin"));
    EXPECT_TRUE(fs::exists(root_ / "new.bin"));
    EXPECT_TRUE(fs::is_directory(root_ / "a")) << "folders stay";
}

TEST_F(CacheTest, AProtectedFileLargerThanTheQuotaIsNeitherCountedNorDeleted) {
    fs::path big = put("big.bin", 5000, 100);
    put("small.bin", 10, 200);
    ASSERT_TRUE(cache_.protect(big));
    cache_.set_quota_bytes(10);
    cache_.evict_to_quota();
    EXPECT_TRUE(fs::exists(big));
    EXPECT_TRUE(fs::exists(root_ / "small.bin"));
}

TEST_F(CacheTest, EqualTimesGoInWalkOrderAndLookupMakesAFileNewest) {
    put("one.bin", 100, 500);
    put("two.bin", 100, 500);
    put("three.bin", 100, 900);
    std::vector<fs::path> walked = cache::walk_tree(root_).files;
    std::erase_if(walked, [](const fs::path& p) { return p.filename() == "three.bin"; });
    ASSERT_EQ(walked.size(), 2U);
    cache_.set_quota_bytes(250);
    cache_.evict_to_quota();
    EXPECT_FALSE(fs::exists(walked[0]));
    EXPECT_TRUE(fs::exists(walked[1]));

    // The older survivor, once looked up, outlives the newer one.
    auto found = cache_.lookup(walked[1].filename().native());
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, walked[1]);
    cache_.set_quota_bytes(150);
    cache_.evict_to_quota();
    EXPECT_TRUE(fs::exists(walked[1]));
    EXPECT_FALSE(fs::exists(root_ / "three.bin"));
}

TEST_F(CacheTest, EvictionUnlinksALinkAndKeepsItsTarget) {
    fs::path outside = temp_.path() / "outside.bin";
    write_file(outside, std::string(2000, 'o'));
    fs::create_directories(root_ / "sub");
    fs::create_symlink(outside, root_ / "sub" / "link");
    set_mtime(root_ / "sub" / "link", 100);
    cache_.set_quota_bytes(0);
    cache_.evict_to_quota();
    EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "sub" / "link")));
    EXPECT_EQ(fs::file_size(outside), 2000U);
    EXPECT_TRUE(fs::is_directory(root_ / "sub"));
}

TEST_F(CacheTest, EvictionLogsWhyItDidNothingAndWhatItDeleted) {
    CacheLog log;
    fs::path old = put("old.bin", 600, 100);
    put("new.bin", 600, 200);
    cache_.block_eviction();
    cache_.evict_to_quota();
    cache_.unblock_eviction();
    {
        auto op = cache_.begin_operation("held.bin");
        ASSERT_TRUE(op);
        cache_.evict_to_quota();
    }
    EXPECT_TRUE(fs::exists(old));
    cache_.evict_to_quota();
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "debug download cache eviction blocked pending project inventory",
                               "debug download cache eviction skipped while files remain in use",
                               "debug cache evicted " + old.native(),
                           }));
}

// Deletion of one chosen file fails; every other call is real.
class RefusingRemoval : public core::FileSystem {
public:
    explicit RefusingRemoval(fs::path refused) : refused_(std::move(refused)) {}
    std::error_code remove_file(const fs::path& path) override {
        return path == refused_ ? std::make_error_code(std::errc::permission_denied) : FileSystem::remove_file(path);
    }

private:
    fs::path refused_;
};

TEST_F(CacheTest, AFileThatCannotBeDeletedIsSkippedAndTheNextOneGoes) {
    fs::path stuck = put("stuck.bin", 500, 100);
    fs::path next = put("next.bin", 500, 200);
    fs::path kept = put("kept.bin", 500, 300);
    RefusingRemoval fs(stuck);
    DownloadCache cache(root_, 1000, 200ms, &fs);
    cache.evict_to_quota();
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(next));
    EXPECT_TRUE(fs::exists(kept));
}

TEST_F(CacheTest, ClearRemovesUnprotectedFilesAndEmptyFolders) {
    EXPECT_EQ(cache_.clear(), (ClearedDownloads{0, 0, 0}));
    EXPECT_FALSE(fs::exists(root_));

    put("stock/a/1.mp4", 100, 1);
    put("stock/a/2.mp4", 20, 1);
    fs::path kept = put("ai/keep/3.png", 7, 1);
    put("ai/drop/4.png", 3, 1);
    fs::create_directories(root_ / "empty" / "deeper");
    ASSERT_EQ(::mkfifo((root_ / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(cache_.protect(kept));
    auto cleared = cache_.clear();
    ASSERT_TRUE(cleared) << cleared.error().message();
    EXPECT_EQ(*cleared, (ClearedDownloads{123, 4, 1}));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(root_ / "stock"));
    EXPECT_FALSE(fs::exists(root_ / "ai" / "drop"));
    EXPECT_FALSE(fs::exists(root_ / "empty"));
    EXPECT_TRUE(fs::is_directory(root_));
}

TEST_F(CacheTest, ClearIsRefusedWhileBlockedOrWhileAnOperationRuns) {
    put("a.bin", 5, 1);
    cache_.block_eviction();
    auto blocked = cache_.clear();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message(), "io: download cache is protected until project media inventory completes");
    cache_.unblock_eviction();

    auto op = cache_.begin_operation("b.bin");
    ASSERT_TRUE(op);
    auto busy = cache_.clear();
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().message(), "io: download cache files are still in use");
    EXPECT_TRUE(fs::exists(root_ / "a.bin"));
}

TEST_F(CacheTest, AnOperationBegunDuringMaintenanceWaitsForIt) {
    auto access = cache_.begin_exclusive(0ms);
    ASSERT_TRUE(access);
    EXPECT_FALSE(cache_.begin_exclusive(20ms)) << "maintenance runs alone";
    auto started = std::async(std::launch::async, [this] { return cache_.begin_operation("late.bin").has_value(); });
    EXPECT_EQ(started.wait_for(150ms), std::future_status::timeout);
    { auto done = std::move(*access); }
    EXPECT_TRUE(started.get());
}

TEST_F(CacheTest, LookupFindsOnlyRegularFiles) {
    fs::create_directories(root_ / "dir" / "x");
    ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
    write_file(temp_.path() / "outside", "o");
    fs::create_symlink(temp_.path() / "outside", root_ / "link");
    fs::create_directory_symlink(temp_.path(), root_ / "dirlink");
    put("dir/file", 1, 1);
    for (std::string_view key : {"dir/x", "fifo", "link", "dirlink/outside", "missing", "dir/missing/file"}) {
        EXPECT_FALSE(cache_.lookup(key)) << key;
    }
    EXPECT_FALSE(fs::exists(root_ / "dir" / "missing"));
    EXPECT_EQ(cache_.lookup("dir\\file"), root_ / "dir" / "file");
}

TEST(CachePaths, PartPathAppendsToTheWholeName) {
    EXPECT_EQ(cache::part_path("/c/luts/x.cube"), fs::path("/c/luts/x.cube.part"));
    EXPECT_EQ(cache::part_path("/c/archive.tar.gz"), fs::path("/c/archive.tar.gz.part"));
    EXPECT_EQ(cache::part_path("/c/dir/"), fs::path("/c/dir/.part"));
    EXPECT_TRUE(DownloadCache::is_valid_root("/"));
    EXPECT_TRUE(DownloadCache::is_valid_root("//"));
    EXPECT_FALSE(DownloadCache::is_valid_root("/a"));
    EXPECT_FALSE(DownloadCache::is_valid_root("a"));
}

TEST(Digest, Sha256AndChecksumMatching) {
    core::testing::TempDir temp("morvane-digest");
    fs::path empty = temp.path() / "empty";
    fs::path abc = temp.path() / "abc";
    write_file(empty, "");
    write_file(abc, "abc");
    EXPECT_EQ(cache::sha256_file_hex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::string abc_digest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(cache::sha256_file_hex(abc), abc_digest);

    std::string upper = abc_digest;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    ASSERT_EQ(::mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        std::string expected;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{
             {abc, abc_digest, true},
             {abc, upper, true},
             {abc, abc_digest.substr(0, 63), false},
             {abc, abc_digest + "0", false},
             {abc, std::string(64, '0'), false},
             {temp.path() / "missing", "", true},
             {temp.path() / "missing", abc_digest, false},
             {temp.path(), abc_digest, false},
             {temp.path() / "fifo", abc_digest, false},
         }) {
        EXPECT_EQ(catalog::checksum_matches(c.path, c.expected), c.matches) << c.path << " " << c.expected;
    }
    auto refused = cache::sha256_file_hex(temp.path() / "fifo");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), CloudError::Kind::Io);
}

class RootSwitchTest : public CacheTest {
protected:
    fs::path next_ = temp_.path() / "moved";
    std::vector<std::pair<fs::path, fs::path>> moves_;
    RootMove rename_ = [this](const fs::path& current, const fs::path& next) -> std::expected<void, std::string> {
        moves_.emplace_back(current, next);
        std::error_code ec;
        fs::rename(current, next, ec);
        if (ec) {
            return std::unexpected(ec.message());
        }
        return {};
    };

    // The root and the protected set are as they were: the protected file survives a clear.
    void expect_unchanged(const fs::path& kept) {
        EXPECT_EQ(cache_.root(), root_);
        auto cleared = cache_.clear();
        ASSERT_TRUE(cleared) << cleared.error().message();
        EXPECT_EQ(cleared->protected_files, 1U);
        EXPECT_TRUE(fs::exists(kept));
    }
};

TEST_F(RootSwitchTest, RefusedSwitchesChangeNothing) {
    fs::path kept = put("ai/keep.png", 10, 1);
    ASSERT_TRUE(cache_.protect(kept));
    fs::create_directories(temp_.path() / "taken");
    fs::create_directory_symlink(temp_.path() / "taken", temp_.path() / "linked");
    using Kind = DownloadRootError::Kind;
    struct Case {
        fs::path next;
        Kind kind;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{
             {"relative/cache", Kind::not_absolute, "download cache root destination must be absolute"},
             {"/", Kind::filesystem_root, "download cache root destination cannot be a filesystem root"},
             {fs::path(root_.native() + "/"), Kind::already_active,
              "download cache root destination is already active"},
             {fs::path(temp_.path().native() + "//./cache"), Kind::already_active,
              "download cache root destination is already active"},
             {temp_.path() / "linked", Kind::link, "download cache root destination cannot be a symbolic link"},
             {temp_.path() / "taken", Kind::exists, "download cache root destination already exists"},
         }) {
        auto result = cache_.switch_root(c.next, rename_);
        ASSERT_FALSE(result) << c.next;
        EXPECT_EQ(result.error().kind(), c.kind) << c.next;
        EXPECT_EQ(result.error().message(), c.text) << c.next;
    }
    EXPECT_TRUE(moves_.empty());

    cache_.block_eviction();
    auto blocked = cache_.switch_root(next_, rename_);
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().message(),
              "download cache root switching is blocked until project media inventory completes");
    cache_.unblock_eviction();
    {
        auto op = cache_.begin_operation("busy.bin");
        ASSERT_TRUE(op);
        auto busy = cache_.switch_root(next_, rename_);
        ASSERT_FALSE(busy);
        EXPECT_EQ(busy.error().message(), "download cache root switching timed out while cache files were in use");
    }
    EXPECT_TRUE(moves_.empty());

    auto failed = cache_.switch_root(next_, [](const fs::path&, const fs::path&) -> std::expected<void, std::string> {
        return std::unexpected("disk full");
    });
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "download cache root migration failed: disk full");
    expect_unchanged(kept);
}

TEST_F(RootSwitchTest, ASwitchMovesTheRootAndEveryProtectedPath) {
    fs::path kept = put("ai/keep.png", 10, 1);
    put("stock/drop.mp4", 10, 1);
    ASSERT_TRUE(cache_.protect(kept));
    ASSERT_TRUE(cache_.protect(root_ / "not-yet.png"));
    auto result = cache_.switch_root(next_, rename_);
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_EQ(moves_.size(), 1U);
    EXPECT_EQ(moves_[0], std::make_pair(root_, next_));
    EXPECT_EQ(cache_.root(), next_);
    write_file(next_ / "not-yet.png", "n");
    auto cleared = cache_.clear();
    ASSERT_TRUE(cleared) << cleared.error().message();
    EXPECT_EQ(*cleared, (ClearedDownloads{10, 1, 2}));
    EXPECT_TRUE(fs::exists(next_ / "ai" / "keep.png"));
    EXPECT_TRUE(fs::exists(next_ / "not-yet.png"));
    auto op = cache_.begin_operation("ai/new.png");
    ASSERT_TRUE(op);
    EXPECT_EQ(op->path(), next_ / "ai" / "new.png");
}

}  // namespace
}  // namespace morvane::cloud
