#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../src/template/bundle_install.hpp"
#include "morvane/core/json_read.hpp"
#include "morvane/core/testing/processes.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "morvane/models/template_bundle.hpp"
#include "template_test_support.hpp"

namespace morvane::models {
namespace {

using namespace testing;

constexpr std::string_view kVideoBytes = "placeholder video bytes";

std::string error_text(const std::expected<Template, ModelError>& result) {
    return result ? std::string("installed") : result.error().message();
}

std::string quoted(const fs::path& path) { return core::json::quote_for_message(path.native()); }

// Hidden working folders beside the destination; a finished or failed install leaves none.
std::vector<std::string> hidden_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".morvane-")) names.push_back(name);
    }
    return names;
}

class TemplateBundleTest : public ::testing::Test {
protected:
    // A template with one slot on the main lane, showing the bundle's placeholder medium.
    Project bundled_project(std::string media_path = "media/placeholder.mp4") {
        Project project = template_project(std::move(media_path));
        EXPECT_TRUE(project.timeline.insert_clip(kMainLane, slot_clip(1, 1, 0, 48, slot(0))).has_value());
        return project;
    }

    std::vector<TarEntry> bundle_entries(std::string media_path = "media/placeholder.mp4") {
        return {
            manifest_entry(),
            TarEntry{"template.morvanet", template_file_text(bundled_project(std::move(media_path)), scratch_.path())},
            folder_entry("media"),
            TarEntry{"media/placeholder.mp4", std::string(kVideoBytes)},
        };
    }

    fs::path bundle(const std::vector<TarEntry>& entries) {
        const fs::path path = scratch_ / ("bundle-" + std::to_string(bundles_++) + ".tar");
        write_tar(path, entries);
        return path;
    }

    // A destination holding an earlier installation.
    fs::path installed_destination() {
        const fs::path destination = scratch_ / "templates" / "trip";
        write_file(destination / "template.morvanet", "earlier template");
        write_file(destination / "media" / "old.mp4", "earlier media");
        return destination;
    }

    TempFolder scratch_;
    int bundles_ = 0;
};

TEST_F(TemplateBundleTest, InstallsTheTemplateWithItsMediaUnderTheDestination) {
    const fs::path destination = scratch_ / "templates" / "trip";
    auto installed = templates::import_bundle(bundle(bundle_entries()), destination);
    ASSERT_TRUE(installed.has_value()) << installed.error().message();

    const std::string media_path = (destination / "media" / "placeholder.mp4").string();
    EXPECT_EQ(installed->project.media(MediaId{1})->path, media_path);
    EXPECT_EQ(file_text(media_path), kVideoBytes);
    EXPECT_EQ(installed->slot_count(), 1u);

    // The rewritten file holds the resolved path and the current template schema.
    auto reloaded = Template::load(destination / "template.morvanet");
    ASSERT_TRUE(reloaded.has_value()) << reloaded.error().message();
    EXPECT_EQ(*reloaded, *installed);
    EXPECT_EQ(reloaded->schema, Template::current_schema());
    EXPECT_TRUE(hidden_entries(destination.parent_path()).empty());
}

TEST_F(TemplateBundleTest, ReinstallingReplacesTheEarlierInstallationWhole) {
    const fs::path destination = installed_destination();
    auto installed = templates::import_bundle(bundle(bundle_entries()), destination);
    ASSERT_TRUE(installed.has_value()) << installed.error().message();

    const auto files = listing(destination);
    EXPECT_FALSE(files.contains("media/old.mp4"));
    EXPECT_EQ(files.at("media/placeholder.mp4"), kVideoBytes);
    EXPECT_NE(files.at("template.morvanet"), "earlier template");
    EXPECT_TRUE(hidden_entries(destination.parent_path()).empty());
}

TEST_F(TemplateBundleTest, ManifestVersionsAreCheckedFormatFirst) {
    struct Case {
        const char* manifest;
        std::string outcome;
    };
    const Case cases[] = {
        {R"({"format_version": 1, "name": "Trip", "min_schema_version": 0})", "installed"},
        {R"({"format_version": 1, "name": "Trip", "min_schema_version": 1})", "installed"},
        {R"({"format_version": 0, "name": "Trip", "min_schema_version": 2})", "installed"},
        {R"({"format_version": 2, "name": "Trip", "min_schema_version": 2})",
         "invalid project file: bundle format v2 is newer than this build supports (v1)"},
        {R"({"format_version": 1, "name": "Trip", "min_schema_version": 3})",
         "invalid project file: template requires a newer Morvane (schema v3, this build supports v2)"},
        {R"({"format_version": 2, "name": "Trip", "min_schema_version": 3})",
         "invalid project file: bundle format v2 is newer than this build supports (v1)"},
        {R"([1, "Trip", 2])", "installed"},
        {R"({"format_version": 1, "name": "Trip", "min_schema_version": 2, "extra": [{"any": null}]})", "installed"},
        {R"({"format_version": 1, "min_schema_version": 2})",
         "invalid project file: bad bundle manifest: missing field `name`"},
        {R"({"format_version": -1, "name": "Trip", "min_schema_version": 2})",
         "invalid project file: bad bundle manifest: invalid value: integer `-1`, expected u32"},
        {R"({"format_version": 1, "name": "Trip", "min_schema_version": 2} x)",
         "invalid project file: bad bundle manifest: trailing characters at line 1 column 64"},
        {R"([1, "Trip"])",
         "invalid project file: bad bundle manifest: invalid length 2, expected struct BundleManifest with 3 elements"},
    };
    for (const Case& c : cases) {
        std::vector<TarEntry> entries = bundle_entries();
        entries[0] = manifest_entry(c.manifest);
        const fs::path destination = scratch_ / "dest" / std::to_string(bundles_);
        const auto installed = templates::import_bundle(bundle(entries), destination);
        EXPECT_EQ(error_text(installed), c.outcome) << c.manifest;
        if (!installed) {
            EXPECT_FALSE(fs::exists(destination)) << c.manifest;
        }
    }
}

TEST_F(TemplateBundleTest, ReadsTheFirstManifestAndOnlyReadsTheBundle) {
    const fs::path path = bundle({
        TarEntry{"media/a.mp4", "x"},
        manifest_entry(R"({"format_version": 1, "name": "First", "min_schema_version": 2})"),
        manifest_entry(R"({"format_version": 9, "name": "Second", "min_schema_version": 9})"),
    });
    const auto before = listing(scratch_.path());
    const auto manifest = templates::read_bundle_manifest(path);
    ASSERT_TRUE(manifest.has_value()) << manifest.error().message();
    EXPECT_EQ(*manifest, (BundleManifest{1, "First", 2}));
    EXPECT_EQ(listing(scratch_.path()), before);
}

TEST_F(TemplateBundleTest, DamagedOrForeignArchivesAreRefused) {
    const fs::path empty = scratch_ / "empty.tar";
    write_file(empty, "");
    const fs::path without_manifest = bundle({TarEntry{"template.morvanet", "{}"}, TarEntry{"./bundle.json", "{}"}});
    const fs::path huge =
        bundle({manifest_entry(R"({"name": ")" + std::string(templates::kMaxManifestBytes, 'a') + R"("})")});
    const fs::path truncated = scratch_ / "truncated.tar";
    {
        // Cut inside the last entry's data: the manifest still reads, the rest of the archive does not.
        const std::string whole = file_text(bundle(bundle_entries()));
        write_file(truncated, whole.substr(0, whole.rfind(kVideoBytes) + 5));
    }
    const fs::path not_tar = scratch_ / "notes.txt";
    write_file(not_tar, std::string(4096, 'n'));
    const fs::path fifo = scratch_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        fs::path bundle;
        std::string outcome;
    };
    const Case cases[] = {
        {empty, "invalid project file: not a template bundle: no bundle.json"},
        {without_manifest, "invalid project file: not a template bundle: no bundle.json"},
        {huge, "invalid project file: bad bundle manifest: larger than 1 MiB"},
        {truncated, "invalid project file: Truncated input file (needed 512 bytes, only 5 available)"},
        {not_tar, "invalid project file: Unrecognized archive format"},
        {scratch_ / "missing.tar", "invalid project file: No such file or directory"},
        {fifo, "invalid project file: not a regular file"},
        {scratch_.path(), "invalid project file: not a regular file"},
    };
    for (const Case& c : cases) {
        const fs::path destination = installed_destination();
        const auto before = listing(scratch_.path());
        EXPECT_EQ(error_text(templates::import_bundle(c.bundle, destination)), c.outcome) << c.bundle;
        EXPECT_EQ(listing(scratch_.path()), before) << c.bundle;
    }
}

// Every entry path is checked before anything is extracted: the good entries ahead of a refused
// one are not on disk either, and nothing lands outside the destination.
TEST_F(TemplateBundleTest, UnsafeEntryPathsAreRefusedBeforeAnythingIsWritten) {
    const char* paths[] = {
        "../evil",   "/tmp/morvane-evil",   "./bundle.json", "media/../evil", "media/../../evil",
        "notes.txt", "template.morvanet/x", "C:\\evil",      "media\x1b/..",  "./media/a.mp4",
    };
    for (const char* path : paths) {
        std::vector<TarEntry> entries = bundle_entries();
        entries.push_back(TarEntry{path, "evil"});
        const fs::path archive = bundle(entries);
        const fs::path destination = installed_destination();
        const auto before = listing(scratch_.path());

        const auto installed = templates::import_bundle(archive, destination);
        EXPECT_EQ(error_text(installed),
                  "invalid project file: bundle refused: unsafe entry path " + core::json::quote_for_message(path))
            << path;
        EXPECT_EQ(listing(scratch_.path()), before) << path;
    }
    EXPECT_FALSE(fs::exists("/tmp/morvane-evil"));
}

TEST_F(TemplateBundleTest, MediaEntriesMayUseAnyPlainPathBelowMedia) {
    std::vector<TarEntry> entries = bundle_entries();
    entries.push_back(TarEntry{"media/sub/clip.mp4", "sub"});
    entries.push_back(TarEntry{"media//double.mp4", "double"});
    entries.push_back(TarEntry{"media/./dot.mp4", "dot"});
    entries.push_back(TarEntry{"media/again/", "", TarEntry::Type::Folder});
    const fs::path destination = scratch_ / "trip";
    ASSERT_EQ(error_text(templates::import_bundle(bundle(entries), destination)), "installed");

    const auto files = listing(destination);
    EXPECT_EQ(files.at("media/sub/clip.mp4"), "sub");
    EXPECT_EQ(files.at("media/double.mp4"), "double");
    EXPECT_EQ(files.at("media/dot.mp4"), "dot");
    EXPECT_EQ(files.at("media/again"), "<folder>");
}

TEST_F(TemplateBundleTest, LinksAndDevicesCreateNothing) {
    std::vector<TarEntry> entries = bundle_entries();
    entries.push_back(TarEntry{"media/passwd", "", TarEntry::Type::Symlink, "/etc/passwd"});
    entries.push_back(TarEntry{"media/up", "", TarEntry::Type::Symlink, ".."});
    entries.push_back(TarEntry{"media/hard", "", TarEntry::Type::Hardlink, "template.morvanet"});
    entries.push_back(TarEntry{"media/pipe", "", TarEntry::Type::Fifo});
    entries.push_back(TarEntry{"media/null", "", TarEntry::Type::Device});
    // A file written through the skipped link would land at media/up/escape.txt.
    entries.push_back(TarEntry{"media/up/escape.txt", "escaped"});
    const fs::path destination = scratch_ / "trip";
    ASSERT_EQ(error_text(templates::import_bundle(bundle(entries), destination)), "installed");

    for (const char* name : {"media/passwd", "media/hard", "media/pipe", "media/null"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / name))) << name;
    }
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(destination / "media" / "up")));
    EXPECT_EQ(file_text(destination / "media" / "up" / "escape.txt"), "escaped");
    EXPECT_FALSE(fs::exists(destination / "escape.txt"));
}

TEST_F(TemplateBundleTest, ALinkAlreadyInTheDestinationIsNeverFollowed) {
    const fs::path outside = scratch_ / "outside";
    write_file(outside / "keep.txt", "keep");
    const fs::path destination = scratch_ / "trip";
    fs::create_directories(destination);
    fs::create_directory_symlink(outside, destination / "media");

    ASSERT_EQ(error_text(templates::import_bundle(bundle(bundle_entries()), destination)), "installed");
    EXPECT_EQ(listing(outside), (std::map<std::string, std::string>{{"keep.txt", "keep"}}));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(destination / "media")));
    EXPECT_EQ(file_text(destination / "media" / "placeholder.mp4"), kVideoBytes);
}

TEST_F(TemplateBundleTest, AFailedLoadOrARefusedMediaPathLeavesTheDestinationAsItWas) {
    Project project = bundled_project();
    const fs::path project_file = scratch_ / "project.morvane";
    ASSERT_TRUE(persist::save_project(project, project_file).has_value());

    std::vector<TarEntry> holds_project = bundle_entries();
    holds_project[1].contents = file_text(project_file);
    std::vector<TarEntry> without_template = bundle_entries();
    without_template.erase(without_template.begin() + 1);

    struct Case {
        const char* name;
        std::vector<TarEntry> entries;
        std::string outcome;
    };
    const Case cases[] = {
        {"project file", holds_project,
         "unsupported project schema (found ProjectSchema { version: 2, kind: \"morvane.project\", extensions: [] }, "
         "expected ProjectSchema { version: 2, kind: \"morvane.template\", extensions: [] })"},
        {"no template file", without_template, "invalid project file: No such file or directory"},
        {"media path up and out", bundle_entries("media/../../x.mp4"),
         "invalid project file: bundle refused: media path \"media/../../x.mp4\" points outside the bundle"},
        {"media path up from the top", bundle_entries("../x.mp4"),
         "invalid project file: bundle refused: media path \"../x.mp4\" points outside the bundle"},
        {"absolute media path", bundle_entries("/home/someone/private.mp4"),
         "invalid project file: bundle refused: media path \"/home/someone/private.mp4\" points outside the bundle"},
    };
    for (const Case& c : cases) {
        const fs::path archive = bundle(c.entries);
        const fs::path destination = installed_destination();
        const auto before = listing(scratch_.path());
        EXPECT_EQ(error_text(templates::import_bundle(archive, destination)), c.outcome) << c.name;
        EXPECT_EQ(listing(scratch_.path()), before) << c.name;
    }
}

TEST_F(TemplateBundleTest, MediaPathsThatStayInsideTheBundleAreResolved) {
    std::vector<TarEntry> entries = bundle_entries("media/./sub/../placeholder.mp4");
    const fs::path destination = scratch_ / "trip";
    auto installed = templates::import_bundle(bundle(entries), destination);
    ASSERT_TRUE(installed.has_value()) << installed.error().message();
    EXPECT_EQ(installed->project.media(MediaId{1})->path, (destination / "media" / "placeholder.mp4").string());
}

TEST_F(TemplateBundleTest, ADestinationThatIsNotAFolderIsRefused) {
    const fs::path file = scratch_ / "file";
    write_file(file, "not a folder");
    const fs::path link = scratch_ / "link";
    fs::create_directories(scratch_ / "real");
    fs::create_directory_symlink(scratch_ / "real", link);
    const fs::path archive = bundle(bundle_entries());

    for (const fs::path& destination : {file, link}) {
        const auto before = listing(scratch_.path());
        EXPECT_EQ(error_text(templates::import_bundle(archive, destination)),
                  "invalid project file: bundle destination is not a folder: " + quoted(destination));
        EXPECT_EQ(listing(scratch_.path()), before);
    }
}

// The real file system on a volume without the exchanging rename; a process that renames the
// `exit_at`-th time (0 is the first) ends there, as a killed one would; folder syncs can fail.
class NoExchange : public core::FileSystem {
public:
    int exit_at = -1;
    std::error_code sync_failure;
    std::vector<fs::path> synced;

    std::error_code exchange(const fs::path&, const fs::path&) override {
        return std::make_error_code(std::errc::invalid_argument);
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
        if (renames_++ == exit_at) ::_exit(0);
        return FileSystem::rename(from, to);
    }
    std::error_code sync_directory(const fs::path& path) override {
        synced.push_back(path);
        return sync_failure ? sync_failure : FileSystem::sync_directory(path);
    }

private:
    int renames_ = 0;
};

// Installs `archive` over `destination` in a process that ends between moving the earlier
// installation aside and moving the new one in, as a killed one would.
void kill_install_between_renames(const fs::path& archive, const fs::path& destination) {
    ASSERT_TRUE(core::testing::run_in_child([&] {
        NoExchange killed;
        killed.exit_at = 1;
        (void)templates::detail::import_bundle(archive, destination, killed);
    }));
    ASSERT_FALSE(fs::exists(destination));
}

TEST_F(TemplateBundleTest, WithoutAnExchangingRenameTheEarlierInstallationIsMovedAsideAndRemoved) {
    const fs::path destination = installed_destination();
    NoExchange files;
    auto installed = templates::detail::import_bundle(bundle(bundle_entries()), destination, files);
    ASSERT_TRUE(installed.has_value()) << installed.error().message();
    EXPECT_FALSE(listing(destination).contains("media/old.mp4"));
    EXPECT_TRUE(hidden_entries(destination.parent_path()).empty());
    // Every folder of the new installation and the folder that names it were synced.
    for (const fs::path& folder : {destination.parent_path()}) {
        EXPECT_NE(std::find(files.synced.begin(), files.synced.end(), folder), files.synced.end()) << folder;
    }
    EXPECT_TRUE(std::any_of(files.synced.begin(), files.synced.end(), [](const fs::path& p) {
        return p.filename() == "media" && p.parent_path().filename().string().starts_with(".morvane-bundle-new-trip-");
    }));
}

// Killed between moving the earlier installation aside and moving the new one in, an install
// leaves the destination missing; the next install of it puts the earlier one back before
// anything else, so a next install that fails still leaves the earlier installation in place.
TEST_F(TemplateBundleTest, AnInstallKilledBetweenItsRenamesIsRolledBackByTheNext) {
    const fs::path destination = installed_destination();
    const auto before = listing(destination);
    kill_install_between_renames(bundle(bundle_entries()), destination);
    ASSERT_EQ(hidden_entries(destination.parent_path()).size(), 2u);  // the new and the earlier installation

    const std::string live = ".morvane-bundle-new-trip-" + std::to_string(::getpid()) + "-900000";
    fs::create_directory(destination.parent_path() / live);
    EXPECT_EQ(error_text(templates::import_bundle(bundle(bundle_entries("../x.mp4")), destination)),
              "invalid project file: bundle refused: media path \"../x.mp4\" points outside the bundle");
    EXPECT_EQ(listing(destination), before);
    EXPECT_EQ(hidden_entries(destination.parent_path()), std::vector<std::string>{live});
}

// Loading the template of a destination that a killed install left missing puts the earlier
// installation back first.
TEST_F(TemplateBundleTest, LoadingAfterAKilledInstallFindsTheEarlierInstallation) {
    const fs::path destination = scratch_ / "templates" / "trip";
    auto first = templates::import_bundle(bundle(bundle_entries()), destination);
    ASSERT_TRUE(first.has_value()) << first.error().message();
    kill_install_between_renames(bundle(bundle_entries()), destination);
    auto loaded = Template::load(destination / "template.morvanet");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, *first);
    EXPECT_TRUE(hidden_entries(destination.parent_path()).empty());
}

TEST_F(TemplateBundleTest, AnInstallWhoseFoldersCannotBeSyncedFails) {
    const std::error_code io = std::make_error_code(std::errc::io_error);
    const fs::path destination = scratch_ / "templates" / "trip";
    fs::create_directories(destination.parent_path());
    NoExchange files;
    files.sync_failure = io;
    const std::string outcome =
        error_text(templates::detail::import_bundle(bundle(bundle_entries()), destination, files));
    EXPECT_TRUE(outcome.starts_with("invalid project file: could not sync ")) << outcome;
    EXPECT_TRUE(outcome.ends_with(": " + io.message())) << outcome;
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_TRUE(hidden_entries(destination.parent_path()).empty());
}

}  // namespace
}  // namespace morvane::models
