// A benchmark body run in a child process, so that its wall time, CPU time and peak resident
// memory are its own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace morvane::bench {

struct Usage {
    double wall = 0;
    double cpu = 0;
    double peak_mib = 0;
    bool ok = false;
};

// Runs `body` (returning an exit code) in a child process and measures it alone.
template <class Body>
Usage measured(Body body) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int code = body();
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Usage u;
    u.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    u.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    u.peak_mib = double(usage.ru_maxrss) / 1024.0;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return u;
}

}  // namespace morvane::bench
