#include "pass_plan.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace morvane::compositor::detail {

namespace {

struct ProgramInfo {
    std::string_view pipeline;
    std::string_view pass;
};

constexpr std::array<ProgramInfo, PASS_PROGRAM_COUNT> PROGRAM_INFO{{
    {"morvane.blur_h", "morvane.effect.pass"},
    {"morvane.blur_v", "morvane.effect.pass"},
    {"morvane.vignette", "morvane.effect.pass"},
    {"morvane.pixelate", "morvane.effect.pass"},
    {"morvane.crossfade", "morvane.transition.pass"},
    {"morvane.wipe", "morvane.transition.pass"},
    {"morvane.canvas_grade", "morvane.canvas_grade.pass"},
    {"morvane.lut", "morvane.lut.pass"},
    {"morvane.blit", "morvane.blit.pass"},
    {"morvane.blit_replace", "morvane.blit_replace.pass"},
}};

enum class EffectShape : std::uint8_t { Single, Blur };

struct EffectProgram {
    std::string_view id;
    EffectShape shape;
    PassProgram program;  // the single pass
    float threshold;      // the first value must be greater
};

constexpr EffectProgram EFFECT_PROGRAMS[] = {
    {"gaussian_blur", EffectShape::Blur, PassProgram::BlurH, 0.0f},
    {"vignette", EffectShape::Single, PassProgram::Vignette, 0.0f},
    {"pixelate", EffectShape::Single, PassProgram::Pixelate, 1.0f},
};

// The effect's program when it has one and its first value passes the threshold.
const EffectProgram* active_program(const LayerEffect& effect) {
    const auto* it = std::ranges::find(EFFECT_PROGRAMS, effect.id, &EffectProgram::id);
    if (it == std::end(EFFECT_PROGRAMS) || effect.values.empty() || !(effect.values.front() > it->threshold)) {
        return nullptr;
    }
    return it;
}

constexpr Target POOL[] = {Target::A, Target::B, Target::C};

PassStep pass(PassProgram program, Target input, Target output, float value = 0) {
    return {StepKind::Pass, program, input, Target::None, output, value};
}

PassStep draw(StepKind kind, Target output) { return {kind, PassProgram::Blit, Target::None, Target::None, output, 0}; }

// The LUT pass writes b, or c when the result so far is in b.
Target lut_into(const LayerLut& lut, Target current, std::vector<PassStep>& steps) {
    const Target output = current == Target::B ? Target::C : Target::B;
    steps.push_back(pass(PassProgram::Lut, current, output, clamp_intensity(lut.intensity)));
    return output;
}

void plan_layer(const Layer& layer, std::vector<PassStep>& steps) {
    if (!layer_needs_offscreen(layer)) {
        steps.push_back(draw(StepKind::DrawDirect, Target::Canvas));
        return;
    }
    steps.push_back(draw(StepKind::DrawBase, Target::A));
    Target current = plan_effect_chain(layer.effects, Target::A, steps);
    if (layer.lut) {
        current = lut_into(*layer.lut, current, steps);
    }
    steps.push_back(pass(PassProgram::Blit, current, Target::Canvas));
}

void plan_adjustment(const Adjustment& adjustment, std::vector<PassStep>& steps) {
    const bool active = effects_active(adjustment.effects);
    if (!active && !adjustment.grade && !adjustment.lut) {
        return;
    }
    steps.push_back(pass(PassProgram::BlitReplace, Target::Canvas, Target::A));
    Target current = active ? plan_effect_chain(adjustment.effects, Target::A, steps) : Target::A;
    if (adjustment.grade) {
        const Target output = current == Target::A ? Target::B : Target::A;
        steps.push_back(pass(PassProgram::CanvasGrade, current, output));
        current = output;
    }
    if (adjustment.lut) {
        current = lut_into(*adjustment.lut, current, steps);
    }
    steps.push_back(pass(PassProgram::BlitReplace, current, Target::Canvas));
}

void plan_transition(const Transition& transition, std::vector<PassStep>& steps) {
    steps.push_back(draw(StepKind::DrawOutgoing, Target::A));
    steps.push_back(draw(StepKind::DrawIncoming, Target::B));
    // Exactly this id wipes; letter case counts.
    const PassProgram program = transition.id == "wipe_left" ? PassProgram::Wipe : PassProgram::Crossfade;
    PassStep mix = pass(program, Target::A, Target::C, transition.progress);
    mix.second = Target::B;
    steps.push_back(mix);
    steps.push_back(pass(PassProgram::Blit, Target::C, Target::Canvas));
}

std::string_view target_name(Target target) {
    switch (target) {
        case Target::None: return "-";
        case Target::Canvas: return "canvas";
        case Target::A: return "a";
        case Target::B: return "b";
        case Target::C: return "c";
    }
    return "?";
}

}  // namespace

std::string_view program_label(PassProgram program) noexcept {
    return PROGRAM_INFO[static_cast<std::size_t>(program)].pipeline;
}

std::string_view step_pass_label(const PassStep& step) noexcept {
    switch (step.kind) {
        case StepKind::DrawBase: return "morvane.offscreen.base";
        case StepKind::DrawDirect: return "morvane.pass";
        case StepKind::DrawOutgoing: return "morvane.transition.out";
        case StepKind::DrawIncoming: return "morvane.transition.in";
        case StepKind::Pass: break;
    }
    return PROGRAM_INFO[static_cast<std::size_t>(step.program)].pass;
}

bool effects_active(std::span<const LayerEffect> effects) noexcept {
    return std::ranges::any_of(effects, [](const LayerEffect& e) { return active_program(e) != nullptr; });
}

Target plan_effect_chain(std::span<const LayerEffect> effects, Target input, std::vector<PassStep>& steps) {
    Target current = input;
    std::uint32_t k = 0;
    for (const LayerEffect& effect : effects) {
        const EffectProgram* program = active_program(effect);
        if (program == nullptr) {
            continue;
        }
        const float value = effect.values.front();
        if (program->shape == EffectShape::Single) {
            // Alternates b, a, b, ... before any blur and a, c, a, ... after one.
            k ^= 1;
            const Target output = POOL[k % 3];
            steps.push_back(pass(program->program, current, output, value));
            current = output;
        } else {
            const Target middle = current == Target::B ? Target::A : Target::B;
            steps.push_back(pass(PassProgram::BlurH, current, middle, value));
            steps.push_back(pass(PassProgram::BlurV, middle, Target::C, value));
            current = Target::C;
            k = 2;
        }
    }
    return current;
}

bool layer_needs_offscreen(const Layer& layer) noexcept {
    return layer.lut.has_value() || effects_active(layer.effects);
}

std::vector<PassStep> plan_item(const FrameItem& item) {
    std::vector<PassStep> steps;
    struct Visitor {
        std::vector<PassStep>& steps;
        void operator()(const Layer& layer) const { plan_layer(layer, steps); }
        void operator()(const Adjustment& adjustment) const { plan_adjustment(adjustment, steps); }
        void operator()(const Transition& transition) const { plan_transition(transition, steps); }
    };
    std::visit(Visitor{steps}, item);
    return steps;
}

float clamp_intensity(float intensity) noexcept { return intensity > 0.0f ? std::min(intensity, 1.0f) : 0.0f; }

std::vector<std::string> describe(std::span<const PassStep> steps) {
    std::vector<std::string> lines;
    for (const PassStep& step : steps) {
        std::string line(step.kind == StepKind::Pass ? program_label(step.program) : step_pass_label(step));
        if (step.input != Target::None) {
            line += ' ';
            line += target_name(step.input);
        }
        if (step.second != Target::None) {
            line += ' ';
            line += target_name(step.second);
        }
        line += " -> ";
        line += target_name(step.output);
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace morvane::compositor::detail
