#include "preview_worker/edit_helpers.hpp"
#include "preview_worker/publish.hpp"

#include "morvane/core/testing/temp_home.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace morvane;
using namespace morvane::desktop;
using desktop::testing::RecordingUi;

models::Generator shape(float width, float height) {
    models::Generator::Shape s;
    s.width = models::ScalarParam::keyframed({{0, width, {}}, {10, width * 2, {}}});
    s.height = models::ScalarParam::constant(height);
    return models::Generator{s};
}

class Projection : public ::testing::Test {
protected:
    engine::Engine engine = desktop::testing::make_engine();
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    UiLink link = desktop::testing::link_to(ui);

    models::TrackId track(models::TrackKind kind) {
        auto made = edit_helpers::add_track(engine, kind, 0);
        EXPECT_TRUE(made.has_value()) << made.error();
        return *made;
    }
};

TEST_F(Projection, CarriesUndoRedoDirtyAndFileState) {
    publish::publish_projection(engine, link);
    ASSERT_EQ(ui->projections.size(), 1u);
    EXPECT_FALSE(ui->state.can_undo);
    EXPECT_FALSE(ui->state.project_has_file);
    EXPECT_EQ(ui->state.project_file_name, "");
    EXPECT_EQ(ui->state.project_file_path, "");

    track(models::TrackKind::Text);
    publish::publish_projection(engine, link);
    EXPECT_TRUE(ui->state.can_undo);
    EXPECT_FALSE(ui->state.can_redo);
    EXPECT_TRUE(ui->state.project_dirty);

    ASSERT_TRUE(engine.undo());
    publish::publish_projection(engine, link);
    EXPECT_FALSE(ui->state.can_undo);
    EXPECT_TRUE(ui->state.can_redo);

    core::testing::TempDir dir;
    const auto file = dir.path() / "My cut.morvane";
    ASSERT_TRUE(engine.apply(engine::cmd::SaveProject{file}));
    publish::publish_projection(engine, link);
    EXPECT_FALSE(ui->state.project_dirty);
    EXPECT_TRUE(ui->state.project_has_file);
    EXPECT_EQ(ui->state.project_file_name, "My cut");
    EXPECT_EQ(ui->state.project_file_path, file.string());
    EXPECT_EQ(ui->state.projection_revision, 4);
}

TEST_F(Projection, MeasuresGeneratedClipsAtTheirFirstTickAndNeverMedia) {
    const models::TrackId stickers = track(models::TrackKind::Sticker);
    const auto shape_clip = edit_helpers::add_clip(engine, stickers, models::ClipSource{shape(200, 100)}, 30, 0);
    ASSERT_TRUE(shape_clip.has_value()) << shape_clip.error();
    const auto solid = edit_helpers::add_clip(
        engine, stickers, models::ClipSource{models::Generator{models::Generator::SolidColor{}}}, 0, 40);
    ASSERT_TRUE(solid.has_value()) << solid.error();
    EXPECT_EQ(engine.project().clip(*solid)->timeline.duration.value, 1) << "a duration of 0 becomes one tick";

    const ProjectionSnapshot snapshot = publish::snapshot(engine);
    ASSERT_TRUE(snapshot.measured.contains(*shape_clip));
    const engine::GeneratedSize at_first_tick = snapshot.measured.at(*shape_clip);
    EXPECT_EQ(engine.renderer().measure_generated(*engine.project().clip(*shape_clip)->content.generated(),
                                                  engine.project().canvas_size().width,
                                                  engine.project().canvas_size().height, 0),
              at_first_tick);
    EXPECT_NE(at_first_tick, engine.renderer().measure_generated(
                                 *engine.project().clip(*shape_clip)->content.generated(),
                                 engine.project().canvas_size().width, engine.project().canvas_size().height, 10))
        << "the keyframed width differs later";
    for (const auto& [clip, size] : snapshot.measured) {
        EXPECT_FALSE(engine.project().clip(clip)->is_media());
    }
}

TEST_F(Projection, SendsTheMixerItsOwnCopyAndMarksMissingMedia) {
    auto [mixer, mixer_commands] = core::channel<MixerCommand>();
    link.mixer = mixer;
    models::MediaSource gone;
    gone.id = models::MediaId{9};
    gone.path = "/nonexistent/clip.mp4";
    models::Project with_media = engine.project();
    with_media.add_media(gone);
    engine.replace_project(with_media);

    publish::publish_projection(engine, link);
    auto sent = mixer_commands.try_recv();
    ASSERT_TRUE(std::holds_alternative<MixerCommand>(sent));
    const auto& copy = std::get<MixerSetProject>(std::get<MixerCommand>(sent));
    EXPECT_EQ(*copy.project, engine.project());
    EXPECT_EQ(ui->state.missing_media_count, 1);
    EXPECT_EQ(ui->projections.back().missing, publish::MissingMedia{models::MediaId{9}});

    { auto gone_mixer = std::move(mixer_commands); }
    publish::publish_projection(engine, link);  // a mixer that has gone is passed over
    EXPECT_EQ(ui->projections.size(), 2u);
}

TEST(ProjectionState, RevisionStopsAtTheIntMaximum) {
    ProjectionState state;
    state.projection_revision = std::numeric_limits<std::int32_t>::max() - 1;
    const ProjectionSnapshot snapshot{.project = models::Project{}};
    state.apply(snapshot);
    EXPECT_EQ(state.projection_revision, 2147483647);
    state.apply(snapshot);
    EXPECT_EQ(state.projection_revision, 2147483647);
}

TEST(LossyText, ReplacesBytesThatAreNotUtf8) {
    EXPECT_EQ(publish::lossy_text("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(publish::lossy_text("a\xFF"
                                  "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(publish::lossy_text("\xE2\x82"), "\xEF\xBF\xBD");
}

TEST_F(Projection, EditHelpersNameLanesPlaceThemAndRemoveOnlyEmptyFreeOnes) {
    EXPECT_EQ(edit_helpers::track_name(engine.project().timeline, models::TrackKind::Text), "T1");
    track(models::TrackKind::Adjustment);
    track(models::TrackKind::Adjustment);
    EXPECT_EQ(edit_helpers::track_name(engine.project().timeline, models::TrackKind::Adjustment), "ADJ3");

    const auto far = edit_helpers::add_track(engine, models::TrackKind::Video, 1000);
    ASSERT_TRUE(far.has_value()) << far.error();
    EXPECT_EQ(engine.project().timeline.order.front(), *far) << "a distance past the lane count puts it first";

    ASSERT_TRUE(engine.project().timeline.main_track().has_value());
    const models::TrackId main = *engine.project().timeline.main_track();
    const models::TrackId holding = track(models::TrackKind::Sticker);
    ASSERT_TRUE(edit_helpers::add_clip(engine, holding, models::ClipSource{shape(10, 10)}, 5, 0));
    const models::Project before = engine.project();
    desktop::testing::LogCapture log("morvane_desktop::preview_worker::edit_helpers");
    for (const models::TrackId kept : {main, holding, models::TrackId{999999}}) {
        edit_helpers::remove_track_if_empty(engine, kept);
    }
    EXPECT_EQ(engine.project(), before);
    EXPECT_TRUE(log.lines().empty());
    const models::TrackId empty = track(models::TrackKind::Text);
    edit_helpers::remove_track_if_empty(engine, empty);
    EXPECT_EQ(engine.project().timeline.track(empty), nullptr);

    const auto refused = edit_helpers::apply_edit(engine, engine::cmd::RemoveClip{models::ClipId{424242}});
    ASSERT_FALSE(refused.has_value());
    const auto direct = engine.apply(engine::cmd::RemoveClip{models::ClipId{424242}});
    ASSERT_FALSE(direct.has_value());
    EXPECT_EQ(refused.error(), direct.error().message());
}

}  // namespace
