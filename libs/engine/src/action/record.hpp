// The shape every undo record shares: a plain value with a name and one operation that applies
// it and returns the record of the inverse edit.
#pragma once

#include <expected>
#include <memory>
#include <string_view>
#include <utility>

#include "morvane/engine/error.hpp"
#include "morvane/engine/history.hpp"
#include "morvane/models/error.hpp"

namespace morvane::engine::action {

// R: a record with `static constexpr std::string_view kName` and
// `std::expected<UndoEntryPtr, EngineError> run(models::Project&)`: records change the project alone.
template <class R>
class Entry final : public UndoEntry {
public:
    explicit Entry(R record) : record_(std::move(record)) {}
    std::string_view name() const noexcept override { return R::kName; }
    std::expected<UndoEntryPtr, EngineError> apply(ApplyContext& context) override {
        return record_.run(context.project);
    }

private:
    R record_;
};

template <class R>
UndoEntryPtr entry(R record) {
    return std::make_unique<Entry<R>>(std::move(record));
}

using EntryResult = std::expected<UndoEntryPtr, EngineError>;

inline std::unexpected<EngineError> fail(models::ModelError error) {
    return std::unexpected(EngineError(std::move(error)));
}

// A successful action: its undo entry and what it reports.
struct Done {
    UndoEntryPtr entry;
};

}  // namespace morvane::engine::action
