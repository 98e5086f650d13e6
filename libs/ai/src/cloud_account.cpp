#include "morvane/ai/cloud_account.hpp"

#include "morvane/cloud/addresses.hpp"
#include "morvane/cloud/assistant_access.hpp"

namespace morvane::ai {

std::string CloudAccount::api_base_url() const { return cloud::api_base_url(); }

std::expected<std::string, std::string> CloudAccount::access_token() { return account::assistant_access_token(); }

}  // namespace morvane::ai
