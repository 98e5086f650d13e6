// The undo entries of an action made of several steps, kept in the order the steps ran, with the
// rollback that undoes them newest first when a later step fails.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/core/log.hpp"
#include "morvane/engine/error.hpp"
#include "morvane/engine/history.hpp"

namespace morvane::engine::action {

class StepList {
public:
    // `what` names the action in the rollback's log line ("freeze-frame"), under `target`.
    StepList(ApplyContext& context, std::string_view target, std::string_view what, std::size_t capacity)
        : context_(context), target_(target), what_(what) {
        entries_.reserve(capacity);
    }

    // Keeps the entry of a step that succeeded. After a failed step the kept entries are applied
    // newest first and the step's error is handed back unchanged.
    std::expected<void, EngineError> take(std::expected<UndoEntryPtr, EngineError> step) {
        if (step) {
            entries_.push_back(std::move(*step));
            return {};
        }
        roll_back(step.error());
        return std::unexpected(std::move(step.error()));
    }

    // Every step's entry as one history step, oldest first.
    UndoEntryPtr into_compound() && { return std::make_unique<CompoundEntry>(std::move(entries_)); }

private:
    // A failing rollback stops there: the entries not yet applied may no longer match the project.
    void roll_back(const EngineError& cause) {
        while (!entries_.empty()) {
            UndoEntryPtr newest = std::move(entries_.back());
            entries_.pop_back();
            auto inverse = apply_entry(std::move(newest), context_);
            if (!inverse) {
                core::logger(target_)->error("{} rollback failed after {}: {}", what_, cause.message(),
                                             inverse.error().message());
                entries_.clear();
                return;
            }
        }
    }

    ApplyContext& context_;
    std::string_view target_;
    std::string_view what_;
    std::vector<UndoEntryPtr> entries_;
};

}  // namespace morvane::engine::action
