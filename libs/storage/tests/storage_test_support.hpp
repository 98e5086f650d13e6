// A private temporary folder per test, with HOME and XDG_DATA_HOME inside it, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "morvane/core/testing/temp_home.hpp"

namespace morvane::storage::test {

using core::testing::read_file;
using core::testing::write_file;

class StorageTest : public ::testing::Test {
protected:
    core::testing::TempHome temp_home_{"morvane-storage"};
    const std::filesystem::path dir_ = temp_home_.path();
};

}  // namespace morvane::storage::test
