// The throwaway one-clip projects the media-preview workers render from: a media file as the
// only pool entry, shown whole on one video track from time 0, with the automatic canvas (so the
// canvas is the media's own frame size).
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "morvane/decoder/probe.hpp"
#include "morvane/models/project.hpp"

namespace morvane::desktop {

struct PreviewProject {
    models::Project project;
    models::Rational frame_rate;
    std::int64_t frame_count = 1;  // at least 1
};

// A still image runs five seconds at 1000/1; anything else at its probed rate for its probed
// frame count (at least one frame), keeping its sound. Fails with the model error's text.
std::expected<PreviewProject, std::string> preview_project(const std::string& name, const std::string& path,
                                                           const decoder::MediaProbe& probe);

// The same project with a stated rate and length, without sound: what a proxy re-encodes.
std::expected<PreviewProject, std::string> preview_project(const std::string& name, const std::string& path,
                                                           std::uint32_t width, std::uint32_t height,
                                                           models::Rational rate, std::int64_t frames, bool has_audio,
                                                           bool is_image);

}  // namespace morvane::desktop

#include <functional>
#include <memory>

#include "morvane/render/renderer.hpp"

namespace morvane::desktop {

// How a media-preview worker gets its own renderer: `render::Renderer::create` unless told
// otherwise. Called on the worker's thread.
using PreviewRendererFactory = std::function<std::expected<std::unique_ptr<render::Renderer>, render::RenderError>()>;

inline PreviewRendererFactory default_renderer_factory() {
    return [] { return render::Renderer::create(); };
}

}  // namespace morvane::desktop
