#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "gpu_fixture.hpp"

namespace morvane::compositor {
namespace {

TEST(GpuContext, FindsADeviceHereAndReportsItsTextureLimit) {
    const GpuContext& context = testing_support::gpu().context;
    EXPECT_FALSE(context.adapter_name().empty());
    EXPECT_GE(context.max_texture_dimension_2d(), 4096u);
}

TEST(GpuContext, CopiesShareOneDevice) {
    const GpuContext copy = testing_support::gpu().context;
    EXPECT_EQ(copy.device(), testing_support::gpu().context.device());
}

// Runs `body` in a child process and returns what it wrote to the pipe, so that the loader's
// environment can be changed without touching this process.
std::string in_child(void (*body)(int fd)) {
    int fds[2];
    if (pipe(fds) != 0) {
        return "pipe failed";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out += " [child did not exit cleanly]";
    }
    return out;
}

TEST(GpuContext, WithoutAnyVulkanDriverReportsNoAdapter) {
    const std::string message = in_child([](int fd) {
        // An ICD list naming no existing driver: the loader finds nothing to talk to.
        setenv("VK_DRIVER_FILES", "/nonexistent/morvane-no-driver.json", 1);
        setenv("VK_ICD_FILENAMES", "/nonexistent/morvane-no-driver.json", 1);
        const auto context = GpuContext::create();
        const std::string text = context ? "created" : context.error().message();
        if (write(fd, text.data(), text.size()) < 0) {
            _exit(1);
        }
    });
    EXPECT_TRUE(message.starts_with("no GPU adapter available: ")) << message;
}

}  // namespace
}  // namespace morvane::compositor
