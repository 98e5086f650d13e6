// The one error of every draft-store operation: a file-system error kind, on which callers
// branch, and the display text. Also the rule by which paths appear inside those texts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morvane::desktop::drafts {

class DraftIoError {
public:
    // The store itself sets NotFound, PermissionDenied, AlreadyExists, InvalidInput and
    // InvalidData; a passed-through operating-system error keeps the kind of its errno.
    enum class Kind {
        NotFound,
        PermissionDenied,
        AlreadyExists,
        InvalidInput,
        InvalidData,
        NotADirectory,
        IsADirectory,
        DirectoryNotEmpty,
        ReadOnlyFilesystem,
        StorageFull,
        FileTooLarge,
        CrossesDevices,
        FilesystemLoop,
        InvalidFilename,
        ResourceBusy,
        WriteZero,
        Other,
    };

    DraftIoError(Kind kind, std::string message, int os_error = 0)
        : kind_(kind), message_(std::move(message)), os_error_(os_error) {}

    // An operating-system failure as it stands: its kind and its own text.
    static DraftIoError from_os(int errnum);
    // "text: 'path'".
    static DraftIoError refusal(Kind kind, std::string_view text, const std::filesystem::path& path);
    // "action 'path': cause", with the cause's kind.
    static DraftIoError wrapped(std::string_view action, const std::filesystem::path& path, const DraftIoError& cause);
    static DraftIoError wrapped(std::string_view action, const std::filesystem::path& path, int errnum) {
        return wrapped(action, path, from_os(errnum));
    }
    // "invalid draft project path 'path': reason", invalid input.
    static DraftIoError invalid_project_path(const std::filesystem::path& path, std::string_view reason);

    Kind kind() const noexcept { return kind_; }
    const std::string& message() const noexcept { return message_; }
    // The errno behind the error, 0 when the store raised it itself.
    int os_error() const noexcept { return os_error_; }

    bool operator==(const DraftIoError&) const = default;

private:
    Kind kind_;
    std::string message_;
    int os_error_ = 0;
};

// A path as it appears in messages: lossy UTF-8, cut after 240 characters with U+2026 appended.
std::string message_path_text(const std::filesystem::path& path);

}  // namespace morvane::desktop::drafts
