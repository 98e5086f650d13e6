// The one error of every decoder: a kind and a message, displayed as the kind's prefix followed
// by the message. Messages name their source first (a path, "embedded image", "lottie").
#pragma once

#include <string>
#include <utility>

namespace morvane::decoder {

class DecodeError {
public:
    enum class Kind { Open, Io, Decode, Seek, Unsupported };

    DecodeError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    static DecodeError open(std::string m) { return {Kind::Open, std::move(m)}; }
    static DecodeError io(std::string m) { return {Kind::Io, std::move(m)}; }
    static DecodeError decode(std::string m) { return {Kind::Decode, std::move(m)}; }
    static DecodeError seek(std::string m) { return {Kind::Seek, std::move(m)}; }
    static DecodeError unsupported(std::string m) { return {Kind::Unsupported, std::move(m)}; }

    Kind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return message_; }

    std::string message() const {
        switch (kind_) {
            case Kind::Open: return "failed to open source: " + message_;
            case Kind::Io: return "source i/o error: " + message_;
            case Kind::Decode: return "decode failed: " + message_;
            case Kind::Seek: return "seek failed: " + message_;
            case Kind::Unsupported: return "unsupported: " + message_;
        }
        return message_;
    }

    bool operator==(const DecodeError&) const = default;

private:
    Kind kind_;
    std::string message_;
};

}  // namespace morvane::decoder
