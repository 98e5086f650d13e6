// Which passes a frame item needs and between which targets they run, worked out without a
// device: the compositor records exactly these steps. The routes are chosen so that no pass ever
// samples the target it renders into, and the canvas is sampled only by the snapshot copy.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/compositor/frame.hpp"

namespace morvane::compositor::detail {

enum class Target : std::uint8_t { None, Canvas, A, B, C };

// The full-screen programs, in the order of the pass pipelines.
enum class PassProgram : std::uint8_t {
    BlurH,
    BlurV,
    Vignette,
    Pixelate,
    Crossfade,
    Wipe,
    CanvasGrade,
    Lut,
    Blit,
    BlitReplace
};
inline constexpr std::size_t PASS_PROGRAM_COUNT = 10;

enum class StepKind : std::uint8_t {
    DrawBase,      // the item's layer into a cleared target ("morvane.offscreen.base")
    DrawDirect,    // the item's layer onto the canvas, kept ("morvane.pass")
    DrawOutgoing,  // a transition's outgoing layer into a cleared target ("morvane.transition.out")
    DrawIncoming,  // its incoming layer ("morvane.transition.in")
    Pass,          // one full-screen program
};

struct PassStep {
    StepKind kind = StepKind::Pass;
    PassProgram program = PassProgram::Blit;  // for Pass
    Target input = Target::None;
    Target second = Target::None;  // the incoming layer of a transition
    Target output = Target::None;
    float value = 0;  // an effect's first parameter, a transition's progress or a LUT's intensity

    bool operator==(const PassStep&) const = default;
};

// The pipeline label of a program ("morvane.blur_h").
std::string_view program_label(PassProgram program) noexcept;
// The render-pass label of a step ("morvane.effect.pass", "morvane.offscreen.base").
std::string_view step_pass_label(const PassStep& step) noexcept;

// Whether the effect list has at least one effect with a program that passes its threshold.
bool effects_active(std::span<const LayerEffect> effects) noexcept;

// Appends the effect passes starting from `input` and returns the target holding the result
// (`input` itself when no pass runs).
Target plan_effect_chain(std::span<const LayerEffect> effects, Target input, std::vector<PassStep>& steps);

// Whether a layer takes the offscreen route rather than being drawn straight onto the canvas.
bool layer_needs_offscreen(const Layer& layer) noexcept;

// Every step of one item, in recording order; empty for an adjustment with nothing to do.
std::vector<PassStep> plan_item(const FrameItem& item);

// 0..1, with NaN as 0: a LUT intensity as the pass applies it.
float clamp_intensity(float intensity) noexcept;

// "morvane.blur_h a -> b", "morvane.wipe a b -> c": one line per step, for diagnostics.
std::vector<std::string> describe(std::span<const PassStep> steps);

}  // namespace morvane::compositor::detail
