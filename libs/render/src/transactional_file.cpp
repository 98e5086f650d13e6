#include "morvane/render/transactional_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "morvane/core/int128.hpp"
#include "morvane/core/log.hpp"

namespace morvane::render {
namespace {

constexpr int kMaxAttempts = 64;
constexpr std::size_t kMaxExtensionUnits = 64;

class StagingCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "export staging"; }
    std::string message(int value) const override {
        switch (static_cast<StagingErrc>(value)) {
            case StagingErrc::no_file_name: return "export destination has no file name";
            case StagingErrc::file_name_not_single:
                return "export destination file name is not a single path component";
            case StagingErrc::destination_not_regular: return "export destination exists but is not a regular file";
            case StagingErrc::no_parent: return "export destination has no parent directory";
            case StagingErrc::extension_too_long: return "export destination extension is too long";
            case StagingErrc::extension_unsafe: return "export destination extension is not a safe path component";
            case StagingErrc::names_exhausted: return "could not allocate a unique export staging directory";
            case StagingErrc::staged_not_regular: return "export staging path is not a regular file after encoding";
            case StagingErrc::opened_not_regular: return "opened export staging artifact is not a regular file";
        }
        return "export staging error";
    }
    std::error_condition default_error_condition(int value) const noexcept override {
        return static_cast<StagingErrc>(value) == StagingErrc::names_exhausted
                   ? std::make_error_condition(std::errc::file_exists)
                   : std::make_error_condition(std::errc::invalid_argument);
    }
};

auto log() { return core::logger("morvane_render::transactional_file"); }

// One normal component: not empty, not "." or "..", no separator.
bool single_normal_component(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// UTF-16 code units of UTF-8 text: four-byte sequences take two, every other sequence one.
std::size_t utf16_units(const std::string& text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string hex(core::UInt128 value, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i) {
        out[static_cast<std::size_t>(i)] = "0123456789abcdef"[static_cast<unsigned>(value & 0xF)];
        value >>= 4;
    }
    return out;
}

std::error_code errno_code() { return {errno, std::generic_category()}; }

bool is_regular(const std::optional<core::FileStatus>& status) {
    return status && status->type == core::FileStatus::Type::regular;
}

// A destination that exists must be a regular file (a folder or a link would be replaced or followed).
std::expected<void, std::error_code> check_destination(core::FileSystem& fs, const std::filesystem::path& path) {
    auto status = fs.inspect(path);
    if (!status) return std::unexpected(status.error());
    if (*status && !is_regular(*status)) return std::unexpected(make_error_code(StagingErrc::destination_not_regular));
    return {};
}

void warn(const char* text, std::error_code error) {
    log()->warn("{} error_kind={} raw_os_error={}", text, error.message(),
                error.category() == std::generic_category() || error.category() == std::system_category()
                    ? std::to_string(error.value())
                    : std::string("none"));
}

}  // namespace

const std::error_category& staging_category() noexcept {
    static const StagingCategory category;
    return category;
}

std::error_code make_error_code(StagingErrc e) noexcept { return {static_cast<int>(e), staging_category()}; }

StagedExport::StagedExport(std::filesystem::path destination, std::filesystem::path dir, std::filesystem::path file,
                           core::FileSystem& fs)
    : destination_(std::move(destination)),
      staging_dir_(std::move(dir)),
      staging_file_(std::move(file)),
      fs_(&fs),
      armed_(true) {}

StagedExport::StagedExport(StagedExport&& other) noexcept
    : destination_(std::move(other.destination_)),
      staging_dir_(std::move(other.staging_dir_)),
      staging_file_(std::move(other.staging_file_)),
      fs_(other.fs_),
      armed_(std::exchange(other.armed_, false)) {}

StagedExport::~StagedExport() { cleanup(); }

void StagedExport::cleanup() noexcept {
    if (!armed_) return;
    const std::error_code removed = fs_->remove_tree(staging_dir_);
    if (!removed || removed == std::errc::no_such_file_or_directory) {
        armed_ = false;
        return;
    }
    warn("export staging cleanup failed", removed);
}

std::expected<StagedExport, std::error_code> StagedExport::create(const std::filesystem::path& destination,
                                                                  core::FileSystem* file_system) {
    core::FileSystem& fs = file_system != nullptr ? *file_system : core::FileSystem::real();
    const std::string name = destination.filename().string();
    if (name.empty()) return std::unexpected(make_error_code(StagingErrc::no_file_name));
    if (!single_normal_component(name)) return std::unexpected(make_error_code(StagingErrc::file_name_not_single));

    std::filesystem::path absolute = destination;
    if (!absolute.is_absolute()) {
        std::error_code error;
        const auto here = std::filesystem::current_path(error);
        if (error) return std::unexpected(error);
        absolute = here / destination;
    }
    if (auto checked = check_destination(fs, absolute); !checked) return std::unexpected(checked.error());
    const std::filesystem::path parent = absolute.parent_path();
    if (parent.empty() || parent == absolute) return std::unexpected(make_error_code(StagingErrc::no_parent));

    std::string file_name = "export";
    if (const std::string ext = absolute.extension().string(); !ext.empty()) {
        const std::string bare = ext.substr(1);
        if (utf16_units(bare) > kMaxExtensionUnits) {
            return std::unexpected(make_error_code(StagingErrc::extension_too_long));
        }
        file_name += "." + bare;
        if (!single_normal_component(file_name)) {
            return std::unexpected(make_error_code(StagingErrc::extension_unsafe));
        }
    }

    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    const core::UInt128 time = nanos > 0 ? static_cast<core::UInt128>(nanos) : 0;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::uint64_t counter = core::shared_sibling_counter().fetch_add(1);
        const std::string dir_name = ".morvane-export-" + hex(static_cast<std::uint32_t>(::getpid()), 8) + "-" +
                                     hex(time, 32) + "-" + hex(counter, 16);
        const std::filesystem::path dir = parent / dir_name;
        if (const std::error_code made = fs.make_directory(dir, 0777); made) {
            if (made == std::errc::file_exists) continue;
            return std::unexpected(made);
        }
        const std::filesystem::path file = dir / file_name;
        auto fd = fs.create_exclusive(file, 0666);
        if (fd) {
            if (const std::error_code closed = fs.close(*fd); closed) {
                fs.remove_tree(dir);
                return std::unexpected(closed);
            }
            return StagedExport(absolute, dir, file, fs);
        }
        if (const std::error_code removed = fs.remove_tree(dir); removed) {
            warn("export staging cleanup failed", removed);
        }
        if (fd.error() == std::errc::file_exists) continue;
        return std::unexpected(fd.error());
    }
    return std::unexpected(make_error_code(StagingErrc::names_exhausted));
}

std::expected<void, std::error_code> StagedExport::commit() && {
    StagedExport self(std::move(*this));  // dropped at the end whatever happens
    core::FileSystem& fs = *self.fs_;
    if (auto checked = check_destination(fs, self.destination_); !checked) return std::unexpected(checked.error());
    auto staged = fs.inspect(self.staging_file_);
    if (!staged) return std::unexpected(staged.error());
    if (!is_regular(*staged)) return std::unexpected(make_error_code(StagingErrc::staged_not_regular));

    const int fd = ::open(self.staging_file_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno_code());
    struct stat opened {};
    std::error_code flushed;
    if (::fstat(fd, &opened) != 0) {
        flushed = errno_code();
    } else if (!S_ISREG(opened.st_mode)) {
        flushed = make_error_code(StagingErrc::opened_not_regular);
    } else {
        flushed = fs.sync(fd);
    }
    const std::error_code closed = fs.close(fd);
    if (flushed) return std::unexpected(flushed);
    if (closed) return std::unexpected(closed);

    // Until the rename succeeds the staged file is ours to delete.
    struct DeleteOnDrop {
        core::FileSystem& fs;
        const std::filesystem::path& path;
        bool armed = true;
        ~DeleteOnDrop() {
            if (armed) fs.remove_file(path);
        }
    } guard{fs, self.staging_file_};
    if (const std::error_code moved = fs.rename(self.staging_file_, self.destination_); moved) {
        return std::unexpected(moved);
    }
    guard.armed = false;

    const std::error_code removed = fs.remove_tree(self.staging_dir_);
    if (!removed || removed == std::errc::no_such_file_or_directory) {
        self.armed_ = false;
    } else {
        warn("export committed but its staging directory could not be removed", removed);
    }
    return {};
}

}  // namespace morvane::render
