// The draft store owns its descriptors through the core's UniqueFd.
#pragma once

#include "morvane/core/unique_fd.hpp"

namespace morvane::desktop::drafts {

using core::UniqueFd;

}  // namespace morvane::desktop::drafts
