// The list operations behind the assistant's chat history: restored chat rows, distinct chat
// titles and the newest-first order of saved chats. They only read and rearrange what they are
// handed. Caller's thread.
#pragma once

#include "morvane/core/image.hpp"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace morvane::desktop {

// A chat-panel row as a chat file keeps it: a picture is never saved, only its row's text.
struct PersistedTranscriptEntry {
    std::string kind;  // "user", "assistant", "reasoning", "image", "action", "status", "applied", "error", or any
    std::string text;
    bool operator==(const PersistedTranscriptEntry&) const = default;
};

struct TranscriptRow {
    std::string kind;
    std::string text;
    std::shared_ptr<const core::RgbaImage> image;
    std::int32_t number = 0;
    bool operator==(const TranscriptRow&) const = default;
};

// A saved chat as the listing finds it: the file's stem ("chat-12"), its title and the file's
// time in milliseconds since the epoch.
struct ChatListEntry {
    std::string chat_id;
    std::string title;
    std::uint64_t stamp = 0;
    bool operator==(const ChatListEntry&) const = default;
};

struct TitledChat {
    std::string chat_id;
    std::string title;
    bool operator==(const TitledChat&) const = default;
};

namespace transcript {

// A saved picture row comes back as a status line naming it; every other row as it was.
TranscriptRow row_from_persisted(PersistedTranscriptEntry entry);

// Each entry's title, or, when `taken` holds it already, the title with " · 2", " · 3" … the
// lowest free number; every title handed out is added to `taken`.
std::vector<TitledChat> unique_chat_titles(std::vector<ChatListEntry> entries, std::set<std::string>& taken);

}  // namespace transcript

namespace agent_chats {

// Newest stamp first; equal stamps by the larger chat id, byte by byte. Stable.
void sort_recent_first(std::vector<ChatListEntry>& entries);

}  // namespace agent_chats

}  // namespace morvane::desktop
