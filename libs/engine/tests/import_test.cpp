// Media files into media-pool records (sizes, rates, lengths, sound, stills), the refusal of
// files that are not media or not regular files, and the import command with its reuse of the
// entry that already names the file.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine_support.hpp"
#include "import_test_media.hpp"
#include "morvane/engine/import.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

std::uint64_t next_media_id() { return id_counter(IdCounterKind::Media).peek(); }

struct ProbeCase {
    std::string label;
    const std::filesystem::path& (TestMedia::*file)() const;
    std::uint32_t width;
    std::uint32_t height;
    Rational rate;
    std::int64_t ticks;
    bool has_audio;
    bool is_image;
};

class ProbeMediaSourceTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeMediaSourceTest, DescribesTheFile) {
    const ProbeCase& c = GetParam();
    const std::string path = (TestMedia::get().*c.file)().string();
    const std::uint64_t id = next_media_id();
    auto source = probe_media_source(path);
    ASSERT_TRUE(source) << source.error().message();
    EXPECT_EQ(source->id, MediaId{id});
    EXPECT_EQ(source->path, path);
    EXPECT_EQ(source->width, c.width);
    EXPECT_EQ(source->height, c.height);
    EXPECT_EQ(source->frame_rate, c.rate);
    EXPECT_EQ(source->duration, (RationalTime{c.ticks, c.rate}));
    EXPECT_EQ(source->has_audio, c.has_audio);
    EXPECT_EQ(source->is_image, c.is_image);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProbeMediaSourceTest,
    ::testing::Values(ProbeCase{"video with sound", &TestMedia::video, 320, 240, {30000, 1001}, 60, true, false},
                      ProbeCase{"silent video", &TestMedia::silent, 160, 120, {25, 1}, 50, false, false},
                      ProbeCase{"sound only", &TestMedia::sound, 0, 0, {1000, 1}, 1500, true, false},
                      ProbeCase{
                          "still image lasts five seconds", &TestMedia::still, 64, 48, {1000, 1}, 5000, false, true},
                      ProbeCase{"unknown length is zero", &TestMedia::raw, 160, 120, {25, 1}, 0, false, false}),
    label_name<ProbeCase>);

// Paths that must fail at once, never block and never draw a media id.
struct Unreadable {
    std::string label;
    std::filesystem::path path;
    std::string prefix;
    bool not_regular = false;  // refused before anything reads from it
};

class UnreadableMediaTest : public ::testing::Test {
protected:
    static std::vector<Unreadable> cases(const TempDir& dir) {
        const auto fifo = dir.path / "pipe.mp4";
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        const TestMedia& media = TestMedia::get();
        return {
            {"truncated MP4", media.truncated(), "unsupported: "},
            {"zero bytes", media.empty(), "unsupported: "},
            {"FIFO", fifo, "failed to open source: ", true},
            {"device", "/dev/zero", "failed to open source: ", true},
            {"folder", dir.path, "failed to open source: ", true},
        };
    }
    TempDir dir;
};

TEST_F(UnreadableMediaTest, ProbeFailsAtOnceWithoutDrawingAnId) {
    for (const Unreadable& c : cases(dir)) {
        SCOPED_TRACE(c.label);
        const std::uint64_t id = next_media_id();
        auto source = probe_media_source(c.path.string());
        ASSERT_FALSE(source);
        EXPECT_EQ(source.error().kind(), EngineError::Kind::Decode);
        EXPECT_TRUE(source.error().message().starts_with(c.prefix)) << source.error().message();
        if (c.not_regular) {
            EXPECT_EQ(source.error().message(), c.prefix + c.path.string() + ": not a regular file");
        }
        EXPECT_EQ(next_media_id(), id);
    }
}

TEST_F(UnreadableMediaTest, ImportRefusesThemAndLeavesTheEngineAlone) {
    Rig rig;
    Engine engine = rig.engine(Project::make("import", 24, 1).value());
    for (const Unreadable& c : cases(dir)) {
        SCOPED_TRACE(c.label);
        const Observed before(engine);
        const std::uint64_t id = next_media_id();
        auto outcome = engine.apply(cmd::ImportMedia{c.path});
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Decode);
        EXPECT_TRUE(outcome.error().message().starts_with(c.prefix)) << outcome.error().message();
        EXPECT_EQ(Observed(engine), before);
        EXPECT_EQ(next_media_id(), id);
    }
}

TEST(ProbeMediaSource, KeepsThePathAsGivenAndDrawsANewIdEachTime) {
    const auto relative = std::filesystem::relative(TestMedia::get().still());
    ASSERT_TRUE(relative.is_relative());
    auto first = probe_media_source(relative.string());
    auto second = probe_media_source(relative.string());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->path, relative.string());
    EXPECT_NE(first->id, second->id);
}

TEST(ProbeMediaSource, LogsWhatItFound) {
    core::init_logging("info,morvane_engine::import=debug");
    LogCapture log("morvane_engine::import");
    const std::string path = TestMedia::get().still().string();
    ASSERT_TRUE(probe_media_source(path));
    core::init_logging("info");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"debug probed media path=" + path +
                                                    " width=64 height=48 frames=5000 has_audio=false"});
}

struct ImportMediaTest : ::testing::Test {
    TempDir dir;
    Rig rig;
    Engine engine = rig.engine(Project::make("import", 24, 1).value());

    MediaId import(const std::filesystem::path& path) {
        auto outcome = engine.apply(cmd::ImportMedia{path});
        EXPECT_TRUE(outcome) << outcome.error().message();
        if (!outcome) {
            return MediaId{};
        }
        const auto* imported = std::get_if<ApplyOutcome::Imported>(&outcome->value);
        EXPECT_NE(imported, nullptr) << to_string(*outcome);
        return imported == nullptr ? MediaId{} : imported->media;
    }
};

TEST_F(ImportMediaTest, AddsTheProbedFileUnderItsCanonicalPath) {
    const auto link = dir.path / "clip.mp4";
    std::filesystem::create_symlink(TestMedia::get().video(), link);
    const std::uint64_t expected = next_media_id();
    const MediaId id = import(link);
    EXPECT_EQ(id, MediaId{expected});
    const MediaSource* source = engine.project().media(id);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->path, std::filesystem::canonical(TestMedia::get().video()).string());
    EXPECT_EQ(source->width, 320u);
    EXPECT_EQ(source->duration, (RationalTime{60, {30000, 1001}}));
    EXPECT_EQ(undo_names(engine), std::vector<std::string>{"RemoveMediaRecord"});
    EXPECT_EQ(engine.revision(), 1u);
    EXPECT_TRUE(engine.project().timeline.tracks.empty());
}

TEST_F(ImportMediaTest, AnotherFormOfThePathReturnsTheSameEntry) {
    const auto& video = TestMedia::get().video();
    const MediaId id = import(video);
    const auto link = dir.path / "again.mp4";
    std::filesystem::create_symlink(video, link);
    const std::vector<std::filesystem::path> forms = {
        video,
        link,
        std::filesystem::relative(video),
        video.parent_path() / "." / video.filename(),
    };
    const std::uint64_t next = next_media_id();
    for (const auto& form : forms) {
        SCOPED_TRACE(form.string());
        const std::uint64_t revision = engine.revision();
        EXPECT_EQ(import(form), id);
        EXPECT_EQ(engine.revision(), revision + 1);
    }
    EXPECT_EQ(engine.project().media_pool.size(), 1u);
    EXPECT_EQ(engine.history().undo_steps().size(), 1u);
    EXPECT_EQ(next_media_id(), next);
}

TEST_F(ImportMediaTest, MissingFileFailsBeforeProbingAndDrawsNoId) {
    const Observed before(engine);
    const std::uint64_t id = next_media_id();
    auto outcome = engine.apply(cmd::ImportMedia{dir.path / "absent.mp4"});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), EngineError::Kind::Io);
    EXPECT_EQ(outcome.error().message(), std::strerror(ENOENT));
    EXPECT_EQ(Observed(engine), before);
    EXPECT_EQ(next_media_id(), id);
}

TEST_F(ImportMediaTest, StoredEntryOfAMissingFileMatchesOnlyItsOwnPath) {
    Project project = Project::make("stale", 24, 1).value();
    MediaSource gone = Studio::media(dir.path / "gone.mp4", 48, 1920, true);
    const MediaId stale = project.add_media(gone);
    engine = rig.engine(std::move(project));
    EXPECT_EQ(import(dir.path / "gone.mp4"), stale);

    const auto other = dir.path / "other";
    std::filesystem::create_directories(other);
    std::filesystem::copy_file(TestMedia::get().still(), other / "gone.mp4");
    const MediaId fresh = import(other / "gone.mp4");
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(engine.project().media_pool.size(), 2u);
}

TEST_F(ImportMediaTest, UndoRemovesTheEntryAndRedoPutsTheSameOneBackWithoutProbing) {
    const auto copy = dir.path / "copy.png";
    std::filesystem::copy_file(TestMedia::get().still(), copy);
    const MediaId id = import(copy);
    const MediaSource imported = *engine.project().media(id);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project().media_pool.empty());
    std::filesystem::remove(copy);
    ASSERT_EQ(engine.redo(), HistoryStep::Applied);
    ASSERT_NE(engine.project().media(id), nullptr);
    EXPECT_EQ(*engine.project().media(id), imported);
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_TRUE(engine.project().media_pool.empty());
}

// The lane and the clip go into an open group, so the import stays the newest recorded step.
TEST_F(ImportMediaTest, UndoOfAnImportAClipUsesFailsAndKeepsTheEntry) {
    LogCapture log("morvane_engine::engine");
    const MediaId id = import(TestMedia::get().video());
    engine.begin_history_group();
    const auto lane = engine.apply(cmd::AddTrack{TrackKind::Video, "V", false, std::nullopt});
    ASSERT_TRUE(lane);
    const TrackId track = std::get<TrackId>(lane->change()->target);
    ASSERT_TRUE(engine.apply(cmd::AddClip{track, id, span(0, 30, {30000, 1001}), at(0)}));

    const auto undone = engine.undo();
    ASSERT_FALSE(undone);
    const std::string refusal = "media " + to_string(id) + " is still referenced by one or more clips";
    EXPECT_EQ(undone.error().error.message(), refusal);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"error undo failed (" + refusal + "); clearing history to avoid corruption"});
    EXPECT_NE(engine.project().media(id), nullptr);
    EXPECT_TRUE(engine.history().undo_steps().empty());
    EXPECT_FALSE(engine.history().group_open());
}

}  // namespace
}  // namespace morvane::engine
