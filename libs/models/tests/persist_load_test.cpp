// Loading project files: the exact file of a new project, byte-identical load and save of a
// project holding every kind of clip, the schema forms and the older envelope, bad input, and
// the cross-references that a hand-edited file can break.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/persist/project_file.hpp"
#include "morvane/models/persist/project_records.hpp"

namespace morvane::models {
namespace {

namespace fs = std::filesystem;
using json = core::json::Value;

constexpr Rational k30{30, 1};

TimeRange at(std::int64_t start, std::int64_t duration, Rational rate = k30) {
    return TimeRange{{start, rate}, {duration, rate}};
}

template <class V>
Param<V> ramp(V a, V b) {
    return Param<V>::keyframed({{0, a, Easing::bezier(0.25f, 0.1f, 0.25f, 1.0f)}, {30, b, Easing::ease_in_out()}});
}

Clip generated(std::uint64_t id, Generator generator, std::int64_t start, std::int64_t duration = 30) {
    return Clip::make(ClipId{id}, ClipSource{std::move(generator)}, at(start, duration));
}

Generator shape(ShapeKind kind) { return Generator{Generator::Shape{std::move(kind)}}; }

// A media clip with every member away from its default.
Clip everything_clip(std::uint64_t id, MediaId media) {
    Clip clip = Clip::make(ClipId{id}, ClipSource{ClipSource::Media{media, at(12, 60, {25, 1})}}, at(0, 60));
    clip.freeze_frame = true;
    clip.link = 77;
    clip.transform.position = ramp(Vec2{0.1f, 0.2f}, Vec2{0.9f, -0.3f});
    clip.transform.scale = ramp(1.0f, 2.5f);
    clip.transform.rotation = ScalarParam::constant(-45.0f);
    clip.transform.opacity = ScalarParam::constant(0.8f);
    clip.speed = Rational{3, 2};
    clip.reversed = true;
    clip.speed_curve = ramp(0.5f, 2.0f);
    clip.preserve_pitch = false;
    clip.volume = ramp(1.0f, 1.0f);
    clip.fade_in = 5;
    clip.fade_out = 7;
    clip.denoise = true;
    clip.crop = CropRect{0.1f, 0.0f, 0.8f, 0.5f};
    clip.flip_h = true;
    clip.flip_v = true;
    EffectInstance blur{"blur", {}};
    blur.params.insert("radius", ramp(0.0f, 12.0f));
    blur.params.insert("amount", ScalarParam::constant(0.33333334f));
    clip.effects = {blur, EffectInstance{"glitch", {}}};
    clip.beats = {0, 12, 24};
    clip.mask = Mask{MaskKind::Heart, 0.25f, true};
    clip.chroma_key = ChromaKey{Rgb{0, 255, 0}, 0.5f, 0.1f};
    clip.stabilize = StabilizeLevel::MaxSmooth;
    clip.filter = Filter{"warm", 0.6f};
    clip.lut = Lut{"/luts/film é.cube", 1.0f};
    clip.adjust.contrast = 0.2f;
    clip.adjust.temperature = -0.5f;
    clip.animation_in = AnimationRef{"fade_in"};
    clip.animation_out = AnimationRef{"slide_out"};
    clip.animation_combo = AnimationRef{"spin"};
    clip.audio_role = AudioRole::Music;
    clip.replaceable = Replaceable{2, SlotMedia::VideoOnly, "Intro \"shot\""};
    clip.text_editable = true;
    return clip;
}

Generator styled_text() {
    TextStyle style;
    style.font = "Noto Sans";
    style.size = 72.5f;
    style.bold = style.italic = style.underline = true;
    style.text_case = TextCase::Title;
    style.fill = Rgba{10, 20, 30, 200};
    style.letter_spacing = 1.5f;
    style.line_spacing = 1.0f;
    style.align_h = TextAlignH::Left;
    style.align_v = TextAlignV::Bottom;
    style.wrap = false;
    style.stroke = TextStroke{Rgba{0, 0, 0, 255}, 4.0f};
    style.background = TextBackground{Rgba{255, 255, 255, 128}, 0.3f};
    style.shadow = TextShadow{Rgba{0, 0, 0, 100}, 0.5f, 8.0f};
    style.effect_preset = "neon";
    return Generator{Generator::Text{"Hello\nwörld \x1b \"quoted\" \\ /", style}};
}

void add(Project& project, TrackId track, Clip clip) {
    ASSERT_TRUE(project.timeline.insert_clip(track, std::move(clip)).has_value());
}

TrackId add_track(Project& project, TrackKind kind, std::string name) {
    const TrackId id = *next_id<TrackId>();
    project.timeline.push_track(Track::make(id, kind, std::move(name)));
    return id;
}

// A project holding every kind of clip, content, look and record the file can store.
Project rich_project() {
    Project project = *Project::make("Rich \"project\" ✓", 30, 1);
    project.schema.extensions = {"beats", "slots"};
    project.metadata = {"A description", std::string(), "Keep cuts on the beat"};
    const MediaId video{*next_number(IdCounterKind::Media)};
    const MediaId still{*next_number(IdCounterKind::Media)};
    project.add_media({video, "/media/clip é.mp4", 1920, 1080, {30000, 1001}, {900, {30, 1}}, true, false});
    project.add_media({still, "/media/photo.png", 4000, 3000, {1, 1}, {1, {1, 1}}, false, true});

    Timeline& t = project.timeline;
    t.canvas = CanvasSettings{CanvasAspect::Tall9x16, {12, 34, 56}};
    const TrackId main = add_track(project, TrackKind::Video, "Main");
    const TrackId audio = add_track(project, TrackKind::Audio, "Music");
    const TrackId text = add_track(project, TrackKind::Text, "Titles");
    const TrackId stickers = add_track(project, TrackKind::Sticker, "Stickers");
    const TrackId effect = add_track(project, TrackKind::Effect, "Effects");
    const TrackId filter = add_track(project, TrackKind::Filter, "Filters");
    const TrackId adjust = add_track(project, TrackKind::Adjustment, "Adjust");
    Track* audio_track = t.track(audio);
    audio_track->muted = true;
    audio_track->duck_source = true;
    t.track(stickers)->locked = true;
    t.track(stickers)->pinned = true;
    t.track(filter)->enabled = false;

    std::uint64_t id = *next_number(IdCounterKind::Clip);
    add(project, main, everything_clip(id, video));
    Clip second = Clip::make(ClipId{id + 1}, ClipSource{ClipSource::Media{still, at(0, 30)}}, at(60, 30));
    add(project, main, second);
    t.track(main)->upsert_transition(Transition::make(ClipId{id}, ClipId{id + 1}, "crossfade", 10));
    Clip extracted = Clip::make(ClipId{id + 2}, ClipSource{ClipSource::Media{video, at(12, 60, {25, 1})}}, at(0, 60));
    extracted.link = 77;
    extracted.audio_role = AudioRole::Extracted;
    add(project, audio, extracted);
    add(project, text, generated(id + 3, styled_text(), 0));

    Generator::Shape stroked{ShapeKind{ShapeKind::Rectangle{}}};
    stroked.rgba = ramp(Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 128});
    stroked.corner_radius = ScalarParam::constant(12.0f);
    stroked.stroke = ShapeStroke{ColorParam::constant(Rgba{1, 2, 3, 4}), ramp(1.0f, 4.0f)};
    ShapePath path{{{{0.0f, 0.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}}, {{100.0f, 50.5f}, {90.0f, 50.0f}, {110.0f, 50.0f}}},
                   true};
    const std::vector<Generator> contents = {
        Generator{stroked},
        shape(ShapeKind{ShapeKind::Ellipse{}}),
        shape(ShapeKind{ShapeKind::Polygon{7}}),
        shape(ShapeKind{ShapeKind::Star{6, ramp(0.3f, 0.7f)}}),
        shape(ShapeKind{ShapeKind::Line{}}),
        shape(ShapeKind{ShapeKind::Arrow{}}),
        shape(ShapeKind{ShapeKind::Heart{}}),
        shape(ShapeKind{path}),
        Generator{Generator::Sticker{"heart_eyes"}},
        Generator{Generator::Sticker{}},
        Generator{Generator::Lottie{"/stickers/wave.json", 512, 512}},
        Generator{Generator::SolidColor{Rgba{9, 8, 7, 6}}},
    };
    std::int64_t start = 0;
    std::uint64_t next = id + 4;
    for (const Generator& content : contents) {
        add(project, stickers, generated(next++, content, start));
        start += 30;
    }
    add(project, effect, generated(next++, Generator{Generator::Effect{}}, 0));
    add(project, filter, generated(next++, Generator{Generator::Filter{}}, 0));
    add(project, adjust, generated(next++, Generator{Generator::Adjustment{}}, 0));

    for (const auto& [tick, name, color] :
         {std::tuple{0, "Start", MarkerColor::Teal}, {45, "", MarkerColor::Green}, {45, "Drop", MarkerColor::Red}}) {
        EXPECT_TRUE(t.add_marker(Marker{*next_id<MarkerId>(), {tick, k30}, name, color}).has_value());
    }
    return project;
}

std::string text_of(const Project& project) {
    auto text = persist::project_text(project);
    EXPECT_TRUE(text.has_value()) << text.error().message();
    return text ? *text : std::string();
}

// "loaded" with the schema found, or the error's display text.
std::string load_outcome(const std::string& text) {
    auto project = persist::parse_project(text);
    if (!project) return project.error().message();
    return "loaded " + to_string(project->schema);
}

// A complete document around a schema member given as text ("\"schema\": 2").
std::string document(std::string_view schema_member) {
    return "{" + std::string(schema_member) +
           R"(, "id": 5, "name": "n", "metadata": {}, "media": [],
              "timeline": {"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []}})";
}

// The document tree of a written project, changed by `edit`, as text again.
template <class Edit>
std::string edited(const Project& project, Edit&& edit) {
    auto tree = core::json::parse(text_of(project));
    EXPECT_TRUE(tree.has_value());
    edit(*tree);
    return tree->dump();
}

TEST(PersistLoad, NewDefaultProjectIsWrittenExactlyAsTheLayoutGives) {
    const Project project = *Project::make_default();
    const std::string id = std::to_string(project.id);
    const std::string track = std::to_string(project.timeline.order.at(0).value);
    const std::string expected =
        "{\n"
        "  \"schema\": {\n"
        "    \"version\": 2,\n"
        "    \"kind\": \"morvane.project\"\n"
        "  },\n"
        "  \"id\": " +
        id +
        ",\n"
        "  \"name\": \"untitled\",\n"
        "  \"metadata\": {},\n"
        "  \"media\": [],\n"
        "  \"timeline\": {\n"
        "    \"frame_rate\": {\n"
        "      \"num\": 24,\n"
        "      \"den\": 1\n"
        "    },\n"
        "    \"tracks\": [\n"
        "      [\n"
        "        " +
        track +
        ",\n"
        "        {\n"
        "          \"id\": " +
        track +
        ",\n"
        "          \"kind\": \"Video\",\n"
        "          \"name\": \"Main\",\n"
        "          \"enabled\": true,\n"
        "          \"muted\": false,\n"
        "          \"locked\": false,\n"
        "          \"pinned\": false,\n"
        "          \"main\": true,\n"
        "          \"duck_source\": false,\n"
        "          \"clips\": []\n"
        "        }\n"
        "      ]\n"
        "    ],\n"
        "    \"order\": [\n"
        "      " +
        track +
        "\n"
        "    ],\n"
        "    \"clip_index\": []\n"
        "  }\n"
        "}\n";
    EXPECT_EQ(text_of(project), expected);
    const auto loaded = persist::parse_project(expected);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, project);
}

TEST(PersistLoad, ProjectWithEveryKindOfClipLoadsAndSavesByteIdentical) {
    const Project project = rich_project();
    const std::string text = text_of(project);
    const auto loaded = persist::parse_project(text);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, project);
    EXPECT_EQ(text_of(*loaded), text);
    // Not a vacuous check: the text holds the members that are written only when set.
    for (std::string_view key :
         {"\"freeze_frame\": true", "\"preserve_pitch\": false", "\"transitions\"", "\"markers\"", "\"canvas\"",
          "\"extensions\"", "\"is_image\": true", "\"Lottie\"", "\"text_editable\": true", "\"link\": null"}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
}

TEST(PersistLoad, SavedFileLoadsFromDiskUnchanged) {
    const core::testing::TempDir temp("morvane-load");
    const fs::path& dir = temp.path();
    const Project project = rich_project();
    ASSERT_TRUE(persist::save_project(project, dir / "project.morvane").has_value());
    const auto loaded = persist::load_project(dir / "project.morvane");
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    EXPECT_EQ(*loaded, project);
}

TEST(PersistLoad, SchemaForms) {
    const std::string v2 = R"(ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })";
    const std::string v1 = R"(ProjectSchema { version: 1, kind: "morvane.project", extensions: [] })";
    const std::string bad_schema =
        "invalid project file: invalid schema: data did not match any variant of untagged enum Repr";
    const auto unsupported = [&](std::string found) {
        return "unsupported project schema (found " + found + ", expected " + v2 + ")";
    };
    const struct {
        std::string member;
        std::string outcome;
    } cases[] = {
        {R"("schema": {"version": 2, "kind": "morvane.project"})", "loaded " + v2},
        {R"("schema": 2)", "loaded " + v2},
        {R"("schema": 1)", "loaded " + v1},
        {R"("schema_version": 1)", "loaded " + v1},
        {R"("schema_version": {"version": 2, "kind": "morvane.project"})", "loaded " + v2},
        {R"("schema": [2, "morvane.project"])", "loaded " + v2},
        {R"("schema": {"version": 1, "kind": "morvane.project", "extensions": ["a", "b"], "x": 0})",
         R"(loaded ProjectSchema { version: 1, kind: "morvane.project", extensions: ["a", "b"] })"},
        {R"("schema": {"version": 2, "kind": ""})", "loaded " + v2},
        {R"("schema": 2, "schema_version": 2)", "invalid project file: duplicate field `schema`"},
        {R"("schema": 3)",
         "unsupported project schema (found ProjectSchema { version: 3, kind: \"morvane.project\", extensions: [] }, "
         "expected ProjectSchema { version: 2, kind: \"morvane.project\", extensions: [] })"},
        {R"("schema": 0)", unsupported(R"(ProjectSchema { version: 0, kind: "morvane.project", extensions: [] })")},
        {R"("schema": {"version": 2, "kind": "morvane.template"})",
         unsupported(R"(ProjectSchema { version: 2, kind: "morvane.template", extensions: [] })")},
        {R"("schema": {"version": 2, "kind": "Morvane.Project", "extensions": ["e"]})",
         unsupported(R"(ProjectSchema { version: 2, kind: "Morvane.Project", extensions: ["e"] })")},
        {R"("schema": 4294967296)", bad_schema},
        {R"("schema": -1)", bad_schema},
        {R"("schema": 2.5)", bad_schema},
        {R"("schema": 2.0)", bad_schema},
        {R"("schema": "2")", bad_schema},
        {R"("schema": null)", bad_schema},
        {R"("schema": true)", bad_schema},
        {R"("schema": {"version": 2})", bad_schema},
        {R"("schema": [2])", bad_schema},
        {R"("schema": [2, "morvane.project", [], 4])", bad_schema},
        {R"("other": 2)", "invalid project file: missing schema"},
    };
    for (const auto& c : cases) EXPECT_EQ(load_outcome(document(c.member)), c.outcome) << c.member;
}

TEST(PersistLoad, OlderEnvelope) {
    const std::string inner = R"("id": 5, "name": "n", "metadata": {}, "media": [],
        "timeline": {"frame_rate": {"num": 24, "den": 1}, "tracks": [], "order": [], "clip_index": []})";
    const auto envelope = [&](std::string version, std::string schema = "") {
        return R"({"version": )" + version + R"(, "project": {)" + schema + inner + "}}";
    };
    const std::string missing = "invalid project file: missing schema";
    const struct {
        std::string text;
        std::string outcome;
    } cases[] = {
        {envelope("1"), R"(loaded ProjectSchema { version: 1, kind: "morvane.project", extensions: [] })"},
        {envelope("2", R"("schema": {"version": 0, "kind": "anything"}, )"),
         R"(loaded ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })"},
        {envelope("2", R"("schema": {"version": 1, "kind": "morvane.project"}, )"),
         R"(loaded ProjectSchema { version: 1, kind: "morvane.project", extensions: [] })"},
        {envelope("2", R"("schema_version": 1, )"),
         R"(loaded ProjectSchema { version: 1, kind: "morvane.project", extensions: [] })"},
        {envelope("-1"), missing},
        {envelope("1.5"), missing},
        {envelope("\"1\""), missing},
        {envelope("4294967296"),
         "invalid project file: invalid schema: data did not match any variant of untagged enum Repr"},
        {R"({"version": 1, "project": "text"})", missing},
        {R"({"version": 1, "project": [1, 2]})", missing},
        // A schema at the top level means the document is no envelope: "project" is just skipped.
        {R"({"schema": 2, "version": 9, "project": 0, )" + inner + "}",
         R"(loaded ProjectSchema { version: 2, kind: "morvane.project", extensions: [] })"},
    };
    for (const auto& c : cases) EXPECT_EQ(load_outcome(c.text), c.outcome) << c.text;
}

TEST(PersistLoad, BadInputGivesItsExactText) {
    const std::string valid = document(R"("schema": 2)");
    const struct {
        std::string text;
        std::string outcome;
    } cases[] = {
        {"", "invalid project file: EOF while parsing a value at line 1 column 0"},
        {valid.substr(0, valid.find(',') + 1),
         "invalid project file: EOF while parsing a value at line 1 column " + std::to_string(valid.find(',') + 1)},
        {valid + " x", "invalid project file: trailing characters at line 2 column " +
                           std::to_string(valid.size() - valid.rfind('\n') + 1)},
        {"[1, 2]", "invalid project file: missing schema"},
        {"7", "invalid project file: missing schema"},
        {"\"schema\"", "invalid project file: missing schema"},
        {"{\"schema\": 2, \"name\": \"\xff\"}", "invalid project file: stream did not contain valid UTF-8"},
        {R"({"schema": 2, "id": 5, "name": "n", "media": [], "timeline": 0})",
         "invalid project file: invalid type: integer `0`, expected struct Timeline"},
        {R"({"schema": 2, "id": 5, "name": "n", "media": []})", "invalid project file: missing field `metadata`"},
        {R"({"schema": 2, "id": 5, "metadata": {}})", "invalid project file: missing field `name`"},
        {R"({"schema": 2, "id": 5, "name": "n", "metadata": {}, "media": {}, "timeline": []})",
         "invalid project file: invalid type: map, expected a sequence"},
        {R"({"schema": 2, "id": 5, "name": "n", "metadata": {}, "media": [],
             "timeline": {"frame_rate": [24, 1], "tracks": {}, "order": [], "clip_index": []}})",
         "invalid project file: invalid type: map, expected a sequence"},
        {R"({"schema": 2, "id": 5, "name": "n", "metadata": {}, "media": [],
             "timeline": {"frame_rate": [0, 1], "tracks": [], "order": [], "clip_index": []}})",
         "invalid project file: invalid value: Rational { num: 0, den: 1 }, expected a positive frame rate"},
        {R"({"schema": 2, "id": -5, "name": "n", "metadata": {}, "media": [], "timeline": []})",
         "invalid project file: invalid value: integer `-5`, expected u64"},
    };
    // The same texts as files: the same outcome, and the file is left exactly as it was.
    const core::testing::TempDir temp("morvane-load-bad");
    const fs::path& dir = temp.path();
    const fs::path file = dir / "project.morvane";
    for (const auto& c : cases) {
        EXPECT_EQ(load_outcome(c.text), c.outcome) << c.text;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const auto loaded = persist::load_project(file);
        ASSERT_FALSE(loaded.has_value()) << c.text;
        EXPECT_EQ(loaded.error().message(), c.outcome);
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST(PersistLoad, FilesThatCannotBeReadAreRefusedWithoutBlocking) {
    const core::testing::TempDir temp("morvane-load-files");
    const fs::path& dir = temp.path();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        fs::path path;
        std::string outcome;
    } cases[] = {
        {dir / "absent.morvane", "invalid project file: No such file or directory"},
        {dir, "invalid project file: Is a directory"},
        {dir / "fifo", "invalid project file: not a regular file"},
    };
    for (const auto& c : cases) {
        const auto loaded = persist::load_project(c.path);
        ASSERT_FALSE(loaded.has_value()) << c.path;
        EXPECT_EQ(loaded.error().message(), c.outcome);
    }
}

TEST(PersistLoad, ContradictoryCrossReferencesAreRefused) {
    const Project project = rich_project();
    const auto& order = project.timeline.order;
    const TrackId first = order.at(0);
    const TrackId second = order.at(1);
    const Track& video = project.timeline.tracks.at(*project.timeline.main_track());
    const ClipId clip = video.clips.begin()->first;
    const MediaId media = project.media_pool.begin()->first;
    const TrackId other = first == video.id ? second : first;
    const std::string prefix = "invalid project file: ";
    // Index of a track's pair in "tracks" (written in ascending id order).
    const auto pair_of = [&](TrackId id) {
        return static_cast<std::size_t>(
            std::distance(project.timeline.tracks.begin(), project.timeline.tracks.find(id)));
    };
    const auto marker_ids = [&](std::size_t i) { return project.timeline.markers.at(i).id; };
    const struct {
        std::string name;
        std::string text;
        std::string outcome;
    } cases[] = {
        {"media key", edited(project, [](json& d) { d["media"][0][0] = 999999; }),
         prefix + "media listed under MediaId#999999 has the id " + to_string(media)},
        {"track key", edited(project, [](json& d) { d["timeline"]["tracks"][0][0] = 999999; }),
         prefix + "track listed under TrackId#999999 has the id " + to_string(project.timeline.tracks.begin()->first)},
        {"clip key",
         edited(project, [&](json& d) { d["timeline"]["tracks"][pair_of(video.id)][1]["clips"][0][0] = 999999; }),
         prefix + "clip listed under ClipId#999999 has the id " + to_string(clip)},
        {"clip on two tracks",
         edited(project,
                [&](json& d) {
                    auto& tracks = d["timeline"]["tracks"];
                    tracks[pair_of(other)][1]["clips"].push_back(tracks[pair_of(video.id)][1]["clips"][0]);
                }),
         prefix + to_string(clip) + " is on both " + to_string(std::min(video.id, other)) + " and " +
             to_string(std::max(video.id, other))},
        {"track missing from the order", edited(project, [](json& d) { d["timeline"]["order"].erase(0); }),
         prefix + to_string(first) + " is missing from the lane order"},
        {"order names no track", edited(project, [](json& d) { d["timeline"]["order"].push_back(999999); }),
         prefix + "the lane order names TrackId#999999, which is not a track"},
        {"order names a track twice", edited(project, [&](json& d) { d["timeline"]["order"][1] = first.value; }),
         prefix + to_string(first) + " appears twice in the lane order"},
        {"markers out of order",
         edited(project, [](json& d) { std::swap(d["timeline"]["markers"][0], d["timeline"]["markers"][2]); }),
         prefix + "markers are not in time order: " + to_string(marker_ids(1)) + " comes after " +
             to_string(marker_ids(2))},
        {"marker ids repeated",
         edited(project, [&](json& d) { d["timeline"]["markers"][2]["id"] = marker_ids(1).value; }),
         prefix + to_string(marker_ids(1)) + " appears twice among the markers"},
    };
    for (const auto& c : cases) EXPECT_EQ(load_outcome(c.text), c.outcome) << c.name;
}

TEST(PersistLoad, ClipIndexIsRebuiltFromTheTracks) {
    const Project project = rich_project();
    const TrackId some_track = project.timeline.order.at(0);
    const std::string texts[] = {
        edited(project, [](json& d) { d["timeline"]["clip_index"] = json::array(); }),
        edited(project,
               [&](json& d) {
                   for (auto& entry : d["timeline"]["clip_index"]) entry[1] = some_track.value;
                   d["timeline"]["clip_index"].push_back(json::array({999999, some_track.value}));
               }),
    };
    for (const std::string& text : texts) {
        const auto loaded = persist::parse_project(text);
        ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
        EXPECT_EQ(loaded->timeline.clip_index, project.timeline.clip_index);
        EXPECT_EQ(*loaded, project);
    }
}

TEST(PersistLoad, LanesAndMainTrackAreNormalisedAfterReading) {
    // Order Text, Video, Audio, Video with both Video tracks marked main and the Text track too.
    const std::string text = R"({"schema": 2, "id": 5, "name": "n", "metadata": {}, "media": [],
        "timeline": {"frame_rate": [24, 1], "order": [1, 2, 3, 4], "clip_index": [],
        "tracks": [[1, [1, "Text", "t", true, false, false, false, true, false, []]],
                   [2, [2, "Video", "v", true, false, false, false, false, false, []]],
                   [3, [3, "Audio", "a", true, false, false, false, false, false, []]],
                   [4, [4, "Video", "w", true, false, false, false, true, false, []]]]}})";
    const auto loaded = persist::parse_project(text);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
    const Timeline& t = loaded->timeline;
    EXPECT_EQ(t.order, (std::vector<TrackId>{TrackId{3}, TrackId{4}, TrackId{2}, TrackId{1}}));
    EXPECT_FALSE(t.tracks.at(TrackId{1}).main);
    EXPECT_FALSE(t.tracks.at(TrackId{2}).main);
    EXPECT_TRUE(t.tracks.at(TrackId{4}).main);
}

TEST(PersistLoad, IdsReadRaiseTheirCountersEvenWhenTheLoadFails) {
    const std::string text = R"({"schema": 2, "id": 123456789, "name": "n", "metadata": {},
        "media": [[223456789, [223456789, "/m", 1, 1, [1, 1], [1, [1, 1]], false]]],
        "timeline": {"frame_rate": [24, 1], "order": [], "clip_index": [],
        "tracks": [[323456789, [323456789, "Video", "v", true, false, false, false, false, false,
                    [[423456789, [423456789, {"Media": {"media": 1, "source": [[0, [24, 1]], [1, [24, 1]]]}},
                                  [[0, [24, 1]], [1, [24, 1]]], false, 523456789]]], [[1, 2, "x"]]]]],
        "markers": [[623456789, [0, [24, 1]], "", "teal"]]}})";
    // Keys are read in byte order, so "tracks" is the timeline's last: every id is read before
    // the short transition at its end fails.
    EXPECT_EQ(load_outcome(text), "invalid project file: invalid length 3, expected struct Transition with 4 elements");
    const struct {
        IdCounterKind kind;
        std::uint64_t at_least;
    } raised[] = {{IdCounterKind::Project, 123456790},   {IdCounterKind::Media, 223456790},
                  {IdCounterKind::Track, 323456790},     {IdCounterKind::Clip, 423456790},
                  {IdCounterKind::LinkGroup, 523456790}, {IdCounterKind::Marker, 623456790}};
    for (const auto& r : raised) EXPECT_GE(id_counter(r.kind).peek(), r.at_least);
}

}  // namespace
}  // namespace morvane::models
