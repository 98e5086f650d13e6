// The body of a generation call: written, never read, as compact JSON with its keys in byte
// order so that the same request always gives the same bytes.
#pragma once

#include <optional>
#include <string>

namespace morvane::cloud {

struct GenerateRequest {
    std::string prompt;
    std::string model;
    std::optional<double> duration_seconds;  // left out of the body when not set
    std::string idempotency_key;

    // {"duration_seconds":5.0,"idempotency_key":…,"model":…,"prompt":…}; a duration that is not
    // finite is written as null. Cannot fail.
    std::string to_json() const;

    bool operator==(const GenerateRequest&) const = default;
};

}  // namespace morvane::cloud
