// The encoder's one error: a kind and a message, displayed as the kind's prefix followed by the
// message.
#pragma once

#include <string>
#include <utility>

namespace morvane::encoder {

class EncodeError {
public:
    enum class Kind { Start, Encode, Unsupported };

    EncodeError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    static EncodeError start(std::string m) { return {Kind::Start, std::move(m)}; }
    static EncodeError encode(std::string m) { return {Kind::Encode, std::move(m)}; }
    static EncodeError unsupported(std::string m) { return {Kind::Unsupported, std::move(m)}; }

    Kind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return message_; }

    std::string message() const {
        switch (kind_) {
            case Kind::Start: return "failed to start encoder: " + message_;
            case Kind::Encode: return "encode failed: " + message_;
            case Kind::Unsupported: return "unsupported: " + message_;
        }
        return message_;
    }

    bool operator==(const EncodeError&) const = default;

private:
    Kind kind_;
    std::string message_;
};

}  // namespace morvane::encoder
