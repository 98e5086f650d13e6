// Parse and write throughput of the stored-document JSON code, beside nlohmann's parse and dump
// on the same bytes. The document has the shape of a project: clips with times, transforms,
// keyframes, effect parameter pairs and text.
#include <benchmark/benchmark.h>

#include <string>

#include "morvane/core/json_parse.hpp"
#include "morvane/core/json_writer.hpp"

namespace json = morvane::core::json;

namespace {

void write_time(json::Writer& w, std::int64_t value) {
    w.begin_object();
    json::write_field(w, "value", value);
    w.key("rate");
    w.begin_object();
    json::write_field(w, "num", std::int32_t{30000});
    json::write_field(w, "den", std::int32_t{1001});
    w.end_object();
    w.end_object();
}

void write_clip(json::Writer& w, std::uint64_t id) {
    w.begin_object();
    json::write_field(w, "id", id);
    w.key("content");
    w.begin_object();
    w.key("Media");
    w.begin_object();
    json::write_field(w, "media", id % 17);
    w.key("source");
    w.begin_object();
    w.key("start");
    write_time(w, 0);
    w.key("duration");
    write_time(w, 240);
    w.end_object();
    w.end_object();
    w.end_object();
    w.key("timeline");
    w.begin_object();
    w.key("start");
    write_time(w, static_cast<std::int64_t>(id) * 240);
    w.key("duration");
    write_time(w, 240);
    w.end_object();
    w.key("link");
    w.null();
    w.key("transform");
    w.begin_object();
    w.key("position");
    w.begin_array();
    w.f32(static_cast<float>(id) * 0.37f);
    w.f32(-12.5f);
    w.end_array();
    w.key("scale");
    w.begin_object();
    w.key("kf");
    w.begin_array();
    for (std::int64_t t = 0; t < 4; ++t) {
        w.begin_object();
        json::write_field(w, "t", t * 24);
        json::write_field(w, "v", 1.0f + static_cast<float>(t) / 3.0f);
        json::write_field(w, "e", std::string("ease_in_out"));
        w.end_object();
    }
    w.end_array();
    w.end_object();
    json::write_field(w, "rotation", 0.0f);
    json::write_field(w, "opacity", 0.8f);
    w.end_object();
    w.key("effects");
    w.begin_array();
    w.begin_object();
    json::write_field(w, "effect_id", std::string("gaussian_blur"));
    w.key("params");
    w.begin_array();
    w.begin_array();
    w.string("radius");
    w.f32(4.5f);
    w.end_array();
    w.end_array();
    w.end_object();
    w.end_array();
    json::write_field(w, "label", std::string("Clip \"") + std::to_string(id) + "\" caf\xC3\xA9");
    w.end_object();
}

const std::string& document() {
    static const std::string text = [] {
        json::Writer w;
        w.begin_object();
        w.key("clips");
        w.begin_array();
        for (std::uint64_t id = 1; id <= 4000; ++id) write_clip(w, id);
        w.end_array();
        w.end_object();
        return *std::move(w).finish();
    }();
    return text;
}

// Writes a parsed tree back through the pretty writer, numbers as the stored forms hold them.
void write_tree(json::Writer& w, const json::Value& value) {
    switch (value.type()) {
        case json::Value::value_t::object:
            w.begin_object();
            for (auto it = value.begin(); it != value.end(); ++it) {
                w.key(it.key());
                write_tree(w, it.value());
            }
            w.end_object();
            break;
        case json::Value::value_t::array:
            w.begin_array();
            for (const auto& element : value) write_tree(w, element);
            w.end_array();
            break;
        case json::Value::value_t::string: w.string(value.get_ref<const std::string&>()); break;
        case json::Value::value_t::boolean: w.boolean(value.get<bool>()); break;
        case json::Value::value_t::number_unsigned: w.unsigned_integer(value.get<std::uint64_t>()); break;
        case json::Value::value_t::number_integer: w.integer(value.get<std::int64_t>()); break;
        case json::Value::value_t::number_float: w.f32(static_cast<float>(value.get<double>())); break;
        default: w.null();
    }
}

void BM_ParseOurs(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto tree = json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOurs)->Unit(benchmark::kMillisecond);

void BM_ParseNlohmann(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto tree = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseNlohmann)->Unit(benchmark::kMillisecond);

void BM_WriteOurs(benchmark::State& state) {
    const auto tree = *json::parse(document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        json::Writer w;
        write_tree(w, tree);
        auto text = std::move(w).finish();
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond);

void BM_DumpNlohmann(benchmark::State& state) {
    const auto tree = nlohmann::json::parse(document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = tree.dump(2);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_DumpNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace
