// The engine's own operations: construction, new and replaced documents, the saved state, project
// files on disk, export through the renderer, live overrides and the outcome texts.
#include "engine_support.hpp"
#include "morvane/models/persist/project_file.hpp"

namespace morvane::engine {
namespace {

using namespace testing;

TEST(EngineMake, StartsSavedWithAnUntitledProjectAndNoTracks) {
    Rig rig;
    auto engine = Engine::make(0, rig.factory());
    ASSERT_TRUE(engine) << engine.error().message();
    EXPECT_EQ(engine->project().name, "untitled");
    EXPECT_EQ(engine->project().timeline.frame_rate, k24);
    EXPECT_TRUE(engine->project().timeline.tracks.empty());
    EXPECT_EQ(engine->revision(), 0u);
    EXPECT_EQ(engine->saved_revision(), 0u);
    EXPECT_EQ(engine->history().depth(), 1u);
    EXPECT_FALSE(engine->project_path());
}

TEST(EngineMake, WithoutAUsableRendererFails) {
    const RendererFactory no_gpu = []() -> std::expected<std::unique_ptr<Renderer>, RenderError> {
        return std::unexpected(RenderError{"no suitable GPU adapter"});
    };
    auto engine = Engine::make(100, no_gpu);
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.error().kind(), EngineError::Kind::Render);
    EXPECT_EQ(engine.error().message(), "no suitable GPU adapter");
}

using EngineTest = StudioEngine;

TEST_F(EngineTest, StartNewProjectGivesOneMainTrackAndASavedDocument) {
    apply(cmd::SetProjectName{"edited"});
    engine.set_look_override(LookOverride{std::nullopt, studio.c, {}});
    rig.renderer->calls.clear();

    auto revision = engine.start_new_project();
    ASSERT_TRUE(revision);
    EXPECT_EQ(*revision, 2u);
    EXPECT_TRUE(engine.is_saved());
    const Timeline& timeline = engine.project().timeline;
    ASSERT_EQ(timeline.order.size(), 1u);
    const Track& main = *timeline.track(timeline.order[0]);
    EXPECT_EQ(main.name, "Main");
    EXPECT_EQ(main.kind, TrackKind::Video);
    EXPECT_TRUE(main.main);
    EXPECT_TRUE(main.enabled);
    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_FALSE(engine.look_override());
    EXPECT_EQ(rig.renderer->calls, std::vector<std::string>{"reset_caches"});
}

TEST_F(EngineTest, ReplaceProjectClearsHistoryPathAndOverrides) {
    apply(cmd::SaveProject{file("studio.morvane")});
    apply(cmd::SetProjectName{"edited"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    engine.begin_history_group();
    engine.transform_override = TransformOverride{studio.c, TransformSample{}};
    engine.set_preview_override(PreviewOverride{studio.t, Generator{Generator::Text{"live", {}}}});
    engine.set_look_override(LookOverride{LookOverride::FilterStrength{"warm", 0.4f}, studio.c, {}});

    Project other = Project::make("other", 30, 1).value();
    const std::uint64_t revision = engine.replace_project(other);
    EXPECT_EQ(revision, engine.revision());
    EXPECT_TRUE(engine.is_saved());
    EXPECT_TRUE(engine.project() == other);
    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_TRUE(engine.history().redo_steps().empty());
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_FALSE(engine.project_path());
    EXPECT_FALSE(engine.transform_override);
    EXPECT_FALSE(engine.preview_override());
    EXPECT_FALSE(engine.look_override());
}

TEST_F(EngineTest, OverridesReachRendersAndSurviveEditsAndUndo) {
    EXPECT_EQ(engine.render_overrides().transform, nullptr);
    engine.transform_override = TransformOverride{studio.c, TransformSample{.scale = 2.0f}};
    engine.set_look_override(LookOverride{std::nullopt, studio.c, ColorAdjustments{.brightness = 0.3f}});
    apply(cmd::SetProjectName{"edited"});
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);

    const RenderOverrides overrides = engine.render_overrides();
    ASSERT_NE(overrides.transform, nullptr);
    EXPECT_EQ(overrides.transform->transform.scale, 2.0f);
    EXPECT_EQ(overrides.preview, nullptr);
    ASSERT_NE(overrides.look, nullptr);
    EXPECT_EQ(overrides.look->adjust.brightness, 0.3f);
    engine.set_look_override(std::nullopt);
    EXPECT_EQ(engine.render_overrides().look, nullptr);
}

TEST_F(EngineTest, ProxyBindingsGoToTheRenderer) {
    engine.bind_proxy(studio.film, "/proxies/film.mp4");
    engine.unbind_proxy(studio.film);
    EXPECT_EQ(rig.renderer->calls, (std::vector<std::string>{"bind " + to_string(studio.film) + " /proxies/film.mp4",
                                                             "unbind " + to_string(studio.film)}));
}

TEST_F(EngineTest, ExportRunsWithoutProxiesAndRecordsNothing) {
    apply(cmd::SetProjectName{"edited"});
    const Observed before(engine);
    rig.renderer->calls.clear();

    auto outcome = engine.apply(cmd::Export{"/exports/untitled.mp4"});
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(to_string(*outcome), "Exported { frames: 48 }");
    EXPECT_EQ(rig.renderer->calls,
              (std::vector<std::string>{"proxies off", "export /exports/untitled.mp4", "proxies on"}));
    EXPECT_TRUE(Observed(engine) == before);
}

TEST_F(EngineTest, AFailedExportStillSwitchesProxiesBackOn) {
    rig.renderer->export_failure = RenderError{"encoder refused the frame size"};
    const Observed before(engine);

    auto outcome = engine.apply(cmd::Export{"/exports/untitled.mp4"});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Render);
    EXPECT_EQ(outcome.error().message(), "encoder refused the frame size");
    EXPECT_EQ(rig.renderer->calls,
              (std::vector<std::string>{"proxies off", "export /exports/untitled.mp4", "proxies on"}));
    EXPECT_TRUE(Observed(engine) == before);
}

TEST_F(EngineTest, SavingMarksTheProjectSavedUntilTheNextEdit) {
    apply(cmd::SetProjectName{"edited"});
    EXPECT_FALSE(engine.is_saved());

    auto saved = engine.apply(cmd::SaveProject{file("studio.morvane")});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(to_string(*saved), "Saved");
    EXPECT_TRUE(engine.is_saved());
    EXPECT_EQ(engine.project_path(), file("studio.morvane"));
    EXPECT_TRUE(std::filesystem::is_regular_file(file("studio.morvane")));
    EXPECT_EQ(undo_names(engine).size(), 1u);

    apply(cmd::Export{"/exports/untitled.mp4"});
    EXPECT_TRUE(engine.is_saved());
    apply(cmd::SetTrackName{studio.video, "Renamed"});
    EXPECT_FALSE(engine.is_saved());
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_FALSE(engine.is_saved());
}

TEST_F(EngineTest, SavingToAnUnwritablePlaceLeavesEverythingUnsaved) {
    apply(cmd::SaveProject{file("studio.morvane")});
    apply(cmd::SetProjectName{"edited"});
    const Observed before(engine);

    auto saved = engine.apply(cmd::SaveProject{file("no-such-folder") / "studio.morvane"});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), EngineError::Kind::Io);
    EXPECT_EQ(saved.error().message(), "could not create a temporary project file: No such file or directory");
    EXPECT_TRUE(Observed(engine) == before);
    EXPECT_FALSE(engine.is_saved());
}

TEST_F(EngineTest, LoadingReplacesTheDocumentAndClearsTheHistory) {
    apply(cmd::SaveProject{file("studio.morvane")});
    const Project saved = engine.project();
    apply(cmd::SetProjectName{"edited"});
    engine.begin_history_group();
    rig.renderer->calls.clear();

    auto loaded = engine.apply(cmd::LoadProject{file("studio.morvane")});
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(to_string(*loaded), "Loaded");
    EXPECT_TRUE(engine.project() == saved);
    EXPECT_TRUE(engine.is_saved());
    EXPECT_EQ(engine.project_path(), file("studio.morvane"));
    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_FALSE(engine.history().group_open());
    EXPECT_EQ(rig.renderer->calls, std::vector<std::string>{"reset_caches"});
}

TEST_F(EngineTest, OpeningRefusesMissingMediaThatLoadingAccepts) {
    apply(cmd::SaveProject{file("studio.morvane")});
    apply(cmd::SetProjectName{"edited"});
    const std::string film_path = engine.project().media(studio.film)->path;
    std::filesystem::remove(film_path);
    const Observed before(engine);

    auto opened = engine.apply(cmd::OpenProject{file("studio.morvane")});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), EngineError::Kind::MediaNotFound);
    EXPECT_EQ(opened.error().message(), "media file not found: " + film_path);
    EXPECT_TRUE(Observed(engine) == before);

    auto loaded = engine.apply(cmd::LoadProject{file("studio.morvane")});
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(engine.project().name, "studio");
}

TEST_F(EngineTest, OpeningAFileThatIsNoProjectChangesNothing) {
    std::ofstream(file("broken.morvane")) << "{ not json";
    const Observed before(engine);
    auto opened = engine.apply(cmd::OpenProject{file("broken.morvane")});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), EngineError::Kind::Model);
    EXPECT_TRUE(opened.error().message().starts_with("invalid project file: ")) << opened.error().message();
    EXPECT_TRUE(Observed(engine) == before);
}

TEST_F(EngineTest, OpeningAProjectWithoutAVideoTrackAddsTheMainTrackOnce) {
    Project sound = Project::make("sound only", 24, 1).value();
    sound.timeline.push_track(Track::make(next_id<TrackId>().value(), TrackKind::Audio, "Music"));
    ASSERT_TRUE(persist::save_project(sound, file("sound.morvane")));

    auto opened = engine.apply(cmd::OpenProject{file("sound.morvane")});
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(to_string(*opened), "Opened");
    const Timeline& timeline = engine.project().timeline;
    ASSERT_EQ(timeline.order.size(), 2u);
    ASSERT_TRUE(timeline.main_track());
    EXPECT_EQ(timeline.track(*timeline.main_track())->name, "Main");
    EXPECT_TRUE(engine.is_saved());

    apply(cmd::SaveProject{file("sound.morvane")});
    apply(cmd::OpenProject{file("sound.morvane")});
    EXPECT_EQ(engine.project().timeline.order.size(), 2u);
}

TEST(OutcomeText, NamesVariantsAndFields) {
    using O = ApplyOutcome;
    const std::vector<std::pair<ApplyOutcome, std::string>> cases = {
        {O{O::Edited{{EngineChange::Kind::Created, ClipId{3}}}}, "Edited(Created(ClipId#3))"},
        {O{O::Edited{{EngineChange::Kind::ShiftedTrack, TrackId{4}}}}, "Edited(ShiftedTrack(TrackId#4))"},
        {O{O::Edited{{EngineChange::Kind::RemovedMarker, MarkerId{5}}}}, "Edited(RemovedMarker(MarkerId#5))"},
        {O{O::Edited{{EngineChange::Kind::UpdatedCanvas, {}}}}, "Edited(UpdatedCanvas)"},
        {O{O::Imported{MediaId{2}}}, "Imported { media: MediaId#2 }"},
        {O{O::Relinked{MediaId{2}}}, "Relinked { media: MediaId#2 }"},
        {O{O::Exported{120}}, "Exported { frames: 120 }"},
        {O{O::AppliedTemplate{}}, "AppliedTemplate"},
    };
    for (const auto& [outcome, text] : cases) {
        EXPECT_EQ(to_string(outcome), text);
    }
}

TEST(EngineErrorText, ShowsEachVariantAsDesigned) {
    const std::vector<std::pair<EngineError, std::string>> cases = {
        {EngineError(ModelError(ModelError::UnknownClip{ClipId{7}})), "unknown clip: ClipId#7"},
        {EngineError(TimeError::rate_mismatch(Rational{24, 1}, Rational{30, 1})),
         "rate mismatch: expected Rational { num: 24, den: 1 }, got Rational { num: 30, den: 1 }"},
        {EngineError(TimeError::overflow()), "time arithmetic overflow"},
        {EngineError(decoder::DecodeError::open("clip.mov")), "failed to open source: clip.mov"},
        {EngineError::io(std::make_error_code(std::errc::permission_denied)), "Permission denied"},
        {EngineError(EngineError::Import{"no streams"}), "import failed: no streams"},
        {EngineError(EngineError::Export{"disk full"}), "export: disk full"},
        {EngineError(EngineError::MediaNotFound{"/media/a.mp4"}), "media file not found: /media/a.mp4"},
        {EngineError::unsupported("x"), "unsupported on this build: x"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(error.message(), text);
    }
}

}  // namespace
}  // namespace morvane::engine
