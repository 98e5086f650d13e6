// Media files made with the ffmpeg command line, each once per build in the build's media cache
// (tests only read them): a video with sound, a silent video, a sound file, a still image, a raw
// stream without a known length, a truncated MP4 and an empty file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "morvane/core/testing/media_cache.hpp"

namespace morvane::engine::testing {

class TestMedia {
public:
    static const TestMedia& get() {
        static const TestMedia media;
        return media;
    }

    // 320x240, 60 frames at 30000/1001, with sound.
    const std::filesystem::path& video() const {
        return encoded("video.mp4",
                       "-f lavfi -i testsrc=size=320x240:rate=30000/1001 -f lavfi -i sine=frequency=440:duration=3 "
                       "-frames:v 60" +
                           kH264 + "-c:a aac");
    }
    // 160x120, 50 frames at 25/1, no sound.
    const std::filesystem::path& silent() const {
        return encoded("silent.mp4", "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 50" + kH264);
    }
    // 1.5 s of sound, nothing else.
    const std::filesystem::path& sound() const {
        return encoded("sound.wav", "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.5 -c:a pcm_s16le");
    }
    // 64x48 PNG.
    const std::filesystem::path& still() const {
        return encoded("still.png", "-f lavfi -i color=c=red:size=64x48 -frames:v 1");
    }
    // H.264 elementary stream, length unknown.
    const std::filesystem::path& raw() const {
        return encoded("raw.h264", "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 10" + kH264);
    }
    // The first third of video(): its index is missing.
    const std::filesystem::path& truncated() const {
        const auto& whole = video();
        return made("truncated.mp4", "first third of " + whole.string(), [&](const std::filesystem::path& out) {
            std::vector<char> bytes(std::filesystem::file_size(whole) / 3);
            std::ifstream(whole, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return true;
        });
    }
    // Zero bytes.
    const std::filesystem::path& empty() const {
        return made("empty.mp4", "zero bytes", [](const std::filesystem::path& out) {
            std::ofstream{out};
            return true;
        });
    }

    TestMedia(const TestMedia&) = delete;
    TestMedia& operator=(const TestMedia&) = delete;

private:
    inline static const std::string kH264 = " -c:v libx264 -pix_fmt yuv420p ";

    TestMedia() = default;

    const std::filesystem::path& made(const std::string& name, const std::string& key,
                                      const std::function<bool(const std::filesystem::path&)>& make) const {
        const auto found = files_.find(name);
        if (found != files_.end()) {
            return found->second;
        }
        const auto path = core::testing::cached_media(name, key, make);
        if (path.empty()) {
            ADD_FAILURE() << "could not make " << name << " from: " << key;
        }
        return files_.emplace(name, path).first->second;
    }

    const std::filesystem::path& encoded(const std::string& name, const std::string& arguments) const {
        return made(name, arguments,
                    [&](const std::filesystem::path& out) { return core::testing::run_ffmpeg(arguments, out); });
    }

    mutable std::map<std::string, std::filesystem::path> files_;
};

}  // namespace morvane::engine::testing
