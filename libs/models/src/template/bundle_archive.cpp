#include "template/bundle_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <system_error>
#include <utility>

#include "morvane/core/json_read.hpp"

namespace morvane::models::templates {
namespace {

constexpr std::string_view kManifestName = "bundle.json";
constexpr std::string_view kTemplateName = "template.morvanet";
constexpr std::string_view kMediaFolder = "media";

std::string os_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

std::optional<std::vector<std::string>> plain_components(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::nullopt;
    std::vector<std::string> parts;
    bool first = true;
    for (std::size_t begin = 0; begin <= path.size();) {
        std::size_t end = path.find('/', begin);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(begin, end - begin);
        begin = end + 1;
        const bool leading = std::exchange(first, false);
        if (part.empty()) continue;
        if (part == ".") {
            // "./x" names the current folder explicitly, which no bundle entry may do.
            if (leading) return std::nullopt;
            continue;
        }
        if (part == "..") return std::nullopt;
        parts.emplace_back(part);
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

std::optional<std::vector<std::string>> accepted_entry_components(std::string_view path) {
    auto parts = plain_components(path);
    if (!parts) return std::nullopt;
    const bool single = parts->size() == 1;
    if ((single && ((*parts)[0] == kManifestName || (*parts)[0] == kTemplateName)) || (*parts)[0] == kMediaFolder) {
        return parts;
    }
    return std::nullopt;
}

bool is_manifest_path(std::string_view path) {
    const auto parts = plain_components(path);
    return parts && parts->size() == 1 && (*parts)[0] == kManifestName;
}

std::string unsafe_entry_text(std::string_view path) {
    return "bundle refused: unsafe entry path " + core::json::quote_for_message(path);
}

std::expected<BundleArchive, std::string> BundleArchive::open(const std::filesystem::path& path) {
    // A FIFO or a device is refused before a read could block.
    auto fd = core::open_regular_file(path.native());
    if (!fd) {
        return std::unexpected(fd.error() == core::kNotRegularFile ? std::string("not a regular file")
                                                                   : os_error_text(fd.error()));
    }
    archive* reader = archive_read_new();
    if (reader == nullptr) return std::unexpected(os_error_text(ENOMEM));
    // Tar alone, uncompressed; an empty file reads as an archive without entries.
    archive_read_support_format_tar(reader);
    archive_read_support_format_empty(reader);
    const int descriptor = fd->get();
    BundleArchive bundle(reader, std::move(*fd));
    if (archive_read_open_fd(reader, descriptor, kBlock) != ARCHIVE_OK) {
        return std::unexpected(bundle.reader_error("the bundle cannot be read"));
    }
    return bundle;
}

BundleArchive::BundleArchive(BundleArchive&& other) noexcept
    : reader_(std::exchange(other.reader_, nullptr)), fd_(std::move(other.fd_)) {}

BundleArchive& BundleArchive::operator=(BundleArchive&& other) noexcept {
    if (this != &other) {
        close();
        reader_ = std::exchange(other.reader_, nullptr);
        fd_ = std::move(other.fd_);
    }
    return *this;
}

BundleArchive::~BundleArchive() { close(); }

void BundleArchive::close() noexcept {
    if (reader_ != nullptr) archive_read_free(reader_);
    reader_ = nullptr;
    fd_.reset();
}

std::string BundleArchive::reader_error(std::string_view fallback) const {
    const char* text = archive_error_string(reader_);
    return text != nullptr ? std::string(text) : std::string(fallback);
}

std::expected<archive_entry*, std::string> BundleArchive::next() {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader_, &entry);
    if (status == ARCHIVE_EOF) return nullptr;
    if (status < ARCHIVE_WARN) return std::unexpected(reader_error("damaged archive entry"));
    return entry;
}

std::expected<std::string, std::string> BundleArchive::path(archive_entry* entry) const {
    const char* text = archive_entry_pathname(entry);
    if (text == nullptr) return std::unexpected(reader_error("the entry path cannot be read"));
    return std::string(text);
}

std::expected<std::size_t, std::string> BundleArchive::read_block(char* buffer, std::size_t size) {
    const la_ssize_t got = archive_read_data(reader_, buffer, size);
    if (got < 0) return std::unexpected(reader_error("damaged archive entry"));
    return static_cast<std::size_t>(got);
}

}  // namespace morvane::models::templates
