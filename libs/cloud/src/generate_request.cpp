#include "morvane/cloud/generate_request.hpp"

#include "compact_json.hpp"

namespace morvane::cloud {

std::string GenerateRequest::to_json() const {
    // Keys in byte order.
    detail::CompactObject object;
    if (duration_seconds) object.f64("duration_seconds", *duration_seconds);
    object.string("idempotency_key", idempotency_key);
    object.string("model", model);
    object.string("prompt", prompt);
    return std::move(object).finish();
}

}  // namespace morvane::cloud
