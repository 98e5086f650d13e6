#include <toml++/toml.h>

#include <cstdlib>
#include <ostream>

#include "morvane/core/unicode_space.hpp"
#include "morvane/core/utf8.hpp"
#include "morvane/settings/settings.hpp"
#include "text.hpp"
#include "toml_document.hpp"

namespace morvane::settings {
namespace {

// A table counts only in its standard form: an inline table or any other value is ignored.
const toml::table* standard_table(const toml::table* parent, std::string_view key) {
    if (parent == nullptr) {
        return nullptr;
    }
    const toml::table* table = parent->get_as<toml::table>(key);
    return table != nullptr && !table->is_inline() ? table : nullptr;
}

std::optional<std::string> string_at(const toml::table* table, std::string_view key) {
    if (table == nullptr) {
        return std::nullopt;
    }
    if (const auto* value = table->get_as<std::string>(key)) {
        return value->get();
    }
    return std::nullopt;
}

// Reads an enumerated key: the value whose listed words include the text, else `fallback`.
template <typename E>
E choice_at(const toml::table* table, std::string_view key, E fallback,
            std::initializer_list<std::pair<std::string_view, E>> words) {
    if (auto text = string_at(table, key)) {
        for (const auto& [word, value] : words) {
            if (*text == word) {
                return value;
            }
        }
    }
    return fallback;
}

// Trimmed; blank or not absolute gives nothing.
std::optional<std::filesystem::path> path_at(const toml::table* table, std::string_view key) {
    auto text = string_at(table, key);
    if (!text) {
        return std::nullopt;
    }
    std::string_view trimmed = core::trim_unicode_space(*text);
    if (trimmed.empty() || trimmed.front() != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(std::string(trimmed));
}

void read_ai(const toml::table* t, AiSettings& ai) {
    ai.base_url = string_at(t, "base_url").value_or("");
    ai.model = string_at(t, "model").value_or("");
    ai.api_protocol = choice_at(t, "api_protocol", ApiProtocol::chat_completions,
                                {{"chat", ApiProtocol::chat_completions},
                                 {"chat_completions", ApiProtocol::chat_completions},
                                 {"chat-completions", ApiProtocol::chat_completions},
                                 {"responses", ApiProtocol::responses},
                                 {"response", ApiProtocol::responses}});
    ai.reasoning_summary = choice_at(t, "reasoning_summary", ReasoningSummary::auto_,
                                     {{"auto", ReasoningSummary::auto_},
                                      {"on", ReasoningSummary::auto_},
                                      {"off", ReasoningSummary::off},
                                      {"none", ReasoningSummary::off}});
    ai.api_key = string_at(t, "api_key");
    ai.api_key_env = string_at(t, "api_key_env");
    if (t != nullptr) {
        if (const auto* flag = t->get_as<bool>("use_account")) {
            ai.use_account = flag->get();
        }
    }
    ai.autonomy = choice_at(t, "autonomy", Autonomy::ask,
                            {{"full", Autonomy::full}, {"ask", Autonomy::ask}, {"confirm", Autonomy::ask}});
}

void read_storage(const toml::table* t, StorageSettings& storage) {
    storage.root = path_at(t, "root");
    if (t != nullptr) {
        if (const auto* quota = t->get_as<std::int64_t>("download_quota_mib")) {
            std::int64_t value = quota->get();
            if (value > 0 && is_valid_download_quota(static_cast<std::uint64_t>(value))) {
                storage.download_quota_mib = static_cast<std::uint64_t>(value);
            }
        }
    }
    const toml::table* paths = standard_table(t, "paths");
    for (const auto& [key, member] : kCachePathKeys) {
        storage.paths.*member = path_at(paths, key);
    }
}

Settings from_document(const toml::table& root) {
    Settings s;
    read_ai(standard_table(&root, "ai"), s.ai);
    s.theme = choice_at(standard_table(&root, "appearance"), "theme", Theme::dark_blue,
                        {{"default", Theme::default_},
                         {"ember", Theme::ember},
                         {"dark-blue", Theme::dark_blue},
                         {"dark_blue", Theme::dark_blue}});
    read_storage(standard_table(&root, "storage"), s.storage);
    if (const toml::table* providers = standard_table(&root, "providers")) {
        for (const auto& [name, node] : *providers) {
            const toml::table* entry = standard_table(providers, name.str());
            if (entry != nullptr) {
                s.providers[std::string(name.str())] = {string_at(entry, "api_key"), string_at(entry, "api_key_env")};
            }
        }
    }
    const toml::table* account = standard_table(&root, "account");
    s.account.base_url = string_at(account, "base_url").value_or("");
    s.account.auth_base_url = string_at(account, "auth_base_url").value_or("");
    return s;
}

// A name holding '=' or NUL names no variable: the C library would read another one (the text
// before the NUL, or a variable whose value begins with what follows the '=').
bool names_a_variable(std::string_view name) {
    return name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos;
}

void print_secret(std::ostream& out, const std::optional<std::string>& key) { out << (key ? "<redacted>" : "none"); }

}  // namespace

std::string_view theme_text(Theme theme) {
    switch (theme) {
        case Theme::default_: return "default";
        case Theme::ember: return "ember";
        case Theme::dark_blue: break;
    }
    return "dark-blue";
}

bool is_valid_download_quota(std::uint64_t quota_mib) { return quota_mib >= 1 && quota_mib <= kMaxDownloadQuotaMib; }

bool AiSettings::is_configured() const { return use_account || (!core::is_blank(base_url) && !core::is_blank(model)); }

std::optional<std::string> ProviderSettings::resolved_api_key() const {
    if (api_key && !core::is_blank(*api_key)) {
        return api_key;
    }
    if (api_key_env && !core::is_blank(*api_key_env) && names_a_variable(*api_key_env)) {
        const char* value = std::getenv(api_key_env->c_str());
        if (value != nullptr && value[0] != '\0' && core::is_valid_utf8(value)) {
            return std::string(value);
        }
    }
    return std::nullopt;
}

ProviderSettings Settings::provider(std::string_view name) const {
    auto it = providers.find(name);
    return it != providers.end() ? it->second : ProviderSettings{};
}

std::expected<Settings, SettingsError> Settings::load(const std::filesystem::path& path) {
    auto text = detail::read_text_file(path);
    if (!text) {
        return std::unexpected(
            SettingsError(SettingsError::Kind::read, "could not read " + path.string() + ": " + text.error()));
    }
    if (!*text) {
        return Settings{};
    }
    auto document = detail::TomlDocument::parse(std::move(**text));
    if (!document) {
        return std::unexpected(
            SettingsError(SettingsError::Kind::parse, "could not parse " + path.string() + ": " + document.error()));
    }
    return from_document(document->root());
}

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    out << "Settings{ai: {base_url: \"" << s.ai.base_url << "\", model: \"" << s.ai.model << "\", api_key: ";
    print_secret(out, s.ai.api_key);
    out << ", api_key_env: " << s.ai.api_key_env.value_or("none") << ", use_account: " << s.ai.use_account
        << "}, theme: " << theme_text(s.theme)
        << ", storage: {root: " << (s.storage.root ? s.storage.root->string() : "none")
        << ", download_quota_mib: " << s.storage.download_quota_mib << "}, providers: {";
    for (const auto& [name, provider] : s.providers) {
        out << name << ": {api_key: ";
        print_secret(out, provider.api_key);
        out << ", api_key_env: " << provider.api_key_env.value_or("none") << "}, ";
    }
    return out << "}, account: {base_url: \"" << s.account.base_url << "\", auth_base_url: \""
               << s.account.auth_base_url << "\"}}";
}

}  // namespace morvane::settings
