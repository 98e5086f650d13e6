#include "morvane/core/utf8.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvane::core {
namespace {

struct Utf8Case {
    std::string bytes;
    std::string expected;

    friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.expected; }
};

class LossyUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(LossyUtf8, ReplacesEachMaximalInvalidSubpart) { EXPECT_EQ(lossy_utf8(GetParam().bytes), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Table, LossyUtf8,
                         ::testing::Values(Utf8Case{"plain", "plain"},
                                           Utf8Case{"\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600"},
                                           Utf8Case{"a\xffz", "a\ufffdz"},
                                           Utf8Case{"\xe2\x82z", "\ufffdz"},                // truncated sequence
                                           Utf8Case{"\xc0\xaf", "\ufffd\ufffd"},            // overlong lead
                                           Utf8Case{"\xed\xa0\x80", "\ufffd\ufffd\ufffd"},  // surrogate
                                           Utf8Case{"\xf0\x9f\x98", "\ufffd"}));

}  // namespace
}  // namespace morvane::core
