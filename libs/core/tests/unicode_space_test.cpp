#include "morvane/core/unicode_space.hpp"

#include <gtest/gtest.h>

#include <string_view>

using morvane::core::is_blank;
using morvane::core::trim_unicode_space;

TEST(UnicodeSpace, TrimsWhiteSpaceOfEveryWidthFromBothEnds) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"  name \t\r\n", "name"},
        {"\xc2\xa0name\xe3\x80\x80", "name"},                  // no-break and ideographic spaces
        {"\xe2\x80\x80\xe2\x80\x8a a b \xe2\x80\xaf", "a b"},  // en quad, hair space, narrow no-break
        {"\xe2\x80\x8b"
         "a",
         "\xe2\x80\x8b"
         "a"},                           // zero width space is not white space
        {"\xc2\x85x\xe1\x9a\x80", "x"},  // next line, ogham space mark
        {"\xff  ", "\xff"},              // malformed bytes are text
        {"  \xe3\x80", "\xe3\x80"},      // a cut-off sequence is text
        {"caf\xc3\xa9 ", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_unicode_space(c.text), c.trimmed) << c.text;
        EXPECT_EQ(is_blank(c.text), c.trimmed.empty()) << c.text;
    }
}
