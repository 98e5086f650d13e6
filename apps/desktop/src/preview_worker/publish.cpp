#include "preview_worker/publish.hpp"

#include "morvane/core/utf8.hpp"
#include "morvane/core/log.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace morvane::desktop::publish {
namespace {

auto log() { return core::logger("morvane_desktop::preview_worker::publish"); }

bool is_present(const std::string& path) {
    // A NUL inside the text would make the system see a shorter, possibly existing, path.
    if (path.find('\0') != std::string::npos) {
        return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

MissingMedia collect_missing_media(const models::Project& project) {
    MissingMedia missing;
    for (const auto& [id, source] : project.media_pool) {
        if (!is_present(source.path)) {
            missing.insert(id);
        }
    }
    return missing;
}

}  // namespace morvane::desktop::publish

namespace morvane::desktop::publish {

namespace {

// What a clip measured last time: the size follows from the content and the canvas size alone, so
// an unchanged clip is not laid out again (a title's layout costs far more than the comparison).
struct Measured {
    models::Generator generator;
    models::CanvasSize canvas;
    std::optional<engine::GeneratedSize> size;
};

}  // namespace

MeasuredSizes measure_generated_clips(const models::Project& project, engine::Renderer& renderer) {
    // Publishing runs on the thread that owns the engine, so each such thread keeps its own record.
    thread_local std::map<models::ClipId, Measured> previous;
    std::map<models::ClipId, Measured> current;
    MeasuredSizes sizes;
    const models::CanvasSize canvas = project.canvas_size();
    for (const models::TrackId id : project.timeline.order) {
        const models::Track* track = project.timeline.track(id);
        if (track == nullptr) {
            continue;
        }
        for (const auto& [clip_id, clip] : track->clips) {
            const models::Generator* generator = clip.content.generated();
            if (generator == nullptr) {
                continue;
            }
            auto known = previous.find(clip_id);
            std::optional<engine::GeneratedSize> size;
            if (known != previous.end() && known->second.canvas == canvas && known->second.generator == *generator) {
                size = known->second.size;
                current.emplace(clip_id, std::move(known->second));
            } else {
                size = renderer.measure_generated(*generator, canvas.width, canvas.height, 0);
                current.emplace(clip_id, Measured{*generator, canvas, size});
            }
            if (size) {
                sizes.emplace(clip_id, *size);
            }
        }
    }
    previous = std::move(current);
    return sizes;
}

std::string lossy_text(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            text += bytes[i++];
            continue;
        }
        const core::Utf8Sequence step = core::utf8_sequence(bytes.data() + i, bytes.size() - i);
        if (step.length != 0) {
            text.append(bytes, i, step.length);
            i += step.length;
        } else {
            text += "\xEF\xBF\xBD";
            i += std::max<std::size_t>(step.bad, 1);
        }
    }
    return text;
}

ProjectionSnapshot snapshot(engine::Engine& engine) {
    ProjectionSnapshot snap{.project = engine.project()};
    snap.measured = measure_generated_clips(engine.project(), engine.renderer());
    snap.missing = collect_missing_media(engine.project());
    snap.can_undo = !engine.history().undo_steps().empty();
    snap.can_redo = !engine.history().redo_steps().empty();
    snap.dirty = !engine.is_saved();
    if (const auto& path = engine.project_path()) {
        snap.has_file = true;
        snap.file_path = lossy_text(path->string());
        snap.file_name = lossy_text(path->stem().string());
    }
    return snap;
}

void publish_projection(engine::Engine& engine, const UiLink& link) {
    ProjectionSnapshot snap = snapshot(engine);
    if (link.mixer) {
        // A mixer that has gone takes nothing; that is not worth a line.
        (void)link.mixer->send(MixerSetProject{std::make_unique<models::Project>(snap.project)});
    }
    if (auto posted = link.ui->projection(std::move(snap)); !posted) {
        log()->error("failed to publish project projection to UI: {}", posted.error());
    }
}

void bump_session_epoch(const UiLink& link) {
    if (auto posted = link.ui->bump_session_epoch(); !posted) {
        log()->error("failed to bump session epoch: {}", posted.error());
    }
}

void publish_session_error(const UiLink& link, std::string text) {
    if (auto posted = link.ui->session_error(std::move(text)); !posted) {
        log()->error("failed to publish session error: {}", posted.error());
    }
}

}  // namespace morvane::desktop::publish

namespace morvane::desktop {

void notify_strip_media(const UiLink& link, models::MediaId media, std::filesystem::path path) {
    if (link.strips) {
        (void)link.strips->send(StripCommand{StripCommand::Register{media, std::move(path)}});
    }
}

void notify_strip_proxy(const UiLink& link, models::MediaId media, std::filesystem::path proxy) {
    if (link.strips) {
        (void)link.strips->send(StripCommand{StripCommand::SwitchToProxy{media, std::move(proxy)}});
    }
}

}  // namespace morvane::desktop
