#include "drafts/api.hpp"
#include "drafts/meta.hpp"

#include "draft_test_support.hpp"
#include "morvane/core/testing/processes.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using namespace morvane::desktop::drafts;
using namespace morvane::desktop::drafts::testing;
using Kind = DraftIoError::Kind;

struct NameCase {
    const char* label;
    std::string content;
    std::string expected;

    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

class ReadDraftName : public DraftStoreTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ReadDraftName, FallsBackToUntitledWithoutAUsableName) {
    fs::create_directories(root() / "1-1");
    write_file(root() / "1-1" / "meta.json", GetParam().content);
    EXPECT_EQ(read_draft_name(root() / "1-1"), GetParam().expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadDraftName,
    ::testing::Values(
        NameCase{"plain", R"({"name":"Trip"})", "Trip"}, NameCase{"spaces kept", R"({"name":"  Trip  "})", "  Trip  "},
        NameCase{"further members ignored", R"({"other":{"name":1},"name":"Trip","n":[1]})", "Trip"},
        NameCase{"white space around", " \n{ \"name\" : \"Trip\" }\n ", "Trip"},
        NameCase{"escapes", R"({"name":"a\"b\u00e9"})", "a\"b\u00e9"},
        NameCase{"cut to 512 bytes", "{\"name\":\"" + std::string(600, 'a') + "\"}", std::string(512, 'a')},
        NameCase{"empty file", "", "Untitled project"}, NameCase{"empty name", R"({"name":""})", "Untitled project"},
        NameCase{"blank name", R"({"name":" \t "})", "Untitled project"},
        NameCase{"wide blanks", "{\"name\":\"\u3000\u00a0\u2003\\u0085\"}", "Untitled project"},
        NameCase{"wide blanks around", "{\"name\":\"\u3000x\u3000\"}", "\u3000x\u3000"},
        NameCase{"no name", R"({"title":"Trip"})", "Untitled project"},
        NameCase{"name is a number", R"({"name":3})", "Untitled project"},
        NameCase{"name is an object", R"({"name":{"name":"x"}})", "Untitled project"},
        NameCase{"name repeated", R"({"name":"a","name":"b"})", "Untitled project"},
        NameCase{"malformed", R"({"name":"Trip")", "Untitled project"},
        NameCase{"trailing text", R"({"name":"Trip"} x)", "Untitled project"},
        NameCase{"not an object", R"(["Trip"])", "Untitled project"},
        NameCase{"invalid UTF-8", "{\"name\":\"\xff\"}", "Untitled project"},
        NameCase{"8193 bytes", "{\"name\":\"a\"}" + std::string(8193 - 12, ' '), "Untitled project"},
        NameCase{"8192 bytes", "{\"name\":\"a\"}" + std::string(8192 - 12, ' '), "a"}));

TEST_F(DraftStoreTest, ReadingRefusesLinksDirectoriesAndFifosWithoutBlocking) {
    fs::create_directories(root() / "1-1" / "meta.json");
    fs::create_directories(root() / "1-2");
    write_file(temp_.path() / "real.json", R"({"name":"Linked"})");
    fs::create_symlink(temp_.path() / "real.json", root() / "1-2" / "meta.json");
    fs::create_directories(root() / "1-3");
    // Opening a FIFO for reading waits for a writer unless it is refused first.
    ASSERT_EQ(::mkfifo((root() / "1-3" / "meta.json").c_str(), 0600), 0);
    for (const char* id : {"1-1", "1-2", "1-3", "1-4"}) {
        EXPECT_EQ(read_draft_name(root() / id), "Untitled project") << id;
    }
}

struct BoundCase {
    std::string text;
    std::string expected;

    friend void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.text.size() << " bytes"; }
};

class BoundName : public ::testing::TestWithParam<BoundCase> {};

TEST_P(BoundName, CutsAtACharacterBoundaryWithin512Bytes) {
    EXPECT_EQ(bound_name(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoundName,
    ::testing::Values(BoundCase{"short", "short"}, BoundCase{std::string(512, 'a'), std::string(512, 'a')},
                      BoundCase{std::string(600, 'a'), std::string(512, 'a')},
                      BoundCase{std::string(511, 'a') + "\u20ac", std::string(511, 'a')},
                      BoundCase{std::string(510, 'a') + "\u00e9x", std::string(510, 'a') + "\u00e9"}));

// A saved draft and the paths of its metadata.
class MetaWriteTest : public DraftStoreTest {
protected:
    void SetUp() override {
        project_ = saved_draft();
        dir_ = project_.parent_path();
    }
    fs::path meta() const { return dir_ / "meta.json"; }
    // Names in the draft directory other than the project file and "meta.json".
    std::vector<std::string> leftovers() const {
        auto names = names_in(dir_);
        std::erase_if(names, [](const std::string& n) { return n == "project.morvane" || n == "meta.json"; });
        return names;
    }

    fs::path project_;
    fs::path dir_;
};

TEST_F(MetaWriteTest, WritesExactlyTheCompactObject) {
    ASSERT_TRUE(write_meta(root(), project_, "A").has_value());
    EXPECT_EQ(read_file(meta()), R"({"name":"A"})");
    EXPECT_EQ(fs::file_size(meta()), 12u);

    ASSERT_TRUE(write_meta(root(), project_, "Say \"hi\"\n").has_value());
    EXPECT_EQ(read_file(meta()), R"({"name":"Say \"hi\"\n"})");
    EXPECT_EQ(read_draft_name(dir_), "Say \"hi\"\n");

    ASSERT_TRUE(write_meta(root(), project_, std::string(511, 'a') + "\u20ac").has_value());
    EXPECT_EQ(read_draft_name(dir_), std::string(511, 'a'));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, ANameThatIsNotUtf8IsInvalidData) {
    auto written = write_meta(root(), project_, "bad \xff");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::InvalidData);
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, RefusalsBeforeWritingLeaveNothing) {
    fs::create_directory_symlink(dir_, root() / "7-7");
    const struct {
        fs::path project;
        Kind kind;
        std::string message;
    } cases[] = {
        {root() / "9-9" / "project.morvane", Kind::NotFound,
         "draft directory does not exist: '" + (root() / "9-9" / "project.morvane").string() + "'"},
        {root() / "7-7" / "project.morvane", Kind::PermissionDenied,
         "draft directory must not be a symlink: '" + (fs::canonical(root()) / "7-7").string() + "'"},
        {dir_ / "Project.morvane", Kind::InvalidInput,
         "invalid draft project path '" + (dir_ / "Project.morvane").string() +
             "': filename must be exactly project.morvane"},
    };
    for (const auto& c : cases) {
        auto written = write_meta(root(), c.project, "Name");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().kind(), c.kind);
        EXPECT_EQ(written.error().message(), c.message);
    }
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, ALinkedMetadataFileIsRefusedAndKept) {
    write_file(temp_.path() / "elsewhere.json", "keep");
    fs::create_symlink(temp_.path() / "elsewhere.json", meta());
    auto written = write_meta(root(), project_, "Name");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().message(),
              "draft metadata file must not be a symlink: '" + (fs::canonical(dir_) / "meta.json").string() + "'");
    EXPECT_TRUE(fs::is_symlink(meta()));
    EXPECT_EQ(read_file(temp_.path() / "elsewhere.json"), "keep");
}

struct DiskFault {
    std::string_view call;
    int errnum;
    Kind kind;
    const char* action;

    friend void PrintTo(const DiskFault& c, std::ostream* os) { *os << c.call; }
};

class MetaDiskFault : public MetaWriteTest, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(MetaDiskFault, KeepsTheOldNameAndRemovesTheStagedFile) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    const auto& c = GetParam();
    FaultySeams faulty([&](std::string_view call, const fs::path&) { return call == c.call ? c.errnum : 0; });
    auto written = write_meta(root(), project_, "New", faulty);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), c.kind);
    EXPECT_TRUE(written.error().message().starts_with(std::string(c.action) + " '" + fs::canonical(dir_).string() +
                                                      "/.meta-write-"))
        << written.error().message();
    EXPECT_TRUE(written.error().message().ends_with(std::string("': ") + std::strerror(c.errnum)));
    EXPECT_EQ(read_draft_name(dir_), "Old");
    EXPECT_TRUE(leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MetaDiskFault,
                         ::testing::Values(DiskFault{call::kCreateFile, EROFS, Kind::ReadOnlyFilesystem,
                                                     "create transactional draft file"},
                                           DiskFault{call::kWrite, ENOSPC, Kind::StorageFull, "write draft metadata"},
                                           DiskFault{call::kSync, EIO, Kind::Other, "sync draft metadata"}));

TEST_F(MetaWriteTest, ADraftSwappedBeforePublicationIsRefusedAndUntouched) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    const fs::path moved = temp_.path() / "moved";
    Seams swapped{.before_recheck = [&](std::string_view commit, const fs::path& dir) {
        EXPECT_EQ(commit, commit::kMetaPublication);
        fs::rename(dir, moved);
        fs::create_directory_symlink(moved, dir);
    }};
    auto written = write_meta(root(), project_, "New", swapped);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::PermissionDenied);
    EXPECT_TRUE(written.error().message().starts_with("draft directory must not be a symlink"));
    EXPECT_EQ(read_draft_name(moved), "Old");
    auto names = names_in(moved);
    EXPECT_EQ(names, (std::vector<std::string>{"meta.json", "project.morvane"}));
}

TEST_F(MetaWriteTest, WriteInDefaultRootLogsAFailureOnly) {
    LogCapture log("morvane_desktop::drafts::api");
    write_meta_in_default_root(root() / "9-9" / "project.morvane", "Name");
    EXPECT_TRUE(log.contains("draft meta write failed project=\"" + (root() / "9-9" / "project.morvane").string() +
                             "\" error=\"draft directory does not exist: "));
    write_meta_in_default_root(project_, "Saved");
    EXPECT_EQ(read_draft_name(dir_), "Saved");
}

// Renames fail in the order given (0: the real rename runs).
FaultySeams renames_failing(std::vector<int> outcomes) {
    auto shared = std::make_shared<std::vector<int>>(std::move(outcomes));
    auto next = std::make_shared<std::size_t>(0);
    return FaultySeams([shared, next](std::string_view call, const fs::path&) {
        if (call != call::kRename || *next >= shared->size()) {
            return 0;
        }
        return (*shared)[(*next)++];
    });
}

std::string hex_pid(long pid) {
    char text[32];
    std::snprintf(text, sizeof text, "%lx", pid);
    return text;
}

// A write removes what writes of ended processes left in the draft directory and keeps what a
// running one's did.
TEST_F(MetaWriteTest, AWriteClearsTheFilesEndedWritersLeft) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    const std::string dead = hex_pid(morvane::core::testing::ended_process_id());
    const std::string live = hex_pid(::getpid());
    const std::vector<std::string> ours = {".meta-write-" + live + "-1-ffff0.tmp", ".meta-backup-" + live + "-1-ffff1"};
    for (const std::string& name : ours) write_file(dir_ / name, "ours");
    write_file(dir_ / (".meta-write-" + dead + "-18bcfe56800-3.tmp"), R"({"name":"Half)");
    write_file(dir_ / (".meta-backup-" + dead + "-18bcfe56800-4"), R"({"name":"Older"})");
    ASSERT_TRUE(write_meta(root(), project_, "New").has_value());
    EXPECT_EQ(read_draft_name(dir_), "New");
    EXPECT_EQ(leftovers(), (std::vector<std::string>{ours[1], ours[0]}));
}

// A write killed between moving "meta.json" aside and publishing leaves no "meta.json"; the
// next write puts the old file back before anything else, so even a next write that fails
// leaves the old name readable.
TEST_F(MetaWriteTest, AWriteKilledBetweenItsRenamesIsRolledBackByTheNext) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    ASSERT_TRUE(morvane::core::testing::run_in_child([&] {
        int renames = 0;
        FaultySeams killed([&](std::string_view call, const fs::path&) {
            if (call != call::kRename) return 0;
            if (renames++ == 2) ::_exit(0);  // after the move aside, before the publication
            return renames == 1 ? EBUSY : 0;
        });
        (void)write_meta(root(), project_, "New", killed);
    }));
    ASSERT_FALSE(fs::exists(meta()));
    ASSERT_EQ(leftovers().size(), 2u);

    FaultySeams full([](std::string_view call, const fs::path&) { return call == call::kWrite ? ENOSPC : 0; });
    ASSERT_FALSE(write_meta(root(), project_, "Newer", full).has_value());
    EXPECT_EQ(read_file(meta()), R"({"name":"Old"})");
    EXPECT_TRUE(leftovers().empty());
}

// A write reports success only once the file is closed and its name synced into the folder.
TEST_F(MetaWriteTest, AFailedCloseOrFolderSyncFailsTheWrite) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    const std::string folder = fs::canonical(dir_).string();
    FaultySeams unclosed([](std::string_view call, const fs::path&) { return call == call::kClose ? EIO : 0; });
    auto closed = write_meta(root(), project_, "New", unclosed);
    ASSERT_FALSE(closed.has_value());
    EXPECT_TRUE(closed.error().message().starts_with("close draft metadata '" + folder + "/.meta-write-"))
        << closed.error().message();
    EXPECT_EQ(read_draft_name(dir_), "Old");
    EXPECT_TRUE(leftovers().empty());

    FaultySeams unsynced([](std::string_view call, const fs::path&) { return call == call::kSyncDirectory ? EIO : 0; });
    auto synced = write_meta(root(), project_, "New", unsynced);
    ASSERT_FALSE(synced.has_value());
    EXPECT_EQ(synced.error().message(),
              "sync draft metadata folder '" + folder + "': " + std::string(std::strerror(EIO)));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, ARefusedRenameFallsBackToABackupThatIsRemovedAfterwards) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    ASSERT_TRUE(write_meta(root(), project_, "New", renames_failing({EBUSY})).has_value());
    EXPECT_EQ(read_draft_name(dir_), "New");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, AFailedReplacementRestoresTheOriginal) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    // Direct rename, move aside (real), publish fail; the restore runs for real.
    auto written = write_meta(root(), project_, "New", renames_failing({EBUSY, 0, EIO}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::Other);
    const std::string m = written.error().message();
    EXPECT_TRUE(
        m.starts_with("could not publish replacement metadata after backing up the existing file: "
                      "publish replacement metadata '" +
                      (fs::canonical(dir_) / "meta.json").string() + "': " + std::strerror(EIO)))
        << m;
    EXPECT_TRUE(m.ends_with("; the original metadata was restored")) << m;
    EXPECT_EQ(read_file(meta()), R"({"name":"Old"})");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, AFailedRestoreKeepsTheOriginalInTheBackup) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    auto written = write_meta(root(), project_, "New", renames_failing({EBUSY, 0, EIO, EROFS}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::Other) << "the kind of the failed publication";
    const std::string m = written.error().message();
    EXPECT_NE(m.find("; restoring the original metadata failed: restore metadata rollback backup '"), std::string::npos)
        << m;
    EXPECT_NE(m.find("; the original metadata was retained at '" + fs::canonical(dir_).string() + "/.meta-backup-"),
              std::string::npos)
        << m;
    EXPECT_FALSE(fs::exists(meta()));
    auto left = leftovers();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with(".meta-backup-"));
    EXPECT_EQ(read_file(dir_ / left[0]), R"({"name":"Old"})");
}

TEST_F(MetaWriteTest, AFailedMoveAsideLeavesTheOriginalInPlace) {
    ASSERT_TRUE(write_meta(root(), project_, "Old").has_value());
    auto written = write_meta(root(), project_, "New", renames_failing({EBUSY, EROFS}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::ReadOnlyFilesystem);
    EXPECT_EQ(written.error().message(), std::string("atomic metadata replacement failed (") + std::strerror(EBUSY) +
                                             "); moving the existing metadata to a rollback backup also failed: " +
                                             std::strerror(EROFS) + "; the existing metadata was left in place");
    EXPECT_EQ(read_file(meta()), R"({"name":"Old"})");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, ARefusedRenameWithoutAnExistingFileIsReported) {
    auto written = write_meta(root(), project_, "New", renames_failing({EBUSY}));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind(), Kind::ResourceBusy);
    EXPECT_EQ(written.error().message(), "publish draft metadata with atomic rename '" +
                                             (fs::canonical(dir_) / "meta.json").string() +
                                             "': " + std::strerror(EBUSY));
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(MetaWriteTest, PublishingChecksItsPaths) {
    auto apart = publish_meta(temp_.path() / "t.tmp", meta());
    ASSERT_FALSE(apart.has_value());
    EXPECT_EQ(apart.error().message(),
              "metadata temporary file is not beside its destination: '" + (temp_.path() / "t.tmp").string() + "'");
    auto missing = publish_meta(dir_ / ".x.tmp", meta());
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind(), Kind::NotFound);
    EXPECT_EQ(missing.error().message(),
              "metadata temporary file does not exist: '" + (dir_ / ".x.tmp").string() + "'");

    fs::create_directory(dir_ / "taken");
    auto taken = ensure_meta_absent(dir_ / "taken", "metadata rollback backup");
    ASSERT_FALSE(taken.has_value());
    EXPECT_EQ(taken.error().kind(), Kind::AlreadyExists);
    EXPECT_EQ(taken.error().message(),
              "metadata rollback backup unexpectedly exists: '" + (dir_ / "taken").string() + "'");
    auto dir_refused = inspect_meta_path(dir_ / "taken", "metadata destination");
    ASSERT_FALSE(dir_refused.has_value());
    EXPECT_EQ(dir_refused.error().message(),
              "metadata destination is not a regular file: '" + (dir_ / "taken").string() + "'");

    auto backup = allocate_meta_backup(meta());
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->parent_path(), dir_);
    EXPECT_TRUE(backup->filename().string().starts_with(".meta-backup-"));
}

TEST_F(MetaWriteTest, TransactionalFilesAreNewHiddenAndNamedByPurpose) {
    auto first = create_transactional_file(dir_, "meta-write");
    auto second = create_transactional_file(dir_, "meta-write");
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_NE(first->file_path, second->file_path);
    char pid[32];
    std::snprintf(pid, sizeof pid, "%x", static_cast<unsigned>(::getpid()));
    for (const auto* staged : {&*first, &*second}) {
        const std::string name = staged->file_path.filename();
        EXPECT_TRUE(name.starts_with(".meta-write-" + std::string(pid) + "-")) << name;
        EXPECT_TRUE(name.ends_with(".tmp")) << name;
        EXPECT_TRUE(staged->file);
    }
}

}  // namespace
