// Undo entries and the history that keeps them. An entry owns plain values (ids, flags, times,
// whole copies of a clip, a track or a media entry), never references into the project; applying
// it consumes it and yields the entry of the inverse edit, so undo and redo alternate between
// exactly two states and redo never runs an edit operation again.
#pragma once

#include <cstddef>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "morvane/engine/error.hpp"
#include "morvane/models/project.hpp"

namespace morvane::engine {

class History;

// What an undo or redo that found a step did with it.
enum class HistoryStep {
    Applied,  // the step was applied and its inverse kept on the other stack
    None,     // the stack was empty; nothing changed
};

// "Applied", "None".
std::string_view to_string(HistoryStep step) noexcept;

// An undo, redo or history group rollback that stopped at a failing entry: which of them, and the
// error of that entry. A failed undo or redo has cleared the history; a failed rollback leaves
// the project partly rolled back.
struct HistoryFailure {
    enum class Operation { Undo, Redo, Rollback };

    Operation operation = Operation::Undo;
    EngineError error;

    // The text the engine logs: "undo failed (" + error + "); clearing history to avoid
    // corruption", the same for redo, or "history group rollback failed; state may be partial".
    std::string message() const;

    bool operator==(const HistoryFailure&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, HistoryStep step) { return out << to_string(step); }
inline std::ostream& operator<<(std::ostream& out, const HistoryFailure& failure) { return out << failure.message(); }

// What actions and undo entries work on: the engine's project, its file path and its history.
struct ApplyContext {
    models::Project& project;
    std::optional<std::filesystem::path>& project_path;
    History& history;
};

class UndoEntry;
using UndoEntryPtr = std::unique_ptr<UndoEntry>;

class UndoEntry {
public:
    virtual ~UndoEntry() = default;

    // The record's type name ("ClipSnapshot", "ShiftRecord", ...).
    virtual std::string_view name() const noexcept = 0;
    // The name, with the member names of a compound ("CompoundEntry[MoveClipRecord, TransitionsRecord]").
    virtual std::string describe() const { return std::string(name()); }

    // Applies the entry and returns the entry of the inverse edit. The entry's data may be moved
    // out: callers release the entry afterwards whatever the result (use apply_entry).
    virtual std::expected<UndoEntryPtr, EngineError> apply(ApplyContext& context) = 0;
};

// Applies and releases the entry.
std::expected<UndoEntryPtr, EngineError> apply_entry(UndoEntryPtr entry, ApplyContext& context);

// Entries recorded as one step, oldest first. Applied newest first; a failing member rolls back
// the members already applied before the error is returned.
class CompoundEntry final : public UndoEntry {
public:
    explicit CompoundEntry(std::vector<UndoEntryPtr> members) : members_(std::move(members)) {}

    std::string_view name() const noexcept override { return "CompoundEntry"; }
    std::string describe() const override;
    std::expected<UndoEntryPtr, EngineError> apply(ApplyContext& context) override;

    const std::vector<UndoEntryPtr>& members() const noexcept { return members_; }

private:
    std::vector<UndoEntryPtr> members_;
};

// Undo and redo stacks bounded by a depth, and the open history group. The engine's undo, redo
// and group operations drive it; it applies nothing itself.
// Owner thread only: the engine's thread.
class History {
public:
    // A depth of 0 keeps one step.
    explicit History(std::size_t depth) : depth_(depth == 0 ? 1 : depth) {}

    std::size_t depth() const noexcept { return depth_; }

    // Into the open group; without one onto the undo stack (dropping its oldest step at the
    // depth limit), emptying the redo stack.
    void push(UndoEntryPtr entry);

    bool group_open() const noexcept { return group_.has_value(); }
    // Opens an empty group unless one is open: groups do not nest.
    void begin_group();
    // Closes the group and hands its entries over; none when no group was open.
    std::optional<std::vector<UndoEntryPtr>> take_group();

    UndoEntryPtr pop_undo();
    UndoEntryPtr pop_redo();
    // Onto a stack, dropping its oldest step at the depth limit; the other stack is kept.
    void keep_undo(UndoEntryPtr entry);
    void keep_redo(UndoEntryPtr entry);

    // Releases the undo steps, then the redo steps, then the open group; no group stays open.
    void clear();

    // Oldest first.
    const std::deque<UndoEntryPtr>& undo_steps() const noexcept { return undo_; }
    const std::deque<UndoEntryPtr>& redo_steps() const noexcept { return redo_; }
    const std::vector<UndoEntryPtr>* group() const noexcept { return group_ ? &*group_ : nullptr; }

private:
    static void bounded_push(std::deque<UndoEntryPtr>& stack, UndoEntryPtr entry, std::size_t depth);

    std::deque<UndoEntryPtr> undo_;
    std::deque<UndoEntryPtr> redo_;
    std::optional<std::vector<UndoEntryPtr>> group_;
    std::size_t depth_;
};

}  // namespace morvane::engine
