// A private temporary folder per test, with HOME and XDG_DATA_HOME pointing into it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "morvane/core/testing/temp_home.hpp"

namespace morvane::settings::test {

using core::testing::read_file;
using core::testing::ScopedEnv;
using core::testing::write_file;

class TempHome : public ::testing::Test {
protected:
    core::testing::TempHome temp_home_{"morvane-settings"};
    const std::filesystem::path dir_ = temp_home_.path();
};

}  // namespace morvane::settings::test
