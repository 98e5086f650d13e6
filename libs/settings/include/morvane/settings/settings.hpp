// The user's settings file: the assistant's provider, the theme, cache folders and quota, keys of
// outside services and the cloud addresses. Nothing keeps settings in memory: every reader loads
// the file afresh and owns its record; a writer changes its own members and saves the whole
// record, which edits only the keys it owns and keeps the rest of the file as written.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace morvane::settings {

enum class ApiProtocol { chat_completions, responses };
enum class ReasoningSummary { auto_, off };
enum class Autonomy { ask, full };
enum class Theme { default_, ember, dark_blue };

// "default", "ember" or "dark-blue".
std::string_view theme_text(Theme theme);

struct AiSettings {
    std::string base_url;
    std::string model;
    ApiProtocol api_protocol = ApiProtocol::chat_completions;
    ReasoningSummary reasoning_summary = ReasoningSummary::auto_;
    std::optional<std::string> api_key;
    std::optional<std::string> api_key_env;
    bool use_account = false;
    Autonomy autonomy = Autonomy::ask;

    // The account is used, or both an endpoint and a model are given.
    bool is_configured() const;
    bool operator==(const AiSettings&) const = default;
};

// One folder per disk cache; absent means the cache's default folder under the root.
struct CachePathOverrides {
    std::optional<std::filesystem::path> proxies;
    std::optional<std::filesystem::path> analysis;
    std::optional<std::filesystem::path> ai_models;
    std::optional<std::filesystem::path> download;
    std::optional<std::filesystem::path> catalog;
    std::optional<std::filesystem::path> luts;
    std::optional<std::filesystem::path> lottie;
    std::optional<std::filesystem::path> templates;

    bool operator==(const CachePathOverrides&) const = default;
};

// The keys of the `paths` table in cache order, with the member each one fills.
inline constexpr std::array<std::pair<std::string_view, std::optional<std::filesystem::path> CachePathOverrides::*>, 8>
    kCachePathKeys = {{{"proxies", &CachePathOverrides::proxies},
                       {"analysis", &CachePathOverrides::analysis},
                       {"ai_models", &CachePathOverrides::ai_models},
                       {"download", &CachePathOverrides::download},
                       {"catalog", &CachePathOverrides::catalog},
                       {"luts", &CachePathOverrides::luts},
                       {"lottie", &CachePathOverrides::lottie},
                       {"templates", &CachePathOverrides::templates}}};

inline constexpr std::uint64_t kDefaultDownloadQuotaMib = 2048;
inline constexpr std::uint64_t kMaxDownloadQuotaMib = 1048576;

// 1 <= quota <= 1048576 (one tebibyte).
bool is_valid_download_quota(std::uint64_t quota_mib);

struct StorageSettings {
    std::optional<std::filesystem::path> root;
    std::uint64_t download_quota_mib = kDefaultDownloadQuotaMib;
    CachePathOverrides paths;

    bool operator==(const StorageSettings&) const = default;
};

struct ProviderSettings {
    std::optional<std::string> api_key;
    std::optional<std::string> api_key_env;

    // A non-blank literal key as stored, else the non-empty value of the variable that
    // `api_key_env` names, else nothing.
    std::optional<std::string> resolved_api_key() const;
    bool operator==(const ProviderSettings&) const = default;
};

struct AccountSettings {
    std::string base_url;
    std::string auth_base_url;

    bool operator==(const AccountSettings&) const = default;
};

class SettingsError {
public:
    enum class Kind { read, parse, invalid, write };

    SettingsError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }

private:
    Kind kind_;
    std::string message_;
};

struct Settings {
    AiSettings ai;
    Theme theme = Theme::dark_blue;
    StorageSettings storage;
    std::map<std::string, ProviderSettings, std::less<>> providers;
    AccountSettings account;

    // Reads the file once. A missing file gives the defaults; a file that cannot be read or is
    // not valid TOML is an error, never a partial record. Any thread.
    static std::expected<Settings, SettingsError> load(const std::filesystem::path& path);

    // Writes the record into the file, keeping everything it does not own as written. A file
    // that exists but does not parse is never overwritten. Any thread.
    static std::expected<void, SettingsError> save(const std::filesystem::path& path, const Settings& settings);

    // Loads, lets `change` edit the record and saves it, all under one process-wide lock, so
    // two threads changing different settings never lose each other's change. Nothing is
    // written when the load fails. Returns the saved record. Any thread.
    static std::expected<Settings, SettingsError> update(const std::filesystem::path& path,
                                                         const std::function<void(Settings&)>& change);

    // A copy of the provider stored under exactly `name`; both keys absent for an unknown name.
    ProviderSettings provider(std::string_view name) const;

    bool operator==(const Settings&) const = default;
};

// Prints the record for diagnostics with every API key replaced by "<redacted>".
std::ostream& operator<<(std::ostream& out, const Settings& settings);

// The next candidate name for a hidden sibling of the settings file: a dot, the file's name,
// ".morvane-", the purpose ("tmp" or "backup"), "-", the process id, "-" and a process-wide counter.
std::filesystem::path unique_sibling_path(const std::filesystem::path& settings_path, std::string_view purpose);

}  // namespace morvane::settings
