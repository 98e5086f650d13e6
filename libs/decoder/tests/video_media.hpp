// Test media made on the fly with the ffmpeg command line in a temporary folder that lives as
// long as the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace morvane::decoder::testing {

class MediaFolder {
public:
    MediaFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-video-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root_ = pattern;
    }
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;
    ~MediaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

    // Runs `ffmpeg <arguments> <folder>/<name>` and returns the output's path; empty on failure.
    std::string ffmpeg(const std::string& arguments, const std::string& name) const {
        const std::string out = path(name);
        const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + out + "'";
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << "ffmpeg failed: " << command;
            return {};
        }
        return out;
    }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string out = path(name);
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        return out;
    }

    // The first `keep` bytes of a file as a new file.
    std::string truncated_copy(const std::string& from, const std::string& name, std::size_t keep) const {
        std::vector<std::uint8_t> bytes = read(from);
        bytes.resize(std::min(bytes.size(), keep));
        return write(name, bytes);
    }

    static std::vector<std::uint8_t> read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::vector<std::uint8_t> random_bytes(std::size_t count, unsigned seed) {
        std::mt19937 engine(seed);
        std::vector<std::uint8_t> bytes(count);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(engine());
        return bytes;
    }

private:
    std::filesystem::path root_;
};

// Sources of the ffmpeg command line: a moving test picture and a tone, `seconds` long.
inline std::string picture(const std::string& size, const std::string& rate, double seconds) {
    return "-f lavfi -i testsrc2=size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds) + " ";
}
inline std::string tone(double seconds) {
    return "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) + " ";
}

}  // namespace morvane::decoder::testing
