// Test media made once per build: a file the ffmpeg command line writes is kept in the build
// folder under a name drawn from its arguments, so only the first test process that asks for it
// pays for the encode and every later one (and every later run) opens the same file. Header only,
// without a test framework; for tests alone.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace morvane::core::testing {

// One word for the shell whatever the text holds: single quotes inside are closed, escaped and
// reopened, so a path cannot end the quoting early.
inline std::string shell_quoted(std::string_view text) {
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
inline bool run_ffmpeg(std::string_view arguments, const std::filesystem::path& out) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + std::string(arguments) + " " + shell_quoted(out.string());
    return std::system(command.c_str()) == 0;
}

// The folder the cached media live in: the build's own (the test targets name it), else one under
// the system's temporary folder.
inline std::filesystem::path media_cache_folder() {
#ifdef MORVANE_TEST_MEDIA_DIR
    return MORVANE_TEST_MEDIA_DIR;
#else
    return std::filesystem::temp_directory_path() / "morvane-test-media";
#endif
}

// The file `name` as `make` writes it, made once for all test processes. The file's name carries
// a hash of `key` (what decides its bytes), so a changed recipe makes a new file. Processes that
// ask at the same time queue on a lock beside the file, so one makes it and the others find it
// made; `make` writes a private name in the same folder that is then renamed into place, so a
// reader never sees half a file (without the lock, racing makers each write their own copy and
// the last rename wins). An empty path when `make` fails.
inline std::filesystem::path cached_media(std::string_view name, std::string_view key,
                                          const std::function<bool(const std::filesystem::path&)>& make) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the key and the name
    for (const std::string_view part : {key, std::string_view("\n"), name}) {
        for (const char c : part) {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    char tag[17];
    std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(hash));
    const std::filesystem::path folder = media_cache_folder();
    const std::filesystem::path file = folder / (std::string(tag) + "-" + std::string(name));
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) {
        return file;
    }
    std::filesystem::create_directories(folder, error);
    const int lock = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock >= 0) {
        ::flock(lock, LOCK_EX);  // released when the descriptor closes
    }
    struct CloseLock {
        int fd;
        ~CloseLock() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } const unlock{lock};
    if (std::filesystem::is_regular_file(file, error)) {
        return file;  // made by another process while this one waited
    }
    // The name ends as the final one does, so a tool that picks the format by extension agrees.
    static std::atomic<unsigned> sequence{0};
    const std::filesystem::path temporary = folder / (".tmp-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(sequence++) + "-" + file.filename().string());
    if (!make(temporary) || !std::filesystem::is_regular_file(temporary, error)) {
        std::filesystem::remove(temporary, error);
        return {};
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return {};
    }
    return file;
}

// `ffmpeg <arguments> <file>`, made once for all test processes; an empty path when it fails.
inline std::filesystem::path cached_ffmpeg(std::string_view arguments, std::string_view name) {
    return cached_media(name, arguments, [&](const std::filesystem::path& out) { return run_ffmpeg(arguments, out); });
}

}  // namespace morvane::core::testing
