#include "drafts/api.hpp"
#include "drafts/fs_ops.hpp"
#include "drafts/identity.hpp"

#include "draft_test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

using namespace morvane::desktop::drafts;
using namespace morvane::desktop::drafts::testing;
using Kind = DraftIoError::Kind;
using namespace std::chrono_literals;

TEST_F(DraftStoreTest, CreateMakesTheRootAndAnEmptyDraftWithAFreshId) {
    ASSERT_FALSE(fs::exists(root()));
    auto first = create_draft(root());
    ASSERT_TRUE(first.has_value()) << first.error().message();
    auto second = create_in_default_root();
    ASSERT_TRUE(second.has_value()) << second.error().message();

    EXPECT_NE(first->project_path, *second);
    EXPECT_EQ(first->canonical_root, fs::canonical(root()));
    EXPECT_EQ(first->canonical_dir, first->canonical_root / first->project_path.parent_path().filename());
    EXPECT_TRUE(fs::is_empty(first->canonical_dir));
    EXPECT_FALSE(fs::exists(first->project_path));
    for (const auto& project : {first->project_path, *second}) {
        EXPECT_TRUE(parse_project_path(root(), project).has_value()) << project;
    }
}

TEST_F(DraftStoreTest, CreateOnAReadOnlyDiskReportsItAndLeavesNoDirectory) {
    ASSERT_TRUE(ensure_root(root()).has_value());
    FaultySeams read_only(
        [](std::string_view call, const fs::path&) { return call == call::kMakeDirectory ? EROFS : 0; });
    auto draft = create_draft(root(), read_only);
    ASSERT_FALSE(draft.has_value());
    EXPECT_EQ(draft.error().kind(), Kind::ReadOnlyFilesystem);
    EXPECT_TRUE(draft.error().message().starts_with("create draft directory '" + fs::canonical(root()).string() + "/"));
    EXPECT_TRUE(draft.error().message().ends_with("': Read-only file system")) << draft.error().message();
    EXPECT_TRUE(names_in(root()).empty());
}

TEST_F(DraftStoreTest, CreateRetriesWithAFreshIdWhileTheNameIsTaken) {
    ASSERT_TRUE(ensure_root(root()).has_value());
    std::vector<std::string> tried;
    FaultySeams taken([&](std::string_view call, const fs::path& target) {
        if (call != call::kMakeDirectory) {
            return 0;
        }
        tried.push_back(target.filename());
        return tried.size() < 3 ? EEXIST : 0;
    });
    auto draft = create_draft(root(), taken);
    ASSERT_TRUE(draft.has_value()) << draft.error().message();
    ASSERT_EQ(tried.size(), 3u);
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), 3u);
    EXPECT_EQ(draft->project_path.parent_path().filename(), tried.back());
    EXPECT_EQ(names_in(root()), (std::vector<std::string>{tried.back()}));
}

TEST_F(DraftStoreTest, CreateRefusesARootThatIsALink) {
    fs::create_directories(temp_.path() / "elsewhere");
    fs::create_directories(root().parent_path());
    fs::create_directory_symlink(temp_.path() / "elsewhere", root());
    auto draft = create_draft(root());
    ASSERT_FALSE(draft.has_value());
    EXPECT_EQ(draft.error().kind(), Kind::PermissionDenied);
    EXPECT_TRUE(names_in(temp_.path() / "elsewhere").empty());
}

TEST_F(DraftStoreTest, ListingAMissingRootIsEmptyAndCreatesNothing) {
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value()) << listed.error().message();
    EXPECT_TRUE(listed->empty());
    EXPECT_FALSE(fs::exists(root()));
    EXPECT_TRUE(list_for_home().empty());
}

// Ways a root entry can look like a draft without being a saved one.
struct NotADraft {
    const char* label;
    void (*make)(const fs::path& root, const fs::path& outside);

    friend void PrintTo(const NotADraft& c, std::ostream* os) { *os << c.label; }
};

void make_dir_without_project(const fs::path& root, const fs::path&) { fs::create_directory(root / "1-1"); }
void make_project_directory(const fs::path& root, const fs::path&) {
    fs::create_directories(root / "1-2" / "project.morvane");
}
void make_project_link(const fs::path& root, const fs::path& outside) {
    fs::create_directory(root / "1-3");
    write_file(outside / "real.morvane", "{}");
    fs::create_symlink(outside / "real.morvane", root / "1-3" / "project.morvane");
}
void make_project_fifo(const fs::path& root, const fs::path&) {
    fs::create_directory(root / "1-4");
    ASSERT_EQ(::mkfifo((root / "1-4" / "project.morvane").c_str(), 0600), 0);
}
void make_linked_draft(const fs::path& root, const fs::path& outside) {
    fs::create_directory(outside / "draft");
    write_file(outside / "draft" / "project.morvane", "{}");
    fs::create_directory_symlink(outside / "draft", root / "1-5");
}
void make_tombstone(const fs::path& root, const fs::path&) {
    fs::create_directory(root / ".morvane-delete-1-2-3");
    write_file(root / ".morvane-delete-1-2-3" / "project.morvane", "{}");
}
void make_misnamed(const fs::path& root, const fs::path&) {
    for (const char* name : {"ABC-1", "01-1", "notes"}) {
        fs::create_directory(root / name);
        write_file(root / name / "project.morvane", "{}");
    }
}
void make_file_named_like_an_id(const fs::path& root, const fs::path&) { write_file(root / "1-6", "{}"); }

class DraftListingSkips : public DraftStoreTest, public ::testing::WithParamInterface<NotADraft> {};

TEST_P(DraftListingSkips, EntriesThatAreNoSavedDraft) {
    const fs::path kept = saved_draft();
    fs::create_directories(temp_.path() / "outside");
    GetParam().make(root(), temp_.path() / "outside");
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value()) << listed.error().message();
    ASSERT_EQ(listed->size(), 1u) << GetParam().label;
    EXPECT_EQ(listed->front().project_path.native(), kept.native());
}

INSTANTIATE_TEST_SUITE_P(Table, DraftListingSkips,
                         ::testing::Values(NotADraft{"no project file", make_dir_without_project},
                                           NotADraft{"project file is a directory", make_project_directory},
                                           NotADraft{"project file is a link", make_project_link},
                                           NotADraft{"project file is a FIFO", make_project_fifo},
                                           NotADraft{"draft directory is a link", make_linked_draft},
                                           NotADraft{"tombstone", make_tombstone},
                                           NotADraft{"not canonical ids", make_misnamed},
                                           NotADraft{"file named like an id", make_file_named_like_an_id}));

TEST_F(DraftStoreTest, ListingIsNewestFirstWithTiesByIdText) {
    fs::create_directories(root());
    const auto base = fs::file_time_type::clock::now() - 10min;
    // Written in an order unlike both the sorted one and the id order.
    const struct {
        const char* id;
        fs::file_time_type::duration age;
    } drafts[] = {{"1-b", 0s}, {"1-a", 0s}, {"2-0", 5min}, {"1-c", 0s}, {"10-0", 2min}};
    for (const auto& d : drafts) {
        fs::create_directory(root() / d.id);
        write_file(root() / d.id / "project.morvane", "{}");
        fs::last_write_time(root() / d.id / "project.morvane", base + d.age);
    }
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value()) << listed.error().message();
    std::vector<std::string> order;
    for (const auto& entry : *listed) {
        order.push_back(entry.project_path.parent_path().filename());
        EXPECT_EQ(entry.project_path.parent_path().parent_path().native(), root().native());
        EXPECT_EQ(entry.name, "Untitled project");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"2-0", "10-0", "1-a", "1-b", "1-c"}));
}

TEST_F(DraftStoreTest, ListedNameComesFromTheMetadataFile) {
    const fs::path project = saved_draft();
    write_file(project.parent_path() / "meta.json", R"({"name":"Holiday cut"})");
    auto listed = list_for_home();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Holiday cut");
    auto row = home_row(listed[0]);
    EXPECT_EQ(row, (HomeRow{"just now", "Holiday cut", project.string()}));
}

TEST_F(DraftStoreTest, ListingAFileRootFailsAndTheHomeListIsEmpty) {
    fs::create_directories(root().parent_path());
    write_file(root(), "not a folder");
    auto listed = list_in_default_root();
    ASSERT_FALSE(listed.has_value());
    EXPECT_EQ(listed.error().kind(), Kind::InvalidInput);
    LogCapture log("morvane_desktop::drafts::api");
    EXPECT_TRUE(list_for_home().empty());
    EXPECT_TRUE(log.contains("draft listing failed error=\"draft root is not a directory: "));
}

struct AgeCase {
    long long seconds;  // negative: in the future
    const char* label;

    friend void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.seconds << " s"; }
};

class AgeLabel : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeLabel, NamesTheLargestWholeUnit) {
    const auto now = Clock::now();
    EXPECT_EQ(relative_age_label(now - std::chrono::seconds(GetParam().seconds), now), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Table, AgeLabel,
                         ::testing::Values(AgeCase{-60, "just now"}, AgeCase{0, "just now"}, AgeCase{59, "just now"},
                                           AgeCase{60, "1 minute ago"}, AgeCase{119, "1 minute ago"},
                                           AgeCase{120, "2 minutes ago"}, AgeCase{3599, "59 minutes ago"},
                                           AgeCase{5400, "1 hour ago"}, AgeCase{7200, "2 hours ago"},
                                           AgeCase{86399, "23 hours ago"}, AgeCase{86400, "1 day ago"},
                                           AgeCase{172800, "2 days ago"}, AgeCase{400 * 86400, "400 days ago"}));

TEST_F(DraftStoreTest, DeleteRemovesTheDraftWithoutLeavingATombstone) {
    const fs::path project = saved_draft();
    write_file(project.parent_path() / "meta.json", R"({"name":"x"})");
    const fs::path kept = saved_draft();
    auto deleted = delete_draft(project);
    ASSERT_TRUE(deleted.has_value()) << deleted.error().message();
    EXPECT_EQ(names_in(root()), (std::vector<std::string>{kept.parent_path().filename()}));
}

TEST_F(DraftStoreTest, DeletingAnUnfinishedDraftIsAllowed) {
    auto draft = create_draft(root());
    ASSERT_TRUE(draft.has_value());
    ASSERT_TRUE(delete_draft(draft->project_path).has_value());
    EXPECT_TRUE(names_in(root()).empty());
}

TEST_F(DraftStoreTest, DeletingWhatIsAlreadyGoneIsQuiet) {
    LogCapture log("morvane_desktop::drafts::api");
    EXPECT_TRUE(delete_draft(root() / "1-1" / "project.morvane").has_value()) << "no root";
    fs::create_directories(root());
    EXPECT_TRUE(delete_draft(root() / "1-1" / "project.morvane").has_value()) << "no draft directory";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DraftStoreTest, DeleteRefusalsAreReturnedAndLoggedAndTouchNothing) {
    const fs::path project = saved_draft();
    fs::create_directories(temp_.path() / "target");
    write_file(temp_.path() / "target" / "project.morvane", "keep");
    fs::create_directory_symlink(temp_.path() / "target", root() / "2-2");
    LogCapture log("morvane_desktop::drafts::api");

    const struct {
        fs::path project;
        Kind kind;
        std::string message;
    } cases[] = {
        {root() / ".." / "projects" / project.parent_path().filename() / "project.morvane", Kind::InvalidInput,
         "path must be exactly root/draft-id/project.morvane"},
        {root() / "2-2" / "project.morvane", Kind::PermissionDenied, "draft directory must not be a symlink"},
    };
    for (const auto& c : cases) {
        auto deleted = delete_draft(c.project);
        ASSERT_FALSE(deleted.has_value()) << c.project;
        EXPECT_EQ(deleted.error().kind(), c.kind);
        EXPECT_NE(deleted.error().message().find(c.message), std::string::npos) << deleted.error().message();
        EXPECT_TRUE(log.contains("draft deletion refused or failed project=\"" + message_path_text(c.project) + "\""));
    }
    EXPECT_TRUE(fs::exists(project));
    EXPECT_TRUE(fs::is_symlink(root() / "2-2"));
    EXPECT_EQ(read_file(temp_.path() / "target" / "project.morvane"), "keep");
}

TEST_F(DraftStoreTest, DeleteOfADraftMovedAwayBetweenTheChecksEndsQuietly) {
    const fs::path project = saved_draft();
    Seams moved_away{
        .before_recheck = [&](std::string_view, const fs::path& dir) { fs::rename(dir, temp_.path() / "moved"); }};
    EXPECT_TRUE(delete_draft(project, moved_away).has_value());
    EXPECT_TRUE(fs::exists(temp_.path() / "moved" / "project.morvane"));
}

TEST_F(DraftStoreTest, DeleteOfADraftSwappedForALinkBetweenTheChecksIsRefused) {
    const fs::path project = saved_draft();
    Seams swapped{.before_recheck = [&](std::string_view, const fs::path& dir) {
        fs::rename(dir, temp_.path() / "moved");
        fs::create_directory_symlink(temp_.path() / "moved", dir);
    }};
    auto deleted = delete_draft(project, swapped);
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error().kind(), Kind::PermissionDenied);
    EXPECT_TRUE(deleted.error().message().starts_with("draft directory must not be a symlink"));
    EXPECT_TRUE(fs::is_symlink(project.parent_path()));
    EXPECT_TRUE(fs::exists(temp_.path() / "moved" / "project.morvane"));
}

TEST_F(DraftStoreTest, AFailedTombstoneRenameIsReportedAndTheDraftStays) {
    const fs::path project = saved_draft();
    FaultySeams busy([](std::string_view call, const fs::path&) { return call == call::kRename ? EBUSY : 0; });
    auto deleted = delete_draft(project, busy);
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error().kind(), Kind::ResourceBusy);
    EXPECT_TRUE(deleted.error().message().starts_with("rename draft to tombstone '" +
                                                      fs::canonical(project.parent_path()).string() + "': "))
        << deleted.error().message();
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 1u);
}

TEST_F(DraftStoreTest, ATombstoneThatCannotBeRemovedStaysAndTheDeletionStillCounts) {
    const fs::path project = saved_draft();
    FaultySeams locked([](std::string_view call, const fs::path&) { return call == call::kRemoveTree ? EBUSY : 0; });
    LogCapture log("morvane_desktop::drafts::identity");
    auto deleted = delete_draft(project, locked);
    ASSERT_TRUE(deleted.has_value()) << deleted.error().message();
    const auto names = names_in(root());
    ASSERT_EQ(names.size(), 1u);
    char pid[32];
    std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(::getpid()));
    EXPECT_TRUE(names[0].starts_with(".morvane-delete-" + std::string(pid) + "-")) << names[0];
    const fs::path tombstone = fs::canonical(root()) / names[0];
    EXPECT_TRUE(fs::exists(tombstone / "project.morvane"));
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());
    EXPECT_TRUE(log.contains("draft deletion committed but tombstone cleanup failed path=\"" + tombstone.string() +
                             "\" error=\"recursively remove draft tombstone '" + tombstone.string() +
                             "': " + std::strerror(EBUSY)));
}

TEST_F(DraftStoreTest, TombstoningRefusesDirectoriesOutsideTheRoot) {
    const fs::path project = saved_draft();
    const fs::path c = fs::canonical(root());
    auto outside = tombstone_and_remove(c, fs::canonical(temp_.path()));
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message(), "refusing to tombstone a directory outside the draft root: '" +
                                             fs::canonical(temp_.path()).string() + "'");
    auto vanished = tombstone_and_remove(c, c / "9-9");
    ASSERT_TRUE(vanished.has_value());
    EXPECT_FALSE(*vanished);
    auto clean = clean_tombstone(c, c / ".morvane-delete-0-0-0");
    ASSERT_FALSE(clean.has_value());
    EXPECT_EQ(clean.error().kind(), Kind::NotFound);
    EXPECT_TRUE(clean.error().message().starts_with("inspect draft tombstone '"));
    EXPECT_TRUE(fs::exists(project));
}

}  // namespace
