// Templates: installing a bundle in MB/s of archive (three reads of the archive, one write of its
// files, the template load and rewrite, the swap into place) for media of 8 and 64 MiB, and
// instantiating a template of 200 fill slots with a pick for each.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "morvane/models/template.hpp"
#include "morvane/models/template_bundle.hpp"

namespace {

namespace fs = std::filesystem;
using namespace morvane::models;

constexpr Rational k30{30, 1};
constexpr int kSlots = 200;

// Removed with everything in it when the process ends.
struct ScratchFolder {
    fs::path path = fs::temp_directory_path() / ("morvane-templates-bench-" + std::to_string(::getpid()));
    ScratchFolder() { fs::create_directories(path); }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

const fs::path& scratch_folder() {
    static const ScratchFolder folder;
    return folder.path;
}

TimeRange at(std::int64_t start, std::int64_t duration) { return TimeRange{{start, k30}, {duration, k30}}; }

// A 30/1 project with one video lane of back-to-back slots, each 2 seconds long.
Template slotted_template(const std::string& media_path) {
    Project project = *Project::make("Benchmark", 30, 1);
    const TrackId lane{1};
    project.timeline.push_track(Track::make(lane, TrackKind::Video, "Main"));
    const MediaId placeholder{1};
    project.add_media({placeholder, media_path, 1920, 1080, k30, {60, k30}, true, false});
    for (int i = 0; i < kSlots; ++i) {
        Clip clip = Clip::make(ClipId{static_cast<std::uint64_t>(i + 1)},
                               ClipSource{ClipSource::Media{placeholder, at(0, 60)}}, at(i * 60, 60));
        clip.replaceable = Replaceable{static_cast<std::uint32_t>(kSlots - i), SlotMedia::Any, {}};
        (void)project.timeline.insert_clip(lane, std::move(clip));
    }
    return *Template::make(std::move(project), TemplateMeta{.name = "Benchmark"});
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void add_entry(archive* writer, const std::string& path, const std::string& bytes) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, path.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, bytes.data(), bytes.size());
    archive_entry_free(entry);
}

fs::path bundle_with_media(std::size_t media_bytes) {
    const fs::path bundle = scratch_folder() / ("bundle-" + std::to_string(media_bytes) + ".tar");
    if (fs::exists(bundle)) return bundle;
    const fs::path template_file = scratch_folder() / "template.morvanet";
    (void)slotted_template("media/clip.mp4").save(template_file);

    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_filename(writer, bundle.c_str());
    add_entry(writer, "bundle.json", R"({"format_version": 1, "name": "Benchmark", "min_schema_version": 2})");
    add_entry(writer, "template.morvanet", file_bytes(template_file));
    add_entry(writer, "media/clip.mp4", std::string(media_bytes, '\x5a'));
    archive_write_close(writer);
    archive_write_free(writer);
    return bundle;
}

void BM_ImportBundle(benchmark::State& state) {
    const fs::path bundle = bundle_with_media(static_cast<std::size_t>(state.range(0)) << 20);
    const fs::path destination = scratch_folder() / "installed";
    for (auto _ : state) {
        auto installed = templates::import_bundle(bundle, destination);
        if (!installed) state.SkipWithError(installed.error().message().c_str());
        benchmark::DoNotOptimize(installed);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(bundle)));
}
BENCHMARK(BM_ImportBundle)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_InstantiateAllSlots(benchmark::State& state) {
    const Template design = slotted_template("/media/placeholder.mp4");
    std::vector<TemplatePick> picks;
    for (int i = 0; i < kSlots; ++i) {
        picks.push_back(TemplatePick{RationalTime{i, k30}, MediaSource{MediaId{static_cast<std::uint64_t>(1000 + i)},
                                                                       "/picked.mp4",
                                                                       1920,
                                                                       1080,
                                                                       k30,
                                                                       {600, k30},
                                                                       true,
                                                                       false}});
    }
    for (auto _ : state) {
        auto project = design.instantiate(picks);
        if (!project) state.SkipWithError(project.error().message().c_str());
        benchmark::DoNotOptimize(project);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSlots);
}
BENCHMARK(BM_InstantiateAllSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
