#include "morvane/engine/renderer.hpp"

namespace morvane::engine {
namespace {

RenderError draws_nothing() { return RenderError{"unsupported: this renderer draws no frames"}; }

}  // namespace

std::expected<void, RenderError> Renderer::render_frame_into_fitted(const models::Project&, models::RationalTime,
                                                                    std::uint32_t, std::uint32_t,
                                                                    const RenderOverrides&, bool, core::RgbaImage&) {
    return std::unexpected(draws_nothing());
}

std::expected<core::RgbaImage, RenderError> Renderer::render_frame(const models::Project&, models::RationalTime,
                                                                   std::uint32_t, std::uint32_t,
                                                                   const RenderOverrides&) {
    return std::unexpected(draws_nothing());
}

std::expected<std::optional<GestureSprites>, RenderError> Renderer::render_gesture_sprites(
    const models::Project&, models::RationalTime, models::ClipId, std::uint32_t, std::uint32_t) {
    return std::unexpected(draws_nothing());
}

std::optional<GeneratedSize> Renderer::measure_generated(const models::Generator&, std::uint32_t, std::uint32_t,
                                                         std::int64_t) {
    return std::nullopt;
}

}  // namespace morvane::engine
