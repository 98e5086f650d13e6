#include "morvane/storage/layout.hpp"

#include <gtest/gtest.h>

#include "storage_test_support.hpp"

namespace {
namespace fs = std::filesystem;
using namespace morvane::storage;
using morvane::storage::test::StorageTest;
using morvane::storage::test::write_file;

std::string error_text(const std::expected<void, StorageError>& r) { return r ? "" : r.error().message(); }

TEST(CacheIds, ParseExactlyTheTwelveIdTexts) {
    for (const CacheSpec& spec : cache_table()) {
        EXPECT_EQ(CacheId::parse(spec.id.as_str()), spec.id);
        EXPECT_EQ(spec.folder.empty(), spec.kind == CacheKind::memory);
        EXPECT_NE(spec.tier, CacheTier::user_data);
    }
    for (const char* text : {"Proxies", "proxies ", "ai-models", "", "download-cache"}) {
        EXPECT_FALSE(CacheId::parse(text)) << text;
    }
    EXPECT_EQ(cache_spec(CacheId::ai_models).folder, "ai-models");
    EXPECT_EQ(cache_spec(CacheId::catalog).label, "Catalog");
    EXPECT_EQ(cache_spec(CacheId::download).tier, CacheTier::redownloadable);
    EXPECT_LT(CacheId(CacheId::proxies), CacheId(CacheId::analysis));
}

TEST(StoragePaths, ValidatePathNormalisesLexically) {
    struct Case {
        const char* path;
        bool allow_root;
        std::string result;  // the normal path, or the error's text
    };
    const std::vector<Case> cases = {
        {"/a/./b/../c", false, "/a/c"},
        {"/a/b/", false, "/a/b"},
        {"/../x", false, "/x"},
        {"/a/..", false, "dangerous storage path: filesystem root is not allowed"},
        {"/a/..", true, "/"},
        {"", false, "dangerous storage path: path is empty"},
        {"caches/x", false, "cache override must be absolute"},
    };
    for (const Case& c : cases) {
        auto r = validate_path(c.path, "cache override", c.allow_root);
        EXPECT_EQ(r ? r->string() : r.error().message(), c.result) << c.path;
    }
}

TEST(StoragePaths, OverlapIsByWholeComponents) {
    EXPECT_TRUE(paths_overlap("/data/luts", "/data/luts"));
    EXPECT_TRUE(paths_overlap("/data/luts", "/data/luts/x"));
    EXPECT_TRUE(paths_overlap("/data/luts/x", "/data/luts"));
    EXPECT_FALSE(paths_overlap("/data/luts", "/data/lutsfolder"));
    EXPECT_FALSE(paths_overlap("/data/Luts", "/data/luts"));
}

TEST(StoragePaths, LongErrorTextsAreCutAtACharacterBoundary) {
    EXPECT_EQ(truncate_for_display(std::string(256, 'a')), std::string(256, 'a'));
    EXPECT_EQ(truncate_for_display(std::string(300, 'a')), std::string(253, 'a') + "...");
    // "é" takes bytes 252 and 253, so the cut moves back before it.
    std::string text = std::string(252, 'a') + "\xc3\xa9" + std::string(50, 'b');
    EXPECT_EQ(truncate_for_display(text), std::string(252, 'a') + "...");
}

class Layout : public StorageTest {};

TEST_F(Layout, DirectoriesFollowTheRootAndOverrides) {
    StorageLayout layout{.root = "/data"};
    EXPECT_EQ(layout.cache_dir_for(CacheId::download), fs::path("/data/download-cache"));
    EXPECT_EQ(layout.cache_dir_for(CacheId::preview_frames), std::nullopt);
    EXPECT_EQ(layout.set_override(CacheId::luts, "/elsewhere/./luts/").value(), std::nullopt);
    EXPECT_EQ(layout.cache_dir(CacheId::luts), fs::path("/elsewhere/luts"));
    EXPECT_EQ(layout.set_override(CacheId::luts, "/other").value(), fs::path("/elsewhere/luts"));

    auto from = StorageLayout::from_settings({});
    ASSERT_TRUE(from);
    EXPECT_EQ(from->root, dir_ / "data" / "Morvane");
    EXPECT_EQ(from->generation, 0u);
}

TEST_F(Layout, OverridesThatOverlapOrHoldUserFilesAreRefused) {
    const fs::path home = dir_ / "home";
    struct Case {
        CacheId id;
        fs::path dir;
        std::string error;  // empty: accepted
    };
    const std::vector<Case> cases = {
        {CacheId::proxies, "/data", "cache paths for proxies and analysis must not overlap"},
        {CacheId::proxies, "/data/analysis", "cache paths for proxies and analysis must not overlap"},
        {CacheId::luts, "/data/lutsfolder", ""},
        {CacheId::analysis, "/data/luts/x", "cache paths for analysis and luts must not overlap"},
        {CacheId::analysis, "/data/proxies/inner", "cache paths for analysis and proxies must not overlap"},
        {CacheId::preview_frames, "/x", "cache preview_frames has no disk path"},
        {CacheId::luts, "relative", "cache override must be absolute"},
        {CacheId::luts, home, "dangerous storage path: a cache folder must not be or contain the home folder"},
        {CacheId::luts, home.parent_path(),
         "dangerous storage path: a cache folder must not be or contain the home folder"},
        {CacheId::luts, dir_ / "data" / "Morvane",
         "dangerous storage path: a cache folder must not be or contain the drafts folder"},
    };
    for (const Case& c : cases) {
        StorageLayout layout{.root = "/data"};
        // Moving proxies away keeps its default folder out of bounds for the others.
        layout.overrides[CacheId::proxies] = "/moved/proxies";
        StorageLayout before = layout;
        auto r = layout.set_override(c.id, c.dir);
        EXPECT_EQ(r ? "" : r.error().message(), c.error) << c.dir;
        if (!r) {
            EXPECT_EQ(layout, before);
        }
    }
}

TEST_F(Layout, FromSettingsChecksEveryFolder) {
    using morvane::settings::StorageSettings;
    struct Case {
        StorageSettings settings;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{.root = "/"}, "dangerous storage path: filesystem root is not allowed"},
        {{.root = "caches"}, "storage root must be absolute"},
        {{.root = "/c", .paths = {.proxies = "/c/analysis"}}, "cache paths for proxies and analysis must not overlap"},
        {{.root = "/c", .paths = {.proxies = "/p", .analysis = "/p/a"}},
         "cache paths for analysis and proxies must not overlap"},
        {{.root = "/c", .paths = {.templates = dir_ / "home" / ".morvane"}},
         "dangerous storage path: a cache folder must not be or contain the settings folder"},
        {{.root = "/c", .paths = {.luts = "/l", .lottie = "/m"}}, ""},
    };
    for (const Case& c : cases) {
        auto r = StorageLayout::from_settings(c.settings);
        EXPECT_EQ(r ? "" : r.error().message(), c.error);
    }
    auto layout = StorageLayout::from_settings({.root = "/c/", .paths = {.luts = "/l/./x"}});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->root, fs::path("/c"));
    EXPECT_EQ(layout->cache_dir(CacheId::luts), fs::path("/l/x"));
}

TEST_F(Layout, ValidateSeesLinksOnDisk) {
    const fs::path root = dir_ / "root";
    fs::create_directories(root / "real");
    fs::create_directory_symlink(root / "real", root / "alias");
    fs::create_directory_symlink(root / "real", dir_ / "linked-root");

    StorageLayout fresh{.root = dir_ / "not-yet" / "caches"};
    EXPECT_EQ(error_text(fresh.validate()), "");

    StorageLayout twins{.root = root};
    twins.overrides[CacheId::luts] = root / "real" / "x";
    twins.overrides[CacheId::lottie] = root / "alias" / "x";
    EXPECT_EQ(error_text(twins.validate()), "cache paths for luts and lottie must not overlap");

    StorageLayout linked{.root = root};
    linked.overrides[CacheId::luts] = root / "alias";
    EXPECT_EQ(error_text(linked.validate()), "operation root must not be a symbolic link");

    // A link above a cache folder is followed, and the protected folders are seen through it.
    fs::create_directory_symlink(dir_, dir_ / "up");
    StorageLayout sneaky{.root = root};
    sneaky.overrides[CacheId::luts] = dir_ / "up" / "home";
    EXPECT_EQ(error_text(sneaky.validate()),
              "dangerous storage path: a cache folder must not be or contain the home folder");

    write_file(root / "file", "x");
    StorageLayout under_file{.root = root / "file"};
    EXPECT_EQ(error_text(under_file.validate()), "operation root must be a directory");
}

TEST_F(Layout, SharedLayoutCommitsOnlyFromTheCurrentGeneration) {
    SharedStorageLayout shared(StorageLayout{.root = dir_ / "caches"});
    StorageLayout planned = shared.snapshot();
    ASSERT_TRUE(planned.set_override(CacheId::luts, dir_ / "luts"));

    int moves = 0;
    auto move = [&]() -> std::expected<void, StorageError> {
        ++moves;
        return {};
    };
    ASSERT_TRUE(shared.commit(0, planned, move));
    EXPECT_EQ(shared.snapshot().generation, 1u);
    EXPECT_EQ(shared.cache_dir(CacheId::luts), dir_ / "luts");

    // A plan made at an older generation changes nothing and moves nothing.
    auto stale = shared.commit(0, StorageLayout{.root = dir_ / "other"}, move);
    ASSERT_FALSE(stale);
    EXPECT_EQ(std::get<GenerationError>(stale.error()).message(),
              "stale storage layout generation: expected 0, current 1");
    auto failing = shared.commit(1, StorageLayout{.root = dir_ / "other"}, []() -> std::expected<void, StorageError> {
        return std::unexpected(StorageError(StorageError::Kind::Cancelled));
    });
    ASSERT_FALSE(failing);
    EXPECT_EQ(std::get<StorageError>(failing.error()).message(), "storage operation cancelled");
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(shared.snapshot().root, dir_ / "caches");
    EXPECT_EQ(shared.snapshot().generation, 1u);

    StorageLayout last{.root = dir_ / "caches", .generation = std::numeric_limits<std::uint64_t>::max()};
    SharedStorageLayout full(last);
    auto exhausted = full.commit(last.generation, last, move);
    ASSERT_FALSE(exhausted);
    EXPECT_EQ(std::get<GenerationError>(exhausted.error()).message(), "storage layout generation cannot advance");
}

}  // namespace
