// What a template slot accepts, and the kind of a media item offered to it.
#pragma once

#include <string_view>

namespace morvane::models {

// Any accepts video or image.
enum class SlotMedia { Any, VideoOnly, ImageOnly, AudioOnly };

enum class MediaKind { Video, Audio, Image };

// "Any", "VideoOnly", "ImageOnly", "AudioOnly" / "Video", "Audio", "Image".
std::string_view to_string(SlotMedia accepts) noexcept;
std::string_view to_string(MediaKind kind) noexcept;

}  // namespace morvane::models
