#include "morvane/core/base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvane::core {
namespace {

std::string encode(std::string_view text) {
    return base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Base64, PadsToAMultipleOfFour) {
    EXPECT_EQ(encode(""), "");
    EXPECT_EQ(encode("f"), "Zg==");
    EXPECT_EQ(encode("fo"), "Zm8=");
    EXPECT_EQ(encode("foo"), "Zm9v");
    EXPECT_EQ(encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(encode("\xFB\xFF\xBF"), "+/+/");
}

TEST(Base64Url, DecodesUnpaddedGroupsAndRefusesEverythingElse) {
    struct Case {
        std::string_view text;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", std::string()},
        {"Zg", std::string("f")},
        {"Zm8", std::string("fo")},
        {"Zm9v", std::string("foo")},
        {"-_8", std::string("\xfb\xff")},
        {"eyJleHAiOjE3MDAwMDM2MDB9", std::string(R"({"exp":1700003600})")},
        {"Zg==", std::nullopt},   // padding is not part of the form
        {"+/8", std::nullopt},    // the standard alphabet's two characters
        {"Zm9vY", std::nullopt},  // a last group of one character
        {"Zm 9v", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(base64url_decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace morvane::core
