#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <set>
#include <system_error>
#include <utility>

#include "morvane/core/atomic_file.hpp"
#include "morvane/core/json_read.hpp"
#include "morvane/core/log.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/models/template_bundle.hpp"
#include "template/bundle_archive.hpp"
#include "template/bundle_install.hpp"

namespace morvane::models::templates {
namespace {

namespace fs = std::filesystem;
using core::UniqueFd;

constexpr std::string_view kTemplateFile = "template.morvanet";

std::shared_ptr<spdlog::logger> log() { return core::logger("morvane_models::template"); }

ModelError invalid(std::string text) { return ModelError::InvalidProjectFile{std::move(text)}; }

std::string os_text(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string destination_not_folder(const fs::path& destination) {
    return "bundle destination is not a folder: " + core::json::quote_for_message(destination.native());
}

// Hidden siblings of one destination: ".morvane-bundle-new-" (the staging folder) or
// ".morvane-bundle-previous-" (an installation moved aside), the destination's name, the
// process id and a counter. The name ties a leftover to its destination and its writer.
core::SiblingNaming bundle_naming() {
    return core::SiblingNaming{.stem = ".morvane-bundle-", .stem_names_target = true};
}
std::string staging_purpose(const fs::path& destination) { return "new-" + destination.filename().string(); }
std::string previous_purpose(const fs::path& destination) { return "previous-" + destination.filename().string(); }

std::unexpected<std::string> sync_failed(const fs::path& folder, const std::error_code& error) {
    return std::unexpected("could not sync " + core::json::quote_for_message(folder.native()) + ": " + error.message());
}

// A new hidden folder beside the destination that receives the whole installation. Whatever it
// holds when it goes out of scope is removed: a failed install leaves nothing behind, and after
// a swap it holds the previous installation.
class StagingFolder {
public:
    static std::expected<StagingFolder, std::string> create(const fs::path& destination, core::FileSystem& files) {
        constexpr int kAttempts = 128;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fs::path candidate =
                destination.parent_path() / core::sibling_name(bundle_naming(), staging_purpose(destination));
            if (auto made = files.make_directory(candidate, 0777)) {
                if (made == std::errc::file_exists) continue;
                return std::unexpected(made.message());
            }
            StagingFolder staging(candidate, files);
            staging.fd_ = core::UniqueFd(::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (staging.fd_.get() < 0) return std::unexpected(os_text(errno));
            return staging;
        }
        return std::unexpected(std::string("could not allocate a unique staging folder"));
    }

    StagingFolder(StagingFolder&& other) noexcept
        : path_(std::move(other.path_)),
          files_(other.files_),
          fd_(std::move(other.fd_)),
          owned_(std::exchange(other.owned_, false)) {}
    StagingFolder& operator=(StagingFolder&&) = delete;

    ~StagingFolder() {
        fd_.reset();
        if (!owned_) return;
        if (auto error = files_.remove_tree(path_)) {
            log()->warn("bundle staging folder left behind path={} error={}", path_.string(), error.message());
        }
    }

    const fs::path& path() const noexcept { return path_; }
    int fd() const noexcept { return fd_.get(); }
    // The folder has become the destination and is no longer ours to remove.
    void release() noexcept { owned_ = false; }

private:
    StagingFolder(fs::path path, core::FileSystem& files) : path_(std::move(path)), files_(files) {}

    fs::path path_;
    core::FileSystem& files_;
    UniqueFd fd_;
    bool owned_ = true;
};

// The destination as an absolute path without a trailing separator; it must be a folder (never
// a link) or not exist yet.
std::expected<fs::path, ModelError> resolve_destination(const fs::path& destination) {
    std::error_code error;
    fs::path resolved = fs::absolute(destination, error).lexically_normal();
    if (error) return std::unexpected(invalid(error.message()));
    if (!resolved.has_filename()) resolved = resolved.parent_path();
    if (!resolved.has_filename() || resolved.filename() == "..") {
        return std::unexpected(invalid(destination_not_folder(destination)));
    }
    struct stat st {};
    if (::lstat(resolved.c_str(), &st) != 0) {
        if (errno != ENOENT) return std::unexpected(invalid(os_text(errno)));
    } else if (!S_ISDIR(st.st_mode)) {
        return std::unexpected(invalid(destination_not_folder(destination)));
    }
    return resolved;
}

// Visits every entry in archive order with the components it is extracted at. The first entry
// that cannot be read, whose path is refused or whose visit fails ends the pass.
template <class Visit>
std::expected<void, ModelError> for_each_entry(const fs::path& bundle, Visit&& visit) {
    auto archive = BundleArchive::open(bundle);
    if (!archive) return std::unexpected(invalid(std::move(archive.error())));
    for (;;) {
        auto entry = archive->next();
        if (!entry) return std::unexpected(invalid(std::move(entry.error())));
        if (*entry == nullptr) return {};
        auto path = archive->path(*entry);
        if (!path) return std::unexpected(invalid(std::move(path.error())));
        const auto parts = accepted_entry_components(*path);
        if (!parts) return std::unexpected(invalid(unsafe_entry_text(*path)));
        if (auto visited = visit(*archive, *entry, *path, *parts); !visited) {
            return std::unexpected(invalid(std::move(visited.error())));
        }
    }
}

// Opens the folder `name` inside `dir`, creating it when missing, never through a link.
std::expected<UniqueFd, std::string> enter_folder(int dir, const std::string& name) {
    if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(os_text(errno));
    UniqueFd fd(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(os_text(errno));
    return fd;
}

bool is_extracted(archive_entry* entry) {
    if (archive_entry_hardlink(entry) != nullptr) return false;
    const auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR;
}

// Writes one regular file or folder entry at `parts` below `root`. Folders on the way are
// created as needed; nothing is opened through a link.
std::expected<void, std::string> extract_entry(BundleArchive& archive, archive_entry* entry, int root,
                                               const std::vector<std::string>& parts,
                                               std::set<fs::path>& folders_made) {
    const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
    const std::size_t folders = is_folder ? parts.size() : parts.size() - 1;
    UniqueFd dir(::dup(root));
    if (dir.get() < 0) return std::unexpected(os_text(errno));
    fs::path relative;
    for (std::size_t i = 0; i < folders; ++i) {
        auto inner = enter_folder(dir.get(), parts[i]);
        if (!inner) return std::unexpected(std::move(inner.error()));
        dir = std::move(*inner);
        relative /= parts[i];
        folders_made.insert(relative);
    }
    if (is_folder) return {};

    UniqueFd file(::openat(dir.get(), parts.back().c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666));
    if (file.get() < 0) return std::unexpected(os_text(errno));
    auto written = archive.read_contents([&](std::string_view piece) -> std::expected<void, std::string> {
        if (auto error = core::FileSystem::real().write_all(file.get(), piece)) return std::unexpected(error.message());
        return {};
    });
    if (!written) return written;
    if (archive_entry_mtime_is_set(entry) != 0) {
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(archive_entry_mtime(entry)), archive_entry_mtime_nsec(entry)},
        };
        ::futimens(file.get(), times);
    }
    // The folder replaces the destination in one rename; its files must be on disk by then.
    if (::fsync(file.get()) != 0) return std::unexpected(os_text(errno));
    if (::close(file.release()) != 0) return std::unexpected(os_text(errno));
    return {};
}

// Every entry path is checked before anything is written, so a refused entry anywhere in the
// archive costs no file.
std::expected<void, ModelError> check_entry_paths(const fs::path& bundle) {
    return for_each_entry(bundle,
                          [](BundleArchive&, archive_entry*, const std::string&,
                             const std::vector<std::string>&) -> std::expected<void, std::string> { return {}; });
}

// The bundle is read afresh here and may have changed since the check, so its paths are checked
// again. The folders made are synced, deepest first, so that the installed tree is on stable
// storage, names included, before it replaces the destination.
std::expected<void, ModelError> extract_into(const fs::path& bundle, const StagingFolder& staging,
                                             core::FileSystem& files) {
    std::set<fs::path> folders;
    const int root = staging.fd();
    auto extracted =
        for_each_entry(bundle,
                       [root, &folders](BundleArchive& archive, archive_entry* entry, const std::string& path,
                                        const std::vector<std::string>& parts) -> std::expected<void, std::string> {
                           if (!is_extracted(entry)) {
                               // Links and devices could point the installed folder at files outside it.
                               log()->warn("bundle entry skipped: only regular files and folders are extracted path={}",
                                           core::json::quote_for_message(path));
                               return {};
                           }
                           return extract_entry(archive, entry, root, parts, folders);
                       });
    if (!extracted) return extracted;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (auto error = files.sync_directory(staging.path() / *it)) {
            return std::unexpected(invalid(sync_failed(staging.path() / *it, error).error()));
        }
    }
    if (auto error = files.sync_directory(staging.path())) {
        return std::unexpected(invalid(sync_failed(staging.path(), error).error()));
    }
    return {};
}

// Relative media paths are made absolute under the destination. A downloaded bundle must not
// point the project at the user's other files, so a path that leaves the bundle's folder is refused.
std::expected<void, ModelError> resolve_media_paths(Project& project, const fs::path& destination) {
    for (auto& [id, media] : project.media_pool) {
        const fs::path stored(media.path);
        const fs::path normal = stored.lexically_normal();
        if (stored.is_absolute() || (!normal.empty() && *normal.begin() == "..")) {
            return std::unexpected(invalid("bundle refused: media path " + core::json::quote_for_message(media.path) +
                                           " points outside the bundle"));
        }
        media.path = (destination / normal).string();
    }
    project.reindex_media();
    return {};
}

}  // namespace

namespace detail {

void repair_destination(const fs::path& destination, core::FileSystem& files) {
    const fs::path parent = destination.parent_path();
    auto names = files.list_directory(parent);
    if (!names) return;
    auto previous = core::dead_leftovers(*names, bundle_naming(), previous_purpose(destination));
    auto present = files.inspect(destination);
    if (present && !*present && !previous.empty()) {
        // Of several, the one with the highest counter is the latest.
        auto latest = std::max_element(previous.begin(), previous.end(),
                                       [](const auto& a, const auto& b) { return a.counter < b.counter; });
        if (!files.rename(parent / latest->name, destination)) {
            files.sync_directory(parent);
            log()->warn("an interrupted template install was rolled back path={}", destination.string());
            previous.erase(latest);
        }
    }
    if (present && (*present || previous.empty())) {
        for (const auto& left : previous) files.remove_tree(parent / left.name);
    }
    for (const auto& left : core::dead_leftovers(*names, bundle_naming(), staging_purpose(destination))) {
        files.remove_tree(parent / left.name);
    }
}

}  // namespace detail

namespace {

// Puts the staged folder in the destination's place. An existing installation is exchanged in
// one step where the file system can, else moved aside first and put back when the move fails.
// Success means the new installation's name is on stable storage.
std::expected<void, std::string> install(StagingFolder& staging, const fs::path& destination, core::FileSystem& files) {
    const fs::path parent = destination.parent_path();
    auto status = files.inspect(destination);
    if (!status) return std::unexpected(status.error().message());
    if (!*status) {
        if (auto error = files.rename(staging.path(), destination)) return std::unexpected(error.message());
        staging.release();
        if (auto error = files.sync_directory(parent)) return sync_failed(parent, error);
        return {};
    }
    if ((*status)->type != core::FileStatus::Type::directory)
        return std::unexpected(destination_not_folder(destination));
    std::error_code exchanged = files.exchange(staging.path(), destination);
    if (!exchanged) {
        // The staging name now holds the previous installation, removed with it.
        if (auto error = files.sync_directory(parent)) return sync_failed(parent, error);
        return {};
    }
    if (exchanged != std::errc::invalid_argument && exchanged != std::errc::function_not_supported &&
        exchanged != std::errc::operation_not_supported) {
        return std::unexpected(exchanged.message());
    }

    const fs::path previous = parent / core::sibling_name(bundle_naming(), previous_purpose(destination));
    if (auto error = files.rename(destination, previous)) return std::unexpected(error.message());
    if (auto error = files.rename(staging.path(), destination)) {
        if (auto restore = files.rename(previous, destination)) {
            return std::unexpected(error.message() + "; the previous installation was kept at " + previous.string());
        }
        if (auto synced = files.sync_directory(parent)) {
            return std::unexpected(error.message() + "; " + sync_failed(parent, synced).error());
        }
        return std::unexpected(error.message());
    }
    staging.release();
    if (auto error = files.sync_directory(parent)) return sync_failed(parent, error);
    if (auto removed = files.remove_tree(previous)) {
        log()->warn("previous bundle installation left behind path={} error={}", previous.string(), removed.message());
    }
    return {};
}

std::string version_text(std::uint32_t version) { return std::to_string(version); }

}  // namespace

namespace detail {

std::expected<Template, ModelError> import_bundle(const fs::path& bundle, const fs::path& destination,
                                                  core::FileSystem& files) {
    auto manifest = read_bundle_manifest(bundle);
    if (!manifest) return std::unexpected(std::move(manifest.error()));
    if (manifest->format_version > kBundleFormatVersion) {
        return std::unexpected(invalid("bundle format v" + version_text(manifest->format_version) +
                                       " is newer than this build supports (v" + version_text(kBundleFormatVersion) +
                                       ")"));
    }
    if (manifest->min_schema_version > kSupportedSchemaVersion) {
        return std::unexpected(invalid("template requires a newer Morvane (schema v" +
                                       version_text(manifest->min_schema_version) + ", this build supports v" +
                                       version_text(kSupportedSchemaVersion) + ")"));
    }
    if (auto checked = check_entry_paths(bundle); !checked) return std::unexpected(std::move(checked.error()));

    auto target = resolve_destination(destination);
    if (!target) return std::unexpected(std::move(target.error()));
    std::error_code made;
    fs::create_directories(target->parent_path(), made);
    if (made) return std::unexpected(invalid(made.message()));
    detail::repair_destination(*target, files);
    auto staging = StagingFolder::create(*target, files);
    if (!staging) return std::unexpected(invalid(std::move(staging.error())));

    if (auto extracted = extract_into(bundle, *staging, files); !extracted) {
        return std::unexpected(std::move(extracted.error()));
    }
    const fs::path staged_file = staging->path() / kTemplateFile;
    auto loaded = Template::load(staged_file);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    if (auto resolved = resolve_media_paths(loaded->project, *target); !resolved) {
        return std::unexpected(std::move(resolved.error()));
    }
    if (auto saved = loaded->save(staged_file); !saved) return std::unexpected(invalid(saved.error().message()));
    if (auto installed = install(*staging, *target, files); !installed) {
        return std::unexpected(invalid(std::move(installed.error())));
    }
    return std::move(*loaded);
}

}  // namespace detail

std::expected<Template, ModelError> import_bundle(const fs::path& bundle, const fs::path& destination) {
    return detail::import_bundle(bundle, destination, core::FileSystem::real());
}

}  // namespace morvane::models::templates
