#include "morvane/cloud/session_records.hpp"

#include "compact_json.hpp"
#include "reply_reader.hpp"

namespace morvane::cloud {

// The descriptor vocabulary of the reply reader.
using namespace detail;

static constexpr ReplyField<StoredSession> kStoredSessionFields[] = {
    reply_field<&StoredSession::access_token>("access_token", kRequired),
    reply_field<&StoredSession::refresh_token>("refresh_token", kRequired),
    reply_field<&StoredSession::expires_at>("expires_at", kRequired),
};
static constexpr ReplyRecord<StoredSession> reply_record(Tag<StoredSession>) {
    return {"StoredSession", kStoredSessionFields};
}

static constexpr ReplyField<Claims> kClaimsFields[] = {
    reply_field<&Claims::exp>("exp", kRequired),
};
static constexpr ReplyRecord<Claims> reply_record(Tag<Claims>) { return {"Claims", kClaimsFields}; }

static constexpr ReplyField<LatestVersion> kLatestVersionFields[] = {
    reply_field<&LatestVersion::version>("version", kRequired),
    reply_field<&LatestVersion::download_url>("download_url", kRequired),
    reply_field<&LatestVersion::note>("note", kDefaulted),
};
static constexpr ReplyRecord<LatestVersion> reply_record(Tag<LatestVersion>) {
    return {"LatestVersion", kLatestVersionFields};
}

ReadResult<StoredSession> StoredSession::from_json(std::string_view text) {
    return detail::read_whole<StoredSession>(text);
}

StoredSession StoredSession::from_tokens(SessionTokens tokens, const SessionClock& clock) {
    const std::uint64_t now = clock.unix_seconds().value_or(0);
    const std::uint64_t expires_at = tokens.expires_in > UINT64_MAX - now ? UINT64_MAX : now + tokens.expires_in;
    return {std::move(tokens.access_token), std::move(tokens.refresh_token), expires_at};
}

bool StoredSession::needs_refresh(const SessionClock& clock) const {
    const std::uint64_t now = clock.unix_seconds().value_or(0);
    return now >= UINT64_MAX - 60 || now + 60 >= expires_at;
}

std::string StoredSession::to_json() const {
    detail::CompactObject object;
    object.string("access_token", access_token);
    object.string("refresh_token", refresh_token);
    object.unsigned_integer("expires_at", expires_at);
    return std::move(object).finish();
}

ReadResult<Claims> Claims::from_json(std::string_view bytes) { return detail::read_whole<Claims>(bytes); }

ReadResult<LatestVersion> LatestVersion::from_json(std::string_view text) {
    return detail::read_whole<LatestVersion>(text);
}

}  // namespace morvane::cloud
