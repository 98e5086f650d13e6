#include "morvane/decoder/sniff.hpp"

#include "image_file.hpp"
#include "jpeg_decode.hpp"
#include "png_decode.hpp"
#include "image_still.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace morvane::decoder {
namespace {

bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
    return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

constexpr std::array<std::string_view, 10> heif_brands = {"heic", "heix", "hevc", "hevx", "heim",
                                                          "heis", "mif1", "msf1", "avif", "avis"};

}  // namespace

std::string_view container_name(ImageContainer container) noexcept {
    switch (container) {
        case ImageContainer::Png: return "Png";
        case ImageContainer::Jpeg: return "Jpeg";
        case ImageContainer::WebP: return "WebP";
        case ImageContainer::Heif: return "Heif";
        case ImageContainer::Gif: return "Gif";
        case ImageContainer::Bmp: return "Bmp";
        case ImageContainer::Tiff: return "Tiff";
    }
    return "";
}

std::optional<ImageContainer> sniff_container(std::span<const std::uint8_t> bytes) noexcept {
    using namespace std::string_view_literals;
    if (has_at(bytes, 0, "\x89PNG\r\n\x1a\n"sv)) {
        return ImageContainer::Png;
    }
    if (has_at(bytes, 0, "\xff\xd8\xff"sv)) {
        return ImageContainer::Jpeg;
    }
    if (bytes.size() >= 12 && has_at(bytes, 0, "RIFF") && has_at(bytes, 8, "WEBP")) {
        return ImageContainer::WebP;
    }
    if (has_at(bytes, 0, "GIF87a") || has_at(bytes, 0, "GIF89a")) {
        return ImageContainer::Gif;
    }
    if (has_at(bytes, 0, "II\x2a\x00"sv) || has_at(bytes, 0, "MM\x00\x2a"sv)) {
        return ImageContainer::Tiff;
    }
    if (has_at(bytes, 0, "BM")) {
        return ImageContainer::Bmp;
    }
    if (bytes.size() >= 12 && has_at(bytes, 4, "ftyp") &&
        std::ranges::any_of(heif_brands, [&](std::string_view brand) { return has_at(bytes, 8, brand); })) {
        return ImageContainer::Heif;
    }
    return std::nullopt;
}

std::optional<ImageContainer> sniff_file(const std::string& path) {
    auto file = detail::open_for_reading(path);
    if (!file) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> head{};
    auto n = detail::read_up_to(*file, head);
    if (!n) {
        return std::nullopt;
    }
    return sniff_container(std::span(head).first(*n));
}

std::expected<StillSize, DecodeError> probe_still_size(const std::string& path) {
    auto size = detail::with_still_file<StillSize>(
        path, [&](detail::PngInput& input) { return detail::read_png_size(input, path); },
        [&](std::span<const std::uint8_t> bytes) { return detail::read_jpeg_size(bytes, path); });
    if (size && (size->width == 0 || size->height == 0)) {
        return std::unexpected(DecodeError::decode(path + ": image reports zero dimensions"));
    }
    return size;
}

}  // namespace morvane::decoder
