// A read's outcome as one text, so that tables of bodies can state the exact fault or "ok".
#pragma once

#include <string>

#include "morvane/cloud/read_error.hpp"

namespace morvane::cloud::testing {

template <class R>
std::string outcome(const ReadResult<R>& read) {
    return read ? std::string("ok") : read.error().message();
}

struct Case {
    std::string body;
    std::string outcome;  // "ok" or the reader's whole message
};

}  // namespace morvane::cloud::testing
