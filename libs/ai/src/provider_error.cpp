#include "morvane/ai/provider_error.hpp"

namespace morvane::ai {

std::string ProviderError::message() const {
    switch (kind_) {
        case Kind::NotConfigured: return "AI is not configured: " + text_;
        case Kind::Transport: return "could not reach the AI provider: " + text_;
        case Kind::Http: return "the AI provider returned HTTP " + std::to_string(status_) + ": " + text_;
        case Kind::Protocol: return "unexpected response from the AI provider: " + text_;
        case Kind::Cancelled: return "cancelled";
    }
    return {};
}

}  // namespace morvane::ai
