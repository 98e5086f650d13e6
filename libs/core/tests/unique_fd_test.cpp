#include "morvane/core/unique_fd.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace morvane::core {
namespace {

namespace fs = std::filesystem;

TEST(RegularFileRead, AFinalLinkIsFollowedOnlyWhenAsked) {
    const fs::path folder = fs::temp_directory_path() / ("morvane-link-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "target.txt") << "kept";
    fs::create_symlink(folder / "target.txt", folder / "link.txt");
    const std::string link = (folder / "link.txt").string();
    EXPECT_EQ(read_regular_file(link), "kept");
    EXPECT_EQ(read_regular_file(link, FinalLink::Refuse), std::unexpected(ELOOP));
    EXPECT_EQ(read_regular_file((folder / "target.txt").string(), FinalLink::Refuse), "kept");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace morvane::core
