#include "drafts/api.hpp"
#include "drafts/fs_ops.hpp"
#include "drafts/meta.hpp"

#include "draft_test_support.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

using namespace morvane::desktop::drafts;
using namespace morvane::desktop::drafts::testing;
using Kind = DraftIoError::Kind;

class ImportTest : public DraftStoreTest {
protected:
    fs::path source(std::string_view name, std::string_view bytes) {
        const fs::path file = temp_.path() / name;
        write_file(file, bytes);
        return file;
    }
    // The drafts left in the root, hidden entries included.
    std::vector<std::string> root_entries() const { return names_in(root()); }
};

TEST_F(ImportTest, CopiesTheFileIntoANewDraftNamedAfterItsStem) {
    std::string bytes(20000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    const fs::path from = source("My Film.morvane", bytes);
    auto imported = import_project_file(from);
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    EXPECT_TRUE(identify_in_default_root(*imported).has_value());
    EXPECT_EQ(read_file(*imported), bytes);
    EXPECT_EQ(read_file(from), bytes);
    EXPECT_EQ(names_in(imported->parent_path()), (std::vector<std::string>{"meta.json", "project.morvane"}));
    auto listed = list_in_default_root();
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "My Film");
    EXPECT_EQ(listed->front().project_path.native(), imported->native());
}

TEST_F(ImportTest, TheSameSourceTwiceGivesTwoDrafts) {
    const fs::path from = source("cut.morvane", "{\"v\":2}");
    auto first = import_project_file(from);
    auto second = import_project_file(from);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(read_file(*first), read_file(*second));
}

TEST_F(ImportTest, AnEmptyFileImportsAsAnEmptyProject) {
    auto imported = import_project_file(source("empty.morvane", ""));
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    EXPECT_EQ(fs::file_size(*imported), 0u);
}

struct StemCase {
    const char* file_name;
    const char* name;

    friend void PrintTo(const StemCase& c, std::ostream* os) { *os << c.file_name; }
};

class ImportName : public ImportTest, public ::testing::WithParamInterface<StemCase> {};

TEST_P(ImportName, IsTheStemAsUtf8) {
    auto imported = import_project_file(source(GetParam().file_name, "{}"));
    ASSERT_TRUE(imported.has_value()) << imported.error().message();
    EXPECT_EQ(read_draft_name(imported->parent_path()), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Table, ImportName,
                         ::testing::Values(StemCase{"a.b.morvane", "a.b"}, StemCase{"noext", "noext"},
                                           StemCase{".hidden", ".hidden"}, StemCase{"caf\xe9.morvane", "caf\ufffd"},
                                           StemCase{"  .morvane", "Untitled project"}));

// Sources that are no regular file: each is refused before a draft is made, and none blocks.
struct BadSource {
    const char* label;
    fs::path (*make)(const fs::path& temp);
    Kind kind;
    const char* message_start;

    friend void PrintTo(const BadSource& c, std::ostream* os) { *os << c.label; }
};

fs::path make_directory(const fs::path& temp) {
    fs::create_directory(temp / "folder.morvane");
    return temp / "folder.morvane";
}
fs::path make_fifo(const fs::path& temp) {
    EXPECT_EQ(::mkfifo((temp / "pipe.morvane").c_str(), 0600), 0);
    return temp / "pipe.morvane";
}
fs::path make_link(const fs::path& temp) {
    write_file(temp / "real.morvane", "{}");
    fs::create_symlink(temp / "real.morvane", temp / "link.morvane");
    return temp / "link.morvane";
}
fs::path make_missing(const fs::path& temp) { return temp / "missing.morvane"; }
fs::path device(const fs::path&) { return "/dev/zero"; }

class ImportRefuses : public ImportTest, public ::testing::WithParamInterface<BadSource> {};

TEST_P(ImportRefuses, SourcesThatAreNoRegularFile) {
    const auto& c = GetParam();
    const fs::path from = c.make(temp_.path());
    auto imported = import_project_file(from);
    ASSERT_FALSE(imported.has_value()) << c.label;
    EXPECT_EQ(imported.error().kind(), c.kind) << c.label;
    EXPECT_TRUE(imported.error().message().starts_with(std::string(c.message_start) + " '" + from.string() + "'"))
        << imported.error().message();
    EXPECT_FALSE(fs::exists(root()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportRefuses,
    ::testing::Values(BadSource{"directory", make_directory, Kind::InvalidInput,
                                "import source is not a regular file:"},
                      BadSource{"FIFO", make_fifo, Kind::InvalidInput, "import source is not a regular file:"},
                      BadSource{"link", make_link, Kind::InvalidInput, "import source is not a regular file:"},
                      BadSource{"device", device, Kind::InvalidInput, "import source is not a regular file:"},
                      BadSource{"missing", make_missing, Kind::NotFound, "open import source"}));

TEST_F(ImportTest, RefusalMessagesCarryThePathInQuotes) {
    const fs::path from = make_directory(temp_.path());
    auto imported = import_project_file(from);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().message(), "import source is not a regular file: '" + from.string() + "'");
    auto missing = import_project_file(temp_.path() / "missing.morvane");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(),
              "open import source '" + (temp_.path() / "missing.morvane").string() + "': No such file or directory");
}

struct ImportFault {
    std::string_view call;
    int errnum;
    Kind kind;
    const char* action;

    friend void PrintTo(const ImportFault& c, std::ostream* os) { *os << c.call; }
};

class ImportDiskFault : public ImportTest, public ::testing::WithParamInterface<ImportFault> {};

TEST_P(ImportDiskFault, LeavesNoDraftBehind) {
    const auto& c = GetParam();
    // Only the import's own file is hit: the tombstone that cleans up must still be renamed.
    FaultySeams faulty([&](std::string_view call, const fs::path& target) {
        const bool staged = target.filename().string().starts_with(".project-import-");
        return call == c.call && staged ? c.errnum : 0;
    });
    auto imported = import_project_file(source("cut.morvane", std::string(30000, 'x')), faulty);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().kind(), c.kind);
    EXPECT_TRUE(imported.error().message().starts_with(c.action)) << imported.error().message();
    EXPECT_TRUE(imported.error().message().ends_with(std::string(": ") + std::strerror(c.errnum)));
    EXPECT_TRUE(root_entries().empty()) << root_entries().front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImportDiskFault,
    ::testing::Values(ImportFault{call::kCreateFile, EROFS, Kind::ReadOnlyFilesystem,
                                  "create transactional draft file"},
                      ImportFault{call::kWrite, ENOSPC, Kind::StorageFull, "copy imported project"},
                      ImportFault{call::kSync, EIO, Kind::Other, "sync imported project"},
                      ImportFault{call::kRename, EROFS, Kind::ReadOnlyFilesystem, "publish imported project"}));

TEST_F(ImportTest, AFullDiskWhileRecordingTheNameLeavesNoDraft) {
    FaultySeams faulty([](std::string_view call, const fs::path& target) {
        return call == call::kWrite && target.filename().string().starts_with(".meta-write-") ? ENOSPC : 0;
    });
    auto imported = import_project_file(source("cut.morvane", "{}"), faulty);
    ASSERT_FALSE(imported.has_value());
    EXPECT_TRUE(imported.error().message().starts_with("write draft metadata '"));
    EXPECT_TRUE(root_entries().empty());
}

TEST_F(ImportTest, ADraftSwappedForALinkBeforePublicationIsLeftAloneAndLogged) {
    const fs::path moved = temp_.path() / "moved";
    fs::path link;
    Seams swapped{.before_recheck = [&](std::string_view commit, const fs::path& dir) {
        if (commit != commit::kImportPublication) {
            return;
        }
        link = dir;
        fs::rename(dir, moved);
        fs::create_directory_symlink(moved, dir);
    }};
    LogCapture log("morvane_desktop::drafts::fs_ops");
    auto imported = import_project_file(source("cut.morvane", "{}"), swapped);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().kind(), Kind::PermissionDenied);
    EXPECT_TRUE(imported.error().message().starts_with("draft directory must not be a symlink"))
        << imported.error().message();
    // The staged copy went, the link and what it points at stayed.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(names_in(moved).empty());
    EXPECT_TRUE(log.contains("failed to clean draft after import failure path=\"" + link.string() +
                             "\" error=\"failed import draft is no longer a real directory"));
}

TEST_F(ImportTest, AProjectFileThatAppearsBeforePublicationIsKeptOutAndTheDraftCleaned) {
    Seams raced{.before_recheck = [](std::string_view commit, const fs::path& dir) {
        if (commit == commit::kImportPublication) {
            write_file(dir / "project.morvane", "someone else's");
        }
    }};
    auto imported = import_project_file(source("cut.morvane", "{}"), raced);
    ASSERT_FALSE(imported.has_value());
    EXPECT_EQ(imported.error().kind(), Kind::AlreadyExists);
    EXPECT_TRUE(
        imported.error().message().starts_with("project destination unexpectedly exists: '" + root().string() + "/"))
        << imported.error().message();
    EXPECT_TRUE(imported.error().message().ends_with("/project.morvane'")) << imported.error().message();
    EXPECT_TRUE(root_entries().empty());
}

TEST_F(ImportTest, CleanupRefusesDirectoriesOutsideTheRoot) {
    fs::create_directories(root());
    auto refused = clean_failed_import(fs::canonical(root()), fs::canonical(temp_.path()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), Kind::PermissionDenied);
    EXPECT_EQ(refused.error().message(),
              "refusing cleanup outside the canonical draft root: '" + fs::canonical(temp_.path()).string() + "'");
    auto gone = clean_failed_import(fs::canonical(root()), fs::canonical(root()) / "1-1");
    ASSERT_TRUE(gone.has_value());
    EXPECT_FALSE(*gone);
}

}  // namespace
