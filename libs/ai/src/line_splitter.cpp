#include "morvane/ai/line_splitter.hpp"

#include "morvane/core/utf8.hpp"

namespace morvane::ai {

std::expected<bool, std::string> LineSplitter::emit(std::string_view line, const Sink& sink) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!core::is_valid_utf8(line)) return std::unexpected(std::string("stream did not contain valid UTF-8"));
    return sink(line);
}

std::expected<bool, std::string> LineSplitter::feed(std::string_view bytes, const Sink& sink) {
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
        if (pending_.size() + take > max_line_) {
            return std::unexpected(std::string("a line is longer than 16 MiB"));
        }
        if (end == std::string_view::npos) {
            pending_.append(bytes);
            return true;
        }
        std::expected<bool, std::string> going;
        if (pending_.empty()) {
            going = emit(bytes.substr(0, end), sink);  // whole line inside this piece: no copy
        } else {
            pending_.append(bytes.substr(0, end));
            going = emit(pending_, sink);
            pending_.clear();
        }
        if (!going || !*going) return going;
        bytes.remove_prefix(end + 1);
    }
    return true;
}

std::expected<bool, std::string> LineSplitter::finish(const Sink& sink) {
    if (pending_.empty()) return true;
    std::string last = std::move(pending_);
    pending_.clear();
    return emit(last, sink);
}

}  // namespace morvane::ai
