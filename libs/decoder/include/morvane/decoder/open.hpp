// Opening a media file for the media library safely: the path is checked as UTF-8, only a
// regular file is read (a FIFO, device or folder is refused at once, never waited on), and the
// path never reaches the library as a URL it could interpret (no "concat:", "http:" and the like).
#pragma once

#include "morvane/decoder/error.hpp"
#include "morvane/decoder/rational_time.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::decoder {

// Starts the media library once per process (later calls return at once); it is never shut
// down. Every entry point that opens media calls it first. Any thread.
void ensure_media_framework();

// An open, demuxable media file: the container is recognised and its streams are known.
// Move-only; closing releases the library's context and the descriptor. One thread at a time.
class MediaFile {
public:
    // Two attempts: a reader of our own over a descriptor we opened (regular files only), then
    // the library's local-file protocol with every other protocol refused. Errors:
    // Open "path is not valid UTF-8"; Open "{path}: not a regular file";
    // Unsupported "Media Foundation does not recognize this container format";
    // Open "byte-stream open failed (...); URL open failed (...)".
    static std::expected<MediaFile, DecodeError> open(std::string_view path);

    MediaFile(MediaFile&&) noexcept;
    MediaFile& operator=(MediaFile&&) noexcept;
    ~MediaFile();

    const std::string& path() const noexcept;

    // Index of the first video stream (cover pictures do not count) or audio stream, if any.
    std::optional<int> first_video_stream() const noexcept;
    std::optional<int> first_audio_stream() const noexcept;

    // The library's own state, for this library's sources only (see src/media_file_impl.hpp).
    struct Impl;
    Impl& impl() noexcept { return *impl_; }
    const Impl& impl() const noexcept { return *impl_; }

private:
    explicit MediaFile(std::unique_ptr<Impl> impl) noexcept;
    std::unique_ptr<Impl> impl_;
};

// The presentation duration in 100-ns units; when the container gives none (or 0), the MP4 box
// walk of the same file; nothing when neither knows it.
std::optional<RationalTime> media_duration(const MediaFile& file);

}  // namespace morvane::decoder
