// Loopback servers for the cloud tests: an HTTP server on 127.0.0.1 (plain, or TLS with the
// test's own certificate), a scripted server over it whose routes answer from lists of replies and
// which records every request, and a raw responder that answers every connection with exact
// bytes (framing no HTTP library would send), optionally holding the connection open afterwards.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace morvane::cloud::testing {

// A certificate and its private key, PEM files.
struct TlsIdentity {
    std::filesystem::path certificate;
    std::filesystem::path private_key;
};

class HttpServer {
public:
    HttpServer() : HttpServer(std::make_unique<httplib::Server>(), "http") {}
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    explicit HttpServer(const TlsIdentity& identity)
        : HttpServer(std::make_unique<httplib::SSLServer>(identity.certificate.c_str(), identity.private_key.c_str()),
                     "https") {}
#endif
    ~HttpServer() {
        server_->stop();
        thread_.join();
    }
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    httplib::Server& routes() { return *server_; }
    std::string base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }
    int port() const { return port_; }

private:
    HttpServer(std::unique_ptr<httplib::Server> server, std::string scheme)
        : server_(std::move(server)), scheme_(std::move(scheme)) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is ignored until the accept loop runs.
        while (!server_->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

struct ScriptedReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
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

// Each route answers from its own list of replies, the last one repeating; every request is
// recorded. A request to a route without replies gets 404.
class ScriptedServer {
public:
    ScriptedServer() { serve(); }
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    explicit ScriptedServer(const TlsIdentity& identity) : http_(identity) { serve(); }
#endif

    // `route`: "GET /v1/me", with the path decoded.
    void script(const std::string& route, std::vector<ScriptedReply> replies) {
        std::lock_guard lock(mutex_);
        routes_[route] = std::move(replies);
    }

    std::string base() const { return http_.base(); }
    int port() const { return http_.port(); }

    std::vector<RecordedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
            ScriptedReply reply{404, {}, "no route"};
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(
                    {request.method, request.target, request.body, {request.headers.begin(), request.headers.end()}});
                auto route = routes_.find(request.method + " " + request.path);
                if (route != routes_.end() && !route->second.empty()) {
                    reply = route->second.front();
                    if (route->second.size() > 1) route->second.erase(route->second.begin());
                }
            }
            response.status = reply.status;
            for (const auto& [name, value] : reply.headers) response.set_header(name, value);
            const auto type = response.get_header_value("Content-Type");
            response.set_content(reply.body, type.empty() ? "application/json" : type.c_str());
        };
        http_.routes().Get(".*", answer);
        http_.routes().Post(".*", answer);
    }

    mutable std::mutex mutex_;
    std::map<std::string, std::vector<ScriptedReply>> routes_;
    std::vector<RecordedRequest> requests_;
    HttpServer http_;  // last: it stops before the scripts go
};

class RawResponder {
public:
    // `hold`: keep the connection open after the reply until the client goes.
    explicit RawResponder(std::string reply, bool hold = false) : reply_(std::move(reply)), hold_(hold) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawResponder() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path = "/file") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    bool wait_readable(int fd) {
        while (!stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                return true;
            }
        }
        return false;
    }

    void serve() {
        while (wait_readable(listener_)) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && wait_readable(client)) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            while (hold_ && wait_readable(client) && ::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(client);
        }
    }

    std::string reply_;
    bool hold_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace morvane::cloud::testing
