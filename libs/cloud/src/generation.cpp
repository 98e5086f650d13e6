#include "morvane/cloud/generation.hpp"

#include <chrono>
#include <cmath>

#include "compact_json.hpp"
#include "http_agent.hpp"
#include "reply_manners.hpp"

namespace morvane::cloud {

namespace {

constexpr std::chrono::seconds kFalLimit{60};

std::string_view default_model(GenerationKind kind) {
    switch (kind) {
        case GenerationKind::Image: return "fal-ai/flux/schnell";
        case GenerationKind::Video: return "fal-ai/ltx-video";
        case GenerationKind::Tts: return "fal-ai/kokoro";
    }
    return "fal-ai/flux/schnell";
}

// A request id inside the path: "#" and "?" would end the path there and send the poll elsewhere.
std::string path_segment(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '#') {
            out += "%23";
        } else if (c == '?') {
            out += "%3F";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string_view path_name(GenerationKind kind) {
    switch (kind) {
        case GenerationKind::Image: return "image";
        case GenerationKind::Video: return "video";
        case GenerationKind::Tts: return "tts";
    }
    return "image";
}

FalClient::FalClient(std::string api_key, Endpoints endpoints, ClientOptions options)
    : api_key_(std::move(api_key)),
      base_(trim_base(endpoints.fal)),
      agent_(std::make_unique<detail::HttpAgent>(options.request_limit.value_or(kFalLimit),
                                                 std::move(options.certificate_authorities))) {}

FalClient::~FalClient() = default;

CloudResult<Job> FalClient::generate(GenerationKind kind, const GenerateRequest& request) {
    const std::string model = request.model.empty() ? std::string(default_model(kind)) : request.model;
    const std::string address = base_ + "/" + model;
    detail::CompactObject body;  // keys in byte order
    if (kind == GenerationKind::Video && request.duration_seconds) {
        if (!std::isfinite(*request.duration_seconds)) {
            return std::unexpected(CloudError::bad_response(address + ": the duration is not a finite number"));
        }
        body.f64("duration", *request.duration_seconds);
    }
    body.string(kind == GenerationKind::Tts ? "text" : "prompt", request.prompt);
    detail::HttpRequest post{"POST",
                             address,
                             {{"Authorization", "Key " + api_key_}, {"Content-Type", "application/json"}},
                             std::move(body).finish()};
    auto reply = agent_->send(post);
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    auto value = detail::read_reader_reply<core::json::Value>(address, *reply, &core::json::parse);
    if (!value) return std::unexpected(std::move(value.error()));
    const auto id = value->is_object() ? value->find("request_id") : value->end();
    if (id == value->end() || !id->is_string()) {
        return std::unexpected(CloudError::bad_response(address + ": no request_id"));
    }
    return Job{model + "#" + id->get<std::string>(), JobStatus::running, std::nullopt, 0, std::nullopt};
}

CloudResult<Job> FalClient::job(std::string_view id) {
    const auto mark = id.find('#');
    if (mark == std::string_view::npos) {
        return std::unexpected(CloudError::bad_response("malformed fal job id: " + std::string(id)));
    }
    const std::string request =
        base_ + "/" + std::string(id.substr(0, mark)) + "/requests/" + path_segment(id.substr(mark + 1));
    auto status = get_json(request + "/status");
    if (!status) return std::unexpected(std::move(status.error()));
    Job job{std::string(id), JobStatus::running, std::nullopt, 0, std::nullopt};
    const auto state = status->is_object() ? status->find("status") : status->end();
    if (state == status->end() || !state->is_string() || state->get<std::string>() != "COMPLETED") return job;
    auto result = get_json(request);
    if (!result) return std::unexpected(std::move(result.error()));
    if (auto url = fal::media_url(*result)) {
        job.status = JobStatus::succeeded;
        job.result_url = std::move(*url);
    } else {
        job.status = JobStatus::failed;
        job.error = "the provider returned no media";
    }
    return job;
}

CloudResult<core::json::Value> FalClient::get_json(const std::string& address) {
    auto reply = agent_->send({"GET", address, {{"Authorization", "Key " + api_key_}}, {}});
    if (!reply) return std::unexpected(CloudError::from_transport(address, reply.error()));
    return detail::read_reader_reply<core::json::Value>(address, *reply, &core::json::parse);
}

namespace fal {

std::optional<std::string> media_url(const core::json::Value& result) {
    using core::json::Value;
    const auto url_of = [](const Value& holder) -> std::optional<std::string> {
        if (!holder.is_object()) return std::nullopt;
        const auto url = holder.find("url");
        if (url == holder.end() || !url->is_string()) return std::nullopt;
        return url->get<std::string>();
    };
    if (!result.is_object()) return std::nullopt;
    if (const auto images = result.find("images"); images != result.end() && images->is_array() && !images->empty()) {
        if (auto url = url_of(images->front())) return url;
    }
    for (const char* key : {"video", "audio", "audio_file"}) {
        if (const auto holder = result.find(key); holder != result.end()) {
            if (auto url = url_of(*holder)) return url;
        }
    }
    return url_of(result);
}

}  // namespace fal

}  // namespace morvane::cloud
