// The parts of the UI's global state objects that worker deliveries write, as the toolkit side
// implements them. Every call is on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "morvane/core/shared_image.hpp"

namespace morvane::desktop {

// The strip models of the clip items depend on the revision: raising it makes every strip ask
// for its rows again.
class MediaTilesGlobal {
public:
    virtual ~MediaTilesGlobal() = default;
    virtual std::int32_t tiles_revision() const = 0;
    virtual void set_tiles_revision(std::int32_t revision) = 0;
};

// The library's media rows, read and written by index.
class EditorGlobal {
public:
    virtual ~EditorGlobal() = default;
    virtual std::size_t library_media_count() const = 0;
    // The row's `id`: its media id as decimal text.
    virtual std::string library_media_id(std::size_t row) const = 0;
    // Writes the row back with this `thumbnail`.
    virtual void set_library_media_thumbnail(std::size_t row, const core::SharedImage& image) = 0;
};

class PreviewGlobal {
public:
    virtual ~PreviewGlobal() = default;
    virtual void set_frame_image(const core::SharedImage& frame) = 0;
};

class ExportGlobal {
public:
    virtual ~ExportGlobal() = default;
    virtual void set_exporting(bool exporting) = 0;
    virtual void set_frames_done(std::int32_t frames) = 0;
    virtual void set_frames_total(std::int32_t frames) = 0;
    virtual void set_progress(float progress) = 0;
    virtual void set_succeeded(bool succeeded) = 0;
    virtual void set_failed(bool failed) = 0;
    virtual void set_message(const std::string& message) = 0;
};

// One cache as the settings window lists it.
struct CacheRow {
    std::string id;
    std::string count_text;
    std::string kind;
    std::string label;
    std::string location;
    std::string size_text;
    bool clearable = false;
    bool movable = false;
    bool operator==(const CacheRow&) const = default;
};

class SettingsGlobal {
public:
    virtual ~SettingsGlobal() = default;
    virtual void set_cache_busy(const std::string& busy) = 0;
    // Replaces the list as a whole.
    virtual void set_cache_rows(const std::vector<CacheRow>& rows) = 0;
    virtual void set_cache_status(const std::string& status) = 0;
    virtual void set_cache_error(const std::string& error) = 0;
};

// The main window; its shared globals are reached through it.
class UiWindow {
public:
    virtual ~UiWindow() = default;
    virtual SettingsGlobal& settings() = 0;
};

}  // namespace morvane::desktop
