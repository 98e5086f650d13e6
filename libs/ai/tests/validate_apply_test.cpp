// What the checks lower is what the engine carries out: accepted calls applied one after another
// to a real engine over the shared project, and a call refused once the project has changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morvane/engine/engine.hpp"
#include "morvane/render/renderer.hpp"
#include "validate_fixture.hpp"

namespace morvane::ai {
namespace {

using namespace testing;

struct Step {
    std::string tool;
    std::string arguments;
};

// Validates against the engine's project as it stands, then applies; the applied change's text.
std::string validate_and_apply(engine::Engine& engine, const Step& step) {
    auto lowered = validate_command(call(step.tool, step.arguments), engine.project());
    if (!lowered) return "rejected: " + lowered.error();
    auto applied = engine.apply(*std::move(lowered));
    return applied ? engine::to_string(*applied) : "engine refused: " + applied.error().message();
}

TEST(ValidateApply, LoweredCommandsApplyToTheEngine) {
    auto engine = engine::Engine::with_project(16, fixture(), render::Renderer::factory());
    ASSERT_TRUE(engine.has_value()) << engine.error().message();

    const std::vector<Step> steps = {
        {"add_track", R"({"kind": "audio", "name": "Effects"})"},
        {"set_clip_transform", R"({"clip": 5, "opacity": 0.5})"},
        {"set_clip_crop", R"({"clip": 5, "left": 0.1, "flip_h": true})"},
        {"add_effect", R"({"clip": 5, "effect": "gaussian_blur"})"},
        {"set_effect_param", R"({"clip": 5, "index": 0, "param": "radius", "value": 64})"},
        {"set_param_keyframe", R"({"clip": 5, "param": "position", "at": 3, "position": [0.1, 0.2]})"},
        {"set_param_constant", R"({"clip": 5, "param": "rotation", "value": 45})"},
        {"set_clip_speed", R"({"clip": 13, "speed": 0.5})"},
        {"set_speed_curve", R"({"clip": 5, "preset": "ramp_up"})"},
        {"set_clip_pitch", R"({"clip": 12, "preserve_pitch": false})"},
        {"set_clip_audio", R"({"clip": 12, "volume": 10, "fade_in": 2, "fade_out": 0.5})"},
        {"set_denoise", R"({"clip": 12, "denoise": true})"},
        {"set_audio_role", R"({"clip": 12, "role": "music"})"},
        {"set_clip_mask", R"({"clip": 5, "mask": {"kind": "circle", "feather": 0.2}})"},
        {"set_clip_chroma", R"({"clip": 5, "chroma": {"rgb": [0, 255, 0], "strength": 0.5}})"},
        {"set_clip_stabilize", R"({"clip": 5, "level": "smooth"})"},
        {"set_clip_filter", R"({"clip": 9, "filter": {"id": "noir"}})"},
        {"set_clip_adjustments", R"({"clip": 9, "brightness": 0.5})"},
        {"set_clip_animation", R"({"clip": 8, "slot": "combo", "animation": "typewriter"})"},
        {"set_generator",
         R"({"clip": 10, "generator": {"type": "shape", "shape": "ellipse", "rgba": [1, 2, 3, 255]}})"},
        {"add_generated",
         R"({"track": 3, "generator": {"type": "text", "content": "End"}, "start": 10, "duration": 1})"},
        {"split_clip", R"({"clip": 9, "at": 3})"},
        {"shift_clips", R"({"track": 4, "from": 5.5, "delta": 1})"},
        {"add_marker", R"({"at": 0.5, "name": "Cue"})"},
        {"set_marker", R"({"marker": 1, "name": ""})"},
        {"set_canvas", R"({"background": [0, 0, 0]})"},
        {"set_track_muted", R"({"track": 2, "muted": true})"},
        {"add_clip", R"({"track": 1, "media": 3, "source_start": 0, "source_duration": 1, "start": 8})"},
    };
    for (const Step& step : steps) {
        const std::string outcome = validate_and_apply(*engine, step);
        EXPECT_EQ(outcome.rfind("Edited", 0), 0u) << step.tool << " " << step.arguments << ": " << outcome;
    }

    // Sound is extracted once; afterwards the clip has a companion and the same call is refused.
    const auto placed = engine->project().timeline.track(kMain)->clip_at({192, k24});
    ASSERT_TRUE(placed.has_value() && *placed != nullptr);
    const std::string clip = std::to_string((*placed)->id.value);
    const Step extract{"extract_audio", R"({"clip": )" + clip + R"(, "track": 2})"};
    EXPECT_EQ(validate_and_apply(*engine, extract).rfind("Edited", 0), 0u);
    EXPECT_EQ(validate_and_apply(*engine, extract),
              "rejected: clip " + clip + " already has extracted audio; use its linked audio-lane companion");
}

}  // namespace
}  // namespace morvane::ai
