#include "morvane/render/export.hpp"

#include <pthread.h>

#include <chrono>
#include <algorithm>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "bounded_queue.hpp"
#include "image_target_sink.hpp"
#include "morvane/core/int128.hpp"
#include "morvane/core/log.hpp"
#include "morvane/render/export_audio.hpp"
#include "morvane/render/renderer.hpp"
#include "morvane/render/resolve.hpp"
#include "morvane/render/transactional_file.hpp"

namespace morvane::render {
namespace {

// Frames in flight between the renderer and the encoder: enough to keep both busy, few enough
// that memory does not grow with the length of the export.
constexpr std::size_t kFramesInFlight = 3;

// Compositing a frame keeps about two cores busy, so a long export renders on two lanes, each
// with a renderer of its own, beside the encoder's threads. A short one keeps to the caller's.
std::size_t render_lanes(std::uint64_t total) {
    if (total < 90) return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(cores / 5, 1, 2);
}

std::uint32_t even_side(std::uint32_t side) noexcept {
    const std::uint32_t even = side & ~1u;
    return even < 3 ? 2 : even;
}

struct RenderedFrame {
    std::uint64_t index = 0;
    core::RgbaImage image;
};

// The encoder side of the pipeline: colour conversion and video encoding, then the frame's audio
// block mixed and encoded. Runs on its own thread; the first failure stops it.
struct EncodeStage {
    encoder::VideoEncoder& encoder;
    const ExportSettings& settings;
    std::optional<MixPlan> plan;
    std::vector<std::unique_ptr<detail::BoundedQueue<RenderedFrame>>>& lanes;  // frame n comes from lane n mod size
    detail::BoundedQueue<core::RgbaImage>& spare;
    std::optional<RenderError> failure;
    std::vector<float> samples;
    std::uint64_t encoded = 0;

    void run() {
        for (std::uint64_t n = 0;; ++n) {
            auto frame = lanes[n % lanes.size()]->pop();
            if (!frame) return;
            if (auto done = encode(*frame); !done) {
                failure = std::move(done.error());
                for (auto& lane : lanes) lane->close();
                return;
            }
            spare.try_push(std::move(frame->image));
            ++encoded;
        }
    }

    std::expected<void, RenderError> encode(RenderedFrame& frame) {
        decoder::VideoFrame video;
        video.width = frame.image.width;
        video.height = frame.image.height;
        video.format = decoder::PixelFormat::Rgba8;
        video.timestamp =
            models::RationalTime{static_cast<std::int64_t>(frame.index), models::Rational{settings.num, settings.den}};
        const std::uint64_t rows = frame.image.height;
        video.pixels = std::vector<decoder::Plane>{
            decoder::Plane{std::move(frame.image.data), std::uint64_t{frame.image.width} * 4, rows}};
        auto written = encoder.write_frame(video);
        // The pixels go back to the pool whatever happened.
        frame.image.data = std::move(std::get<std::vector<decoder::Plane>>(video.pixels).front().data);
        if (!written) return std::unexpected(RenderError(RenderError::Encode{written.error()}));
        if (!plan) return {};

        std::int64_t start = 0;
        std::int64_t end = 0;
        if (settings.num > 0 && settings.den > 0) {
            start = audio_block_start(frame.index, settings.num, settings.den);
            end = audio_block_start(frame.index + 1, settings.num, settings.den);
        }
        samples.assign(2 * static_cast<std::size_t>(std::max<std::int64_t>(end - start, 0)), 0.0f);
        if (auto mixed = plan->mix_block(start, samples); !mixed) return std::unexpected(RenderError(mixed.error()));
        auto wrote = encoder.write_audio(samples, models::RationalTime{start, models::Rational{kMixRate, 1}});
        if (!wrote) {
            if (wrote.error().kind() == encoder::EncodeError::Kind::Unsupported) {
                plan.reset();  // the encoder has no audio track: the video goes on alone
                return {};
            }
            return std::unexpected(RenderError(RenderError::Encode{wrote.error()}));
        }
        return {};
    }
};

// Starts a named thread; a thread the system refuses is an error value.
std::expected<std::jthread, RenderError> start_thread(const char* name, std::function<void()> body) {
    try {
        std::jthread thread(std::move(body));
        ::pthread_setname_np(thread.native_handle(), name);
        return thread;
    } catch (const std::system_error& e) {
        return std::unexpected(RenderError(RenderError::Io{e.code()}));
    }
}

class SilentProgress final : public ExportProgress {
public:
    bool report(std::uint64_t, std::uint64_t) override { return true; }
};

auto job_log() { return core::logger("morvane_desktop::preview_worker::export"); }

// The export thread's progress: stops on cancel, posts at most one status per 100 ms, and always
// the first and the last.
class JobProgress final : public ExportProgress {
public:
    JobProgress(const ExportJob& job) : job_(job), last_(std::chrono::steady_clock::now()) {}
    bool report(std::uint64_t done, std::uint64_t total) override {
        if (job_.cancel && job_.cancel->load()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (done != total && reported_ && now - last_ < std::chrono::milliseconds(100)) return true;
        reported_ = true;
        last_ = now;
        if (job_.post) job_.post(ExportStatus{"", done, total, true, false, false});
        return true;
    }

private:
    const ExportJob& job_;
    bool reported_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

std::uint64_t export_frame_count(const models::Project& project, std::int32_t num, std::int32_t den) noexcept {
    const models::RationalTime duration = project.timeline.duration();
    const std::int64_t tn = project.timeline.frame_rate.num;
    const std::int64_t td = project.timeline.frame_rate.den;
    if (tn <= 0 || td <= 0 || num <= 0 || den <= 0 || duration.value <= 0) return 0;
    if (tn == num && td == den) return static_cast<std::uint64_t>(duration.value);
    using U = core::UInt128;
    const U ticks = static_cast<U>(duration.value);
    const U divisor = static_cast<U>(tn) * static_cast<U>(den);
    const U total = (ticks * static_cast<U>(td) * static_cast<U>(num) + divisor / 2) / divisor;
    return total > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(total);
}

std::int64_t audio_block_start(std::uint64_t n, std::int32_t num, std::int32_t den) noexcept {
    if (num <= 0 || den <= 0) return 0;
    const auto v = static_cast<core::UInt128>(n) * static_cast<unsigned>(den) * kMixRate / static_cast<unsigned>(num);
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    return v > static_cast<core::UInt128>(kMax) ? kMax : static_cast<std::int64_t>(v);
}

encoder::EncoderConfig encoder_config(const models::Project& project, std::uint32_t width, std::uint32_t height,
                                      std::int32_t num, std::int32_t den) {
    encoder::EncoderConfig config;
    if (MixPlan::build(project)) config.audio = encoder::AudioConfig{kMixRate, kMixChannels};
    config.width = width;
    config.height = height;
    config.frame_rate = models::Rational{num, den};
    return config;
}

std::expected<std::uint64_t, RenderError> encode_frames(Renderer& renderer, const models::Project& project,
                                                        encoder::VideoEncoder& encoder, const ExportSettings& settings,
                                                        ExportProgress& progress) {
    const std::uint64_t total = export_frame_count(project, settings.num, settings.den);
    const models::CanvasSize canvas = project.canvas_size();
    const bool fitted = canvas.width != settings.width || canvas.height != settings.height;
    const std::size_t lanes = render_lanes(total);

    std::vector<std::unique_ptr<detail::BoundedQueue<RenderedFrame>>> rendered;
    for (std::size_t k = 0; k < lanes; ++k) {
        rendered.push_back(std::make_unique<detail::BoundedQueue<RenderedFrame>>(kFramesInFlight));
    }
    detail::BoundedQueue<core::RgbaImage> spare(lanes * kFramesInFlight + 2);
    EncodeStage stage{encoder, settings, MixPlan::build(project), rendered, spare, std::nullopt, {}};

    // Frame n is rendered by lane n mod lanes; lane 0 is the caller's renderer on this thread,
    // every other lane a renderer of its own on a thread of its own. A lane renders frame n only
    // once progress has been told of it, so a cancel stops every lane at the same frame.
    std::atomic<std::uint64_t> allowed{0};
    std::atomic<bool> stop{false};
    std::mutex failures_mutex;
    std::vector<std::pair<std::uint64_t, RenderError>> failures;
    auto fail = [&](std::uint64_t n, RenderError error) {
        {
            std::lock_guard lock(failures_mutex);
            failures.emplace_back(n, std::move(error));
        }
        stop = true;
        allowed.notify_all();
        for (auto& lane : rendered) lane->close();
    };
    auto halt = [&] {
        stop = true;
        allowed.notify_all();
    };
    auto render_lane = [&](Renderer& lane_renderer, std::size_t k) {
        for (std::uint64_t n = k; n < total; n += lanes) {
            if (k == 0) {
                // The lead lane tells progress of its frame and of the ones the others render beside it.
                for (std::uint64_t m = n; m < std::min(total, n + lanes) && !stop; ++m) {
                    if (!progress.report(m, total)) return fail(m, RenderError(RenderError::ExportCancelled{}));
                    allowed = m + 1;
                    allowed.notify_all();
                }
            }
            while (!stop) {
                const std::uint64_t seen = allowed.load();
                if (seen > n) break;
                allowed.wait(seen);
            }
            if (stop) return;
            core::RgbaImage image = spare.try_pop().value_or(core::RgbaImage{});
            const models::RationalTime time{static_cast<std::int64_t>(n), models::Rational{settings.num, settings.den}};
            auto scene = resolve_scene(project, time);
            if (!scene) return fail(n, RenderError(std::move(scene.error())));
            if (fitted) scene->fit_to(settings.width, settings.height);
            detail::ImageTargetSink sink(image);
            if (auto drawn = lane_renderer.render_scene_into(project, *scene, sink, false); !drawn) {
                return fail(n, std::move(drawn.error()));
            }
            if (!rendered[k]->push(RenderedFrame{n, std::move(image)})) return halt();  // the encoder stopped
        }
        rendered[k]->close();
    };

    auto encoding = start_thread("morvane-encode", [&stage] { stage.run(); });
    if (!encoding) return std::unexpected(encoding.error());
    std::vector<std::jthread> helpers;
    for (std::size_t k = 1; k < lanes; ++k) {
        auto helper = start_thread("morvane-render", [&, k] {
            auto own = Renderer::create();
            if (!own) return fail(k, std::move(own.error()));
            render_lane(**own, k);
        });
        if (!helper) {
            fail(k, std::move(helper.error()));
            break;
        }
        helpers.push_back(std::move(*helper));
    }
    // Lane 0 has told progress of every frame when it ends well, so no lane waits after it.
    if (!stop) render_lane(renderer, 0);
    helpers.clear();  // joins
    for (auto& lane : rendered) lane->close();
    encoding->join();
    if (stage.failure) return std::unexpected(std::move(*stage.failure));
    if (!failures.empty()) {
        auto first = std::min_element(failures.begin(), failures.end(),
                                      [](const auto& a, const auto& b) { return a.first < b.first; });
        return std::unexpected(std::move(first->second));
    }
    // A frame that never reached the encoder must not end as a shorter file reported as saved.
    if (stage.encoded != total) {
        return std::unexpected(RenderError::unsupported("the export stopped after " + std::to_string(stage.encoded) +
                                                        " of " + std::to_string(total) + " frames"));
    }
    if (auto finished = encoder.finish(); !finished) {
        return std::unexpected(RenderError(RenderError::Encode{finished.error()}));
    }
    progress.report(total, total);
    return total;
}

std::expected<std::uint64_t, RenderError> export_project(Renderer& renderer, const models::Project& project,
                                                         const std::filesystem::path& destination,
                                                         const ExportSettings& requested, ExportProgress& progress) {
    ExportSettings settings = requested;
    settings.width = even_side(requested.width);
    settings.height = even_side(requested.height);
    // An empty timeline would replace the destination with a video of nothing.
    if (export_frame_count(project, settings.num, settings.den) == 0) {
        return std::unexpected(RenderError::unsupported("the timeline is empty: there is nothing to export"));
    }
    auto staged = StagedExport::create(destination);
    if (!staged) return std::unexpected(RenderError(RenderError::Io{staged.error()}));
    const auto config = encoder_config(project, settings.width, settings.height, settings.num, settings.den);
    std::uint64_t frames = 0;
    {
        auto opened = encoder::open_encoder(staged->staging_file().string(), config);
        if (!opened) return std::unexpected(RenderError(RenderError::Encode{opened.error()}));
        auto encoded = encode_frames(renderer, project, **opened, settings, progress);
        if (!encoded) return std::unexpected(std::move(encoded.error()));
        frames = *encoded;
    }  // the encoder closes its file before the commit
    if (auto committed = std::move(*staged).commit(); !committed) {
        return std::unexpected(RenderError(RenderError::Io{committed.error()}));
    }
    return frames;
}

std::expected<std::uint64_t, RenderError> export_canvas(Renderer& renderer, const models::Project& project,
                                                        const std::filesystem::path& destination) {
    const models::CanvasSize canvas = project.canvas_size();
    SilentProgress progress;
    return export_project(
        renderer, project, destination,
        ExportSettings{canvas.width, canvas.height, project.timeline.frame_rate.num, project.timeline.frame_rate.den},
        progress);
}

void run_job(ExportJob job) {
    const std::string path = job.destination.string();
    job_log()->info("export job started path={} size=({}, {})", path, job.settings.width, job.settings.height);
    JobProgress progress(job);
    std::expected<std::uint64_t, RenderError> result = [&]() -> std::expected<std::uint64_t, RenderError> {
        auto renderer = Renderer::create();
        if (!renderer) return std::unexpected(std::move(renderer.error()));
        return export_project(**renderer, job.project, job.destination, job.settings, progress);
    }();
    ExportStatus status;
    if (result) {
        const std::uint32_t width = even_side(job.settings.width);
        const std::uint32_t height = even_side(job.settings.height);
        job_log()->info("export job finished frames={} width={} height={} path={}", *result, width, height, path);
        status = ExportStatus{"Saved " + std::to_string(width) + "\u00d7" + std::to_string(height) + ", " +
                                  std::to_string(*result) + " frames to " + path,
                              *result,
                              *result,
                              false,
                              true,
                              false};
    } else if (result.error().get_if<RenderError::ExportCancelled>() != nullptr) {
        job_log()->info("export job cancelled path={}", path);
        status = ExportStatus{"Export cancelled", 0, 0, false, false, true};
    } else {
        const std::string text = result.error().message();
        job_log()->error("export job failed: {} path={}", text, path);
        status = ExportStatus{"Export failed: " + text, 0, 0, false, false, true};
    }
    if (job.post) job.post(std::move(status));
    if (job.running) job.running->exchange(false);
}

}  // namespace morvane::render
