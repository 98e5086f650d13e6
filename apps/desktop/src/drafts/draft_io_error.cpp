#include "drafts/draft_io_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include "morvane/core/utf8.hpp"

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;

struct ErrnoKind {
    int errnum;
    Kind kind;
};

constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, Kind::NotFound},      {EACCES, Kind::PermissionDenied},     {EPERM, Kind::PermissionDenied},
    {EEXIST, Kind::AlreadyExists}, {EINVAL, Kind::InvalidInput},         {ENOTDIR, Kind::NotADirectory},
    {EISDIR, Kind::IsADirectory},  {ENOTEMPTY, Kind::DirectoryNotEmpty}, {EROFS, Kind::ReadOnlyFilesystem},
    {ENOSPC, Kind::StorageFull},   {EDQUOT, Kind::StorageFull},          {EFBIG, Kind::FileTooLarge},
    {EXDEV, Kind::CrossesDevices}, {ELOOP, Kind::FilesystemLoop},        {ENAMETOOLONG, Kind::InvalidFilename},
    {EBUSY, Kind::ResourceBusy},
};

Kind kind_of_errno(int errnum) {
    for (const auto& entry : kErrnoKinds) {
        if (entry.errnum == errnum) {
            return entry.kind;
        }
    }
    return Kind::Other;
}

constexpr std::size_t kPathTextChars = 240;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

DraftIoError DraftIoError::from_os(int errnum) {
    return DraftIoError(kind_of_errno(errnum), std::strerror(errnum), errnum);
}

DraftIoError DraftIoError::refusal(Kind kind, std::string_view text, const std::filesystem::path& path) {
    return DraftIoError(kind, std::string(text) + ": '" + message_path_text(path) + "'");
}

DraftIoError DraftIoError::wrapped(std::string_view action, const std::filesystem::path& path,
                                   const DraftIoError& cause) {
    return DraftIoError(cause.kind(), std::string(action) + " '" + message_path_text(path) + "': " + cause.message(),
                        cause.os_error());
}

DraftIoError DraftIoError::invalid_project_path(const std::filesystem::path& path, std::string_view reason) {
    return DraftIoError(Kind::InvalidInput,
                        "invalid draft project path '" + message_path_text(path) + "': " + std::string(reason));
}

std::string message_path_text(const std::filesystem::path& path) {
    std::string text = core::lossy_utf8(path.native());
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_continuation(static_cast<unsigned char>(text[i]))) {
            continue;
        }
        if (chars == kPathTextChars) {
            text.resize(i);
            text.append("\xE2\x80\xA6");
            break;
        }
        ++chars;
    }
    return text;
}

}  // namespace morvane::desktop::drafts
