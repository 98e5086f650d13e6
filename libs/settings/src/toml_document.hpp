// A TOML document edited as text: the original bytes stay as written and only the statements an
// edit touches change, so comments, blank lines, key order and quoting survive a save. Types and
// values come from a fresh parse after every edit; the layout comes from a statement scanner.
#pragma once

#include <toml++/toml.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::settings::detail {

using KeyPath = std::vector<std::string>;

class TomlDocument {
public:
    // Parses `text`; the error is the parser's description with its position.
    static std::expected<TomlDocument, std::string> parse(std::string text);

    const std::string& text() const { return text_; }
    const toml::table& root() const { return root_; }
    // False once an edit produced a text that does not parse; every later edit is then ignored.
    bool valid() const { return valid_; }

    // The item at `path`, or null.
    const toml::node* find(const KeyPath& path) const;
    // A table written with a header or implied by dotted keys or by a sub-table's header.
    bool is_standard_table(const KeyPath& path) const;

    // Makes `path` a standard table: an item of another kind is removed with everything in it
    // and a missing table gets a header at the end of the document.
    void ensure_table(const KeyPath& path);
    // Puts `value` (already rendered) under `key` of the standard table `table`. An existing
    // key keeps its place and the rest of its line; a new key follows the table's last key.
    void set_value(const KeyPath& table, const std::string& key, const std::string& value);
    // Removes the item at `path` (a value, or a table with everything below it).
    void remove(const KeyPath& path);

private:
    TomlDocument(std::string text, toml::table root);
    void replace_text(std::string text);
    void append_header(const KeyPath& path);

    std::string text_;
    toml::table root_;
    bool valid_ = true;
};

// The TOML forms of a basic string and of a key.
std::string quote_string(std::string_view value);
std::string render_key(std::string_view key);

}  // namespace morvane::settings::detail
