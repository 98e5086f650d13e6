// Generation jobs, whoever runs them: the editor's cloud service, or fal's request queue with
// the user's own key. The AI-media worker starts and follows jobs through GenerationBackend
// alone.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "morvane/cloud/account_records.hpp"
#include "morvane/cloud/cloud_client.hpp"
#include "morvane/cloud/generate_request.hpp"
#include "morvane/core/json_parse.hpp"

namespace morvane::cloud {

enum class GenerationKind { Image, Video, Tts };
// "image", "video", "tts".
std::string_view path_name(GenerationKind kind);

class GenerationBackend {
public:
    virtual ~GenerationBackend() = default;
    virtual CloudResult<Job> generate(GenerationKind kind, const GenerateRequest& request) = 0;
    virtual CloudResult<Job> job(std::string_view id) = 0;
};

// The cloud service's jobs, through a signed-in client.
class ServiceBackend final : public GenerationBackend {
public:
    explicit ServiceBackend(AuthedClient client) : client_(std::move(client)) {}
    CloudResult<Job> generate(GenerationKind kind, const GenerateRequest& request) override {
        return client_.generate(path_name(kind), request);
    }
    CloudResult<Job> job(std::string_view id) override { return client_.job(id); }

private:
    AuthedClient client_;
};

// The addresses of the outside services; tests point them at loopback servers.
struct Endpoints {
    std::string fal = "https://queue.fal.run";
    std::string pexels = "https://api.pexels.com";
    std::string pixabay = "https://pixabay.com";
};

// fal's request queue. A job id is the model, "#" and fal's request id, so polling needs no
// state. Every request carries "Authorization: Key <key>" and may take up to 60 s.
class FalClient final : public GenerationBackend {
public:
    explicit FalClient(std::string api_key, Endpoints endpoints = {}, ClientOptions options = {});
    ~FalClient() override;

    CloudResult<Job> generate(GenerationKind kind, const GenerateRequest& request) override;
    CloudResult<Job> job(std::string_view id) override;

    // A GET whose reply is any JSON value.
    CloudResult<core::json::Value> get_json(const std::string& address);

private:
    std::string api_key_;
    std::string base_;
    std::unique_ptr<detail::HttpAgent> agent_;
};

namespace fal {
// Where a finished result keeps its media: the first string among images[0].url, video.url,
// audio.url, audio_file.url and url.
std::optional<std::string> media_url(const core::json::Value& result);
}  // namespace fal

}  // namespace morvane::cloud
