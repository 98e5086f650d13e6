#include "morvane/cloud/stock_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_outcome.hpp"

namespace morvane::cloud {
namespace {

using testing::Case;
using testing::outcome;

// A page of one item holding the required keys plus `extra`; its files are `files`.
std::string one_item(const std::string& extra, const std::string& files = "[]") {
    return R"({"items":[{"id":"1","provider":"pexels","kind":"video","thumbnail_url":"t","files":)" + files + extra +
           R"(}],"page":1,"has_more":false})";
}

TEST(StockRecords, MinimalPageItemAndFile) {
    const auto empty = StockSearchResponse::from_json(R"({"items":[],"page":1,"has_more":false})");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, (StockSearchResponse{{}, 1, false}));

    const auto page = StockSearchResponse::from_json(one_item("", R"([{"url":"u"}])"));
    ASSERT_TRUE(page.has_value()) << page.error().message();
    StockItem expected;
    expected.id = "1";
    expected.provider = StockProvider::Pexels;
    expected.kind = StockKind::Video;
    expected.thumbnail_url = "t";
    expected.files = {StockFile{"u", "", 0, 0, "", 0}};
    ASSERT_EQ(page->items.size(), 1u);
    EXPECT_EQ(page->items[0], expected);
}

TEST(StockRecords, FullItemInBothFormsWithForeignKeysAtEveryLevel) {
    const std::string file = R"({"url":"u","quality":"hd","width":4294967295,"height":1080,"content_type":"video/mp4",)"
                             R"("size_bytes":5000000000,"x":{"y":[1]}})";
    const std::string item =
        R"({"id":"7","provider":"pixabay","kind":{"photo":null},"width":640,"height":480,"duration_seconds":12,)"
        R"("thumbnail_url":"t","files":[)" +
        file +
        R"(],"author":"a","attribution":"b","license":"l",)"
        R"("source_url":"s","z":[{"q":{}}]})";
    const std::string positional_item =
        R"(["7","pixabay","photo",640,480,12,"t",[["u","hd",4294967295,1080,"video/mp4",5000000000]],"a","b","l","s"])";
    const auto page = StockSearchResponse::from_json(R"({"w":{"v":null},"items":[)" + item + "," + positional_item +
                                                     R"(],"page":3,"has_more":true})");
    ASSERT_TRUE(page.has_value()) << page.error().message();
    const StockItem expected{"7",
                             StockProvider::Pixabay,
                             StockKind::Photo,
                             640,
                             480,
                             12.0,
                             "t",
                             {StockFile{"u", "hd", 4294967295u, 1080, "video/mp4", 5000000000u}},
                             "a",
                             "b",
                             "l",
                             "s"};
    ASSERT_EQ(page->items.size(), 2u);
    EXPECT_EQ(page->items[0], expected);
    EXPECT_EQ(page->items[1], expected);
    EXPECT_EQ(page->page, 3u);
    EXPECT_TRUE(page->has_more);
    const auto positional_page = StockSearchResponse::from_json(R"([[],2,true])");
    ASSERT_TRUE(positional_page.has_value());
    EXPECT_EQ(*positional_page, (StockSearchResponse{{}, 2, true}));
}

TEST(StockRecords, ProvidersReadAnyTextKindsOnlyTheirOwn) {
    struct ProviderCase {
        std::string provider;
        StockProvider expected;
    };
    for (const ProviderCase& c : std::vector<ProviderCase>{{"pexels", StockProvider::Pexels},
                                                           {"pixabay", StockProvider::Pixabay},
                                                           {"PEXELS", StockProvider::Other},
                                                           {"unsplash", StockProvider::Other}}) {
        const auto page = StockSearchResponse::from_json(
            R"({"items":[{"id":"1","provider":")" + c.provider +
            R"(","kind":"audio","thumbnail_url":"","files":[]}],"page":1,"has_more":false})");
        ASSERT_TRUE(page.has_value()) << c.provider;
        EXPECT_EQ(page->items[0].provider, c.expected) << c.provider;
        EXPECT_EQ(page->items[0].kind, StockKind::Audio);
    }
    EXPECT_EQ(display_text(StockProvider::Pexels), "Pexels");
    EXPECT_EQ(display_text(StockProvider::Pixabay), "Pixabay");
    EXPECT_EQ(display_text(StockProvider::Other), "Other");
    EXPECT_EQ(json_name(StockKind::Video), "video");
    EXPECT_EQ(json_name(StockKind::Photo), "photo");
    EXPECT_EQ(json_name(StockKind::Audio), "audio");
}

TEST(StockRecords, AnyFaultFailsThePage) {
    // one_item's text up to its files value is 83 bytes.
    const std::string kind_video = R"({"items":[{"id":"1","provider":"pexels","kind":)";  // 47 bytes
    const std::vector<Case> cases = {
        {kind_video + R"("Video","thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
         "unknown variant `Video`, expected one of `video`, `photo`, `audio` at line 1 column 54"},
        {kind_video + R"({"clip":null},"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
         "unknown variant `clip`, expected one of `video`, `photo`, `audio` at line 1 column 54"},
        {kind_video + R"(null,"thumbnail_url":"t","files":[]}],"page":1,"has_more":false})",
         "expected value at line 1 column 48"},
        {R"({"items":[{"id":"1","provider":null,"kind":"video","thumbnail_url":"t","files":[]}],)"
         R"("page":1,"has_more":false})",
         "expected value at line 1 column 32"},
        {R"({"items":[{"id":"1","provider":"pexels","kind":"video","files":[]}],"page":1,"has_more":false})",
         "missing field `thumbnail_url` at line 1 column 66"},
        {one_item(R"(,"width":4294967296)"), "invalid value: integer `4294967296`, expected u32 at line 1 column 104"},
        {one_item(R"(,"width":-1)"), "invalid value: integer `-1`, expected u32 at line 1 column 96"},
        {one_item(R"(,"width":1.0)"), "invalid type: floating point `1.0`, expected u32 at line 1 column 97"},
        {one_item(R"(,"author":null)"), "invalid type: null, expected a string at line 1 column 99"},
        {one_item(R"(,"duration_seconds":"1")"), "invalid type: string \"1\", expected f64 at line 1 column 108"},
        {R"({"items":[],"page":1,"has_more":"true"})",
         "invalid type: string \"true\", expected a boolean at line 1 column 38"},
        {R"({"items":[],"page":1,"has_more":1})", "invalid type: integer `1`, expected a boolean at line 1 column 33"},
        {R"({"items":null,"page":1,"has_more":true})", "invalid type: null, expected a sequence at line 1 column 13"},
        {R"({"items":[],"page":1,"page":1,"has_more":true})", "duplicate field `page` at line 1 column 27"},
        {R"({"items":[],"page":1,"has_more":true} x)", "trailing characters at line 1 column 39"},
        {R"({"items":[],"page":1,"has_more":true})"
         "\n \t\r\n",
         "ok"},
        {R"({"items":[],"page":1,"has_more":true} 5)", "trailing characters at line 1 column 39"},
        {one_item("", R"([{"url":"u"},{"quality":"hd"}])"), "missing field `url` at line 1 column 112"},
        {R"([[],1])", "invalid length 2, expected struct StockSearchResponse with 3 elements at line 1 column 6"},
        {one_item("", R"([["u","hd",1,2,"t",3,4]])"), "trailing characters at line 1 column 105"},
        {R"({"items":[["1","pexels","video"]],"page":1,"has_more":true})",
         "invalid length 6, expected struct StockItem with 12 elements at line 1 column 32"},
        {one_item("", R"([[]])"), "invalid length 0, expected struct StockFile with 6 elements at line 1 column 86"},
    };
    for (const Case& c : cases) EXPECT_EQ(outcome(StockSearchResponse::from_json(c.body)), c.outcome) << c.body;

    // A bad file in the last of several items fails the page.
    const std::string good =
        R"({"id":"1","provider":"pexels","kind":"video","thumbnail_url":"t","files":[{"url":"u"}]})";
    const std::string bad = R"({"id":"2","provider":"pexels","kind":"video","thumbnail_url":"t","files":[{"url":7}]})";
    EXPECT_FALSE(StockSearchResponse::from_json(R"({"items":[)" + good + "," + good + "," + bad +
                                                R"(],"page":1,"has_more":false})")
                     .has_value());
}

}  // namespace
}  // namespace morvane::cloud
