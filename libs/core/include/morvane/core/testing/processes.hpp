// Test support for leftovers of other processes: the id of a process that has ended, and a body
// run in a child process that may end half-way (as a killed one would). Header only; for tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace morvane::core::testing {

// The id of a child process that has exited and been reaped.
inline long ended_process_id() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Runs `body` in a child process and waits for it; true when the child exited normally.
template <class Body>
bool run_in_child(Body&& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status);
}

}  // namespace morvane::core::testing
