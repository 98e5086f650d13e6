#include "morvane/cloud/download.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "loopback.hpp"
#include "morvane/cloud/cache.hpp"
#include "morvane/core/testing/temp_home.hpp"

namespace fs = std::filesystem;

namespace morvane::cloud {
namespace {

using testing::HttpServer;
using testing::RawResponder;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string reply_with_length(std::string_view length, std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::string(length) + "\r\nConnection: close\r\n\r\n" +
           std::string(body);
}

class DownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("NO_PROXY", "127.0.0.1,localhost", 1); }

    core::testing::TempDir temp_{"morvane-download"};
    fs::path target_ = temp_.path() / "media" / "x.cube";
    fs::path part_ = temp_.path() / "media" / "x.cube.part";
    std::atomic<bool> cancel_{false};
    std::vector<float> reported_;
    download::Progress record_ = [this](float f) { reported_.push_back(f); };
    HttpServer http_;

    std::expected<void, CloudError> fetch(const std::string& url, download::DownloadLimits limits = {}) {
        return download::download_to_path(url, target_, cancel_, record_, limits);
    }
};

TEST_F(DownloadTest, ABodyWithoutLengthArrivesWholeWithoutProgress) {
    const std::string body(200000, 'b');
    http_.routes().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [&](std::size_t offset, httplib::DataSink& sink) {
            if (offset < body.size()) {
                sink.write(body.data() + offset, std::min<std::size_t>(30000, body.size() - offset));
            } else {
                sink.done();
            }
            return true;
        });
    });
    auto result = fetch(http_.url("/chunked"));
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(read_file(target_), body);
    EXPECT_TRUE(reported_.empty());
    EXPECT_FALSE(fs::exists(part_));
}

TEST_F(DownloadTest, AnEmptyReplyGivesAnEmptyFile) {
    http_.routes().Get("/empty",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    auto result = fetch(http_.url("/empty"));
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(fs::is_regular_file(target_));
    EXPECT_EQ(fs::file_size(target_), 0U);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(DownloadTest, ABodyCutShortFailsAndKeepsTheOlderTarget) {
    fs::create_directories(target_.parent_path());
    write_file(target_, "older");
    RawResponder server(reply_with_length("1000", std::string(600, 'c')));
    auto result = fetch(server.url());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CloudError::Kind::Network);
    EXPECT_TRUE(result.error().message().starts_with("network: download stream: ")) << result.error().message();
    EXPECT_FALSE(fs::exists(part_));
    EXPECT_EQ(read_file(target_), "older");
}

TEST_F(DownloadTest, AnErrorStatusWritesNothing) {
    fs::create_directories(target_.parent_path());
    write_file(target_, "older");
    http_.routes().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    auto result = fetch(http_.url("/gone?key=secret"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CloudError::Kind::Http);
    EXPECT_EQ(result.error().message(), "server returned 404: not here");
    EXPECT_FALSE(result.error().retryable());
    EXPECT_FALSE(fs::exists(part_));
    EXPECT_EQ(read_file(target_), "older");
}

TEST_F(DownloadTest, CancelBeforeTheFirstReadLeavesNoFile) {
    http_.routes().Get("/file",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("data", "text/plain"); });
    cancel_ = true;
    auto result = fetch(http_.url("/file"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "cancelled");
    EXPECT_FALSE(fs::exists(part_));
    EXPECT_FALSE(fs::exists(target_));
}

TEST_F(DownloadTest, CancelDuringTheBodyStopsItAndDeletesThePart) {
    const std::string body(1 << 20, 'z');
    http_.routes().Get("/big",
                       [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    download::Progress cancel_on_first = [this](float) { cancel_ = true; };
    auto result = download::download_to_path(http_.url("/big"), target_, cancel_, cancel_on_first);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CloudError::Kind::Cancelled);
    EXPECT_FALSE(fs::exists(part_));
    EXPECT_FALSE(fs::exists(target_));
}

TEST_F(DownloadTest, APlusSignedLengthIsTheTotal) {
    RawResponder server(reply_with_length("+100", std::string(100, 'p')));
    auto result = fetch(server.url());
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(fs::file_size(target_), 100U);
    ASSERT_FALSE(reported_.empty());
    EXPECT_EQ(reported_.back(), 1.0F);
}

TEST_F(DownloadTest, ALengthLibcurlCannotTrustFailsWithoutAFile) {
    for (std::string_view length : {"abc", "-5", "+"}) {
        RawResponder server(reply_with_length(length, "body"));
        auto result = fetch(server.url());
        ASSERT_FALSE(result) << length;
        EXPECT_EQ(result.error().kind(), CloudError::Kind::Network) << length;
        EXPECT_FALSE(fs::exists(part_));
        EXPECT_FALSE(fs::exists(target_));
    }
}

TEST_F(DownloadTest, ALengthBeyondSixtyFourBitsIsNoTotal) {
    RawResponder server(reply_with_length("99999999999999999999999", "body"));
    auto result = fetch(server.url());
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_EQ(read_file(target_), "body");
    EXPECT_TRUE(reported_.empty());
}

TEST_F(DownloadTest, OnlyHttpAndHttpsAreFetched) {
    http_.routes().Get("/to-file",
                       [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    for (const std::string& url : {std::string("file:///etc/passwd"), http_.url("/to-file")}) {
        auto result = fetch(url);
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error().kind(), CloudError::Kind::Network) << url;
        EXPECT_FALSE(fs::exists(target_));
        EXPECT_FALSE(fs::exists(part_));
    }
}

TEST_F(DownloadTest, TheBodyGoesThroughThePartFileBesideTheTarget) {
    const std::string body(300000, 'q');
    http_.routes().Get("/file",
                       [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    fs::create_directories(target_.parent_path());
    write_file(target_, "older");
    std::vector<bool> seen;
    download::Progress watch = [&](float) { seen.push_back(fs::exists(part_) && read_file(target_) == "older"); };
    auto result = download::download_to_path(http_.url("/file"), target_, cancel_, watch);
    ASSERT_TRUE(result) << result.error().message();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(seen.size()));
    EXPECT_EQ(read_file(target_), body);
    EXPECT_FALSE(fs::exists(part_));
}

TEST_F(DownloadTest, AFifoAtTheTargetIsReplacedWithoutBeingOpened) {
    http_.routes().Get("/file",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("data", "text/plain"); });
    fs::create_directories(target_.parent_path());
    ASSERT_EQ(::mkfifo(target_.c_str(), 0600), 0);
    auto result = fetch(http_.url("/file"));
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target_)));
    EXPECT_EQ(read_file(target_), "data");

    // A FIFO where the part file goes is refused, never waited on.
    ASSERT_EQ(::mkfifo(part_.c_str(), 0600), 0);
    auto refused = fetch(http_.url("/file"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), CloudError::Kind::Io);
    EXPECT_EQ(read_file(target_), "data");
}

TEST_F(DownloadTest, AFailedRenameKeepsTheCompletePartBesideTheTarget) {
    http_.routes().Get("/file",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("whole", "text/plain"); });
    fs::create_directories(target_ / "occupied");
    auto result = fetch(http_.url("/file"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), CloudError::Kind::Io);
    EXPECT_EQ(read_file(part_), "whole");
    EXPECT_TRUE(fs::is_directory(target_ / "occupied"));
}

TEST_F(DownloadTest, ABodyThatStopsArrivingFails) {
    RawResponder server(reply_with_length("1000", std::string(10, 's')), /*hold=*/true);
    auto result = fetch(server.url(), {.connect = std::chrono::seconds(15), .stall = std::chrono::seconds(1)});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "network: download stream: nothing received for 1 s");
    EXPECT_FALSE(fs::exists(part_));
    EXPECT_FALSE(fs::exists(target_));

    // Silence before the headers end is timed too.
    RawResponder mute("", /*hold=*/true);
    auto silent =
        fetch(mute.url("/file?key=secret"), {.connect = std::chrono::seconds(15), .stall = std::chrono::seconds(1)});
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().message(), "network: " + mute.url("/file") + ": nothing received for 1 s");
    EXPECT_FALSE(fs::exists(part_));
}

TEST(ContentLength, OnlyUnsignedDecimalsWithinSixtyFourBits) {
    struct Case {
        std::string_view text;
        std::uint64_t total;
    };
    for (const Case& c : std::vector<Case>{{"100", 100},
                                           {"+100", 100},
                                           {"0", 0},
                                           {"18446744073709551615", 18446744073709551615ULL},
                                           {"18446744073709551616", 0},
                                           {"99999999999999999999999", 0},
                                           {"", 0},
                                           {"+", 0},
                                           {"-5", 0},
                                           {"abc", 0},
                                           {"1 2", 0},
                                           {"++1", 0}}) {
        EXPECT_EQ(download::parse_content_length(c.text), c.total) << c.text;
    }
}

TEST(ProgressThrottle, ForwardsStepsOfAFifthOfATenthAndTheEnd) {
    // 1,000,000 bytes in 65,536-byte chunks, as the download reports them.
    download::ProgressThrottle throttle;
    std::vector<float> forwarded;
    std::uint64_t received = 0;
    while (received < 1000000) {
        received = std::min<std::uint64_t>(received + 65536, 1000000);
        if (auto f = throttle.offer(static_cast<float>(static_cast<double>(received) / 1e6))) {
            forwarded.push_back(*f);
        }
    }
    ASSERT_EQ(forwarded.size(), 16U);
    EXPECT_FLOAT_EQ(forwarded[0], 0.065536F);
    EXPECT_FLOAT_EQ(forwarded[1], 0.131072F);
    EXPECT_FLOAT_EQ(forwarded[2], 0.196608F);
    EXPECT_EQ(forwarded.back(), 1.0F);

    download::ProgressThrottle small;
    EXPECT_FALSE(small.offer(0.049F));
    EXPECT_EQ(small.offer(0.05F), 0.05F);
    EXPECT_FALSE(small.offer(0.09F));
    // Past the announced length every chunk is forwarded.
    EXPECT_EQ(small.offer(1.0F), 1.0F);
    EXPECT_EQ(small.offer(1.01F), 1.01F);
    EXPECT_EQ(small.offer(1.02F), 1.02F);

    std::vector<float> through;
    download::Progress callback = download::throttled([&](float f) { through.push_back(f); });
    for (float f : {0.01F, 0.06F, 0.07F, 0.2F, 1.0F}) {
        callback(f);
    }
    EXPECT_EQ(through, (std::vector<float>{0.06F, 0.2F, 1.0F}));
}

}  // namespace
}  // namespace morvane::cloud
