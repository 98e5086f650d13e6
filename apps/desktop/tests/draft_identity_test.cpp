#include "drafts/identity.hpp"

#include "draft_test_support.hpp"
#include "morvane/core/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <thread>

namespace {

using namespace morvane::desktop::drafts;
using namespace morvane::desktop::drafts::testing;
using Kind = DraftIoError::Kind;

struct IdCase {
    std::string text;
    bool canonical;

    friend void PrintTo(const IdCase& c, std::ostream* os) { *os << "\"" << c.text << "\""; }
};

class CanonicalDraftId : public ::testing::TestWithParam<IdCase> {};

TEST_P(CanonicalDraftId, AcceptsOnlyTheLowerCaseHexTimeSequence) {
    EXPECT_EQ(is_canonical_draft_id(GetParam().text), GetParam().canonical) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, CanonicalDraftId,
                         ::testing::Values(IdCase{"0-0", true}, IdCase{"1-a", true}, IdCase{"18bcfe56800-1a", true},
                                           IdCase{std::string(32, 'f') + "-" + std::string(16, 'f'), true},
                                           IdCase{"", false}, IdCase{"0", false}, IdCase{"-", false},
                                           IdCase{"1-", false}, IdCase{"-1", false}, IdCase{"01-1", false},
                                           IdCase{"1-01", false}, IdCase{"1-2-3", false}, IdCase{"1-A", false},
                                           IdCase{"1_1", false}, IdCase{std::string(33, 'f') + "-1", false},
                                           IdCase{"1-" + std::string(17, 'f'), false}));

TEST(DraftId, MadeIdsAreCanonicalAndDistinctAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<std::string>> made(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&made, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    made[t].push_back(make_draft_id());
                }
            });
        }
    }
    std::set<std::string> all;
    for (const auto& ids : made) {
        for (const auto& id : ids) {
            EXPECT_TRUE(is_canonical_draft_id(id)) << id;
            all.insert(id);
        }
    }
    EXPECT_EQ(all.size(), std::size_t{kThreads * kPerThread});
}

struct ProjectPathCase {
    std::string project;
    std::string reason;  // empty: accepted

    friend void PrintTo(const ProjectPathCase& c, std::ostream* os) { *os << c.project; }
};

class ParseProjectPath : public ::testing::TestWithParam<ProjectPathCase> {};

TEST_P(ParseProjectPath, AcceptsOnlyRootIdProjectFileByteForByte) {
    const std::filesystem::path root = "/data/Morvane/projects";
    const auto& c = GetParam();
    auto parsed = parse_project_path(root, c.project);
    if (c.reason.empty()) {
        ASSERT_TRUE(parsed.has_value()) << parsed.error().message();
        EXPECT_EQ(*parsed, "18bcfe56800-1a");
        return;
    }
    ASSERT_FALSE(parsed.has_value()) << c.project;
    EXPECT_EQ(parsed.error().kind(), Kind::InvalidInput);
    EXPECT_EQ(parsed.error().message(),
              "invalid draft project path '" + morvane::core::lossy_utf8(c.project) + "': " + c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseProjectPath,
    ::testing::Values(ProjectPathCase{"/data/Morvane/projects/18bcfe56800-1a/project.morvane", ""},
                      ProjectPathCase{"/data/Morvane/projects/18bcfe56800-1a/Project.morvane",
                                      "filename must be exactly project.morvane"},
                      ProjectPathCase{"/data/Morvane/projects/18bcfe56800-1a/project.morvane/",
                                      "filename must be exactly project.morvane"},
                      ProjectPathCase{"project.morvane", "project path has no draft directory"},
                      ProjectPathCase{"/project.morvane", "project path has no draft id"},
                      ProjectPathCase{"/data/Morvane/projects/\xff-1/project.morvane", "draft id is not valid UTF-8"},
                      ProjectPathCase{"/data/Morvane/projects/ABC-1/project.morvane",
                                      "draft id must be canonical lowercase hexadecimal time-sequence"},
                      ProjectPathCase{"/data/Morvane/projects//18bcfe56800-1a/project.morvane",
                                      "path must be exactly root/draft-id/project.morvane"},
                      ProjectPathCase{"/data/Morvane//projects/18bcfe56800-1a/project.morvane",
                                      "path must be exactly root/draft-id/project.morvane"},
                      ProjectPathCase{"/data/Morvane/projects/./18bcfe56800-1a/project.morvane",
                                      "path must be exactly root/draft-id/project.morvane"},
                      ProjectPathCase{"/data/morvane/projects/18bcfe56800-1a/project.morvane",
                                      "path must be exactly root/draft-id/project.morvane"},
                      ProjectPathCase{"/elsewhere/18bcfe56800-1a/project.morvane",
                                      "path must be exactly root/draft-id/project.morvane"}));

TEST(MessagePathText, CutsAfter240CharactersAndReplacesInvalidBytes) {
    const std::string exact(240, 'p');
    EXPECT_EQ(message_path_text(exact), exact);
    EXPECT_EQ(message_path_text(std::string(300, 'p')), exact + "\u2026");
    // Characters, not bytes, are counted.
    const std::string wide = std::string(239, 'p') + "\u00e9\u00e9";
    EXPECT_EQ(message_path_text(wide), std::string(239, 'p') + "\u00e9\u2026");
    EXPECT_EQ(message_path_text("/a/\xff/b"), "/a/\ufffd/b");
}

class DraftInspection : public DraftStoreTest {
protected:
    void SetUp() override { std::filesystem::create_directories(root()); }
    std::filesystem::path canonical_root() { return std::filesystem::canonical(root()); }
};

TEST_F(DraftInspection, RootAbsentFileLinkOrReal) {
    const auto missing = temp_.path() / "missing";
    auto absent = inspect_root(missing);
    ASSERT_TRUE(absent.has_value());
    EXPECT_FALSE(absent->has_value());
    EXPECT_FALSE(std::filesystem::exists(missing));

    write_file(temp_.path() / "file", "x");
    auto file = inspect_root(temp_.path() / "file");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind(), Kind::InvalidInput);
    EXPECT_EQ(file.error().message(), "draft root is not a directory: '" + (temp_.path() / "file").string() + "'");

    std::filesystem::create_directory_symlink(root(), temp_.path() / "link");
    auto link = inspect_root(temp_.path() / "link");
    ASSERT_FALSE(link.has_value());
    EXPECT_EQ(link.error().kind(), Kind::PermissionDenied);
    EXPECT_EQ(link.error().message(), "draft root must not be a symlink: '" + (temp_.path() / "link").string() + "'");

    auto real = inspect_root(root());
    ASSERT_TRUE(real.has_value() && real->has_value());
    EXPECT_EQ(**real, canonical_root());
}

TEST_F(DraftInspection, EnsureRootCreatesMissingParentsOnce) {
    const auto nested = temp_.path() / "a" / "b" / "projects";
    auto ensured = ensure_root(nested);
    ASSERT_TRUE(ensured.has_value()) << ensured.error().message();
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    auto again = ensure_root(nested);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *ensured);
}

TEST_F(DraftInspection, DraftDirectoryMustBeARealDirectoryDirectlyInTheRoot) {
    const auto c = canonical_root();
    std::filesystem::create_directory(c / "1-1");
    std::filesystem::create_directory(c / "1-2");
    std::filesystem::create_directory_symlink(c / "1-1", c / "1-3");
    write_file(c / "1-4", "");

    auto real = inspect_draft_dir(c, "1-1");
    ASSERT_TRUE(real.has_value() && real->has_value());
    EXPECT_EQ(**real, c / "1-1");

    auto absent = inspect_draft_dir(c, "1-9");
    ASSERT_TRUE(absent.has_value());
    EXPECT_FALSE(absent->has_value());

    auto link = inspect_draft_dir(c, "1-3");
    ASSERT_FALSE(link.has_value());
    EXPECT_EQ(link.error().kind(), Kind::PermissionDenied);
    EXPECT_EQ(link.error().message(), "draft directory must not be a symlink: '" + (c / "1-3").string() + "'");

    auto file = inspect_draft_dir(c, "1-4");
    ASSERT_FALSE(file.has_value());
    EXPECT_EQ(file.error().kind(), Kind::InvalidInput);
    EXPECT_EQ(file.error().message(), "draft path is not a directory: '" + (c / "1-4").string() + "'");
}

struct FileRefusalCase {
    const char* file_name;
    bool make_link;  // else a directory
    Kind kind;
    const char* text;

    friend void PrintTo(const FileRefusalCase& c, std::ostream* os) { *os << c.text; }
};

class DraftFileInspection : public DraftInspection, public ::testing::WithParamInterface<FileRefusalCase> {};

TEST_P(DraftFileInspection, RefusesLinksAndDirectoriesInPlaceOfAFile) {
    const auto& c = GetParam();
    const auto dir = canonical_root() / "1-1";
    std::filesystem::create_directory(dir);
    auto inspect = [&]() -> std::optional<DraftIoError> {
        if (std::string_view(c.file_name) == kProjectFileName) {
            auto presence = inspect_project_file(dir);
            if (presence) {
                EXPECT_EQ(*presence, FilePresence::Missing);
                return std::nullopt;
            }
            return presence.error();
        }
        auto ok = inspect_meta_file(dir);
        return ok ? std::nullopt : std::optional(ok.error());
    };
    EXPECT_FALSE(inspect().has_value()) << "a missing file is no refusal";
    if (c.make_link) {
        write_file(temp_.path() / "target", "{}");
        std::filesystem::create_symlink(temp_.path() / "target", dir / c.file_name);
    } else {
        std::filesystem::create_directory(dir / c.file_name);
    }
    auto refusal = inspect();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind(), c.kind);
    EXPECT_EQ(refusal->message(), std::string(c.text) + ": '" + (dir / c.file_name).string() + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DraftFileInspection,
    ::testing::Values(
        FileRefusalCase{"project.morvane", true, Kind::PermissionDenied, "draft project file must not be a symlink"},
        FileRefusalCase{"project.morvane", false, Kind::InvalidInput, "draft project path is not a regular file"},
        FileRefusalCase{"meta.json", true, Kind::PermissionDenied, "draft metadata file must not be a symlink"},
        FileRefusalCase{"meta.json", false, Kind::InvalidInput, "draft metadata path is not a regular file"}));

TEST_F(DraftInspection, RootThatMovedOrVanishedIsReported) {
    // The root is reached through a link higher up, as a moved data folder would be.
    const auto first = temp_.path() / "first";
    const auto second = temp_.path() / "second";
    std::filesystem::create_directories(first / "projects");
    std::filesystem::create_directories(second / "projects");
    std::filesystem::create_directory_symlink(first, temp_.path() / "home");
    const auto composed = temp_.path() / "home" / "projects";
    const auto before = std::filesystem::canonical(composed);
    EXPECT_TRUE(verify_root_unchanged(composed, before).has_value());

    std::filesystem::remove(temp_.path() / "home");
    std::filesystem::create_directory_symlink(second, temp_.path() / "home");
    auto changed = verify_root_unchanged(composed, before);
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error().kind(), Kind::PermissionDenied);
    EXPECT_EQ(changed.error().message(), "draft root changed during the operation: '" + composed.string() + "'");

    std::filesystem::remove_all(second / "projects");
    auto gone = verify_root_unchanged(composed, before);
    ASSERT_FALSE(gone.has_value());
    EXPECT_EQ(gone.error().kind(), Kind::NotFound);
    EXPECT_EQ(gone.error().message(), "draft root disappeared during the operation: '" + composed.string() + "'");
}

TEST_F(DraftStoreTest, ResolveChecksIdRootDirectoryAndProjectFile) {
    auto upper = resolve_in_default_root("ABC-1");
    ASSERT_FALSE(upper.has_value());
    EXPECT_EQ(upper.error().kind(), Kind::InvalidInput);
    EXPECT_EQ(upper.error().message(), "draft id must be canonical lowercase hexadecimal time-sequence");

    auto no_root = resolve_in_default_root("1-1");
    ASSERT_FALSE(no_root.has_value());
    EXPECT_EQ(no_root.error().kind(), Kind::NotFound);
    EXPECT_EQ(no_root.error().message(), "draft root does not exist: '" + root().string() + "'");
    EXPECT_FALSE(std::filesystem::exists(root()));

    std::filesystem::create_directories(root() / "1-1");
    auto no_dir = resolve_in_default_root("1-2");
    ASSERT_FALSE(no_dir.has_value());
    EXPECT_EQ(no_dir.error().message(),
              "draft directory does not exist: '" + (root() / "1-2" / "project.morvane").string() + "'");

    auto no_file = resolve_in_default_root("1-1");
    ASSERT_FALSE(no_file.has_value());
    EXPECT_EQ(no_file.error().kind(), Kind::NotFound);
    EXPECT_EQ(no_file.error().message(),
              "draft project file does not exist: '" + (root() / "1-1" / "project.morvane").string() + "'");

    write_file(root() / "1-1" / "project.morvane", "{}");
    auto resolved = resolve_in_default_root("1-1");
    ASSERT_TRUE(resolved.has_value()) << resolved.error().message();
    EXPECT_EQ(resolved->native(), (root() / "1-1" / "project.morvane").native());
    EXPECT_EQ(identify_in_default_root(*resolved), "1-1");
}

}  // namespace
