#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>
#include <utility>

#include "morvane/core/atomic_file.hpp"
#include "morvane/core/json_read.hpp"
#include "morvane/core/log.hpp"
#include "morvane/core/unique_fd.hpp"
#include "morvane/models/template_bundle.hpp"
#include "template/bundle_archive.hpp"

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

std::atomic<std::uint64_t> g_sibling_counter{0};

std::string hidden_sibling_name(std::string_view purpose) {
    return core::sibling_name(core::SiblingNaming{".morvane-", &g_sibling_counter}, purpose);
}

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new hidden folder beside the destination that receives the whole installation. Whatever it
// holds when it goes out of scope is removed: a failed install leaves nothing behind, and after
// a swap it holds the previous installation.
class StagingFolder {
public:
    static std::expected<StagingFolder, std::string> create(const fs::path& parent) {
        constexpr int kAttempts = 128;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            fs::path candidate = parent / hidden_sibling_name("bundle");
            if (::mkdir(candidate.c_str(), 0777) != 0) {
                if (errno == EEXIST) continue;
                return std::unexpected(os_text(errno));
            }
            StagingFolder staging(candidate);
            staging.fd_ = core::UniqueFd(::open(candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (staging.fd_.get() < 0) return std::unexpected(os_text(errno));
            return staging;
        }
        return std::unexpected(std::string("could not allocate a unique staging folder"));
    }

    StagingFolder(StagingFolder&& other) noexcept
        : path_(std::move(other.path_)), fd_(std::move(other.fd_)), owned_(std::exchange(other.owned_, false)) {}
    StagingFolder& operator=(StagingFolder&&) = delete;

    ~StagingFolder() {
        fd_.reset();
        if (!owned_) return;
        std::error_code error;
        fs::remove_all(path_, error);
        if (error) log()->warn("bundle staging folder left behind path={} error={}", path_.string(), error.message());
    }

    const fs::path& path() const noexcept { return path_; }
    int fd() const noexcept { return fd_.get(); }
    // The folder has become the destination and is no longer ours to remove.
    void release() noexcept { owned_ = false; }

private:
    explicit StagingFolder(fs::path path) : path_(std::move(path)) {}

    fs::path path_;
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
                                               const std::vector<std::string>& parts) {
    const bool is_folder = archive_entry_filetype(entry) == AE_IFDIR;
    const std::size_t folders = is_folder ? parts.size() : parts.size() - 1;
    UniqueFd dir(::dup(root));
    if (dir.get() < 0) return std::unexpected(os_text(errno));
    for (std::size_t i = 0; i < folders; ++i) {
        auto inner = enter_folder(dir.get(), parts[i]);
        if (!inner) return std::unexpected(std::move(inner.error()));
        dir = std::move(*inner);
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
    return for_each_entry(bundle, [](BundleArchive&, archive_entry*, const std::string&, const std::vector<std::string>&)
                                      -> std::expected<void, std::string> { return {}; });
}

// The bundle is read afresh here and may have changed since the check, so its paths are checked again.
std::expected<void, ModelError> extract_into(const fs::path& bundle, int root) {
    return for_each_entry(bundle, [root](BundleArchive& archive, archive_entry* entry, const std::string& path,
                                         const std::vector<std::string>& parts) -> std::expected<void, std::string> {
        if (!is_extracted(entry)) {
            // Links and devices could point the installed folder at files outside it.
            log()->warn("bundle entry skipped: only regular files and folders are extracted path={}",
                      core::json::quote_for_message(path));
            return {};
        }
        return extract_entry(archive, entry, root, parts);
    });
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
    return {};
}

// Puts the staged folder in the destination's place. An existing installation is exchanged in
// one step where the file system can, else moved aside first and put back when the move fails.
std::expected<void, std::string> install(StagingFolder& staging, const fs::path& destination) {
    struct stat st {};
    if (::lstat(destination.c_str(), &st) != 0) {
        if (errno != ENOENT) return std::unexpected(os_text(errno));
        if (::rename(staging.path().c_str(), destination.c_str()) != 0) return std::unexpected(os_text(errno));
        staging.release();
        sync_folder(destination.parent_path());
        return {};
    }
    if (!S_ISDIR(st.st_mode)) return std::unexpected(destination_not_folder(destination));
    if (::renameat2(AT_FDCWD, staging.path().c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
        sync_folder(destination.parent_path());
        return {};  // the staging name now holds the previous installation, removed with it
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return std::unexpected(os_text(errno));

    const fs::path previous = destination.parent_path() / hidden_sibling_name("bundle-previous");
    if (::rename(destination.c_str(), previous.c_str()) != 0) return std::unexpected(os_text(errno));
    if (::rename(staging.path().c_str(), destination.c_str()) != 0) {
        const int error = errno;
        if (::rename(previous.c_str(), destination.c_str()) != 0) {
            return std::unexpected(os_text(error) + "; the previous installation was kept at " + previous.string());
        }
        return std::unexpected(os_text(error));
    }
    staging.release();
    sync_folder(destination.parent_path());
    std::error_code removed;
    fs::remove_all(previous, removed);
    if (removed) log()->warn("previous bundle installation left behind path={} error={}", previous.string(), removed.message());
    return {};
}

std::string version_text(std::uint32_t version) { return std::to_string(version); }

}  // namespace

std::expected<Template, ModelError> import_bundle(const fs::path& bundle, const fs::path& destination) {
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
    auto staging = StagingFolder::create(target->parent_path());
    if (!staging) return std::unexpected(invalid(std::move(staging.error())));

    if (auto extracted = extract_into(bundle, staging->fd()); !extracted) {
        return std::unexpected(std::move(extracted.error()));
    }
    const fs::path staged_file = staging->path() / kTemplateFile;
    auto loaded = Template::load(staged_file);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    if (auto resolved = resolve_media_paths(loaded->project, *target); !resolved) {
        return std::unexpected(std::move(resolved.error()));
    }
    if (auto saved = loaded->save(staged_file); !saved) return std::unexpected(invalid(saved.error().message()));
    if (auto installed = install(*staging, *target); !installed) {
        return std::unexpected(invalid(std::move(installed.error())));
    }
    return std::move(*loaded);
}

}  // namespace morvane::models::templates
