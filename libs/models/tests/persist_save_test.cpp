// Saving project files: what lands on disk for new and existing files, the destinations that
// are refused, and every failure of the atomic replacement (made to happen through the file
// system seam) with its exact text and what it leaves on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "morvane/core/testing/processes.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/persist/project_file.hpp"

namespace morvane::models {
namespace {

namespace fs = std::filesystem;
using persist::SaveError;

// A fresh folder per test, removed afterwards.
class Folder {
public:
    const fs::path& path() const { return path_; }

    // Every entry as "name" for files (with their text) and "name/" for folders.
    std::map<std::string, std::string> entries() const {
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(path_)) {
            const std::string name = fs::relative(entry.path(), path_).string();
            if (entry.is_symlink()) {
                out[name] = "-> " + fs::read_symlink(entry.path()).string();
            } else if (entry.is_directory()) {
                out[name + "/"] = "";
            } else if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::stringstream text;
                text << in.rdbuf();
                out[name] = text.str();
            } else {
                out[name] = "(special)";
            }
        }
        return out;
    }

private:
    core::testing::TempDir dir_{"morvane-save"};
    fs::path path_ = dir_.path();
};

void write_file(const fs::path& path, std::string_view text, unsigned mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, static_cast<fs::perms>(mode));
}

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    return st.st_mode & 07777u;
}

std::string text(const Project& project) { return *persist::project_text(project); }

// The file system with single calls made to fail: each list gives, per call of its kind in
// order, the error to fail with (an empty code lets the call through to the real one).
class ScriptedFileSystem : public core::FileSystem {
public:
    std::vector<std::error_code> inspects, creates, writes, permissions, syncs, renames, directories, file_removals,
        directory_removals;
    int exists_for_creates = 0;      // the first this many creations find their name taken
    int exists_for_directories = 0;  // likewise for backup folders
    std::vector<fs::path> created, made_directories;

    std::expected<std::optional<core::FileStatus>, std::error_code> inspect(const fs::path& path) override {
        if (auto e = scripted(inspects, inspect_calls_)) return std::unexpected(e);
        return FileSystem::inspect(path);
    }
    std::expected<int, std::error_code> create_exclusive(const fs::path& path, unsigned mode) override {
        created.push_back(path);
        if (static_cast<int>(created.size()) <= exists_for_creates) {
            return std::unexpected(std::make_error_code(std::errc::file_exists));
        }
        if (auto e = scripted(creates, create_calls_)) return std::unexpected(e);
        return FileSystem::create_exclusive(path, mode);
    }
    std::error_code write_all(int fd, std::string_view bytes) override {
        if (auto e = scripted(writes, write_calls_)) return e;
        return FileSystem::write_all(fd, bytes);
    }
    std::error_code set_permissions(int fd, unsigned mode) override {
        if (auto e = scripted(permissions, permission_calls_)) return e;
        return FileSystem::set_permissions(fd, mode);
    }
    std::error_code sync(int fd) override {
        if (auto e = scripted(syncs, sync_calls_)) return e;
        return FileSystem::sync(fd);
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        if (auto e = scripted(renames, rename_calls_)) return e;
        return FileSystem::rename(from, to);
    }
    std::error_code make_directory(const fs::path& path, unsigned mode) override {
        made_directories.push_back(path);
        if (static_cast<int>(made_directories.size()) <= exists_for_directories) {
            return std::make_error_code(std::errc::file_exists);
        }
        if (auto e = scripted(directories, directory_calls_)) return e;
        return FileSystem::make_directory(path, mode);
    }
    std::error_code remove_file(const fs::path& path) override {
        if (auto e = scripted(file_removals, file_removal_calls_)) return e;
        return FileSystem::remove_file(path);
    }
    std::error_code remove_directory(const fs::path& path) override {
        if (auto e = scripted(directory_removals, directory_removal_calls_)) return e;
        return FileSystem::remove_directory(path);
    }

private:
    static std::error_code scripted(const std::vector<std::error_code>& script, std::size_t& calls) {
        const std::size_t call = calls++;
        return call < script.size() ? script[call] : std::error_code{};
    }

    std::size_t inspect_calls_ = 0, create_calls_ = 0, write_calls_ = 0, permission_calls_ = 0, sync_calls_ = 0,
                rename_calls_ = 0, directory_calls_ = 0, file_removal_calls_ = 0, directory_removal_calls_ = 0;
};

const std::error_code kDenied = std::make_error_code(std::errc::permission_denied);
const std::error_code kIo = std::make_error_code(std::errc::io_error);
const std::error_code kCrossDevice = std::make_error_code(std::errc::cross_device_link);
const std::error_code kBusy = std::make_error_code(std::errc::device_or_resource_busy);
const std::error_code kNone{};

std::string m(const std::error_code& e) { return e.message(); }

TEST(PersistSave, NewFileHoldsExactlyTheTextAndNoSiblingRemains) {
    Folder folder;
    const Project project = *Project::make_default();
    ASSERT_TRUE(persist::save_project(project, folder.path() / "project.morvane").has_value());
    const auto entries = folder.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("project.morvane"), text(project));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(folder.path() / "project.morvane"), 0666u & ~static_cast<unsigned>(mask));
}

TEST(PersistSave, ExistingFileIsReplacedAndKeepsItsPermissions) {
    Folder folder;
    const fs::path destination = folder.path() / "project.morvane";
    write_file(destination, "old text", 0604);
    Project project = *Project::make_default();
    project.schema = ProjectSchema{1, "morvane.project", {"ext"}};
    const Project before = project;
    ASSERT_TRUE(persist::save_project(project, destination).has_value());
    EXPECT_EQ(project, before);
    EXPECT_EQ(mode_of(destination), 0604u);
    const std::string saved = folder.entries().at("project.morvane");
    EXPECT_EQ(saved, text(project));
    EXPECT_NE(saved.find("\"version\": 2,\n    \"kind\": \"morvane.project\",\n    \"extensions\": [\n      \"ext\"\n"),
              std::string::npos);
    EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(PersistSave, RefusedDestinationsCreateNothing) {
    Folder folder;
    write_file(folder.path() / "target", "target text");
    fs::create_symlink(folder.path() / "target", folder.path() / "link");
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    fs::create_directory(folder.path() / "folder");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
    const auto before = folder.entries();
    const struct {
        fs::path destination;
        std::string message;
    } cases[] = {
        {folder.path() / "link", "refusing to save through a symbolic-link project destination"},
        {folder.path() / "dangling", "refusing to save through a symbolic-link project destination"},
        {folder.path() / "folder", "project destination is not a regular file"},
        {folder.path() / "fifo", "project destination is not a regular file"},
        {"", "project destination has no parent directory"},
        {"/", "project destination is not a regular file"},
    };
    const Project project = *Project::make_default();
    for (const auto& c : cases) {
        const auto saved = persist::save_project(project, c.destination);
        ASSERT_FALSE(saved.has_value()) << c.destination;
        EXPECT_EQ(saved.error().message(), c.message) << c.destination;
        EXPECT_EQ(saved.error().kind(), SaveError::Kind::InvalidInput) << c.destination;
    }
    EXPECT_EQ(folder.entries(), before);
}

TEST(PersistSave, TextThatCannotBeStoredTouchesNoFile) {
    Folder folder;
    const fs::path destination = folder.path() / "project.morvane";
    write_file(destination, "old text");
    Project bad_path = *Project::make_default();
    bad_path.add_media(MediaSource{MediaId{4}, "/media/\xff\xfe.mp4", 1, 1, {24, 1}, {1, {24, 1}}, false, false});
    Project bad_lut = testing::edit_project();
    Clip graded = testing::media_clip(1, 0, 10);
    graded.lut = Lut{"/luts/\xff.cube", 0.5f};
    testing::place_raw(bad_lut, testing::kVideo, std::move(graded));
    Project bad_lottie = testing::edit_project();
    testing::place_raw(bad_lottie, testing::kSticker,
                       testing::generated_clip(2, Generator{Generator::Lottie{"/anim/\xc3(.json", 64, 64}}, 0, 10));
    Project bad_name = *Project::make_default();
    bad_name.name = "caf\xe9";
    const struct {
        const Project* project;
        std::string message;
    } cases[] = {
        {&bad_path, "path contains invalid UTF-8 characters"},
        {&bad_lut, "path contains invalid UTF-8 characters"},
        {&bad_lottie, "path contains invalid UTF-8 characters"},
        {&bad_name, "project contains text that is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        ScriptedFileSystem fs;
        const auto saved = persist::save_project(*c.project, destination, fs);
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_EQ(saved.error().kind(), SaveError::Kind::Other);
        EXPECT_TRUE(fs.created.empty());
    }
    EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"project.morvane", "old text"}}));
}

TEST(PersistSave, SiblingsAreHiddenNumberedAndSkippedWhenTaken) {
    Folder folder;
    ScriptedFileSystem fs;
    fs.exists_for_creates = 3;
    fs.renames = {kCrossDevice};  // through the rollback route, to see the backup folder's name
    const fs::path destination = folder.path() / "project.morvane";
    write_file(destination, "old text");
    ASSERT_TRUE(persist::save_project(*Project::make_default(), destination, fs).has_value());
    ASSERT_EQ(fs.created.size(), 4u);
    ASSERT_EQ(fs.made_directories.size(), 1u);
    const std::regex tmp("\\.morvane-project-tmp-" + std::to_string(::getpid()) + "-([0-9]+)");
    const std::regex backup("\\.morvane-project-backup-" + std::to_string(::getpid()) + "-([0-9]+)");
    std::vector<unsigned long long> numbers;
    std::smatch match;
    for (const fs::path& path : fs.created) {
        EXPECT_EQ(path.parent_path(), folder.path());
        const std::string name = path.filename().string();
        ASSERT_TRUE(std::regex_match(name, match, tmp)) << name;
        numbers.push_back(std::stoull(match[1]));
    }
    const std::string backup_name = fs.made_directories[0].filename().string();
    ASSERT_TRUE(std::regex_match(backup_name, match, backup)) << backup_name;
    numbers.push_back(std::stoull(match[1]));
    for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    EXPECT_EQ(folder.entries().size(), 1u);
}

TEST(PersistSave, BareFileNamePutsSiblingsInTheCurrentFolder) {
    ScriptedFileSystem fs;
    fs.creates = {kDenied};  // stop before anything is written in the current folder
    const auto saved = persist::save_project(*Project::make_default(), "absent-project-file.morvane", fs);
    ASSERT_FALSE(saved.has_value());
    ASSERT_EQ(fs.created.size(), 1u);
    EXPECT_EQ(fs.created[0].parent_path(), fs::path("."));
}

TEST(PersistSave, TemporaryNamesGiveUpAfter128) {
    Folder folder;
    ScriptedFileSystem fs;
    fs.exists_for_creates = 1000;
    const auto saved = persist::save_project(*Project::make_default(), folder.path() / "p.morvane", fs);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().message(), "could not allocate a unique temporary project file");
    EXPECT_EQ(saved.error().kind(), SaveError::Kind::AlreadyExists);
    EXPECT_EQ(fs.created.size(), 128u);
    EXPECT_TRUE(folder.entries().empty());
}

// What the destination holds after a failed save.
enum class After { Old, Absent };

struct FailureCase {
    std::string name;
    bool existing;  // a previous file is at the destination
    std::function<void(ScriptedFileSystem&)> script;
    std::string message;
    SaveError::Kind kind;
    After destination;
    bool temp_remains = false;
    bool empty_backup_remains = false;
    bool backup_holds_original = false;
};

TEST(PersistSave, EveryFailureKeepsOrRestoresThePreviousFile) {
    const std::string R = m(kCrossDevice);
    const std::string install_after = "could not install the new project after creating a rollback backup: ";
    const std::string replacement_failed = "atomic project replacement failed (" + R + ")";
    const auto io = SaveError::Kind::Io;
    const std::vector<FailureCase> cases = {
        {"inspection", true, [](auto& fs) { fs.inspects = {kDenied}; },
         "could not inspect the project destination: " + m(kDenied), io, After::Old},
        {"creating the temporary file", true, [](auto& fs) { fs.creates = {kDenied}; },
         "could not create a temporary project file: " + m(kDenied), io, After::Old},
        {"writing", true, [](auto& fs) { fs.writes = {kIo}; }, "could not write the temporary project: " + m(kIo), io,
         After::Old},
        {"writing nothing", true, [](auto& fs) { fs.writes = {make_error_code(core::FileErrc::write_zero)}; },
         "could not write the temporary project: failed to write whole buffer", io, After::Old},
        {"permissions", true, [](auto& fs) { fs.permissions = {kDenied}; },
         "could not preserve project file permissions: " + m(kDenied), io, After::Old},
        {"syncing", true, [](auto& fs) { fs.syncs = {kIo}; }, "could not sync the temporary project: " + m(kIo), io,
         After::Old},
        {"second inspection", true,
         [](auto& fs) {
             fs.inspects = {kNone, kDenied};
         },
         "could not inspect the project destination: " + m(kDenied), io, After::Old},
        {"install without a previous file", false, [](auto& fs) { fs.renames = {kCrossDevice}; },
         "could not atomically install the new project: " + R, io, After::Absent},
        {"third inspection", true,
         [](auto& fs) {
             fs.inspects = {kNone, kNone, kDenied}, fs.renames = {kCrossDevice};
         },
         "could not inspect the project destination: " + m(kDenied), io, After::Old},
        {"creating the backup folder", true, [](auto& fs) { fs.renames = {kCrossDevice}, fs.directories = {kDenied}; },
         replacement_failed +
             "; rollback backup creation also failed: could not create a rollback backup for the "
             "project: " +
             m(kDenied),
         io, After::Old},
        {"backup names all taken", true,
         [](auto& fs) { fs.renames = {kCrossDevice}, fs.exists_for_directories = 1000; },
         replacement_failed + "; rollback backup creation also failed: could not allocate a unique rollback backup "
                              "for the project",
         SaveError::Kind::AlreadyExists, After::Old},
        {"moving the previous file aside", true,
         [](auto& fs) {
             fs.renames = {kCrossDevice, kBusy};
         },
         replacement_failed + "; moving the existing project to a rollback backup also failed: " + m(kBusy) +
             "; the existing project was left in place",
         io, After::Old},
        {"install after the backup, restored", true,
         [](auto& fs) {
             fs.renames = {kCrossDevice, kNone, kBusy};
         },
         install_after + m(kBusy) + "; the original project was restored", io, After::Old},
        {"install after the backup, restore failed", true,
         [](auto& fs) {
             fs.renames = {kCrossDevice, kNone, kBusy, kIo};
         },
         install_after + m(kBusy) + "; restoring the original project failed: " + m(kIo) +
             "; the original project was retained in a sibling backup",
         io, After::Absent, false, false, true},
        {"temporary cleanup", true, [](auto& fs) { fs.writes = {kIo}, fs.file_removals = {kDenied}; },
         "could not write the temporary project: " + m(kIo) + "; temporary project cleanup also failed: " + m(kDenied) +
             "; a temporary sibling may remain",
         io, After::Old, true},
        {"backup folder cleanup", true,
         [](auto& fs) {
             fs.renames = {kCrossDevice, kBusy}, fs.directory_removals = {kDenied};
         },
         replacement_failed + "; moving the existing project to a rollback backup also failed: " + m(kBusy) +
             "; the existing project was left in place; empty rollback-backup cleanup also failed: " + m(kDenied) +
             "; an empty sibling directory may remain",
         io, After::Old, false, true},
        {"both cleanups", true,
         [](auto& fs) {
             fs.renames = {kCrossDevice, kBusy}, fs.directory_removals = {kDenied}, fs.file_removals = {kIo};
         },
         replacement_failed + "; moving the existing project to a rollback backup also failed: " + m(kBusy) +
             "; the existing project was left in place; empty rollback-backup cleanup also failed: " + m(kDenied) +
             "; an empty sibling directory may remain; temporary project cleanup also failed: " + m(kIo) +
             "; a temporary sibling may remain",
         io, After::Old, true, true},
    };
    const std::string old_text = "old text";
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const fs::path destination = folder.path() / "project.morvane";
        if (c.existing) write_file(destination, old_text, 0640);
        ScriptedFileSystem fs;
        c.script(fs);
        const auto saved = persist::save_project(*Project::make_default(), destination, fs);
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error().message(), c.message);
        EXPECT_EQ(saved.error().kind(), c.kind);

        auto entries = folder.entries();
        if (c.destination == After::Old) {
            EXPECT_EQ(entries["project.morvane"], old_text);
            EXPECT_EQ(mode_of(destination), 0640u);
        } else {
            EXPECT_FALSE(entries.contains("project.morvane"));
        }
        entries.erase("project.morvane");
        std::size_t temps = 0, backups = 0, originals = 0;
        for (const auto& [name, contents] : entries) {
            if (name.starts_with(".morvane-project-tmp-")) ++temps;
            if (name.starts_with(".morvane-project-backup-") && name.ends_with("/")) ++backups;
            if (name.ends_with("/original")) {
                ++originals;
                EXPECT_EQ(contents, old_text);
            }
        }
        EXPECT_EQ(temps, c.temp_remains ? 1u : 0u);
        EXPECT_EQ(backups, c.empty_backup_remains || c.backup_holds_original ? 1u : 0u);
        EXPECT_EQ(originals, c.backup_holds_original ? 1u : 0u);
        EXPECT_EQ(entries.size(), temps + backups + originals);
    }
}

TEST(PersistSave, FailedDirectRenameStillSavesThroughTheBackup) {
    Folder folder;
    const fs::path destination = folder.path() / "project.morvane";
    write_file(destination, "old text", 0600);
    ScriptedFileSystem fs;
    fs.renames = {kCrossDevice};
    const Project project = *Project::make_default();
    ASSERT_TRUE(persist::save_project(project, destination, fs).has_value());
    EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"project.morvane", text(project)}}));
    EXPECT_EQ(mode_of(destination), 0600u);
}

}  // namespace
}  // namespace morvane::models

namespace morvane::models {
namespace {

// A save killed between moving the previous project aside and installing the new one leaves no
// project file; the next save of it puts the previous file back first, and clears the temporary
// files of ended processes while keeping those of running ones.
TEST(PersistSave, TheNextSaveRepairsWhatAKilledSaveLeft) {
    Folder folder;
    const fs::path destination = folder.path() / "project.morvane";
    const std::string dead = std::to_string(core::testing::ended_process_id());
    const std::string live = std::to_string(::getpid());
    fs::create_directory(folder.path() / (".morvane-project-backup-" + dead + "-7"));
    write_file(folder.path() / (".morvane-project-backup-" + dead + "-7") / "original", "old text");
    write_file(folder.path() / (".morvane-project-tmp-" + dead + "-6"), "half");
    write_file(folder.path() / (".morvane-project-tmp-" + live + "-900000"), "ours");

    ScriptedFileSystem full;
    full.writes = {kIo};
    ASSERT_FALSE(persist::save_project(*Project::make_default(), destination, full).has_value());
    EXPECT_EQ(folder.entries(),
              (std::map<std::string, std::string>{{"project.morvane", "old text"},
                                                  {".morvane-project-tmp-" + live + "-900000", "ours"}}));
}

}  // namespace
}  // namespace morvane::models
