// The user's own assistant rules (one file per rule under the assistant's "rules" folder) as the
// labelled texts an assistant run hands to its prompt.
#pragma once

#include <string>
#include <vector>

namespace morvane::settings {

struct UserRule {
    std::string name;  // the file's stem
    std::string text;
};

struct LabelledRule {
    std::string label;
    std::string text;
    bool operator==(const LabelledRule&) const = default;
};

// One labelled rule per user rule, in order: "user rule: " and the name as loaded. Blank texts
// are kept; leaving them out is the prompt's business.
std::vector<LabelledRule> label_user_rules(std::vector<UserRule> rules);

}  // namespace morvane::settings
