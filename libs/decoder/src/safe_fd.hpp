// The decoders open every file they read through the core's regular-file opener.
#pragma once

#include "morvane/core/unique_fd.hpp"

namespace morvane::decoder {

using core::check_regular_file;
using core::kNotRegularFile;
using core::open_regular_file;
using core::UniqueFd;

}  // namespace morvane::decoder
