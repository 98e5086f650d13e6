#include "morvane/engine/history.hpp"

#include "morvane/core/log.hpp"

namespace morvane::engine {

std::string_view to_string(HistoryStep step) noexcept { return step == HistoryStep::Applied ? "Applied" : "None"; }

std::string HistoryFailure::message() const {
    switch (operation) {
        case Operation::Undo: return "undo failed (" + error.message() + "); clearing history to avoid corruption";
        case Operation::Redo: return "redo failed (" + error.message() + "); clearing history to avoid corruption";
        case Operation::Rollback: return "history group rollback failed; state may be partial";
    }
    return {};
}

std::expected<UndoEntryPtr, EngineError> apply_entry(UndoEntryPtr entry, ApplyContext& context) {
    return entry->apply(context);
}

std::string CompoundEntry::describe() const {
    std::string text = "CompoundEntry[";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += members_[i]->describe();
    }
    return text + "]";
}

std::expected<UndoEntryPtr, EngineError> CompoundEntry::apply(ApplyContext& context) {
    std::vector<UndoEntryPtr> inverses;
    inverses.reserve(members_.size());
    while (!members_.empty()) {
        UndoEntryPtr member = std::move(members_.back());
        members_.pop_back();
        auto inverse = apply_entry(std::move(member), context);
        if (inverse) {
            inverses.push_back(std::move(*inverse));
            continue;
        }
        // Put the project back as it was before this compound, newest inverse first.
        while (!inverses.empty()) {
            UndoEntryPtr undo = std::move(inverses.back());
            inverses.pop_back();
            if (!apply_entry(std::move(undo), context)) {
                core::logger("morvane_engine::action")
                    ->error("compound rollback failed after a partial apply; state may be inconsistent");
                break;
            }
        }
        members_.clear();
        return std::unexpected(std::move(inverse.error()));
    }
    return std::make_unique<CompoundEntry>(std::move(inverses));
}

void History::bounded_push(std::deque<UndoEntryPtr>& stack, UndoEntryPtr entry, std::size_t depth) {
    if (stack.size() >= depth) {
        stack.pop_front();
    }
    stack.push_back(std::move(entry));
}

void History::push(UndoEntryPtr entry) {
    if (group_) {
        group_->push_back(std::move(entry));
        return;
    }
    bounded_push(undo_, std::move(entry), depth_);
    redo_.clear();
}

void History::begin_group() {
    if (!group_) {
        group_.emplace();
    }
}

std::optional<std::vector<UndoEntryPtr>> History::take_group() {
    auto group = std::move(group_);
    group_.reset();
    return group;
}

UndoEntryPtr History::pop_undo() {
    if (undo_.empty()) {
        return nullptr;
    }
    UndoEntryPtr entry = std::move(undo_.back());
    undo_.pop_back();
    return entry;
}

UndoEntryPtr History::pop_redo() {
    if (redo_.empty()) {
        return nullptr;
    }
    UndoEntryPtr entry = std::move(redo_.back());
    redo_.pop_back();
    return entry;
}

void History::keep_undo(UndoEntryPtr entry) { bounded_push(undo_, std::move(entry), depth_); }

void History::keep_redo(UndoEntryPtr entry) { bounded_push(redo_, std::move(entry), depth_); }

void History::clear() {
    undo_.clear();
    redo_.clear();
    group_.reset();
}

}  // namespace morvane::engine
