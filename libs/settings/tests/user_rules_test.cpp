#include "morvane/settings/user_rules.hpp"

#include <gtest/gtest.h>

namespace {
using morvane::settings::label_user_rules;
using morvane::settings::LabelledRule;

TEST(UserRules, EachRuleIsLabelledByItsNameInOrder) {
    EXPECT_TRUE(label_user_rules({}).empty());
    EXPECT_EQ(label_user_rules({{"style", "Use short cuts."}, {"style", "second"}, {"", "  "}}),
              (std::vector<LabelledRule>{
                  {"user rule: style", "Use short cuts."}, {"user rule: style", "second"}, {"user rule: ", "  "}}));
}

}  // namespace
