// The export: the whole timeline of a project snapshot into one MP4 file (H.264, and AAC 48 kHz
// stereo when a clip is audible), staged beside the destination and moved over it only when
// complete. Rendering, colour conversion with encoding, and the audio mix run as a pipeline with a
// few frames in flight. Also the PNG conversions the assistant uses.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "morvane/core/image.hpp"
#include "morvane/encoder/encoder.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/error.hpp"

namespace morvane::render {

class Renderer;

struct ExportSettings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t num = 30;  // frames per second = num / den
    std::int32_t den = 1;
};

// What the export thread posts to the UI.
struct ExportStatus {
    std::string message;  // empty while running
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    bool running = false;
    bool succeeded = false;
    bool failed = false;
    bool operator==(const ExportStatus&) const = default;
};

// Told before every frame and once at the end; answers false to stop.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual bool report(std::uint64_t done, std::uint64_t total) = 0;
};

// Frames of the whole timeline at num/den: the timeline's duration rescaled, half away from zero;
// 0 when a rate has a non-positive part.
std::uint64_t export_frame_count(const models::Project& project, std::int32_t num, std::int32_t den) noexcept;

// The 48 kHz sample frame where video frame n starts at num/den (saturated; 0 for a bad rate).
std::int64_t audio_block_start(std::uint64_t n, std::int32_t num, std::int32_t den) noexcept;

// The encoder settings of a project at that size and rate: audio exactly when a clip is audible.
encoder::EncoderConfig encoder_config(const models::Project& project, std::uint32_t width, std::uint32_t height,
                                      std::int32_t num, std::int32_t den);

// Renders, mixes and encodes every frame into an open encoder and finishes it; the number of
// frames written. The caller owns the encoder. Renderer's thread.
std::expected<std::uint64_t, RenderError> encode_frames(Renderer& renderer, const models::Project& project,
                                                        encoder::VideoEncoder& encoder, const ExportSettings& settings,
                                                        ExportProgress& progress);

// Stages the destination, encodes every frame at the even size and commits; the frames written.
// An empty timeline is refused before anything is staged, so an existing file is never replaced
// by an empty video. Renderer's thread.
std::expected<std::uint64_t, RenderError> export_project(Renderer& renderer, const models::Project& project,
                                                         const std::filesystem::path& destination,
                                                         const ExportSettings& settings, ExportProgress& progress);

// At the canvas size and the timeline's frame rate, never stopping, posting nothing.
std::expected<std::uint64_t, RenderError> export_canvas(Renderer& renderer, const models::Project& project,
                                                        const std::filesystem::path& destination);

// One export, moved into its own thread.
struct ExportJob {
    std::filesystem::path destination;
    models::Project project;
    ExportSettings settings;  // even already
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<bool>> running;
    std::function<void(ExportStatus)> post;  // hands a status to the UI loop, in order
};

// The export thread's body: its own renderer, the export, the log lines and the final status,
// then the running flag cleared.
void run_job(ExportJob job);

// PNG bytes of the first frame as RGBA; refuses pictures beyond 2048 x 2048 (4,194,304 pixels).
std::expected<core::RgbaImage, RenderError> decode_png(std::span<const std::uint8_t> bytes);
// An RGBA image as PNG bytes (8-bit RGBA).
std::expected<std::vector<std::uint8_t>, RenderError> encode_png(const core::RgbaImage& image);

}  // namespace morvane::render
