#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "morvane/cloud/cloud_client.hpp"
#include "loopback.hpp"

namespace morvane::cloud {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedServer;
using testing::TlsIdentity;

// A self-signed certificate for 127.0.0.1, made once for the suite.
class TlsCalls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        folder_ = fs::temp_directory_path() / ("morvane-tls-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        identity_ = {folder_ / "cert.pem", folder_ / "key.pem"};
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            identity_.private_key.string() + "' -out '" + identity_.certificate.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    static inline fs::path folder_;
    static inline TlsIdentity identity_;
};

TEST_F(TlsCalls, UntrustedCertificatesFailAndTrustedOnesAnswer) {
    ScriptedServer server(identity_);
    server.script("GET /v1/app/latest-version", {{200, {}, R"({"version":"1.0.0","download_url":"d"})"}});
    const auto untrusted = CloudClient(server.base(), std::nullopt).latest_version();
    ASSERT_FALSE(untrusted.has_value());
    EXPECT_EQ(untrusted.error().kind(), CloudError::Kind::Network);
    EXPECT_TRUE(server.requests().empty());

    const auto trusted =
        CloudClient(server.base(), std::nullopt, ClientOptions{.certificate_authorities = identity_.certificate})
            .latest_version();
    ASSERT_TRUE(trusted.has_value()) << trusted.error().message();
    EXPECT_EQ(trusted->version, "1.0.0");
}

}  // namespace
}  // namespace morvane::cloud
