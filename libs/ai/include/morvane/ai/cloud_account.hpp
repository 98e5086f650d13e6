// The signed-in account as the assistant's run sees it: the cloud's API address and the
// session's access token, both read afresh at each call.
#pragma once

#include "morvane/ai/provider.hpp"

namespace morvane::ai {

class CloudAccount final : public AccountAccess {
public:
    std::string api_base_url() const override;
    std::expected<std::string, std::string> access_token() override;
};

}  // namespace morvane::ai
