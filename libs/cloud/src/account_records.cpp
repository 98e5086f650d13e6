#include "morvane/cloud/account_records.hpp"

#include "reply_reader.hpp"

namespace morvane::cloud {

// The descriptor vocabulary of the reply reader.
using namespace detail;

static constexpr ReplyField<DeviceCodeResponse> kDeviceCodeFields[] = {
    reply_field<&DeviceCodeResponse::device_code>("device_code", kRequired),
    reply_field<&DeviceCodeResponse::user_code>("user_code", kRequired),
    reply_field<&DeviceCodeResponse::verification_uri>("verification_uri", kDefaulted),
    reply_field<&DeviceCodeResponse::verification_uri_complete>("verification_uri_complete", kDefaulted),
    reply_field<&DeviceCodeResponse::expires_in>("expires_in", kDefaulted),
    reply_field<&DeviceCodeResponse::interval>("interval", kDefaulted),
};
static constexpr ReplyRecord<DeviceCodeResponse> reply_record(Tag<DeviceCodeResponse>) {
    return {"DeviceCodeResponse", kDeviceCodeFields};
}

static constexpr ReplyField<DeviceTokenSuccess> kDeviceTokenSuccessFields[] = {
    reply_field<&DeviceTokenSuccess::access_token>("access_token", kRequired),
};
static constexpr ReplyRecord<DeviceTokenSuccess> reply_record(Tag<DeviceTokenSuccess>) {
    return {"DeviceTokenSuccess", kDeviceTokenSuccessFields};
}

static constexpr ReplyField<DeviceTokenError> kDeviceTokenErrorFields[] = {
    reply_field<&DeviceTokenError::error>("error", kDefaulted),
    reply_field<&DeviceTokenError::error_description>("error_description", kDefaulted),
};
static constexpr ReplyRecord<DeviceTokenError> reply_record(Tag<DeviceTokenError>) {
    return {"DeviceTokenError", kDeviceTokenErrorFields};
}

static constexpr ReplyField<TokenResponse> kTokenResponseFields[] = {
    reply_field<&TokenResponse::token>("token", kRequired),
};
static constexpr ReplyRecord<TokenResponse> reply_record(Tag<TokenResponse>) {
    return {"TokenResponse", kTokenResponseFields};
}

static constexpr ReplyField<Me> kMeFields[] = {
    reply_field<&Me::id>("id", kRequired),
    reply_field<&Me::email>("email", kDefaulted),
    reply_field<&Me::display_name>("display_name", kDefaulted),
    reply_field<&Me::provider>("provider", kDefaulted),
};
static constexpr ReplyRecord<Me> reply_record(Tag<Me>) { return {"Me", kMeFields}; }

static constexpr ReplyField<Balance> kBalanceFields[] = {
    reply_field<&Balance::credits>("credits", kRequired),
};
static constexpr ReplyRecord<Balance> reply_record(Tag<Balance>) { return {"Balance", kBalanceFields}; }

static constexpr core::json::Variant kJobStatusNames[] = {{"pending"}, {"running"}, {"succeeded"}, {"failed"}};
static constexpr ReplyEnum reply_enum(Tag<JobStatus>) {
    return {kJobStatusNames, static_cast<std::size_t>(JobStatus::Other)};
}

static constexpr ReplyField<Job> kJobFields[] = {
    reply_field<&Job::id>("id", kRequired),
    reply_field<&Job::status>("status", kRequired),
    reply_field<&Job::result_url>("result_url", kDefaulted),
    reply_field<&Job::credits_charged>("credits_charged", kDefaulted),
    reply_field<&Job::error>("error", kDefaulted),
};
static constexpr ReplyRecord<Job> reply_record(Tag<Job>) { return {"Job", kJobFields}; }

template <class R>
ReadResult<R> read_reply(std::string_view body) {
    return detail::read_whole<R>(body);
}

template ReadResult<DeviceCodeResponse> read_reply(std::string_view);
template ReadResult<DeviceTokenSuccess> read_reply(std::string_view);
template ReadResult<DeviceTokenError> read_reply(std::string_view);
template ReadResult<TokenResponse> read_reply(std::string_view);
template ReadResult<Me> read_reply(std::string_view);
template ReadResult<Balance> read_reply(std::string_view);
template ReadResult<Job> read_reply(std::string_view);

}  // namespace morvane::cloud
