// Reading a bundle's tar archive entry by entry, and the rule of which entry paths a bundle may
// hold. The archive library only reads here; writing files is the installer's own code.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/core/unique_fd.hpp"

struct archive;
struct archive_entry;

namespace morvane::models::templates {

// The components of an entry path when every one of them is a plain name: repeated separators,
// a trailing separator and a "." after the first component are dropped; a root, a leading ".",
// a ".." or an empty path give nothing.
std::optional<std::vector<std::string>> plain_components(std::string_view path);

// Whether an entry path is one a bundle may hold: "bundle.json", "template.morvanet", or
// "media" and plain names below it. Gives the components the entry is extracted at.
std::optional<std::vector<std::string>> accepted_entry_components(std::string_view path);

bool is_manifest_path(std::string_view path);

// "bundle refused: unsafe entry path \"../evil\""
std::string unsafe_entry_text(std::string_view path);

// One pass over the archive in entry order, through an 8 KiB read buffer. Errors are the
// operating system's or the archive reader's texts.
class BundleArchive {
public:
    // Opens the bundle file; anything but a regular file is refused before it is read.
    static std::expected<BundleArchive, std::string> open(const std::filesystem::path& path);

    BundleArchive(BundleArchive&&) noexcept;
    BundleArchive& operator=(BundleArchive&&) noexcept;
    ~BundleArchive();

    // The next entry, nothing at the end of the archive.
    std::expected<archive_entry*, std::string> next();

    // The current entry's path as stored.
    std::expected<std::string, std::string> path(archive_entry* entry) const;

    // Hands the current entry's contents to `sink` in pieces; stops with the sink's error text
    // when it returns one.
    template <class Sink>
    std::expected<void, std::string> read_contents(Sink&& sink) {
        char buffer[kBlock];
        for (;;) {
            auto got = read_block(buffer, sizeof buffer);
            if (!got) return std::unexpected(std::move(got.error()));
            if (*got == 0) return {};
            if (auto accepted = sink(std::string_view(buffer, *got)); !accepted) {
                return std::unexpected(std::move(accepted.error()));
            }
        }
    }

private:
    static constexpr std::size_t kBlock = 8192;

    BundleArchive(archive* reader, core::UniqueFd fd) noexcept : reader_(reader), fd_(std::move(fd)) {}
    std::expected<std::size_t, std::string> read_block(char* buffer, std::size_t size);
    std::string reader_error(std::string_view fallback) const;
    void close() noexcept;

    archive* reader_ = nullptr;
    core::UniqueFd fd_;
};

}  // namespace morvane::models::templates
