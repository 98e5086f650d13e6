// A renderer that draws nothing, for benchmarks of the edit engine: rendering is not measured.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "morvane/engine/engine.hpp"

namespace morvane::bench {

class IdleRenderer final : public engine::Renderer {
public:
    void reset_caches() override {}
    void forget_media(models::MediaId) override {}
    void set_use_proxies(bool) override {}
    void bind_proxy(models::MediaId, const std::filesystem::path&) override {}
    void unbind_proxy(models::MediaId) override {}
    std::expected<std::uint64_t, engine::RenderError> export_project(const models::Project&,
                                                                     const std::filesystem::path&) override {
        return 0;
    }
};

inline engine::RendererFactory idle_renderer() {
    return []() -> std::expected<std::unique_ptr<engine::Renderer>, engine::RenderError> {
        return std::make_unique<IdleRenderer>();
    };
}

}  // namespace morvane::bench
