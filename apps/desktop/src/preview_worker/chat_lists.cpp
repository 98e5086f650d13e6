#include "preview_worker/chat_lists.hpp"

#include <algorithm>
#include <string_view>

namespace morvane::desktop {

namespace transcript {

TranscriptRow row_from_persisted(PersistedTranscriptEntry entry) {
    if (entry.kind != "image") {
        return TranscriptRow{std::move(entry.kind), std::move(entry.text), nullptr, 0};
    }
    std::string text = entry.text.empty() ? std::string("Image attachment from the previous session.")
                                          : "Image attachment from the previous session: " + entry.text;
    return TranscriptRow{"status", std::move(text), nullptr, 0};
}

std::vector<TitledChat> unique_chat_titles(std::vector<ChatListEntry> entries, std::set<std::string>& taken) {
    std::vector<TitledChat> titled;
    titled.reserve(entries.size());
    for (ChatListEntry& entry : entries) {
        std::string candidate = entry.title;
        for (std::uint64_t n = 2; taken.contains(candidate); ++n) {
            candidate = entry.title + " \u00b7 " + std::to_string(n);
        }
        taken.insert(candidate);
        titled.push_back(TitledChat{std::move(entry.chat_id), std::move(candidate)});
    }
    return titled;
}

}  // namespace transcript

namespace agent_chats {

void sort_recent_first(std::vector<ChatListEntry>& entries) {
    std::ranges::stable_sort(entries, [](const ChatListEntry& a, const ChatListEntry& b) {
        if (a.stamp != b.stamp) {
            return a.stamp > b.stamp;
        }
        // std::string compares as unsigned bytes, a prefix first.
        return a.chat_id > b.chat_id;
    });
}

}  // namespace agent_chats

}  // namespace morvane::desktop
