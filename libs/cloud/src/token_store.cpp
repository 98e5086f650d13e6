#include "morvane/cloud/token_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "morvane/core/log.hpp"

namespace morvane::cloud {

namespace {

constexpr const char* kLogTarget = "morvane_cloud::token_store";

const SecretSchema& schema() {
    // Matched by its attributes alone, so an entry written by other tools for the same pair counts.
    static const SecretSchema kSchema = {
        "app.morvane.desktop.Session",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return kSchema;
}

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
struct HashUnref {
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashUnref>;
struct ValueUnref {
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

AttributesPtr attributes() {
    AttributesPtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>("app.morvane.desktop"));
    g_hash_table_insert(table.get(), const_cast<char*>("user"), const_cast<char*>("session"));
    return table;
}

std::string text_of(const GError* error) { return error && error->message ? error->message : "unknown error"; }

CloudResult<ServicePtr> entry() {
    GError* raw = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
    ErrorPtr error(raw);
    if (!service) return std::unexpected(CloudError::io("keychain unavailable: " + text_of(error.get())));
    return service;
}

class Keychain final : public TokenStore {
public:
    std::optional<StoredSession> load() override {
        auto service = entry();
        if (!service) {
            core::logger(kLogTarget)
                ->warn("keychain unavailable, treating as signed out: {}", service.error().message());
            return std::nullopt;
        }
        GError* raw = nullptr;
        ValuePtr value(secret_service_lookup_sync(service->get(), &schema(), attributes().get(), nullptr, &raw));
        ErrorPtr error(raw);
        if (error) {
            core::logger(kLogTarget)->warn("keychain read failed, treating as signed out: {}", text_of(error.get()));
            return std::nullopt;
        }
        if (!value) return std::nullopt;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        auto session = StoredSession::from_json(std::string_view(bytes, length));
        if (!session) {
            core::logger(kLogTarget)
                ->warn("stored session unreadable, treating as signed out: {}",
                       token_store::unreadable_reason(session.error()));
            return std::nullopt;
        }
        return std::move(*session);
    }

    CloudResult<void> save(const StoredSession& session) override {
        const std::string json = session.to_json();
        auto service = entry();
        if (!service) return std::unexpected(std::move(service.error()));
        ValuePtr value(secret_value_new(json.c_str(), static_cast<gssize>(json.size()), "text/plain"));
        GError* raw = nullptr;
        const gboolean stored =
            secret_service_store_sync(service->get(), &schema(), attributes().get(), SECRET_COLLECTION_DEFAULT,
                                      "Morvane session", value.get(), nullptr, &raw);
        ErrorPtr error(raw);
        if (!stored || error) return std::unexpected(CloudError::io("keychain write: " + text_of(error.get())));
        return {};
    }

    void clear() override {
        auto service = entry();
        if (!service) return;
        GError* raw = nullptr;
        secret_service_clear_sync(service->get(), &schema(), attributes().get(), nullptr, &raw);
        ErrorPtr error(raw);
        if (error) core::logger(kLogTarget)->warn("keychain delete failed: {}", text_of(error.get()));
    }
};

}  // namespace

TokenStore& TokenStore::keychain() {
    static Keychain store;
    return store;
}

namespace token_store {

std::string unreadable_reason(const ReadError& error) {
    std::string text = error.message();
    // "invalid type: string \"…\", expected u64 at …": what was found may be a token.
    for (const std::string_view fault : {"invalid type: ", "invalid value: "}) {
        if (!text.starts_with(fault)) continue;
        const auto expected = text.find(", expected ");
        const std::string head(fault.substr(0, fault.size() - 2));
        return expected == std::string::npos ? head : head + text.substr(expected);
    }
    return text;
}

}  // namespace token_store
}  // namespace morvane::cloud
