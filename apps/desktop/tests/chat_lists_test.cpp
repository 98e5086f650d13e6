#include "preview_worker/chat_lists.hpp"

#include <gtest/gtest.h>

namespace {

using namespace morvane::desktop;

TEST(ChatLists, SavedPictureRowsComeBackAsStatusLines) {
    const struct {
        PersistedTranscriptEntry saved;
        TranscriptRow row;
    } cases[] = {
        {{"image", "shot.png"}, {"status", "Image attachment from the previous session: shot.png", nullptr, 0}},
        {{"image", ""}, {"status", "Image attachment from the previous session.", nullptr, 0}},
        {{"Image", "x"}, {"Image", "x", nullptr, 0}},
        {{"assistant", "hello"}, {"assistant", "hello", nullptr, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transcript::row_from_persisted(c.saved), c.row) << c.saved.kind;
    }
}

TEST(ChatLists, RepeatedTitlesTakeTheLowestFreeNumber) {
    const std::string dot = " \u00b7 ";
    const struct {
        std::vector<std::string> titles;
        std::vector<std::string> shown;
    } cases[] = {
        {{"Intro", "Intro", "Intro"}, {"Intro", "Intro" + dot + "2", "Intro" + dot + "3"}},
        {{"Intro", "Intro" + dot + "2", "Intro"}, {"Intro", "Intro" + dot + "2", "Intro" + dot + "3"}},
        {{"Intro", "Intro", "Intro" + dot + "2"}, {"Intro", "Intro" + dot + "2", "Intro" + dot + "2" + dot + "2"}},
        {{"intro", "Intro"}, {"intro", "Intro"}},
        {{"", ""}, {"", dot + "2"}},
    };
    for (const auto& c : cases) {
        std::vector<ChatListEntry> entries;
        for (std::size_t i = 0; i < c.titles.size(); ++i) {
            entries.push_back({"chat-" + std::to_string(i), c.titles[i], 7});
        }
        std::set<std::string> taken;
        const auto titled = transcript::unique_chat_titles(entries, taken);
        ASSERT_EQ(titled.size(), c.shown.size());
        for (std::size_t i = 0; i < titled.size(); ++i) {
            EXPECT_EQ(titled[i], (TitledChat{"chat-" + std::to_string(i), c.shown[i]}));
            EXPECT_TRUE(taken.contains(c.shown[i]));
        }
    }
}

TEST(ChatLists, ChatsSortNewestFirstThenByTheLargerId) {
    std::vector<ChatListEntry> chats{{"chat-1", "", 5}, {"chat-0", "", 0},  {"chat-2", "", 9},
                                     {"chat-3", "", 9}, {"chat-10", "", 9}, {"chat-9", "", 9}};
    agent_chats::sort_recent_first(chats);
    std::vector<std::string> order;
    for (const auto& chat : chats) {
        order.push_back(chat.chat_id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"chat-9", "chat-3", "chat-2", "chat-10", "chat-1", "chat-0"}));
}

}  // namespace
