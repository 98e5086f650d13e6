// Test support for suites that touch the user's folders: an environment variable set for one
// scope, a private temporary folder removed with everything in it, and the two combined into a
// stand-in profile and data home. Header only, without a test framework; for tests alone.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane::core::testing {

// Sets an environment variable (or unsets it, for a null value) and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_.c_str(), old_->c_str(), 1) : ::unsetenv(name_.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A new folder of its own under the system's temporary folder, named `prefix` plus a unique tail.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "morvane-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A TempDir whose "home" folder (created) stands in for the user's profile and whose "data"
// folder (not created) for the data home, through HOME and XDG_DATA_HOME, for the scope.
class TempHome {
public:
    explicit TempHome(std::string_view prefix = "morvane-test") : dir_(prefix) {
        std::filesystem::create_directories(home());
    }

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path home() const { return dir_.path() / "home"; }
    std::filesystem::path data() const { return dir_.path() / "data"; }

private:
    TempDir dir_;
    ScopedEnv home_{"HOME", home().c_str()};
    ScopedEnv data_{"XDG_DATA_HOME", data().c_str()};
};

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes exactly `bytes`, creating missing parent folders.
inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace morvane::core::testing
