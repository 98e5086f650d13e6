// A temporary folder that lives as long as the object, and test media made in it with the ffmpeg
// command line.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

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

namespace morvane::decoder::testing {

// One word for the shell whatever the text holds: single quotes inside are closed, escaped and
// reopened, so a path cannot end the quoting early.
inline std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Runs `ffmpeg <arguments> <out>` quietly; false when it fails.
inline bool run_ffmpeg(const std::string& arguments, const std::string& out) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " " + shell_quoted(out);
    return std::system(command.c_str()) == 0;
}

// mkdtemp makes the name unique and the folder in one step, so parallel test runs never share one.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        root_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return (root_ / name).string(); }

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
    std::filesystem::path root_;
};

}  // namespace morvane::decoder::testing
