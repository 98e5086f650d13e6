#include "drafts/draft_io_error.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

namespace morvane::desktop::drafts {
namespace {

using Kind = DraftIoError::Kind;

struct ErrnoKind {
    int errnum;
    Kind kind;
};

constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, Kind::NotFound},
    {EACCES, Kind::PermissionDenied},
    {EPERM, Kind::PermissionDenied},
    {EEXIST, Kind::AlreadyExists},
    {EINVAL, Kind::InvalidInput},
    {ENOTDIR, Kind::NotADirectory},
    {EISDIR, Kind::IsADirectory},
    {ENOTEMPTY, Kind::DirectoryNotEmpty},
    {EROFS, Kind::ReadOnlyFilesystem},
    {ENOSPC, Kind::StorageFull},
    {EDQUOT, Kind::StorageFull},
    {EFBIG, Kind::FileTooLarge},
    {EXDEV, Kind::CrossesDevices},
    {ELOOP, Kind::FilesystemLoop},
    {ENAMETOOLONG, Kind::InvalidFilename},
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

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::size_t kPathTextChars = 240;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the sequence a lead byte starts and the range its second byte must fall in;
// 0 for a byte that cannot start a sequence.
struct LeadByte {
    std::size_t length;
    unsigned char second_low;
    unsigned char second_high;
};

LeadByte lead_byte(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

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

// Each maximal ill-formed subpart becomes one replacement character, so the count of
// replacements does not depend on how a decoder happens to resynchronise.
std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out.push_back(bytes[i++]);
            continue;
        }
        const LeadByte lead = lead_byte(byte);
        std::size_t taken = 1;
        bool complete = false;
        if (lead.length != 0 && i + 1 < bytes.size()) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (second >= lead.second_low && second <= lead.second_high) {
                taken = 2;
                while (taken < lead.length && i + taken < bytes.size() &&
                       is_continuation(static_cast<unsigned char>(bytes[i + taken]))) {
                    ++taken;
                }
                complete = taken == lead.length;
            }
        }
        if (complete) {
            out.append(bytes.substr(i, taken));
        } else {
            out.append(kReplacement);
        }
        i += taken;
    }
    return out;
}

std::string message_path_text(const std::filesystem::path& path) {
    std::string text = lossy_utf8(path.native());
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
