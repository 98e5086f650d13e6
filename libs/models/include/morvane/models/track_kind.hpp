// The kind of a timeline lane: what content it holds and in which zone of the lane order it sits.
#pragma once

#include <string_view>

namespace morvane::models {

enum class TrackKind { Video, Audio, Text, Sticker, Effect, Filter, Adjustment };

// The capitalised name used in messages: "Video", "Audio", ...
std::string_view to_string(TrackKind kind) noexcept;

}  // namespace morvane::models
