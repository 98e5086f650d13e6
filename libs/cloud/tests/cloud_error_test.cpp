#include "morvane/cloud/cloud_error.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::cloud {
namespace {

TEST(CloudError, StatusFailuresShowAtMost300BytesOfTheBody) {
    const CloudError long_body = CloudError::from_transport("http://h/x", StatusFailure{500, std::string(301, 'x')});
    EXPECT_EQ(long_body.message(), "server returned 500: " + std::string(300, 'x') + "\u2026");
    EXPECT_TRUE(long_body.retryable());
    EXPECT_EQ(long_body.status(), 500);
    EXPECT_EQ(CloudError::from_transport("c", StatusFailure{500, std::string(300, 'x')}).text(), std::string(300, 'x'));
    EXPECT_EQ(CloudError::from_transport("c", StatusFailure{500, std::string(299, 'x') + "\u00e9" + "yy"}).text(),
              std::string(299, 'x') + "\u2026");
    EXPECT_EQ(CloudError::from_transport("c", StatusFailure{404, ""}).message(), "server returned 404: ");
    EXPECT_EQ(CloudError::from_transport("c", StatusFailure{400, "a\xff"}).text(), "<unreadable error body>");
    EXPECT_EQ(CloudError::from_transport("c", StatusFailure{400, "ok", false}).text(), "<unreadable error body>");
    for (const std::uint16_t status : {429, 500, 503}) {
        EXPECT_TRUE(CloudError::from_transport("c", StatusFailure{status, ""}).retryable()) << status;
    }
    for (const std::uint16_t status : {400, 404, 499}) {
        EXPECT_FALSE(CloudError::from_transport("c", StatusFailure{status, ""}).retryable()) << status;
    }
}

TEST(CloudError, DisplayTexts) {
    EXPECT_EQ(CloudError::from_transport("http://h/v1/me", TransportFailure{"refused"}).message(),
              "network: http://h/v1/me: refused");
    EXPECT_EQ(CloudError::bad_response("x").message(), "bad response: x");
    EXPECT_EQ(CloudError::io("disk").message(), "io: disk");
    EXPECT_EQ(CloudError::cancelled().message(), "cancelled");
}

TEST(CloudAddresses, TrimmingQueriesAndForms) {
    EXPECT_EQ(trim_base("http://h//") + "/v1/me", "http://h/v1/me");
    EXPECT_EQ(trim_base("///"), "");
    EXPECT_EQ(trim_base("http://h/api"), "http://h/api");
    EXPECT_EQ(without_query("http://h/s?q=key"), "http://h/s");
    EXPECT_EQ(form_encode({{"q", "a b&c"}, {"kind", "photo"}, {"page", "2"}}), "q=a+b%26c&kind=photo&page=2");
    EXPECT_EQ(form_encode({{"q", "é/~*"}}), "q=%C3%A9%2F%7E*");
}

}  // namespace
}  // namespace morvane::cloud
