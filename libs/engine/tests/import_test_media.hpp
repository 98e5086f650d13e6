// Media files made once per test run with the ffmpeg command line: a video with sound, a silent
// video, a sound file, a still image, a raw stream without a known length, a truncated MP4 and an
// empty file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvane::engine::testing {

class TestMedia {
public:
    static const TestMedia& get() {
        static const TestMedia media;
        return media;
    }

    std::filesystem::path folder;
    std::filesystem::path video;     // 320x240, 60 frames at 30000/1001, with sound
    std::filesystem::path silent;    // 160x120, 50 frames at 25/1, no sound
    std::filesystem::path sound;     // 1.5 s of sound, nothing else
    std::filesystem::path still;     // 64x48 PNG
    std::filesystem::path raw;       // H.264 elementary stream, length unknown
    std::filesystem::path truncated; // the first third of `video`
    std::filesystem::path empty;     // zero bytes

    TestMedia(const TestMedia&) = delete;
    TestMedia& operator=(const TestMedia&) = delete;
    ~TestMedia() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    TestMedia()
        : folder(std::filesystem::temp_directory_path() / ("morvane-engine-media-" + std::to_string(::getpid()))),
          video(folder / "video.mp4"),
          silent(folder / "silent.mp4"),
          sound(folder / "sound.wav"),
          still(folder / "still.png"),
          raw(folder / "raw.h264"),
          truncated(folder / "truncated.mp4"),
          empty(folder / "empty.mp4") {
        std::filesystem::create_directories(folder);
        const std::string x264 = " -c:v libx264 -pix_fmt yuv420p ";
        make("-f lavfi -i testsrc=size=320x240:rate=30000/1001 -f lavfi -i sine=frequency=440:duration=3 "
             "-frames:v 60" + x264 + "-c:a aac",
             video);
        make("-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 50" + x264, silent);
        make("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.5 -c:a pcm_s16le", sound);
        make("-f lavfi -i color=c=red:size=64x48 -frames:v 1", still);
        make("-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 10" + x264, raw);
        const auto size = std::filesystem::file_size(video);
        std::vector<char> bytes(size / 3);
        std::ifstream(video, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream(truncated, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::ofstream{empty};
    }

    static void make(const std::string& arguments, const std::filesystem::path& out) {
        const std::string command = "ffmpeg -nostdin -v error -y " + arguments + " '" + out.string() + "'";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out)) {
            ADD_FAILURE() << "could not make " << out << " with: " << command;
        }
    }
};

}  // namespace morvane::engine::testing
