// Scene resolution: what the timeline shows at one time, as a Scene of layers bottom first. Pure
// computation over a project the caller holds (a snapshot on any thread); nothing is cached and
// the project is never changed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "morvane/engine/engine.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/scene.hpp"

namespace morvane::render {

// The live values of one clip each that resolution uses instead of the stored ones: the engine's
// transform, preview (generator) and look overrides. Empty for every caller but the engine.
using SceneOverrides = engine::RenderOverrides;

// A time at any rate as a tick of the timeline at `timeline_rate`: the nearest tick, halves away
// from zero; 0 when either rate is unusable.
std::int64_t timeline_tick(models::RationalTime time, models::Rational timeline_rate) noexcept;

// Each enabled, non-audio lane adds at most one layer, in lane order. Errors: a transition naming
// a clip its lane lacks ("unknown clip: …"), a clip at another rate, a time overflow. No partial
// scene is ever returned.
std::expected<Scene, models::ModelError> resolve_scene(const models::Project& project, models::RationalTime time,
                                                       const SceneOverrides& overrides = {});

struct SceneSplit {
    std::vector<SceneLayer> below;
    SceneLayer layer;
    std::vector<SceneLayer> above;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Rgba background{};
};

// The scene with the clip at the canvas centre, unscaled and unturned, split into the layers
// below it, its own layer and those above; none when the clip shows no plain layer at the time or
// an adjustment layer lies above it.
std::expected<std::optional<SceneSplit>, models::ModelError> split_scene_at_clip(const models::Project& project,
                                                                                 models::RationalTime time,
                                                                                 models::ClipId clip);

// Where a generated layer goes and how it looks, as its clip's transform and look give it.
struct LayerPlacement {
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    float scale = 1.0f;
    float rotation = 0.0f;  // radians
    float opacity = 1.0f;
    std::array<float, 4> uv{0, 0, 1, 1};
    std::optional<Grade> grade;
    std::optional<LayerLut> lut;
    std::vector<ResolvedEffect> effects;
};

// The layer of generated content on a canvas of that size at a clip-local tick (sizes stored for
// a 1080-pixel-high canvas are scaled to it); none when the content draws nothing.
std::optional<SceneLayer> resolve_generated_layer(const models::Generator& generator, std::uint32_t canvas_width,
                                                  std::uint32_t canvas_height, std::int64_t local_tick,
                                                  double local_seconds, LayerPlacement placement);

}  // namespace morvane::render
