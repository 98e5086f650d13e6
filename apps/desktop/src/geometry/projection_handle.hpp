// The projection as the UI holds it: one immutable record shared by every query, so a pointer
// move hands over a handle, never a copy of the rows. Declared apart so that toolkit code can
// pass it without the model headers.
#pragma once

#include <memory>

namespace morvane::desktop {

struct ProjectView;
struct SequenceView;

namespace geometry {
using ProjectionHandle = std::shared_ptr<const ProjectView>;
}  // namespace geometry

}  // namespace morvane::desktop
