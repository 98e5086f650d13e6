#include "morvane/ai/line_splitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::ai {
namespace {

struct Split {
    std::vector<std::string> lines;
    std::string failure;
};

// Feeds the pieces in turn and finishes.
Split split(const std::vector<std::string>& pieces, std::size_t max_line = kMaxLineBytes) {
    LineSplitter splitter(max_line);
    Split out;
    const LineSplitter::Sink sink = [&](std::string_view line) {
        out.lines.emplace_back(line);
        return true;
    };
    for (const std::string& piece : pieces) {
        auto fed = splitter.feed(piece, sink);
        if (!fed) {
            out.failure = fed.error();
            return out;
        }
    }
    if (auto last = splitter.finish(sink); !last) out.failure = last.error();
    return out;
}

TEST(LineSplitter, LinesEndAtLineFeedsWhereverThePiecesBreak) {
    struct Row {
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
    };
    const std::string euro = "\xE2\x82\xAC";
    const Row rows[] = {
        {{"a\nb\n"}, {"a", "b"}},
        {{"a\r\nb\r\n"}, {"a", "b"}},
        {{"a\r", "\nb"}, {"a", "b"}},  // the "\r" and "\n" in separate pieces; last line without "\n"
        {{"a\r\r\n"}, {"a\r"}},        // only one "\r" is dropped
        {{"\n\n"}, {"", ""}},
        {{"x", "y", "z\n"}, {"xyz"}},
        {{"data: \xE2", "\x82", "\xAC\n"}, {"data: " + euro}},  // a character split across pieces
        {{"a\rb\n"}, {"a\rb"}},
        {{""}, {}},
    };
    for (const Row& row : rows) {
        const Split got = split(row.pieces);
        EXPECT_EQ(got.failure, "");
        EXPECT_EQ(got.lines, row.lines) << ::testing::PrintToString(row.pieces);
    }
}

TEST(LineSplitter, InvalidUtf8AndOverlongLinesAreReadFailures) {
    EXPECT_EQ(split({"ok\n\xFF\n"}).failure, "stream did not contain valid UTF-8");
    EXPECT_EQ(split({"ok\n\xE2\x82"}).failure, "stream did not contain valid UTF-8");  // cut-off last line
    EXPECT_EQ(split({"ok\n"}).lines.size(), 1u);

    EXPECT_EQ(split({"12345678\n"}, 8).failure, "");
    EXPECT_EQ(split({"1234", "56789\n"}, 8).failure, "a line is longer than 16 MiB");
    EXPECT_EQ(split({"123456789"}, 8).failure, "a line is longer than 16 MiB");
}

TEST(LineSplitter, AStoppedSinkGetsNoMoreLines) {
    LineSplitter splitter;
    std::vector<std::string> seen;
    const LineSplitter::Sink sink = [&](std::string_view line) {
        seen.emplace_back(line);
        return line != "stop";
    };
    EXPECT_EQ(splitter.feed("a\nstop\nb\n", sink), false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "stop"}));
}

}  // namespace
}  // namespace morvane::ai
