// The cost the agent pays per run for the edit tool catalogue (all 47 schemas built from their
// descriptions and written out as the request's text) and per edit call for reading the call's
// arguments. Beside each stands nlohmann's own work on the same bytes: parsing the written
// catalogue back, and copying the argument value the parse takes over. The ratio counter is
// Morvane's time over the peer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "morvane/ai/wire_command.hpp"

namespace ai = morvane::ai;

namespace {

using Clock = std::chrono::steady_clock;

std::string catalogue_text() {
    std::string text;
    for (const ai::ToolSpec& spec : ai::edit_tool_specs()) text += spec.parameters.dump();
    return text;
}

void BM_EditToolSpecsWritten(benchmark::State& state) {
    const std::string written = [] {
        ai::Schema all = ai::Schema::array();
        for (const ai::ToolSpec& spec : ai::edit_tool_specs()) all.push_back(spec.parameters);
        return all.dump();
    }();
    double ours = 0;
    double peer = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string text = catalogue_text();
        const auto middle = Clock::now();
        const ai::Schema parsed = ai::Schema::parse(written);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(parsed.size());
        bytes = text.size();
        ours += std::chrono::duration<double, std::micro>(middle - start).count();
        peer += std::chrono::duration<double, std::micro>(end - middle).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["us_per_call"] = ours / n;
    state.counters["peer_parse_us"] = peer / n;
    state.counters["ratio"] = ours / peer;
    state.counters["schema_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EditToolSpecsWritten)->Unit(benchmark::kMicrosecond);

void BM_ParseToolCall(benchmark::State& state) {
    const ai::Value arguments =
        ai::Value::parse(R"({"clip": 12, "param": "position", "at": 2.5, "position": [0.25, -0.5],)"
                         R"( "easing": "ease_in_out", "note": "ignored"})");
    double ours = 0;
    double peer = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto command = ai::WireCommand::from_tool_call("set_param_keyframe", arguments);
        const auto middle = Clock::now();
        ai::Value copy = arguments;
        const auto end = Clock::now();
        benchmark::DoNotOptimize(command);
        benchmark::DoNotOptimize(copy);
        ours += std::chrono::duration<double, std::nano>(middle - start).count();
        peer += std::chrono::duration<double, std::nano>(end - middle).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = ours / n;
    state.counters["peer_copy_ns"] = peer / n;
    state.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_ParseToolCall);

}  // namespace
