#include "preview_worker/publish.hpp"

#include "draft_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace morvane::desktop;
using namespace morvane::models;
using morvane::desktop::drafts::testing::TempDir;
using morvane::desktop::drafts::testing::write_file;
namespace fs = std::filesystem;

MediaSource media(std::uint64_t id, std::string path) {
    MediaSource source;
    source.id = MediaId{id};
    source.path = std::move(path);
    return source;
}

TEST(MissingMedia, NamesEntriesWhoseFileCannotBeQueried) {
    TempDir temp;
    write_file(temp.path() / "clip.mp4", "x");
    write_file(temp.path() / "deleted.mp4", "x");
    fs::create_symlink(temp.path() / "clip.mp4", temp.path() / "link.mp4");
    fs::create_symlink(temp.path() / "gone.mp4", temp.path() / "dangling.mp4");
    auto project = Project::make("p", 24, 1);
    ASSERT_TRUE(project.has_value());
    EXPECT_TRUE(publish::collect_missing_media(*project).empty()) << "an empty pool";

    const struct {
        std::uint64_t id;
        std::string path;
        bool missing;
    } cases[] = {
        {1, (temp.path() / "clip.mp4").string(), false},
        {2, (temp.path() / "deleted.mp4").string(), true},
        {3, temp.path().string(), false},  // a folder counts as present
        {4, (temp.path() / "link.mp4").string(), false},
        {5, (temp.path() / "dangling.mp4").string(), true},
        {6, "", true},
        {7, temp.path().string() + std::string(1, '\0') + "clip.mp4", true},
        {8, (temp.path() / "clip.mp4" / "inside").string(), true},
    };
    publish::MissingMedia expected;
    for (const auto& c : cases) {
        project->add_media(media(c.id, c.path));
        if (c.missing) {
            expected.insert(MediaId{c.id});
        }
    }
    fs::remove(temp.path() / "deleted.mp4");
    EXPECT_EQ(publish::collect_missing_media(*project), expected);
}

struct Row {
    std::uint64_t id;
    std::int32_t num;
    std::int32_t den;
    bool missing;
    std::uint32_t uses;
    bool operator==(const Row&) const = default;
};

TEST(MediaRows, KeepTheEntriesOrderWithTheirMissingFlagAndUseCount) {
    const std::vector<MediaSource> entries{media(3, "c"), media(1, "a"), media(2, "b")};
    const publish::MissingMedia missing{MediaId{1}};
    const MediaUseCounts uses{{MediaId{3}, 2}, {MediaId{1}, 5}};
    auto rows = collect_media_rows(
        entries, Rational{30000, 1001}, missing, uses,
        [](const MediaSource& entry, std::int32_t num, std::int32_t den, bool is_missing, std::uint32_t count) {
            return Row{entry.id.value, num, den, is_missing, count};
        });
    EXPECT_EQ(rows,
              (std::vector<Row>{{3, 30000, 1001, false, 2}, {1, 30000, 1001, true, 5}, {2, 30000, 1001, false, 0}}));

    auto none =
        collect_media_rows(std::span<const MediaSource>{}, Rational{24, 1}, missing, uses,
                           [](const MediaSource&, std::int32_t, std::int32_t, bool, std::uint32_t) { return 0; });
    EXPECT_TRUE(none.empty());
}

}  // namespace
