// Where the signed-in session is kept: one entry of the desktop's Secret Service store (service
// "app.morvane.desktop", user "session"), never a file. Loading never fails: whatever goes wrong
// means signed out, with a warning that never carries the secret. The store blocks on the
// session bus: worker threads only.
#pragma once

#include <optional>

#include "morvane/cloud/cloud_client.hpp"
#include "morvane/cloud/session_records.hpp"

namespace morvane::cloud {

class TokenStore {
public:
    virtual ~TokenStore() = default;
    virtual std::optional<StoredSession> load() = 0;
    // Replaces any stored session.
    virtual CloudResult<void> save(const StoredSession& session) = 0;
    // A missing entry is no error; other failures are logged.
    virtual void clear() = 0;

    // The desktop's keychain.
    static TokenStore& keychain();
};

namespace token_store {

inline std::optional<StoredSession> load() { return TokenStore::keychain().load(); }
inline CloudResult<void> save(const StoredSession& session) { return TokenStore::keychain().save(session); }
inline void clear() { TokenStore::keychain().clear(); }

// The parse error of a stored secret as the log may show it: the fault and where, never the
// text found there, which may be a token.
std::string unreadable_reason(const ReadError& error);

}  // namespace token_store
}  // namespace morvane::cloud
