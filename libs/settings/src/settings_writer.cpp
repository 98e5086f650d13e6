#include "settings_writer.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

#include "morvane/core/utf8.hpp"
#include "text.hpp"
#include "toml_document.hpp"

namespace morvane::settings {
namespace {

using detail::KeyPath;
using detail::TomlDocument;

// Serialises every load-change-save of the process (and lone saves) so no change is lost.
std::mutex& settings_lock() {
    static std::mutex lock;
    return lock;
}

SettingsError error(SettingsError::Kind kind, std::string message) { return SettingsError(kind, std::move(message)); }

std::string os_text(const std::error_code& e) { return e.message(); }

KeyPath child(KeyPath table, std::string key) {
    table.push_back(std::move(key));
    return table;
}

void set_string_if_changed(TomlDocument& doc, const KeyPath& table, const std::string& key, std::string_view value) {
    const toml::node* node = doc.find(child(table, key));
    if (node != nullptr && node->is_string() && node->as_string()->get() == value) {
        return;
    }
    doc.set_value(table, key, detail::quote_string(value));
}

void remove_if_present(TomlDocument& doc, const KeyPath& path) {
    if (doc.find(path) != nullptr) {
        doc.remove(path);
    }
}

void set_or_remove_string(TomlDocument& doc, const KeyPath& table, const std::string& key,
                          const std::optional<std::string>& value) {
    if (value) {
        set_string_if_changed(doc, table, key, *value);
    } else {
        remove_if_present(doc, child(table, key));
    }
}

void set_quota_if_changed(TomlDocument& doc, const KeyPath& table, std::uint64_t quota) {
    const toml::node* node = doc.find(child(table, "download_quota_mib"));
    if (node != nullptr && node->is_integer() && node->as_integer()->get() == static_cast<std::int64_t>(quota)) {
        return;
    }
    doc.set_value(table, "download_quota_mib", std::to_string(quota));
}

void remove_if_empty_table(TomlDocument& doc, const KeyPath& path) {
    if (doc.is_standard_table(path) && doc.find(path)->as_table()->empty()) {
        doc.remove(path);
    }
}

std::optional<std::string> storage_path_text(const std::optional<std::filesystem::path>& folder) {
    if (!folder) {
        return std::nullopt;
    }
    return folder->string();
}

// The storage folders in the order they are checked, with the key their messages name.
std::vector<std::pair<std::string, const std::optional<std::filesystem::path>*>> storage_folders(
    const StorageSettings& s) {
    std::vector<std::pair<std::string, const std::optional<std::filesystem::path>*>> folders = {{"root", &s.root}};
    for (const auto& [key, member] : kCachePathKeys) {
        folders.emplace_back("paths." + std::string(key), &(s.paths.*member));
    }
    return folders;
}

std::optional<SettingsError> check_record(const Settings& s) {
    if (!is_valid_download_quota(s.storage.download_quota_mib)) {
        return error(SettingsError::Kind::invalid, "storage.download_quota_mib must be between 1 and " +
                                                       std::to_string(kMaxDownloadQuotaMib) + " MiB");
    }
    for (const auto& [key, folder] : storage_folders(s.storage)) {
        if (!*folder) {
            continue;
        }
        const std::string& text = (*folder)->native();
        if (text.empty() || text.front() != '/') {
            return error(SettingsError::Kind::invalid, "storage." + key + " must be an absolute path");
        }
        if (!core::is_valid_utf8(text)) {
            return error(SettingsError::Kind::invalid,
                         "storage." + key + " is not valid UTF-8 and cannot be written to TOML");
        }
    }
    return std::nullopt;
}

void write_ai(TomlDocument& doc, const AiSettings& ai) {
    const KeyPath t = {"ai"};
    doc.ensure_table(t);
    set_string_if_changed(doc, t, "base_url", ai.base_url);
    set_string_if_changed(doc, t, "model", ai.model);
    set_or_remove_string(
        doc, t, "api_protocol",
        ai.api_protocol == ApiProtocol::responses ? std::optional<std::string>("responses") : std::nullopt);
    set_or_remove_string(
        doc, t, "reasoning_summary",
        ai.reasoning_summary == ReasoningSummary::off ? std::optional<std::string>("off") : std::nullopt);
    set_or_remove_string(doc, t, "api_key", ai.api_key);
    set_or_remove_string(doc, t, "api_key_env", ai.api_key_env);
    if (ai.use_account) {
        doc.set_value(t, "use_account", "true");
    } else {
        remove_if_present(doc, {"ai", "use_account"});
    }
    set_or_remove_string(doc, t, "autonomy",
                         ai.autonomy == Autonomy::full ? std::optional<std::string>("full") : std::nullopt);
}

void write_storage(TomlDocument& doc, const StorageSettings& s) {
    const KeyPath t = {"storage"};
    const KeyPath paths = {"storage", "paths"};
    bool any_folder = false;
    for (const auto& [key, member] : kCachePathKeys) {
        any_folder = any_folder || (s.paths.*member).has_value();
    }
    if (s.root || any_folder || s.download_quota_mib != kDefaultDownloadQuotaMib) {
        doc.ensure_table(t);
    }
    if (doc.is_standard_table(t)) {
        set_or_remove_string(doc, t, "root", storage_path_text(s.root));
        if (s.download_quota_mib == kDefaultDownloadQuotaMib) {
            remove_if_present(doc, {"storage", "download_quota_mib"});
        } else {
            set_quota_if_changed(doc, t, s.download_quota_mib);
        }
        if (any_folder) {
            doc.ensure_table(paths);
        }
        if (doc.is_standard_table(paths)) {
            for (const auto& [key, member] : kCachePathKeys) {
                set_or_remove_string(doc, paths, std::string(key), storage_path_text(s.paths.*member));
            }
            remove_if_empty_table(doc, paths);
        }
    }
    remove_if_empty_table(doc, t);
}

void write_providers(TomlDocument& doc, const Settings& s) {
    const KeyPath t = {"providers"};
    for (const auto& [name, provider] : s.providers) {
        doc.ensure_table(t);
        const KeyPath entry = {"providers", name};
        doc.ensure_table(entry);
        set_or_remove_string(doc, entry, "api_key", provider.api_key);
        set_or_remove_string(doc, entry, "api_key_env", provider.api_key_env);
    }
    if (doc.is_standard_table(t)) {
        std::vector<std::string> dropped;
        for (const auto& [key, node] : *doc.find(t)->as_table()) {
            std::string name(key.str());
            if (!s.providers.contains(name) && doc.is_standard_table({"providers", name})) {
                dropped.push_back(std::move(name));
            }
        }
        for (const auto& name : dropped) {
            doc.remove({"providers", name});
        }
        remove_if_empty_table(doc, t);
    }
}

void write_account(TomlDocument& doc, const AccountSettings& a) {
    const KeyPath t = {"account"};
    for (const auto& [key, value] : {std::pair<std::string, const std::string*>{"base_url", &a.base_url},
                                     std::pair<std::string, const std::string*>{"auth_base_url", &a.auth_base_url}}) {
        if (!value->empty()) {
            doc.ensure_table(t);
            set_string_if_changed(doc, t, key, *value);
        } else if (doc.is_standard_table(t)) {
            remove_if_present(doc, child(t, key));
        }
    }
    remove_if_empty_table(doc, t);
}

// Creates the folder and its missing ancestors, each private to the user: the file beneath it
// holds API keys in the clear.
// Creates the folder and its missing ancestors; each new folder's parent is synced so that the
// folder (the profile's ".morvane" among them) survives a power loss with the file saved in it.
std::error_code create_private_dirs(const std::filesystem::path& dir, core::FileSystem& fs) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? std::error_code{} : std::make_error_code(std::errc::not_a_directory);
    }
    if (errno != ENOENT) {
        return {errno, std::generic_category()};
    }
    const std::filesystem::path parent =
        dir.has_parent_path() && dir.parent_path() != dir ? dir.parent_path() : std::filesystem::path(".");
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        if (auto e = create_private_dirs(dir.parent_path(), fs)) {
            return e;
        }
    }
    if (auto e = fs.make_directory(dir, 0700)) {
        return e == std::errc::file_exists ? std::error_code{} : e;
    }
    return fs.sync_directory(parent);
}

// Where the settings really live: a link at the settings path is followed to its final target,
// so the link stays a link and the file it names is the one replaced.
std::expected<std::filesystem::path, std::error_code> resolve_links(std::filesystem::path path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                return path;
            }
            return std::unexpected(std::error_code(errno, std::generic_category()));
        }
        if (!S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) {
            return std::unexpected(std::error_code(errno, std::generic_category()));
        }
        target.resize(static_cast<std::size_t>(n));
        std::filesystem::path next(target);
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::unexpected(std::make_error_code(std::errc::too_many_symbolic_link_levels));
}

std::string replace_message(const core::ReplaceError& e, const std::string& path) {
    using Stage = core::ReplaceStage;
    const std::string r = os_text(e.rename_error);
    std::string text;
    switch (e.stage) {
        case Stage::inspect_destination:
            text = "could not read permissions for " + path + ": " + os_text(e.error);
            break;
        case Stage::destination_is_symlink:
        case Stage::destination_not_regular:
            text = "could not read permissions for " + path + ": not a regular file";
            break;
        case Stage::no_parent: text = "configuration path " + path + " has no parent directory"; break;
        case Stage::no_file_name: text = "configuration path " + path + " has no file name"; break;
        case Stage::create_temp:
            text = "could not create a temporary configuration beside " + path + ": " + os_text(e.error);
            break;
        case Stage::temp_exhausted: text = "could not allocate a unique temporary configuration beside " + path; break;
        case Stage::write_temp:
            text = "could not write temporary configuration for " + path + ": " + os_text(e.error);
            break;
        case Stage::preserve_permissions:
            text = "could not preserve permissions for " + path + ": " + os_text(e.error);
            break;
        case Stage::sync_temp:
            text = "could not sync temporary configuration for " + path + ": " + os_text(e.error);
            break;
        case Stage::install_destination_absent:
            text = "could not install configuration at " + path + " with an atomic rename: " + r +
                   "; the destination was absent, so no existing configuration required recovery";
            break;
        case Stage::install_inspect_failed:
            text = "could not install configuration at " + path + " with an atomic rename: " + r +
                   "; could not inspect the existing destination for recovery: " + os_text(e.error);
            break;
        case Stage::backup_create_failed:
        case Stage::backup_exhausted:
            text = "could not replace configuration at " + path + " after atomic rename failed (" + r + "): " +
                   (e.stage == Stage::backup_exhausted
                        ? "could not allocate a unique backup beside " + path
                        : "could not inspect a backup path beside " + path + ": " + os_text(e.error)) +
                   "; the existing configuration was left in place";
            break;
        case Stage::move_to_backup_failed:
            text = "could not replace configuration at " + path + ": atomic rename failed (" + r +
                   "); moving the existing configuration to a backup also failed: " + os_text(e.error) +
                   "; the existing configuration was left in place";
            break;
        case Stage::sync_folder:
            text =
                "could not sync the folder of " + path + " after installing the new configuration: " + os_text(e.error);
            break;
        case Stage::install_restored:
            text = "could not install the new configuration at " + path +
                   " after backing up the existing file: " + os_text(e.error) +
                   "; the original configuration was restored";
            if (e.rollback_sync_error) {
                text += "; syncing its folder failed: " + os_text(*e.rollback_sync_error);
            }
            break;
        case Stage::install_rollback_failed:
            text = "could not install the new configuration at " + path +
                   " after backing up the existing file: " + os_text(e.error) +
                   "; rollback failed: " + os_text(e.rollback_error) +
                   "; the destination may be missing, and the original configuration backup was retained at " +
                   e.backup_path.string();
            break;
    }
    if (e.temp_cleanup_error) {
        text += "; temporary-file cleanup also failed for " + e.temp_path.string() + ": " +
                os_text(*e.temp_cleanup_error) + "; the temporary file may remain";
    }
    return text;
}

std::expected<void, SettingsError> save_unlocked(const std::filesystem::path& path, const Settings& s,
                                                 core::FileSystem& fs) {
    const std::string shown = path.string();
    auto existing = detail::read_text_file(path);
    if (!existing) {
        return std::unexpected(error(SettingsError::Kind::read, "could not read " + shown + ": " + existing.error()));
    }
    auto parsed = TomlDocument::parse(existing->value_or(""));
    if (!parsed) {
        return std::unexpected(error(SettingsError::Kind::parse,
                                     "could not parse " + shown + ": the existing configuration is malformed"));
    }
    if (auto invalid = check_record(s)) {
        return std::unexpected(*invalid);
    }
    TomlDocument& doc = *parsed;
    write_ai(doc, s.ai);
    doc.ensure_table({"appearance"});
    set_string_if_changed(doc, {"appearance"}, "theme", theme_text(s.theme));
    write_storage(doc, s.storage);
    write_providers(doc, s);
    write_account(doc, s.account);
    if (!doc.valid() || !TomlDocument::parse(doc.text())) {
        return std::unexpected(
            error(SettingsError::Kind::write, "could not validate generated configuration for " + shown));
    }

    if (path.empty() || path == path.root_path()) {
        return std::unexpected(
            error(SettingsError::Kind::write, "configuration path " + shown + " has no parent directory"));
    }
    const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
    if (auto e = create_private_dirs(parent, fs)) {
        return std::unexpected(
            error(SettingsError::Kind::write, "could not create " + parent.string() + ": " + os_text(e)));
    }
    auto target = resolve_links(path);
    if (!target) {
        return std::unexpected(error(SettingsError::Kind::write,
                                     "could not read permissions for " + shown + ": " + os_text(target.error())));
    }
    if (!target->has_filename()) {
        return std::unexpected(error(SettingsError::Kind::write, "configuration path " + shown + " has no file name"));
    }
    core::ReplaceOptions options{
        .naming = {.stem = "." + target->filename().string() + ".morvane-", .stem_names_target = true},
        .backup = core::BackupKind::renamed_file,
        .new_file_mode = 0600,
        .fs = &fs};
    if (auto replaced = core::replace_file(*target, doc.text(), options); !replaced) {
        return std::unexpected(error(SettingsError::Kind::write, replace_message(replaced.error(), shown)));
    }
    return {};
}

}  // namespace

std::filesystem::path unique_sibling_path(const std::filesystem::path& settings_path, std::string_view purpose) {
    const std::filesystem::path parent = settings_path.parent_path().empty() ? "." : settings_path.parent_path();
    core::SiblingNaming naming{.stem = "." + settings_path.filename().string() + ".morvane-"};
    return parent / core::sibling_name(naming, purpose);
}

namespace detail {

std::expected<void, SettingsError> save_settings(const std::filesystem::path& path, const Settings& settings,
                                                 core::FileSystem& fs) {
    std::lock_guard guard(settings_lock());
    return save_unlocked(path, settings, fs);
}

}  // namespace detail

std::expected<void, SettingsError> Settings::save(const std::filesystem::path& path, const Settings& settings) {
    return detail::save_settings(path, settings, core::FileSystem::real());
}

std::expected<Settings, SettingsError> Settings::update(const std::filesystem::path& path,
                                                        const std::function<void(Settings&)>& change) {
    std::lock_guard guard(settings_lock());
    auto settings = load(path);
    if (!settings) {
        return settings;
    }
    change(*settings);
    if (auto saved = save_unlocked(path, *settings, core::FileSystem::real()); !saved) {
        return std::unexpected(saved.error());
    }
    return settings;
}

}  // namespace morvane::settings
