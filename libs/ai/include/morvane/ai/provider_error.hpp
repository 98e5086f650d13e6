// The failure of one call to the model service, with the text the user finally sees.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::ai {

class ProviderError {
public:
    enum class Kind { NotConfigured, Transport, Http, Protocol, Cancelled };

    static ProviderError not_configured(std::string text) { return {Kind::NotConfigured, 0, std::move(text)}; }
    static ProviderError transport(std::string text) { return {Kind::Transport, 0, std::move(text)}; }
    static ProviderError http(std::uint16_t status, std::string body) { return {Kind::Http, status, std::move(body)}; }
    static ProviderError protocol(std::string text) { return {Kind::Protocol, 0, std::move(text)}; }
    static ProviderError cancelled() { return {Kind::Cancelled, 0, {}}; }

    Kind kind() const noexcept { return kind_; }
    // Http only.
    std::uint16_t status() const noexcept { return status_; }
    // The variant's own text: the Http body, the Transport or Protocol detail.
    const std::string& text() const noexcept { return text_; }
    std::string message() const;

    bool operator==(const ProviderError&) const = default;

private:
    ProviderError(Kind kind, std::uint16_t status, std::string text)
        : kind_(kind), status_(status), text_(std::move(text)) {}

    Kind kind_;
    std::uint16_t status_;
    std::string text_;
};

}  // namespace morvane::ai
