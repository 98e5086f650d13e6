// The whole-project handlers through the real dispatcher and engine: new session, open, save,
// relink, folder relink and media removal, on small real files.
#include "drafts/api.hpp"
#include "drafts/meta.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "preview_test_support.hpp"
#include "preview_worker/edit_helpers.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
namespace fs = std::filesystem;
using desktop::testing::import_media;
using desktop::testing::LogCapture;
using desktop::testing::WorkerState;

template <class T>
std::optional<T> ask(WorkerState& state, auto make) {
    auto [reply, answer] = core::reply_channel<T>();
    state.dispatch(make(Reply<T>{std::move(reply), RequestClaim::make()}));
    return answer.recv();
}

models::ClipId place(engine::Engine& engine, models::TrackId track, models::MediaId media, std::int64_t at) {
    const models::Rational rate = engine.project().media_pool.at(media).frame_rate;
    models::ClipSource content{models::ClipSource::Media{media, {{0, rate}, {24, rate}}}};
    auto clip = edit_helpers::add_clip(engine, track, std::move(content), 0, at);
    EXPECT_TRUE(clip.has_value()) << clip.error();
    return *clip;
}

models::TrackId lane(engine::Engine& engine) {
    auto track = edit_helpers::add_track(engine, models::TrackKind::Video, 0);
    EXPECT_TRUE(track.has_value());
    return *track;
}

// A copy of a made video under a name of the test's own, so removing it harms no other test.
fs::path own_copy(const fs::path& folder, const std::string& colour, const std::string& name) {
    fs::create_directories(folder);
    fs::copy_file(desktop::testing::colour_video(colour), folder / name, fs::copy_options::overwrite_existing);
    return folder / name;
}

TEST(ProjectHandlers, ACorruptProjectIsReportedAndTheOldSessionStays) {
    core::testing::TempDir dir;
    WorkerState state;
    lane(state.engine);
    const models::Project before = state.engine.project();
    const fs::path corrupt = dir.path() / "broken.morvane";
    core::testing::write_file(corrupt, "{ this is not a project");

    state.dispatch(c::OpenProject{corrupt});
    EXPECT_EQ(state.engine.project(), before);
    ASSERT_EQ(state.ui->session_errors.size(), 1u);
    EXPECT_TRUE(state.ui->session_errors[0].starts_with("Couldn't open " + corrupt.string() + ": "))
        << state.ui->session_errors[0];
    EXPECT_TRUE(state.ui->projections.empty());

    const auto answered = ask<std::expected<SessionOpened, std::string>>(state, [&](auto reply) {
        return c::OpenProjectWithReply{std::move(reply), corrupt};
    });
    ASSERT_TRUE(answered.has_value());
    ASSERT_FALSE(answered->has_value());
    EXPECT_TRUE(answered->error().starts_with("open project failed for " + corrupt.string() + ": "));
    EXPECT_EQ(state.ui->session_errors.size(), 1u) << "the reply form carries its failure itself";
}

TEST(ProjectHandlers, SaveBindsAndOpenCountsMissingMediaAndRequestsOnlyPresentOnes) {
    core::testing::TempDir dir;
    WorkerState state;
    const fs::path red = own_copy(dir.path() / "media", "red", "red.mp4");
    const fs::path blue = own_copy(dir.path() / "media", "blue", "blue.mp4");
    const models::TrackId track = lane(state.engine);
    place(state.engine, track, import_media(state.engine, red), 0);
    place(state.engine, track, import_media(state.engine, blue), 24);

    const fs::path file = dir.path() / "p.morvane";
    const auto saved = ask<std::expected<SavedProject, std::string>>(state, [&](auto reply) {
        return c::SaveProjectWithReply{std::move(reply), file};
    });
    ASSERT_TRUE(saved && saved->has_value()) << (saved ? saved->error() : "");
    EXPECT_EQ((*saved)->path, file.string());
    EXPECT_EQ(state.engine.project_path(), file);

    fs::remove(blue);
    state.dispatch(c::NewSession{});
    EXPECT_EQ(state.engine.project_path(), std::nullopt);
    EXPECT_EQ(state.engine.project().timeline.order.size(), 1u) << "one Main lane";
    EXPECT_EQ(state.ui->session_epochs, 1);

    const auto quiet = ask<std::expected<SavedProject, std::string>>(state, [&](auto reply) {
        return c::SaveProjectWithReply{std::move(reply), std::nullopt};
    });
    ASSERT_TRUE(quiet && !quiet->has_value());
    EXPECT_EQ(quiet->error(), "save project failed: no current project path is bound");
    EXPECT_TRUE(state.ui->session_errors.empty());

    LogCapture log("morvane_desktop::preview_worker::project");
    const auto opened = ask<std::expected<SessionOpened, std::string>>(state, [&](auto reply) {
        return c::OpenProjectWithReply{std::move(reply), file};
    });
    ASSERT_TRUE(opened && opened->has_value()) << (opened ? opened->error() : "");
    EXPECT_EQ((*opened)->path, file.string());
    EXPECT_EQ((*opened)->missing_media, 1u);
    EXPECT_EQ(state.ui->session_epochs, 2);
    EXPECT_EQ(state.ui->projections.back().missing.size(), 1u);
    EXPECT_EQ(log.lines().back(), "info opened project path=" + file.string() + " pool=2");
}

TEST(ProjectHandlers, ASaveThatFailsIsShownAndLeavesTheOldFile) {
    core::testing::TempDir dir;
    WorkerState state;
    lane(state.engine);
    const fs::path blocker = dir.path() / "not-a-folder";
    core::testing::write_file(blocker, "x");
    const fs::path target = blocker / "p.morvane";
    state.dispatch(c::SaveProject{target});
    ASSERT_EQ(state.ui->session_errors.size(), 1u);
    EXPECT_TRUE(state.ui->session_errors[0].starts_with("Couldn't save the project to " + target.string() + ": "));
    EXPECT_EQ(core::testing::read_file(blocker), "x");
    EXPECT_EQ(state.engine.project_path(), std::nullopt);
}

// The user's unsaved edits are never dropped by a switch: a bound, changed project is saved
// first, and when that save fails the switch is refused.
TEST(ProjectHandlers, ASwitchAfterAFailedSaveOfAChangedProjectIsRefused) {
    core::testing::TempDir dir;
    const fs::path folder = dir.path() / "work";
    fs::create_directories(folder);
    const fs::path file = folder / "p.morvane";
    const fs::path other = dir.path() / "other.morvane";

    {  // a project to open, saved elsewhere
        WorkerState maker;
        lane(maker.engine);
        maker.dispatch(c::SaveProject{other});
        ASSERT_TRUE(fs::exists(other));
    }

    WorkerState state;
    lane(state.engine);
    state.dispatch(c::SaveProject{file});
    ASSERT_EQ(state.engine.project_path(), file);
    lane(state.engine);  // an edit the autosave has not written yet
    const models::Project edited = state.engine.project();

    // Saved on the way out when it can be.
    state.dispatch(c::NewSession{});
    EXPECT_EQ(state.engine.project_path(), std::nullopt);
    WorkerState reader;
    reader.dispatch(c::OpenProject{file});
    EXPECT_EQ(reader.engine.project().timeline.order.size(), edited.timeline.order.size());

    // Now the bound file cannot be written: every switch is refused and the edits stay.
    state.dispatch(c::OpenProject{file});
    ASSERT_EQ(state.engine.project_path(), file);
    lane(state.engine);
    const models::Project kept = state.engine.project();
    fs::remove_all(folder);
    core::testing::write_file(folder, "a file where the folder was");
    const std::size_t errors = state.ui->session_errors.size();

    state.dispatch(c::NewSession{});
    EXPECT_EQ(state.engine.project(), kept);
    state.dispatch(c::OpenProject{other});
    EXPECT_EQ(state.engine.project(), kept);
    EXPECT_EQ(state.engine.project_path(), file);
    const auto answered = ask<std::expected<SessionOpened, std::string>>(state, [&](auto reply) {
        return c::OpenProjectWithReply{std::move(reply), other};
    });
    ASSERT_TRUE(answered && !answered->has_value());
    EXPECT_TRUE(answered->error().starts_with("session switch refused: ")) << answered->error();
    EXPECT_EQ(state.engine.project(), kept);

    const auto& shown = state.ui->session_errors;
    ASSERT_EQ(shown.size(), errors + 5) << "two refused plain switches and three failed saves";
    EXPECT_TRUE(shown[errors].starts_with("Couldn't save the project to " + file.string()));
    EXPECT_EQ(shown[errors + 1],
              "The current project has changes that couldn't be saved, so it was kept open. Save it elsewhere or "
              "try again.");
}

TEST(ProjectHandlers, SavingIntoADraftRecordsTheProjectName) {
    core::testing::TempHome home;
    auto draft = drafts::create_in_default_root();
    ASSERT_TRUE(draft.has_value()) << draft.error().message();
    WorkerState state;
    lane(state.engine);
    state.dispatch(c::SaveProject{*draft});
    ASSERT_EQ(state.engine.project_path(), *draft);
    EXPECT_EQ(drafts::read_draft_name(draft->parent_path()), state.engine.project().name);
}

TEST(ProjectHandlers, FolderRelinkFindsMissingFilesByNameAndLeavesPresentOnesAlone) {
    core::testing::TempDir dir;
    WorkerState state;
    const models::MediaId gone = import_media(state.engine, own_copy(dir.path() / "a", "red", "red.mp4"));
    const models::MediaId renamed = import_media(state.engine, own_copy(dir.path() / "a", "blue", "blue.mp4"));
    const models::MediaId present = import_media(state.engine, own_copy(dir.path() / "b", "green", "green.mp4"));
    fs::remove(dir.path() / "a" / "red.mp4");
    fs::remove(dir.path() / "a" / "blue.mp4");
    const fs::path found = dir.path() / "found";
    own_copy(found, "red", "red.mp4");
    own_copy(found, "blue", "other-name.mp4");
    own_copy(found / "sub", "blue", "blue.mp4");
    own_copy(found, "green", "green.mp4");

    const auto relinked = ask<std::expected<std::vector<FolderRelinkEntry>, std::string>>(state, [&](auto reply) {
        return c::FolderRelinkWithReply{std::move(reply), found};
    });
    ASSERT_TRUE(relinked && relinked->has_value()) << (relinked ? relinked->error() : "");
    ASSERT_EQ((*relinked)->size(), 1u);
    EXPECT_EQ((**relinked)[0].media, gone);
    EXPECT_EQ(state.engine.project().media_pool.at(gone).path, fs::canonical(found / "red.mp4").string());
    EXPECT_EQ(state.engine.project().media_pool.at(present).path, (dir.path() / "b" / "green.mp4").string());

    // A candidate that is no media stops everything before any change.
    core::testing::write_file(found / "blue.mp4", "not a video");
    const models::Project before = state.engine.project();
    state.dispatch(c::FolderRelink{found});
    EXPECT_EQ(state.engine.project(), before);
    ASSERT_FALSE(state.ui->session_errors.empty());
    EXPECT_TRUE(state.ui->session_errors.back().starts_with("folder relink preflight failed for media " +
                                                            std::to_string(renamed.value)));
    EXPECT_TRUE(state.ui->session_errors.back().ends_with("; no media was relinked"));

    fs::remove(found / "blue.mp4");
    state.dispatch(c::FolderRelink{dir.path() / "b"});
    EXPECT_EQ(state.ui->session_errors.back(), "No missing media files were found in " + (dir.path() / "b").string() +
                                                   ". Pick individual files or choose a folder that contains them.");
}

TEST(ProjectHandlers, RelinkKeepsTheIdAndRefusesBadIds) {
    core::testing::TempDir dir;
    WorkerState state;
    const models::MediaId media = import_media(state.engine, own_copy(dir.path() / "a", "red", "red.mp4"));
    const fs::path moved = own_copy(dir.path() / "b", "red", "moved.mp4");
    const auto relinked = ask<std::expected<PooledMedia, std::string>>(state, [&](auto reply) {
        return c::RelinkWithReply{std::move(reply), std::to_string(media.value), moved};
    });
    ASSERT_TRUE(relinked && relinked->has_value()) << (relinked ? relinked->error() : "");
    EXPECT_EQ((*relinked)->media, media);
    EXPECT_EQ(state.engine.project().media_pool.at(media).path, (*relinked)->path);

    const auto bad = ask<std::expected<PooledMedia, std::string>>(state, [&](auto reply) {
        return c::RelinkWithReply{std::move(reply), "x1", moved};
    });
    ASSERT_TRUE(bad && !bad->has_value());
    EXPECT_EQ(bad->error(), "relink failed: unparsable media id ``x1``");
}

TEST(ProjectHandlers, DeletingUsedMediaWithItsClipsIsOneUndoStep) {
    core::testing::TempDir dir;
    WorkerState state;
    const models::TrackId main = lane(state.engine);
    const models::TrackId upper = lane(state.engine);
    const models::MediaId media = import_media(state.engine, own_copy(dir.path(), "red", "red.mp4"));
    const models::MediaId kept = import_media(state.engine, own_copy(dir.path(), "blue", "blue.mp4"));
    place(state.engine, main, media, 0);
    place(state.engine, main, kept, 24);
    place(state.engine, upper, media, 0);
    const models::Project before = state.engine.project();

    state.dispatch(c::DeleteMedia{std::to_string(media.value), false});
    EXPECT_EQ(state.engine.project(), before);
    ASSERT_EQ(state.ui->session_errors.size(), 1u);
    EXPECT_TRUE(state.ui->session_errors[0].starts_with("Couldn't remove the media: "));

    LogCapture log("morvane_desktop::preview_worker::project");
    state.dispatch(c::DeleteMedia{std::to_string(media.value), true});
    EXPECT_FALSE(state.engine.project().media_pool.contains(media));
    EXPECT_EQ(state.engine.project().timeline.track(upper), nullptr) << "the emptied lane went too";
    EXPECT_EQ(state.engine.project().timeline.track(main)->clips.size(), 1u);
    EXPECT_EQ(log.lines().back(),
              "info removed media and its referencing clips media_id=" + std::to_string(media.value) + " clips=2");
    ASSERT_EQ(state.engine.undo(), engine::HistoryStep::Applied);
    EXPECT_EQ(state.engine.project(), before);

    state.dispatch(c::DeleteMedia{"99", false});
    EXPECT_EQ(log.lines().back(), "error delete-media ignored: not in the pool media_id=99");
}

}  // namespace
