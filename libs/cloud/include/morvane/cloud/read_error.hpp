// Why a reply of the cloud service did not read as its record: one text, the reader's message
// with the line and column where reading stopped ("missing field `id` at line 1 column 2").
#pragma once

#include <expected>
#include <string>
#include <utility>

namespace morvane::cloud {

class ReadError {
public:
    explicit ReadError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    bool operator==(const ReadError&) const = default;

private:
    std::string message_;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

}  // namespace morvane::cloud
