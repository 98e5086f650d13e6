// Relink: an entry keeps its id and takes everything else from the new file; it is not undoable
// and a refusal changes nothing.
#include <cerrno>
#include <cstring>
#include <functional>

#include "engine_support.hpp"
#include "import_test_media.hpp"

namespace morvane::engine {
namespace {

using namespace testing;
using testing::PrintTo;

constexpr Rational kNtsc{30000, 1001};

// A pool entry for the video file, used by a clip over its whole length, and one recorded edit.
struct RelinkTest : ::testing::Test {
    TempDir dir;
    Rig rig;
    Engine engine = rig.engine(Project::make("relink", 24, 1).value());
    MediaId film;
    ClipId clip;

    void SetUp() override {
        auto imported = engine.apply(cmd::ImportMedia{TestMedia::get().video()});
        ASSERT_TRUE(imported) << imported.error().message();
        film = std::get<ApplyOutcome::Imported>(imported->value).media;
        ASSERT_TRUE(engine.apply(cmd::AddTrack{TrackKind::Video, "V", false, std::nullopt}));
        const TrackId lane = engine.project().timeline.order.front();
        auto added = engine.apply(cmd::AddClip{lane, film, span(0, 60, kNtsc), at(0)});
        ASSERT_TRUE(added) << added.error().message();
        clip = std::get<ClipId>(added->change()->target);
        rig.renderer->calls.clear();
    }

    std::expected<ApplyOutcome, EngineError> relink(const std::filesystem::path& path) {
        return engine.apply(cmd::Relink{film, path});
    }
    const MediaSource& entry() const { return *engine.project().media(film); }
};

TEST_F(RelinkTest, TakesEverythingButTheIdFromTheNewFile) {
    const Clip before = *engine.project().clip(clip);
    const std::vector<std::string> undo = undo_names(engine);
    const std::uint64_t revision = engine.revision();
    const std::uint64_t next = id_counter(IdCounterKind::Media).peek();

    auto outcome = relink(TestMedia::get().still());
    ASSERT_TRUE(outcome) << outcome.error().message();
    EXPECT_EQ(*outcome, ApplyOutcome{ApplyOutcome::Relinked{film}});

    MediaSource expected{film,      std::filesystem::canonical(TestMedia::get().still()).string(),
                         64,        48,
                         {1000, 1}, RationalTime{5000, {1000, 1}},
                         false,     true};
    EXPECT_EQ(entry(), expected);
    EXPECT_EQ(engine.project().media_pool.size(), 1u);
    EXPECT_EQ(*engine.project().clip(clip), before);
    EXPECT_EQ(rig.renderer->calls, std::vector<std::string>{"forget " + to_string(film)});
    EXPECT_EQ(engine.revision(), revision + 1);
    EXPECT_EQ(undo_names(engine), undo);
    // The probe's own id was drawn and is not reused.
    EXPECT_EQ(id_counter(IdCounterKind::Media).peek(), next + 1);

    // Undo undoes the edit before the relink; the relink stays.
    ASSERT_EQ(engine.undo(), HistoryStep::Applied);
    EXPECT_EQ(engine.project().clip(clip), nullptr);
    EXPECT_EQ(entry(), expected);
}

TEST_F(RelinkTest, AShorterFileLeavesClipsRunningPastItsEnd) {
    const Clip before = *engine.project().clip(clip);
    ASSERT_TRUE(relink(TestMedia::get().silent()));
    EXPECT_EQ(entry().duration, (RationalTime{50, {25, 1}}));
    EXPECT_EQ(*engine.project().clip(clip), before);
}

TEST_F(RelinkTest, TheSameFileRefreshesTheEntry) {
    Project stale = engine.project();
    stale.media_pool.at(film).width = 7;
    stale.media_pool.at(film).has_audio = false;
    engine = rig.engine(std::move(stale));
    ASSERT_TRUE(relink(TestMedia::get().video()));
    EXPECT_EQ(entry().width, 320u);
    EXPECT_TRUE(entry().has_audio);
    EXPECT_EQ(engine.revision(), 1u);
}

TEST_F(RelinkTest, ARelativePathIsStoredInItsCanonicalForm) {
    ASSERT_TRUE(relink(std::filesystem::relative(TestMedia::get().sound())));
    EXPECT_EQ(entry().path, std::filesystem::canonical(TestMedia::get().sound()).string());
    EXPECT_EQ(entry().width, 0u);
    EXPECT_EQ(entry().duration, (RationalTime{1500, {1000, 1}}));
}

struct RelinkRefusal {
    std::string label;
    bool unknown_media;
    std::function<std::filesystem::path(const TempDir&)> path;
    std::string message;  // a prefix
};

class RelinkRefusals : public RelinkTest, public ::testing::WithParamInterface<RelinkRefusal> {};

TEST_P(RelinkRefusals, ChangeNothing) {
    const RelinkRefusal& c = GetParam();
    const Observed before(engine);
    const MediaId target = c.unknown_media ? MediaId{7} : film;
    auto outcome = engine.apply(cmd::Relink{target, c.path(dir)});
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error().message().starts_with(c.message)) << outcome.error().message();
    EXPECT_EQ(Observed(engine), before);
    EXPECT_TRUE(rig.renderer->calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelinkRefusals,
    ::testing::Values(
        // Refused before the file system is looked at: the path does not exist either.
        RelinkRefusal{"unknown media", true, [](const TempDir& d) { return d.path / "absent.mp4"; },
                      "unknown media: MediaId#7"},
        RelinkRefusal{"missing file", false, [](const TempDir& d) { return d.path / "absent.mp4"; },
                      std::strerror(ENOENT)},
        RelinkRefusal{"empty file", false, [](const TempDir&) { return TestMedia::get().empty(); }, "unsupported: "},
        RelinkRefusal{"folder", false, [](const TempDir& d) { return d.path; }, "failed to open source: "}),
    label_name<RelinkRefusal>);

}  // namespace
}  // namespace morvane::engine
