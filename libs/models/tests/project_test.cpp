#include "morvane/models/project.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "fixtures.hpp"
#include "morvane/core/testing/temp_home.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/core/testing/id_counter_reset.hpp"

namespace morvane::models {
namespace {

namespace fs = std::filesystem;

TEST(Project, NewAndDefaultProjects) {
    const Project project = Project::make("Trip", 30000, 1001).value();
    EXPECT_EQ(project.schema, ProjectSchema::current());
    EXPECT_EQ(project.name, "Trip");
    EXPECT_EQ(project.timeline.frame_rate, (Rational{30000, 1001}));
    EXPECT_TRUE(project.timeline.tracks.empty());
    EXPECT_EQ(project.metadata, ProjectMetadata{});
    EXPECT_NE(Project::make("x", 24, 1).value().id, project.id);

    const Project fresh = Project::make_default().value();
    EXPECT_EQ(fresh.name, "untitled");
    EXPECT_EQ(fresh.timeline.frame_rate, (Rational{24, 1}));
    ASSERT_EQ(fresh.timeline.order.size(), 1u);
    const Track& main = *fresh.timeline.track(fresh.timeline.order[0]);
    EXPECT_EQ(main.name, "Main");
    EXPECT_EQ(main.kind, TrackKind::Video);
    EXPECT_TRUE(main.main && main.enabled && !main.muted && !main.locked && !main.pinned && !main.duck_source);

    const std::uint64_t saved = id_counter(IdCounterKind::Project).peek();
    core::testing::reset_counter(id_counter(IdCounterKind::Project), core::IdCounter::kMax);
    EXPECT_EQ(Project::make_default().error().message(),
              "invalid parameter: no new project id can be issued: the id counter is exhausted");
    core::testing::reset_counter(id_counter(IdCounterKind::Project), saved);
}

struct MediaPoolTest : ::testing::Test {
    core::testing::TempDir temp{"morvane-models-pool"};
    fs::path folder = temp.path();
    Project project = Project::make_default().value();

    void SetUp() override {
        fs::create_directories(folder / "sub");
        std::ofstream(folder / "clip.mp4") << "x";
        fs::create_symlink(folder / "clip.mp4", folder / "link.mp4");
    }

    MediaSource source(std::uint64_t id, std::string path) {
        MediaSource m;
        m.id = MediaId{id};
        m.path = std::move(path);
        m.duration = RationalTime{100, {24, 1}};
        return m;
    }
};

TEST_F(MediaPoolTest, FindsOneFileUnderAnySpelling) {
    project.add_media(source(7, (folder / "clip.mp4").string()));
    project.add_media(source(8, (folder / "gone.mp4").string()));
    const struct {
        fs::path path;
        std::optional<std::uint64_t> found;
    } cases[] = {
        {folder / "clip.mp4", 7},
        {folder / "link.mp4", 7},
        {folder / "sub" / ".." / "clip.mp4", 7},
        {fs::path(folder.string() + "//gone.mp4"), 8},
        {folder / "." / "gone.mp4", 8},
        {folder / "other.mp4", std::nullopt},
        {folder / "sub" / ".." / "gone.mp4", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = project.media_by_path(c.path);
        EXPECT_EQ(found ? std::optional(found->value) : std::nullopt, c.found) << c.path;
    }
    const fs::path before = fs::current_path();
    fs::current_path(folder / "sub");
    EXPECT_EQ(project.media_by_path("../clip.mp4"), MediaId{7});
    fs::current_path(before);
}

// The duplicate check answers from the pool's path index through every change of the pool, and
// from the entries themselves when the pool was filled directly.
TEST_F(MediaPoolTest, FindsTheSameEntryThroughReplaceRemoveAndADirectFill) {
    project.add_media(source(9, (folder / "link.mp4").string()));
    project.add_media(source(7, (folder / "other.mp4").string()));
    EXPECT_EQ(project.media_by_path(folder / "clip.mp4"), MediaId{9});
    project.add_media(source(7, (folder / "clip.mp4").string()));       // the same id, now that file
    EXPECT_EQ(project.media_by_path(folder / "link.mp4"), MediaId{7});  // the smaller id of the two
    EXPECT_EQ(project.media_by_path(folder / "other.mp4"), std::nullopt);
    ASSERT_TRUE(project.remove_media(MediaId{7}));
    EXPECT_EQ(project.media_by_path(folder / "sub" / ".." / "clip.mp4"), MediaId{9});
    ASSERT_TRUE(project.remove_media(MediaId{9}));
    EXPECT_EQ(project.media_by_path(folder / "clip.mp4"), std::nullopt);

    Project filled = project;
    filled.media_pool.emplace(MediaId{3}, source(3, (folder / "." / "clip.mp4").string()));
    EXPECT_EQ(filled.media_by_path(folder / "link.mp4"), MediaId{3});
    filled.add_media(source(4, (folder / "link.mp4").string()));
    EXPECT_EQ(filled.media_by_path(folder / "clip.mp4"), MediaId{3});
    filled.reindex_media();
    EXPECT_EQ(filled.media_by_path(folder / "clip.mp4"), MediaId{3});
}

TEST_F(MediaPoolTest, AddReplacesAndRemoveChecksEveryTrack) {
    project.add_media(source(7, "a.mp4"));
    project.add_media(source(7, "b.mp4"));
    EXPECT_EQ(project.media_pool.size(), 1u);
    EXPECT_EQ(project.media(MediaId{7})->path, "b.mp4");

    // A clip on a track that the lane order does not list still holds the media.
    Track hidden = Track::make(TrackId{900}, TrackKind::Video, "hidden");
    Clip clip = testing::media_clip(50, 0, 10);
    std::get<ClipSource::Media>(clip.content.value).media = MediaId{7};
    hidden.clips.emplace(clip.id, clip);
    project.timeline.tracks.emplace(hidden.id, hidden);
    project.timeline.clip_index.emplace(clip.id, hidden.id);

    // A clip naming an id the pool lacks: the reference is reported, not the unknown id.
    Clip dangling = testing::media_clip(51, 20, 10);
    std::get<ClipSource::Media>(dangling.content.value).media = MediaId{8};
    testing::place_raw(project, project.timeline.order[0], dangling);

    const Project before = project;
    EXPECT_EQ(project.remove_media(MediaId{7}).error().message(),
              "media MediaId#7 is still referenced by one or more clips");
    EXPECT_EQ(project, before);
    EXPECT_EQ(project.remove_media(MediaId{8}).error().message(),
              "media MediaId#8 is still referenced by one or more clips");
    EXPECT_EQ(project, before);
    project.timeline.tracks.erase(TrackId{900});
    EXPECT_EQ(project.remove_media(MediaId{7}).value().path, "b.mp4");
    EXPECT_EQ(project.remove_media(MediaId{7}).error().message(), "unknown media: MediaId#7");
    EXPECT_EQ(project.clip(ClipId{12345}), nullptr);
}

TEST(ProjectQueries, ClipCapabilities) {
    using namespace testing;
    Project project = edit_project();
    Clip& linked = place_media(project, kVideo, 1, 0, 10);
    linked.link = 4;
    place_media(project, kAudio, 2, 0, 10).link = 4;  // its sound, extracted
    const auto film = [](bool frozen, MediaId media = kFilm) {
        Clip clip = media_clip(50, 0, 10);
        clip.content.media()->media = media;
        clip.freeze_frame = frozen;
        return clip;
    };
    const struct {
        const char* name;
        Clip clip;
        TrackKind kind;
        ClipCapabilities flags;
    } cases[] = {
        {"film", film(false), TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1}},
        {"frozen film", film(true), TrackKind::Video, {1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1, 0}},
        {"film on an audio lane", film(false), TrackKind::Audio, {0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0}},
        {"frozen on an audio lane", film(true), TrackKind::Audio, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"still", film(false, kStill), TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"sound without a picture", film(false, kSong), TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"missing media", film(false, MediaId{77}), TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"audio already extracted", *project.clip(ClipId{1}), TrackKind::Video, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0}},
        {"text", generated_clip(51, text(), 0, 5), TrackKind::Text, {1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0}},
        {"shape", generated_clip(52, shape(), 0, 5), TrackKind::Sticker, {1, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project.clip_capabilities(c.clip, c.kind), c.flags) << c.name;
    }
}

TEST(ProjectQueries, MediaIterYieldsEveryEntryOnce) {
    const Project project = testing::edit_project();
    std::vector<std::uint64_t> ids;
    for (const auto& [id, source] : project.media_iter()) {
        EXPECT_EQ(source.id, id);
        ids.push_back(id.value);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace morvane::models
