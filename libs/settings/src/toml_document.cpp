#include "toml_document.hpp"

#include "morvane/core/utf8.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

namespace morvane::settings::detail {
namespace {

// One component of a statement's path. `element` marks a component that names an element of an
// array of tables ("[[a]]"), which no plain key path ever matches.
struct Component {
    std::string key;
    long element = -1;
    bool operator==(const Component&) const = default;
};
using Path = std::vector<Component>;

struct Statement {
    enum class Kind { header, array_header, key_value };
    Kind kind = Kind::key_value;
    Path path;                     // absolute path of the table or the key
    std::size_t section_size = 0;  // key-values: how many components the section contributes
    std::size_t section = 0;       // key-values: index of the owning header, npos for the root
    std::size_t line_begin = 0;
    std::size_t value_begin = 0;
    std::size_t value_end = 0;
    std::size_t line_end = 0;  // after the line feed, or the end of the text
};

constexpr std::size_t kRoot = static_cast<std::size_t>(-1);

bool is_bare_key_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Walks a text that has already parsed, so it trusts the syntax and only tracks layout.
class Scanner {
public:
    explicit Scanner(std::string_view text) : t_(text) {}

    std::vector<Statement> run() {
        std::vector<Statement> out;
        Path section;
        std::size_t section_index = kRoot;
        while (p_ < t_.size()) {
            std::size_t line_begin = p_;
            skip_blank();
            if (p_ >= t_.size()) {
                break;
            }
            char c = t_[p_];
            if (c == '#' || c == '\r' || c == '\n') {
                finish_line();
                continue;
            }
            Statement s;
            s.line_begin = line_begin;
            if (c == '[') {
                bool array = p_ + 1 < t_.size() && t_[p_ + 1] == '[';
                p_ += array ? 2 : 1;
                s.kind = array ? Statement::Kind::array_header : Statement::Kind::header;
                s.path = resolve(read_key(), array);
                p_ += array ? 2 : 1;  // the closing brackets
                s.value_begin = s.value_end = p_;
                finish_line();
                s.line_end = p_;
                section = s.path;
                section_index = out.size();
            } else {
                std::vector<std::string> keys = read_key();
                ++p_;  // '='
                skip_blank();
                s.value_begin = p_;
                skip_value();
                s.value_end = p_;
                finish_line();
                s.line_end = p_;
                s.path = section;
                s.section_size = section.size();
                s.section = section_index;
                for (auto& k : keys) {
                    s.path.push_back({std::move(k)});
                }
            }
            out.push_back(std::move(s));
        }
        return out;
    }

private:
    void skip_blank() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t')) {
            ++p_;
        }
    }

    // Skips white space, a comment and one line feed.
    void finish_line() {
        skip_blank();
        if (p_ < t_.size() && t_[p_] == '#') {
            while (p_ < t_.size() && t_[p_] != '\n') {
                ++p_;
            }
        }
        while (p_ < t_.size() && t_[p_] == '\r') {
            ++p_;
        }
        if (p_ < t_.size() && t_[p_] == '\n') {
            ++p_;
        }
    }

    std::vector<std::string> read_key() {
        std::vector<std::string> keys;
        for (;;) {
            skip_blank();
            std::string key;
            if (t_[p_] == '"') {
                ++p_;
                while (t_[p_] != '"') {
                    if (t_[p_] == '\\') {
                        read_escape(key);
                    } else {
                        key += t_[p_++];
                    }
                }
                ++p_;
            } else if (t_[p_] == '\'') {
                std::size_t end = t_.find('\'', p_ + 1);
                key.assign(t_.substr(p_ + 1, end - p_ - 1));
                p_ = end + 1;
            } else {
                while (p_ < t_.size() && is_bare_key_char(t_[p_])) {
                    key += t_[p_++];
                }
            }
            keys.push_back(std::move(key));
            skip_blank();
            if (p_ < t_.size() && t_[p_] == '.') {
                ++p_;
                continue;
            }
            return keys;
        }
    }

    void read_escape(std::string& out) {
        char e = t_[p_ + 1];
        p_ += 2;
        switch (e) {
            case 'b': out += '\b'; return;
            case 't': out += '\t'; return;
            case 'n': out += '\n'; return;
            case 'f': out += '\f'; return;
            case 'r': out += '\r'; return;
            case 'u':
            case 'U': {
                std::size_t digits = e == 'u' ? 4 : 8;
                core::append_utf8(out, std::stoul(std::string(t_.substr(p_, digits)), nullptr, 16));
                p_ += digits;
                return;
            }
            default: out += e; return;
        }
    }

    // Resolves a header's keys against the arrays of tables seen so far: a component that
    // names an array stands for its last element, and "[[...]]" adds a new element.
    Path resolve(const std::vector<std::string>& keys, bool array) {
        Path path;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            path.push_back({keys[i]});
            const bool last = i + 1 == keys.size();
            if (last && array) {
                path.back().element = arrays_[path]++;
            } else if (auto it = arrays_.find(path); it != arrays_.end()) {
                path.back().element = it->second - 1;
            }
        }
        return path;
    }

    void skip_value() {
        std::size_t depth = 0;
        do {
            char c = t_[p_];
            if (c == '"' || c == '\'') {
                skip_string();
            } else if (c == '[' || c == '{') {
                ++depth;
                ++p_;
            } else if (c == ']' || c == '}') {
                --depth;
                ++p_;
            } else if (depth > 0) {
                if (c == '#') {
                    while (t_[p_] != '\n') {
                        ++p_;
                    }
                } else {
                    ++p_;
                }
            } else {
                // A bare scalar (number, boolean, date) runs to the comment or the line's end.
                while (p_ < t_.size() && t_[p_] != '#' && t_[p_] != '\n') {
                    ++p_;
                }
                while (t_[p_ - 1] == ' ' || t_[p_ - 1] == '\t' || t_[p_ - 1] == '\r') {
                    --p_;
                }
            }
        } while (depth > 0);
    }

    void skip_string() {
        const char q = t_[p_];
        const bool basic = q == '"';
        const bool multi = t_.substr(p_, 3) == std::string(3, q);
        p_ += multi ? 3 : 1;
        for (;;) {
            if (basic && t_[p_] == '\\') {
                p_ += 2;
                continue;
            }
            if (t_[p_] == q && (!multi || t_.substr(p_, 3) == std::string(3, q))) {
                p_ += multi ? 3 : 1;
                // Up to two quotes may sit right before the closing delimiter of a multi-line string.
                for (int extra = 0; multi && extra < 2 && p_ < t_.size() && t_[p_] == q; ++extra) {
                    ++p_;
                }
                return;
            }
            ++p_;
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
    std::map<Path, long, decltype([](const Path& a, const Path& b) {
                 return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                     [](const Component& x, const Component& y) {
                                                         return std::tie(x.key, x.element) < std::tie(y.key, y.element);
                                                     });
             })>
        arrays_;
};

Path plain(const KeyPath& keys) {
    Path path;
    for (const auto& k : keys) {
        path.push_back({k});
    }
    return path;
}

// Whether `path` is `base` or lies below it. The last component of `base` may name any element
// of an array of tables, so removing an array reaches all its elements.
bool under(const Path& path, const Path& base, bool any_element) {
    if (path.size() < base.size()) {
        return false;
    }
    for (std::size_t i = 0; i < base.size(); ++i) {
        const bool last = i + 1 == base.size();
        if (path[i].key != base[i].key || (!(last && any_element) && path[i].element != base[i].element)) {
            return false;
        }
    }
    return true;
}

std::string dotted(const KeyPath& keys, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < keys.size(); ++i) {
        if (i > from) {
            out += '.';
        }
        out += render_key(keys[i]);
    }
    return out;
}

std::string newline_of(const std::string& text) {
    std::size_t lf = text.find('\n');
    return lf != std::string::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

std::string quote_string(std::string_view value) {
    std::string out = "\"";
    for (unsigned char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string render_key(std::string_view key) {
    if (!key.empty() && std::all_of(key.begin(), key.end(), is_bare_key_char)) {
        return std::string(key);
    }
    return quote_string(key);
}

TomlDocument::TomlDocument(std::string text, toml::table root) : text_(std::move(text)), root_(std::move(root)) {}

std::expected<TomlDocument, std::string> TomlDocument::parse(std::string text) {
    try {
        toml::table root = toml::parse(text);
        return TomlDocument(std::move(text), std::move(root));
    } catch (const toml::parse_error& e) {
        std::ostringstream out;
        out << e.description() << " (line " << e.source().begin.line << ", column " << e.source().begin.column << ")";
        return std::unexpected(out.str());
    }
}

void TomlDocument::replace_text(std::string text) {
    if (!valid_) {
        return;
    }
    try {
        root_ = toml::parse(text);
        text_ = std::move(text);
    } catch (const toml::parse_error&) {
        valid_ = false;
    }
}

const toml::node* TomlDocument::find(const KeyPath& path) const {
    const toml::node* node = &root_;
    for (const auto& key : path) {
        const toml::table* table = node->as_table();
        if (table == nullptr) {
            return nullptr;
        }
        node = table->get(key);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node;
}

bool TomlDocument::is_standard_table(const KeyPath& path) const {
    const toml::node* node = find(path);
    return node != nullptr && node->is_table() && !node->as_table()->is_inline();
}

void TomlDocument::ensure_table(const KeyPath& path) {
    if (is_standard_table(path)) {
        return;
    }
    if (find(path) != nullptr) {
        remove(path);
    }
    append_header(path);
}

void TomlDocument::append_header(const KeyPath& path) {
    std::string text = text_;
    const std::string nl = newline_of(text);
    if (!text.empty() && text.back() != '\n') {
        text += nl;
    }
    if (!is_blank(text)) {
        text += nl;
    }
    text += "[" + dotted(path) + "]" + nl;
    replace_text(std::move(text));
}

void TomlDocument::set_value(const KeyPath& table, const std::string& key, const std::string& value) {
    KeyPath full = table;
    full.push_back(key);
    const Path target = plain(full);
    const Path owner = plain(table);
    std::vector<Statement> statements = Scanner(text_).run();
    for (const Statement& s : statements) {
        if (s.kind == Statement::Kind::key_value && s.path == target) {
            std::string text = text_;
            text.replace(s.value_begin, s.value_end - s.value_begin, value);
            replace_text(std::move(text));
            return;
        }
    }
    if (find(full) != nullptr) {  // a table under the key: it gives way to the value
        remove(full);
        statements = Scanner(text_).run();
    }

    // Where the table's own keys are written: its header section, else the section whose
    // dotted keys define it.
    const Statement* after = nullptr;
    std::size_t prefix = owner.size();
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        if (s.kind == Statement::Kind::header && s.path == owner) {
            after = &s;
            for (std::size_t j = i + 1; j < statements.size() && statements[j].kind == Statement::Kind::key_value;
                 ++j) {
                after = &statements[j];
            }
            prefix = owner.size();
            break;
        }
        if (s.kind == Statement::Kind::key_value && s.section_size < owner.size() && s.path.size() > owner.size() &&
            under(s.path, owner, false)) {
            after = &s;
            prefix = s.section_size;
        }
    }
    if (after == nullptr) {
        if (!owner.empty()) {
            // Only implied by sub-tables' headers: give it a header of its own.
            append_header(table);
            set_value(table, key, value);
            return;
        }
        prefix = 0;
    }

    std::string text = text_;
    const std::string nl = newline_of(text);
    std::size_t at = 0;
    std::string indent;
    if (after != nullptr) {
        at = after->line_end;
        if (after->kind == Statement::Kind::key_value) {
            std::size_t first = text.find_first_not_of(" \t", after->line_begin);
            indent = text.substr(after->line_begin, first - after->line_begin);
        }
    } else {
        // A new root key goes before the first header, after any leading keys and comments.
        at = statements.empty() || statements.front().kind == Statement::Kind::key_value
                 ? 0
                 : statements.front().line_begin;
        for (const Statement& s : statements) {
            if (s.kind != Statement::Kind::key_value) {
                break;
            }
            at = s.line_end;
        }
    }
    std::string line = indent + dotted(full, prefix) + " = " + value + nl;
    if (at > 0 && text[at - 1] != '\n') {
        line = nl + line;
    }
    text.insert(at, line);
    replace_text(std::move(text));
}

void TomlDocument::remove(const KeyPath& keys) {
    const Path path = plain(keys);
    std::vector<Statement> statements = Scanner(text_).run();
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    for (const Statement& s : statements) {
        if (!under(s.path, path, true)) {
            continue;
        }
        std::size_t end = s.line_end;
        if (s.kind != Statement::Kind::key_value) {
            // A removed header takes the blank lines after it along.
            for (;;) {
                std::size_t lf = text_.find('\n', end);
                if (lf == std::string::npos || !is_blank(std::string_view(text_).substr(end, lf - end))) {
                    break;
                }
                end = lf + 1;
            }
        }
        cuts.emplace_back(s.line_begin, end);
    }
    std::string text = text_;
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        text.erase(it->first, it->second - it->first);
    }
    replace_text(std::move(text));
}

}  // namespace morvane::settings::detail
