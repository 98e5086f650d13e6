#include "morvane/settings/user_rules.hpp"

#include <utility>

namespace morvane::settings {

std::vector<LabelledRule> label_user_rules(std::vector<UserRule> rules) {
    std::vector<LabelledRule> labelled;
    labelled.reserve(rules.size());
    for (UserRule& rule : rules) {
        labelled.push_back({"user rule: " + rule.name, std::move(rule.text)});
    }
    return labelled;
}

}  // namespace morvane::settings
