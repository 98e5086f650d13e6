// An export's destination is never written in place: the encoder fills a file inside a hidden
// staging folder beside the destination, and only a finished, flushed file is renamed over it.
// Whatever fails before that, the staging folder goes and the destination keeps its old bytes.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "morvane/core/atomic_file.hpp"

namespace morvane::render {

// The refusals of staging and committing; each maps to the invalid-argument condition except the
// exhausted names, which map to file_exists.
enum class StagingErrc {
    no_file_name = 1,         // "export destination has no file name"
    file_name_not_single,     // "export destination file name is not a single path component"
    destination_not_regular,  // "export destination exists but is not a regular file"
    no_parent,                // "export destination has no parent directory"
    extension_too_long,       // "export destination extension is too long"
    extension_unsafe,         // "export destination extension is not a safe path component"
    names_exhausted,          // "could not allocate a unique export staging directory"
    staged_not_regular,       // "export staging path is not a regular file after encoding"
    opened_not_regular,       // "opened export staging artifact is not a regular file"
};
const std::error_category& staging_category() noexcept;
std::error_code make_error_code(StagingErrc e) noexcept;

// Owned by one export thread; moves, never copies.
class StagedExport {
public:
    // Validates the destination and makes the staging folder with an empty staged file. After a
    // failure nothing it made is left. `fs` null: the real file system.
    static std::expected<StagedExport, std::error_code> create(const std::filesystem::path& destination,
                                                               core::FileSystem* fs = nullptr);

    StagedExport(StagedExport&& other) noexcept;
    StagedExport& operator=(StagedExport&&) = delete;
    StagedExport(const StagedExport&) = delete;
    ~StagedExport();

    const std::filesystem::path& destination() const noexcept { return destination_; }
    const std::filesystem::path& staging_dir() const noexcept { return staging_dir_; }
    // Where the encoder writes; the encoder must have closed it before `commit`.
    const std::filesystem::path& staging_file() const noexcept { return staging_file_; }

    // Checks the staged file and the destination again, flushes the file and renames it over the
    // destination; the staging folder is removed whatever the outcome.
    std::expected<void, std::error_code> commit() &&;

private:
    StagedExport(std::filesystem::path destination, std::filesystem::path dir, std::filesystem::path file,
                 core::FileSystem& fs);
    void cleanup() noexcept;

    std::filesystem::path destination_;
    std::filesystem::path staging_dir_;
    std::filesystem::path staging_file_;
    core::FileSystem* fs_;
    bool armed_ = false;
};

}  // namespace morvane::render

template <>
struct std::is_error_code_enum<morvane::render::StagingErrc> : std::true_type {};
