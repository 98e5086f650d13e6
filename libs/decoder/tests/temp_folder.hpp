// A temporary folder that lives as long as the object, and test media made with the ffmpeg
// command line: in that folder, or once per build in the build's media cache.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "morvane/core/testing/media_cache.hpp"
#include "morvane/core/testing/temp_home.hpp"

namespace morvane::decoder::testing {

using core::testing::run_ffmpeg;
using core::testing::shell_quoted;

// `ffmpeg <arguments> <file>` made once per build (see media_cache.hpp); for media that tests only
// read. The path, or empty (and a failure) when ffmpeg fails.
inline std::string cached(const std::string& arguments, const std::string& name) {
    const std::filesystem::path out = core::testing::cached_ffmpeg(arguments, name);
    if (out.empty()) {
        ADD_FAILURE() << "ffmpeg failed: " << arguments << " " << name;
    }
    return out.string();
}

// A private folder for files a test makes or changes itself.
class TempFolder {
public:
    std::string path(const std::string& name) const { return (dir_.path() / name).string(); }

    // Runs `ffmpeg <arguments> <folder>/<name>` and returns the output's path; empty on failure.
    std::string ffmpeg(const std::string& arguments, const std::string& name) const {
        const std::string out = path(name);
        if (!run_ffmpeg(arguments, out)) {
            ADD_FAILURE() << "ffmpeg failed: " << arguments << " " << out;
            return {};
        }
        return out;
    }

    std::string write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const std::string out = path(name);
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
    core::testing::TempDir dir_{"morvane-test"};
};

}  // namespace morvane::decoder::testing
