// A scripted HTTP server on a loopback port for the provider tests: each request takes the next
// scripted reply (status, body pieces, pauses on a gate the test opens, an abrupt close) and is
// recorded with its method, path, headers and body.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <httplib.h>

namespace morvane::ai::testing {

// Opens once; every wait on it then returns. Waits are bounded so a failed test never hangs.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

struct Hold {
    std::shared_ptr<Gate> gate;
};
struct Drop {};  // closes the connection in the middle of the body
using Step = std::variant<std::string, Hold, Drop>;

struct ScriptedReply {
    int status = 200;
    std::vector<Step> body;
    std::shared_ptr<Gate> before_headers;  // holds the response back entirely
    std::string content_type = "text/event-stream";
};

struct SeenRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::chrono::steady_clock::time_point at;

    bool has_header(const std::string& name) const { return headers.find(name) != headers.end(); }
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class LoopbackServer {
public:
    LoopbackServer() {
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            for (const auto& gate : gates_) gate->open();
        }
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& suffix = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + suffix;
    }

    void script(ScriptedReply reply) {
        std::lock_guard lock(mutex_);
        if (reply.before_headers) gates_.push_back(reply.before_headers);
        for (const Step& step : reply.body) {
            if (const auto* hold = std::get_if<Hold>(&step)) gates_.push_back(hold->gate);
        }
        replies_.push_back(std::move(reply));
    }

    std::vector<SeenRequest> requests() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Waits until at least n requests have arrived.
    bool wait_for_requests(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, limit, [&] { return seen_.size() >= n; });
    }

private:
    void serve(const httplib::Request& req, httplib::Response& res) {
        ScriptedReply reply;
        {
            std::lock_guard lock(mutex_);
            SeenRequest seen{req.method, req.path, {}, req.body, std::chrono::steady_clock::now()};
            for (const auto& [name, value] : req.headers) {
                // The server library adds the peer's addresses to the request's headers.
                if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                    continue;
                seen.headers.emplace(name, value);
            }
            seen_.push_back(std::move(seen));
            if (replies_.empty()) {
                reply.status = 404;
                reply.body = {std::string("no scripted reply")};
            } else {
                reply = std::move(replies_.front());
                replies_.pop_front();
            }
        }
        arrived_.notify_all();
        if (reply.before_headers) reply.before_headers->wait();
        res.status = reply.status;
        auto steps = std::make_shared<std::vector<Step>>(std::move(reply.body));
        res.set_chunked_content_provider(reply.content_type, [steps](std::size_t, httplib::DataSink& sink) {
            for (const Step& step : *steps) {
                if (const auto* piece = std::get_if<std::string>(&step)) {
                    if (!sink.write(piece->data(), piece->size())) return false;
                } else if (const auto* hold = std::get_if<Hold>(&step)) {
                    hold->gate->wait();
                } else {
                    return false;  // the connection ends without the last chunk
                }
            }
            sink.done();
            return true;
        });
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<ScriptedReply> replies_;
    std::vector<SeenRequest> seen_;
    std::vector<std::shared_ptr<Gate>> gates_;
};

}  // namespace morvane::ai::testing
