// Save as template leaves the open document alone and never destroys a template already on disk;
// apply template replaces the project with the filled template only when every pick fits.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine_support.hpp"
#include "import_test_media.hpp"
#include "morvane/models/template.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint64_t> counters() {
    std::vector<std::uint64_t> values;
    for (const auto kind : {IdCounterKind::Marker, IdCounterKind::Clip, IdCounterKind::LinkGroup, IdCounterKind::Media,
                            IdCounterKind::Track, IdCounterKind::Project}) {
        values.push_back(id_counter(kind).peek());
    }
    return values;
}

// An engine with a saved file, one step to undo and one to redo.
struct SaveAsTemplateTest : StudioEngine {
    std::filesystem::path target = studio.dir.path / "trip.morvanet";

    void SetUp() override {
        ASSERT_TRUE(engine.apply(cmd::SaveProject{studio.dir.path / "studio.morvane"}));
        ASSERT_TRUE(engine.apply(cmd::SetProjectName{"first"}));
        ASSERT_TRUE(engine.apply(cmd::SetProjectName{"second"}));
        ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    }

    std::expected<ApplyOutcome, EngineError> save(const std::filesystem::path& path, std::string name = "Trip") {
        return engine.apply(cmd::SaveAsTemplate{path, TemplateMeta{.name = std::move(name), .tags = {"summer"}}});
    }
};

TEST_F(SaveAsTemplateTest, LeavesTheDocumentItsHistoryAndTheIdCountersAlone) {
    engine.begin_history_group();
    const Observed before(engine);
    const auto ids = counters();
    auto outcome = save(target);
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(*outcome, ApplyOutcome{ApplyOutcome::SavedTemplate{}});
    EXPECT_EQ(Observed(engine), before);
    EXPECT_EQ(counters(), ids);
    EXPECT_TRUE(engine.history().group_open());
    engine.end_history_group();
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project().name, "studio");
}

TEST_F(SaveAsTemplateTest, WritesTheProjectWithItsIdsAndPathsAsTheyAre) {
    Project project = engine.project();
    project.add_media(Studio::media(studio.dir.path / "gone.mp4", 48, 640, false));
    engine.replace_project(project);
    ASSERT_TRUE(save(target));
    auto loaded = Template::load(target);
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->project, engine.project());
    EXPECT_EQ(loaded->meta, (TemplateMeta{.name = "Trip", .tags = {"summer"}}));
    EXPECT_EQ(loaded->schema, Template::current_schema());
    const std::string text = read_file(target);
    EXPECT_NE(text.find("\"kind\": \"morvane.template\""), std::string::npos);
    EXPECT_EQ(text.back(), '\n');

    // Every save draws a new template id.
    ASSERT_TRUE(save(target));
    auto again = Template::load(target);
    ASSERT_TRUE(again);
    EXPECT_NE(again->id, loaded->id);
}

TEST_F(SaveAsTemplateTest, AMissingFolderFailsWithTheSystemText) {
    const Observed before(engine);
    auto outcome = save(studio.dir.path / "absent" / "trip.morvanet");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Io);
    EXPECT_NE(outcome.error().message().find(std::strerror(ENOENT)), std::string::npos) << outcome.error().message();
    EXPECT_EQ(Observed(engine), before);
}

// A project the template file cannot store (a media path that is not UTF-8) fails after the
// template at the path was written once: that file stays whole and no sibling is left behind.
TEST_F(SaveAsTemplateTest, AFailedSaveKeepsTheTemplateAlreadyThere) {
    ASSERT_TRUE(save(target));
    const std::string first = read_file(target);
    Project project = engine.project();
    project.media_pool.at(studio.unused).path = "/media/\xff\xfe.mp4";
    engine.replace_project(project);
    const Observed before(engine);
    auto outcome = save(target, "Second");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Io);
    EXPECT_EQ(read_file(target), first);
    EXPECT_EQ(Observed(engine), before);
    for (const auto& entry : std::filesystem::directory_iterator(studio.dir.path)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

// A template at 30000/1001 with two fill slots of one second on its video lane, the first
// taking anything, the second images only, and a title.
struct ApplyTemplateTest : ::testing::Test {
    TempDir dir;
    Rig rig;
    Studio studio;
    Engine engine = rig.engine(studio.project);
    std::filesystem::path path = dir.path / "trip.morvanet";
    Project templated = Project::make("trip", 30000, 1001).value();
    MediaId placeholder;
    ClipId first, second;

    void SetUp() override {
        placeholder = templated.add_media(MediaSource{next_id<MediaId>().value(),
                                                      (dir.path / "holder.png").string(),
                                                      100,
                                                      100,
                                                      {1000, 1},
                                                      RationalTime{5000, {1000, 1}},
                                                      false,
                                                      true});
        const TrackId lane = next_id<TrackId>().value();
        templated.timeline.push_track(Track::make(lane, TrackKind::Video, "Main"));
        first = templated.add_clip(lane, placeholder, span(0, 1000, {1000, 1}), at(0, {30000, 1001})).value();
        second = templated.add_clip(lane, placeholder, span(0, 1000, {1000, 1}), at(30, {30000, 1001})).value();
        templated.set_clip_replaceable(first, Replaceable{1, SlotMedia::Any, "Opening"}).value();
        templated.set_clip_replaceable(second, Replaceable{2, SlotMedia::ImageOnly, std::nullopt}).value();
        ASSERT_TRUE(Template::make(templated, TemplateMeta{.name = "Trip"}).value().save(path));

        ASSERT_TRUE(engine.apply(cmd::SaveProject{studio.dir.path / "studio.morvane"}));
        ASSERT_TRUE(engine.apply(cmd::SetProjectName{"edited"}));
        engine.set_look_override(LookOverride{std::nullopt, studio.a, {}});
        rig.renderer->calls.clear();
    }

    std::expected<ApplyOutcome, EngineError> apply(std::vector<cmd::TemplatePick> picks) {
        return engine.apply(cmd::ApplyTemplate{path, std::move(picks)});
    }
    const MediaSource& media_of(ClipId clip) const {
        return *engine.project().media(engine.project().clip(clip)->content.media()->media);
    }
};

TEST_F(ApplyTemplateTest, FillsTheSlotsAndReplacesTheProject) {
    const TestMedia& media = TestMedia::get();
    auto outcome = apply({{media.video(), std::nullopt}, {media.still(), std::nullopt}});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(*outcome, ApplyOutcome{ApplyOutcome::AppliedTemplate{}});
    const Project& project = engine.project();
    EXPECT_EQ(project.name, "trip");
    EXPECT_NE(project.id, templated.id);
    EXPECT_EQ(media_of(first).path, std::filesystem::canonical(media.video()).string());
    EXPECT_EQ(media_of(second).path, std::filesystem::canonical(media.still()).string());
    EXPECT_EQ(project.clip(first)->content.media()->source.start, (RationalTime{0, {30000, 1001}}));

    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_TRUE(engine.history().redo_steps().empty());
    EXPECT_EQ(engine.undo(), HistoryStep::None);
    EXPECT_FALSE(engine.project_path());
    EXPECT_FALSE(engine.is_saved());
    EXPECT_TRUE(engine.look_override());
    EXPECT_EQ(rig.renderer->calls, std::vector<std::string>{"reset_caches"});
}

TEST_F(ApplyTemplateTest, UnfilledSlotsKeepTheTemplatesMedia) {
    engine.begin_history_group();
    ASSERT_TRUE(apply({{TestMedia::get().silent(), RationalTime{10, {25, 1}}}}));
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_NE(media_of(first).id, placeholder);
    EXPECT_EQ(engine.project().clip(first)->content.media()->source.start, (RationalTime{10, {25, 1}}));
    EXPECT_EQ(media_of(second).id, placeholder);

    ASSERT_TRUE(apply({}));
    EXPECT_EQ(media_of(first).id, placeholder);
    EXPECT_EQ(engine.project().media_pool, templated.media_pool);
}

struct ApplyRefusal {
    std::string label;
    std::function<std::vector<cmd::TemplatePick>(const ApplyTemplateTest&)> picks;
    std::string message;  // a prefix
    bool template_missing = false;
};

class ApplyTemplateRefusals : public ApplyTemplateTest, public ::testing::WithParamInterface<ApplyRefusal> {};

TEST_P(ApplyTemplateRefusals, KeepTheOpenProject) {
    const ApplyRefusal& c = GetParam();
    if (c.template_missing) {
        std::filesystem::remove(path);
    }
    const auto picks = c.picks(*this);
    const Observed before(engine);
    auto outcome = apply(picks);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message().starts_with(c.message)) << outcome.error().message();
    EXPECT_EQ(Observed(engine), before);
    EXPECT_TRUE(rig.renderer->calls.empty());
    EXPECT_TRUE(engine.look_override());
}

using Picks = std::vector<cmd::TemplatePick>;
const TestMedia& files() { return TestMedia::get(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTemplateRefusals,
    ::testing::Values(
        ApplyRefusal{"no template file", [](const auto&) { return Picks{}; }, "invalid project file: ", true},
        ApplyRefusal{"more picks than slots",
                     [](const auto&) {
                         return Picks{{files().video(), {}}, {files().still(), {}}, {files().still(), {}}};
                     },
                     "3 picks supplied for a template with 2 fill slots"},
        // The missing file ends the resolution before the undecodable one is looked at.
        ApplyRefusal{"missing file",
                     [](const ApplyTemplateTest& test) {
                         return Picks{{test.dir.path / "absent.mp4", {}}, {files().empty(), {}}};
                     },
                     std::strerror(ENOENT)},
        ApplyRefusal{"undecodable file",
                     [](const auto&) {
                         return Picks{{files().empty(), {}}};
                     },
                     "unsupported: "},
        ApplyRefusal{"a FIFO, refused without blocking",
                     [](const ApplyTemplateTest& test) {
                         const auto fifo = test.dir.path / "pipe.mp4";
                         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                         return Picks{{fifo, {}}};
                     },
                     "failed to open source: "},
        ApplyRefusal{"sound for a picture slot",
                     [](const auto&) {
                         return Picks{{files().sound(), {}}};
                     },
                     "template slot "},
        ApplyRefusal{"video for an image slot",
                     [](const auto&) {
                         return Picks{{files().video(), {}}, {files().video(), {}}};
                     },
                     "template slot "},
        ApplyRefusal{"too little left after the start",
                     [](const auto&) {
                         return Picks{{files().video(), RationalTime{50, {30000, 1001}}}};
                     },
                     "media supplied for template slot "},
        ApplyRefusal{"negative start",
                     [](const auto&) {
                         return Picks{{files().still(), RationalTime{-1, {1000, 1}}}};
                     },
                     "media supplied for template slot "}),
    label_name<ApplyRefusal>);

}  // namespace
}  // namespace morvane::engine
