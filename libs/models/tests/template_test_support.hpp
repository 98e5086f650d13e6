// Helpers for the template and bundle tests: a temporary folder, a template project with fill
// slots, and tar archives written with the archive library's own writer (crafted entries too).
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/project.hpp"
#include "morvane/models/template.hpp"

namespace morvane::models::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents afterwards.
class TempFolder {
public:
    const fs::path& path() const { return dir_.path(); }
    fs::path operator/(const fs::path& child) const { return dir_.path() / child; }

private:
    core::testing::TempDir dir_{"morvane-template-test"};
};

inline std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every entry below `root` (links not followed) with a file's text, a folder's "<folder>" or a
// link's "-> target": two listings compare equal exactly when nothing was added, removed or changed.
inline std::map<std::string, std::string> listing(const fs::path& root) {
    std::map<std::string, std::string> entries;
    if (!fs::exists(fs::symlink_status(root))) return entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const auto status = it->symlink_status();
        const std::string name = it->path().lexically_relative(root).string();
        if (fs::is_symlink(status)) {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            entries[name] = "<folder>";
        } else if (!fs::is_regular_file(status)) {
            entries[name] = "<other>";
        } else {
            entries[name] = file_text(it->path());
        }
    }
    return entries;
}

// One entry of a test archive.
struct TarEntry {
    enum class Type { File, Folder, Symlink, Hardlink, Fifo, Device };
    std::string path;
    std::string contents;  // a file's bytes
    Type type = Type::File;
    std::string target;  // a link's target
};

inline TarEntry folder_entry(std::string path) { return TarEntry{std::move(path), {}, TarEntry::Type::Folder, {}}; }

// Writes a pax tar archive holding exactly the entries, in order, as given (no path is cleaned).
inline void write_tar(const fs::path& out, const std::vector<TarEntry>& entries) {
    archive* writer = archive_write_new();
    ASSERT_EQ(archive_write_set_format_pax_restricted(writer), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(writer, out.c_str()), ARCHIVE_OK) << archive_error_string(writer);
    for (const TarEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.type) {
            case TarEntry::Type::File:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_size(entry, static_cast<la_int64_t>(e.contents.size()));
                break;
            case TarEntry::Type::Folder: archive_entry_set_filetype(entry, AE_IFDIR); break;
            case TarEntry::Type::Symlink:
                archive_entry_set_filetype(entry, AE_IFLNK);
                archive_entry_set_symlink(entry, e.target.c_str());
                break;
            case TarEntry::Type::Hardlink:
                archive_entry_set_filetype(entry, AE_IFREG);
                archive_entry_set_hardlink(entry, e.target.c_str());
                break;
            case TarEntry::Type::Fifo: archive_entry_set_filetype(entry, AE_IFIFO); break;
            case TarEntry::Type::Device:
                archive_entry_set_filetype(entry, AE_IFCHR);
                archive_entry_set_rdevmajor(entry, 1);
                archive_entry_set_rdevminor(entry, 3);
                break;
        }
        ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << e.path << ": " << archive_error_string(writer);
        if (e.type == TarEntry::Type::File && !e.contents.empty()) {
            ASSERT_EQ(archive_write_data(writer, e.contents.data(), e.contents.size()),
                      static_cast<la_ssize_t>(e.contents.size()));
        }
        archive_entry_free(entry);
    }
    ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
}

inline constexpr Rational kTemplateRate{24, 1};

inline TimeRange ticks(std::int64_t start, std::int64_t duration, Rational rate = kTemplateRate) {
    return TimeRange{{start, rate}, {duration, rate}};
}

inline MediaSource media_source(std::uint64_t id, std::string path, Rational rate = kTemplateRate,
                                std::int64_t duration = 1000) {
    return MediaSource{MediaId{id}, std::move(path), 1920, 1080, rate, RationalTime{duration, rate}, true, false};
}

// A clip showing `media` from its start, placed at `start` for `duration` ticks, optionally a slot.
inline Clip slot_clip(std::uint64_t id, std::uint64_t media, std::int64_t start, std::int64_t duration,
                      std::optional<Replaceable> slot = {}) {
    Clip clip = Clip::make(ClipId{id}, ClipSource{ClipSource::Media{MediaId{media}, ticks(0, duration)}},
                           ticks(start, duration));
    clip.replaceable = std::move(slot);
    return clip;
}

inline Replaceable slot(std::uint32_t order, SlotMedia accepts = SlotMedia::Any) {
    return Replaceable{order, accepts, {}};
}

inline constexpr TrackId kMainLane{201};
inline constexpr TrackId kAudioLane{202};

// A 24/1 project with a main video lane and an audio lane, and a placeholder medium 1 whose path
// is `media_path`. Clip ids below 1000 are free for the tests.
inline Project template_project(std::string media_path = "media/placeholder.mp4") {
    Project project = Project::make("design", kTemplateRate.num, kTemplateRate.den).value();
    project.timeline.push_track(Track::make(kMainLane, TrackKind::Video, "Main"));
    project.timeline.push_track(Track::make(kAudioLane, TrackKind::Audio, "Music"));
    raise_id_counter(kAudioLane);
    raise_id_counter(ClipId{999});
    project.add_media(media_source(1, std::move(media_path)));
    raise_id_counter(MediaId{1});
    return project;
}

// The bytes of a template file holding `project`.
inline std::string template_file_text(Project project, const fs::path& scratch) {
    auto made = Template::make(std::move(project), TemplateMeta{.name = "Trip"});
    EXPECT_TRUE(made.has_value());
    const fs::path file = scratch / "scratch.morvanet";
    EXPECT_TRUE(made->save(file).has_value());
    std::string text = file_text(file);
    fs::remove(file);
    return text;
}

inline TarEntry manifest_entry(std::string text = R"({"format_version": 1, "name": "Trip", "min_schema_version": 2})") {
    return TarEntry{"bundle.json", std::move(text)};
}

}  // namespace morvane::models::testing
