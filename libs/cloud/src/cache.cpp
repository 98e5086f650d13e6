#include "morvane/cloud/cache.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include <openssl/evp.h>

#include "cache_paths.hpp"
#include "morvane/core/atomic_file.hpp"
#include "morvane/core/log.hpp"
#include "morvane/core/unique_fd.hpp"

namespace fs = std::filesystem;

namespace morvane::cloud {

namespace detail {

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            out.emplace_back(part);
        }
        start = end + 1;
    }
    return out;
}

std::string normal(const fs::path& path) { return join("/", components(path.native())); }

bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string_view::npos &&
           name.find('/') == std::string_view::npos;
}

std::string join(const std::string& root, const std::vector<std::string>& rest, std::size_t from) {
    std::string out = root;
    for (std::size_t i = from; i < rest.size(); ++i) {
        if (out.empty() || out.back() != '/') {
            out += '/';
        }
        out += rest[i];
    }
    return out;
}

std::expected<std::vector<std::string>, std::error_code> list_names(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        std::error_code ec(errno, std::generic_category());
        ::close(fd);
        return std::unexpected(ec);
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(stream)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(stream);
    return names;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace detail

namespace {

using core::FileStatus;
using detail::is_absolute;

constexpr std::string_view kLogTarget = "morvane_cloud::cache";

CloudError invalid_key() { return CloudError::bad_response("invalid download cache key"); }

CloudError root_error() { return CloudError::io("download cache root must be an absolute, real directory"); }

CloudError unsafe_entry() { return CloudError::io("download cache path crosses an unsafe filesystem entry"); }

CloudError blocked_error() {
    return CloudError::io("download cache is protected until project media inventory completes");
}

bool is_real_directory(const std::optional<FileStatus>& status) {
    return status && status->type == FileStatus::Type::directory;
}

struct Candidate {
    fs::path path;
    std::uint64_t size = 0;
    timespec modified{};
};

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The walk of `cache::walk_tree`; with `statuses`, each file's own status beside it, read once.
cache::Tree walk_with_status(const fs::path& root, std::vector<struct stat>* statuses) {
    cache::Tree tree;
    if (!is_absolute(root)) {
        return tree;
    }
    auto status = core::FileSystem::real().inspect(root);
    if (!status || !is_real_directory(*status)) {
        return tree;
    }
    std::vector<fs::path> stack{fs::path(detail::normal(root))};
    while (!stack.empty()) {
        fs::path folder = std::move(stack.back());
        stack.pop_back();
        auto names = detail::list_names(folder);
        if (!names) {
            continue;
        }
        for (const std::string& name : *names) {
            fs::path entry = folder / name;
            struct stat st {};
            if (::lstat(entry.c_str(), &st) != 0) {
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                tree.directories.push_back(entry);
                stack.push_back(std::move(entry));
            } else {
                tree.files.push_back(std::move(entry));
                if (statuses != nullptr) {
                    statuses->push_back(st);
                }
            }
        }
    }
    return tree;
}

}  // namespace

namespace cache {

std::expected<std::vector<std::string>, CloudError> validate_key(std::string_view key) {
    if (key.empty() || key.size() > 1024 || key.front() == '/' || key.front() == '\\') {
        return std::unexpected(invalid_key());
    }
    // A letter and a colon are a drive prefix on the other platform; such keys stay invalid here too.
    if (key.size() >= 2 && key[1] == ':' && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
        return std::unexpected(invalid_key());
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    bool first = true;
    while (start <= key.size()) {
        std::size_t end = key.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = key.size();
        }
        std::string_view part = key.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        if (part == ".") {
            if (first) {
                return std::unexpected(invalid_key());
            }
            continue;
        }
        first = false;
        if (!detail::is_plain_name(part)) {
            return std::unexpected(invalid_key());
        }
        parts.emplace_back(part);
    }
    if (parts.empty()) {
        return std::unexpected(invalid_key());
    }
    return parts;
}

fs::path part_path(const fs::path& target) {
    // A target ending in a separator gets ".part" as its own last component.
    return fs::path(target.native() + ".part");
}

std::expected<std::string, CloudError> sha256_file_hex(const fs::path& path) {
    auto fd = core::open_regular_file(path.native());
    if (!fd) {
        return std::unexpected(CloudError::io(core::read_error_text(fd.error())));
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
        return std::unexpected(CloudError::io("out of memory"));
    }
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        ssize_t n = ::read(fd->get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(detail::io_error(std::error_code(errno, std::generic_category())));
        }
        if (n == 0) {
            break;
        }
        EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

Tree walk_tree(const fs::path& root) { return walk_with_status(root, nullptr); }

}  // namespace cache

DownloadOperation::DownloadOperation(DownloadOperation&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), path_(std::move(other.path_)) {}

DownloadOperation& DownloadOperation::operator=(DownloadOperation&& other) noexcept {
    if (this != &other) {
        if (cache_ != nullptr) {
            cache_->end_operation();
        }
        cache_ = std::exchange(other.cache_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

DownloadOperation::~DownloadOperation() {
    if (cache_ != nullptr) {
        cache_->end_operation();
    }
}

ExclusiveAccess::~ExclusiveAccess() {
    if (cache_ != nullptr) {
        cache_->end_exclusive();
    }
}

std::string DownloadRootError::message() const {
    switch (kind_) {
        case Kind::blocked: return "download cache root switching is blocked until project media inventory completes";
        case Kind::timed_out: return "download cache root switching timed out while cache files were in use";
        case Kind::not_absolute: return "download cache root destination must be absolute";
        case Kind::filesystem_root: return "download cache root destination cannot be a filesystem root";
        case Kind::already_active: return "download cache root destination is already active";
        case Kind::link: return "download cache root destination cannot be a symbolic link";
        case Kind::exists: return "download cache root destination already exists";
        case Kind::inspection: return "could not inspect download cache root destination: " + detail_;
        case Kind::outside_root: return "a protected download cache path is outside the current root";
        case Kind::migration: return "download cache root migration failed: " + detail_;
    }
    return {};
}

DownloadCache::DownloadCache(fs::path root, std::uint64_t quota_bytes,
                             std::chrono::steady_clock::duration maintenance_limit, core::FileSystem* fs)
    : root_(std::move(root)),
      quota_bytes_(quota_bytes),
      maintenance_limit_(maintenance_limit),
      fs_(fs != nullptr ? fs : &core::FileSystem::real()) {}

fs::path DownloadCache::root() const {
    std::shared_lock lock(root_mutex_);
    return root_;
}

bool DownloadCache::is_valid_root(const fs::path& path) {
    return is_absolute(path) && detail::components(path.native()).empty();
}

std::expected<fs::path, CloudError> DownloadCache::resolve_key(std::string_view key) {
    auto parts = cache::validate_key(key);
    if (!parts) {
        return std::unexpected(parts.error());
    }
    std::shared_lock lock(root_mutex_);
    if (!is_absolute(root_)) {
        return std::unexpected(root_error());
    }
    auto status = fs_->inspect(root_);
    if (!status) {
        return std::unexpected(detail::io_error(status.error()));
    }
    if (!*status) {
        std::error_code ec;
        fs::create_directories(root_, ec);
        if (ec) {
            return std::unexpected(detail::io_error(ec));
        }
        status = fs_->inspect(root_);
        if (!status) {
            return std::unexpected(detail::io_error(status.error()));
        }
    }
    if (!is_real_directory(*status)) {
        return std::unexpected(root_error());
    }
    fs::path current(detail::normal(root_));
    for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
        current /= (*parts)[i];
        status = fs_->inspect(current);
        if (!status) {
            return std::unexpected(detail::io_error(status.error()));
        }
        if (!*status) {
            std::error_code ec = fs_->make_directory(current, 0777);
            if (ec && ec != std::errc::file_exists) {
                return std::unexpected(detail::io_error(ec));
            }
            status = fs_->inspect(current);
            if (!status) {
                return std::unexpected(detail::io_error(status.error()));
            }
        }
        if (!is_real_directory(*status)) {
            return std::unexpected(unsafe_entry());
        }
    }
    current /= parts->back();
    status = fs_->inspect(current);
    if (!status) {
        return std::unexpected(detail::io_error(status.error()));
    }
    if (*status && ((*status)->type == FileStatus::Type::directory || (*status)->type == FileStatus::Type::symlink)) {
        return std::unexpected(unsafe_entry());
    }
    return current;
}

std::expected<DownloadOperation, CloudError> DownloadCache::begin_operation(std::string_view key) {
    {
        std::unique_lock lock(operations_mutex_);
        operations_changed_.wait(lock, [this] { return !exclusive_; });
        if (active_ == std::numeric_limits<std::uint64_t>::max()) {
            return std::unexpected(CloudError::io("download cache has too many active operations"));
        }
        ++active_;
    }
    auto path = resolve_key(key);
    if (!path) {
        end_operation();
        return std::unexpected(path.error());
    }
    return DownloadOperation(*this, std::move(*path));
}

void DownloadCache::end_operation() noexcept {
    std::lock_guard lock(operations_mutex_);
    std::uint64_t before = active_;
    if (active_ != 0) {
        --active_;
    }
    if (before <= 1) {
        operations_changed_.notify_all();
    }
}

std::expected<ExclusiveAccess, CloudError> DownloadCache::begin_exclusive(std::chrono::steady_clock::duration limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(operations_mutex_);
    auto free = [this] { return !exclusive_ && active_ == 0; };
    if (!operations_changed_.wait_until(lock, deadline, free)) {
        return std::unexpected(CloudError::io("download cache files are still in use"));
    }
    exclusive_ = true;
    return ExclusiveAccess(*this);
}

void DownloadCache::end_exclusive() noexcept {
    std::lock_guard lock(operations_mutex_);
    exclusive_ = false;
    operations_changed_.notify_all();
}

std::expected<void, CloudError> DownloadCache::protect(const fs::path& path) {
    std::shared_lock root_lock(root_mutex_);
    if (!is_absolute(root_) || !is_absolute(path)) {
        return std::unexpected(unsafe_entry());
    }
    std::vector<std::string> root_parts = detail::components(root_.native());
    std::vector<std::string> parts = detail::components(path.native());
    if (parts.size() <= root_parts.size() || !std::equal(root_parts.begin(), root_parts.end(), parts.begin())) {
        return std::unexpected(unsafe_entry());
    }
    for (std::size_t i = root_parts.size(); i < parts.size(); ++i) {
        if (!detail::is_plain_name(parts[i])) {
            return std::unexpected(unsafe_entry());
        }
    }
    std::string canonical = detail::join("/", parts);
    if (auto status = fs_->inspect(canonical);
        status && *status &&
        ((*status)->type == FileStatus::Type::directory || (*status)->type == FileStatus::Type::symlink)) {
        return std::unexpected(unsafe_entry());
    }
    std::unique_lock lock(protected_mutex_);
    protected_.insert(std::move(canonical));
    return {};
}

std::optional<fs::path> DownloadCache::lookup(std::string_view key) {
    auto parts = cache::validate_key(key);
    if (!parts) {
        return std::nullopt;
    }
    std::shared_lock lock(root_mutex_);
    if (!is_absolute(root_)) {
        return std::nullopt;
    }
    auto status = fs_->inspect(root_);
    if (!status || !is_real_directory(*status)) {
        return std::nullopt;
    }
    fs::path current(detail::normal(root_));
    for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
        current /= (*parts)[i];
        status = fs_->inspect(current);
        if (!status || !is_real_directory(*status)) {
            return std::nullopt;
        }
    }
    current /= parts->back();
    status = fs_->inspect(current);
    // Only a regular file: opening anything else to touch its time could block for good.
    if (!status || !*status || (*status)->type != FileStatus::Type::regular) {
        return std::nullopt;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    (void)::utimensat(AT_FDCWD, current.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return current;
}

void DownloadCache::evict_to_quota() {
    auto log = core::logger(kLogTarget);
    if (eviction_blocked()) {
        log->debug("download cache eviction blocked pending project inventory");
        return;
    }
    auto access = begin_exclusive(maintenance_limit_);
    if (!access) {
        log->debug("download cache eviction skipped while files remain in use");
        return;
    }
    if (eviction_blocked()) {
        return;
    }
    std::shared_lock root_lock(root_mutex_);
    std::unordered_set<std::string> kept;
    {
        std::shared_lock lock(protected_mutex_);
        kept = protected_;
    }
    std::vector<Candidate> candidates;
    std::uint64_t total = 0;
    std::vector<struct stat> statuses;
    cache::Tree tree = walk_with_status(root_, &statuses);
    for (std::size_t i = 0; i < tree.files.size(); ++i) {
        if (kept.contains(tree.files[i].native())) {
            continue;
        }
        auto size = static_cast<std::uint64_t>(statuses[i].st_size);
        total = detail::saturating_add(total, size);
        candidates.push_back({std::move(tree.files[i]), size, statuses[i].st_mtim});
    }
    const std::uint64_t quota = quota_bytes_.load();
    if (total <= quota) {
        return;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return earlier(a.modified, b.modified); });
    for (const Candidate& candidate : candidates) {
        if (total <= quota) {
            break;
        }
        if (fs_->remove_file(candidate.path)) {
            continue;
        }
        log->debug("cache evicted {}", candidate.path.native());
        total = total > candidate.size ? total - candidate.size : 0;
    }
}

std::expected<ClearedDownloads, CloudError> DownloadCache::clear() {
    if (eviction_blocked()) {
        return std::unexpected(blocked_error());
    }
    auto access = begin_exclusive(maintenance_limit_);
    if (!access) {
        return std::unexpected(access.error());
    }
    if (eviction_blocked()) {
        return std::unexpected(blocked_error());
    }
    std::shared_lock root_lock(root_mutex_);
    if (!is_absolute(root_)) {
        return std::unexpected(root_error());
    }
    auto status = fs_->inspect(root_);
    if (!status) {
        return std::unexpected(detail::io_error(status.error()));
    }
    if (!*status) {
        return ClearedDownloads{};
    }
    if (!is_real_directory(*status)) {
        return std::unexpected(root_error());
    }
    if (auto listing = detail::list_names(root_); !listing) {
        return std::unexpected(detail::io_error(listing.error()));
    }
    std::unordered_set<std::string> kept;
    {
        std::shared_lock lock(protected_mutex_);
        kept = protected_;
    }
    ClearedDownloads cleared;
    cache::Tree tree = cache::walk_tree(root_);
    for (const fs::path& file : tree.files) {
        if (kept.contains(file.native())) {
            cleared.protected_files = detail::saturating_add(cleared.protected_files, 1);
            continue;
        }
        auto entry = fs_->inspect(file);
        if (!entry) {
            return std::unexpected(detail::io_error(entry.error()));
        }
        if (!*entry) {
            return std::unexpected(detail::io_error(std::make_error_code(std::errc::no_such_file_or_directory)));
        }
        if (std::error_code ec = fs_->remove_file(file)) {
            return std::unexpected(detail::io_error(ec));
        }
        cleared.removed_bytes = detail::saturating_add(cleared.removed_bytes, (*entry)->size);
        cleared.removed_files = detail::saturating_add(cleared.removed_files, 1);
    }
    auto depth = [](const fs::path& p) { return detail::components(p.native()).size(); };
    std::stable_sort(tree.directories.begin(), tree.directories.end(),
                     [&](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
    for (const fs::path& dir : tree.directories) {
        std::error_code ec = fs_->remove_directory(dir);
        if (ec && ec != std::errc::directory_not_empty && ec != std::errc::file_exists &&
            ec != std::errc::no_such_file_or_directory) {
            return std::unexpected(detail::io_error(ec));
        }
    }
    return cleared;
}

std::expected<void, DownloadRootError> DownloadCache::switch_root(const fs::path& next, const RootMove& move) {
    using Kind = DownloadRootError::Kind;
    if (eviction_blocked()) {
        return std::unexpected(DownloadRootError(Kind::blocked));
    }
    auto access = begin_exclusive(maintenance_limit_);
    if (!access) {
        return std::unexpected(DownloadRootError(Kind::timed_out));
    }
    if (eviction_blocked()) {
        return std::unexpected(DownloadRootError(Kind::blocked));
    }
    std::unique_lock root_lock(root_mutex_);
    if (!is_absolute(next)) {
        return std::unexpected(DownloadRootError(Kind::not_absolute));
    }
    if (is_valid_root(next)) {
        return std::unexpected(DownloadRootError(Kind::filesystem_root));
    }
    const std::vector<std::string> current_parts = detail::components(root_.native());
    const std::vector<std::string> next_parts = detail::components(next.native());
    if (next_parts == current_parts) {
        return std::unexpected(DownloadRootError(Kind::already_active));
    }
    auto status = fs_->inspect(next);
    if (!status) {
        return std::unexpected(DownloadRootError(Kind::inspection, status.error().message()));
    }
    if (*status) {
        return std::unexpected(
            DownloadRootError((*status)->type == FileStatus::Type::symlink ? Kind::link : Kind::exists));
    }
    std::unique_lock protected_lock(protected_mutex_);
    std::unordered_set<std::string> rebased;
    const std::string next_root = detail::join("/", next_parts);
    for (const std::string& path : protected_) {
        std::vector<std::string> parts = detail::components(path);
        bool inside = is_absolute(path) && parts.size() > current_parts.size() &&
                      std::equal(current_parts.begin(), current_parts.end(), parts.begin()) &&
                      std::all_of(parts.begin() + static_cast<std::ptrdiff_t>(current_parts.size()), parts.end(),
                                  [](const std::string& p) { return detail::is_plain_name(p); });
        if (!inside) {
            return std::unexpected(DownloadRootError(Kind::outside_root));
        }
        rebased.insert(detail::join(next_root, parts, current_parts.size()));
    }
    if (auto moved = move ? move(root_, next) : std::expected<void, std::string>{}; !moved) {
        return std::unexpected(DownloadRootError(Kind::migration, moved.error()));
    }
    protected_ = std::move(rebased);
    root_ = next;
    return {};
}

}  // namespace morvane::cloud
