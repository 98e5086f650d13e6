// What the engine needs of the renderer it owns: cache control, proxy switching and the export
// of the whole project. The scene renderer implements it; the engine never draws by itself.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>

#include "morvane/engine/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

// Every call happens on the thread that owns the engine.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Empties every per-media cache (the project was replaced).
    virtual void reset_caches() = 0;
    // Drops every decoder, image and proxy association held for the media, so the next render
    // opens its file anew.
    virtual void forget_media(models::MediaId media) = 0;
    // With proxies off, renders read the media files themselves. Starts switched on.
    virtual void set_use_proxies(bool use) = 0;
    virtual void bind_proxy(models::MediaId media, const std::filesystem::path& proxy) = 0;
    virtual void unbind_proxy(models::MediaId media) = 0;
    // The whole timeline into one MP4 file at the canvas size and the timeline's frame rate;
    // the number of frames written.
    virtual std::expected<std::uint64_t, RenderError> export_project(const models::Project& project,
                                                                     const std::filesystem::path& path) = 0;
};

// Builds the renderer of the engine's thread; fails when no usable GPU device exists.
using RendererFactory = std::function<std::expected<std::unique_ptr<Renderer>, RenderError>()>;

}  // namespace morvane::engine
