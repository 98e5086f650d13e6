// A scripted HTTP server on 127.0.0.1 for tests of code that talks to web services: each route
// answers from its own list of replies (the last one repeats) and every request is recorded.
// Tests only; it needs cpp-httplib, and for the TLS variant CPPHTTPLIB_OPENSSL_SUPPORT.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

namespace morvane::core::testing {

struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // before the reply is sent
};

struct RecordedRequest {
    std::string method;
    std::string target;  // the path and query exactly as sent
    std::string body;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;

    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
};

// A certificate and its private key, PEM files.
struct TlsIdentity {
    std::filesystem::path certificate;
    std::filesystem::path private_key;
};

class LoopbackServer {
public:
    LoopbackServer() : LoopbackServer(std::make_unique<httplib::Server>(), "http") {}
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    explicit LoopbackServer(const TlsIdentity& identity)
        : LoopbackServer(std::make_unique<httplib::SSLServer>(identity.certificate.c_str(),
                                                              identity.private_key.c_str()),
                         "https") {}
#endif
    ~LoopbackServer() {
        server_->stop();
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // `route`: "GET /v1/me", with the path decoded.
    void script(const std::string& route, std::vector<ScriptedReply> replies) {
        std::lock_guard lock(mutex_);
        routes_[route] = std::move(replies);
    }

    std::string base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    LoopbackServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            ScriptedReply reply{404, {}, "no route", {}};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back({request.method, request.target, request.body,
                                     {request.headers.begin(), request.headers.end()}});
                auto route = routes_.find(request.method + " " + request.path);
                if (route != routes_.end() && !route->second.empty()) {
                    reply = route->second.front();
                    if (route->second.size() > 1) route->second.erase(route->second.begin());
                }
            }
            std::this_thread::sleep_for(reply.delay);
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers) response.set_header(name, value);
            const auto type = response.get_header_value("Content-Type");
            response.set_content(reply.body, type.empty() ? "application/json" : type.c_str());
        };
        server_->Get(".*", answer);
        server_->Post(".*", answer);
        server_->Put(".*", answer);
        server_->Delete(".*", answer);
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<ScriptedReply>> routes_;
    std::vector<RecordedRequest> requests_;
};

}  // namespace morvane::core::testing
