#include "cache_keys.hpp"

#include <bit>
#include <random>

namespace morvane::text {
namespace {

template <typename T>
void put(std::string& key, T value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void put_float(std::string& key, float value) { put(key, std::bit_cast<std::uint32_t>(value)); }

void put_rgba(std::string& key, const Rgba& rgba) {
    key.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
}

void put_text(std::string& key, std::string_view text) {
    put(key, static_cast<std::uint64_t>(text.size()));
    key.append(text);
}

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::string layout_key(std::string_view text, const TextLayerStyle& style) {
    std::string key;
    key.reserve(text.size() + style.family.name.size() + 48);
    put_text(key, text);
    put_float(key, style.font_size);
    put_float(key, style.line_height);
    put_rgba(key, style.fill);
    put(key, style.family.kind);
    put_text(key, style.family.name);
    put(key, style.bold);
    put(key, style.italic);
    put_float(key, style.letter_spacing);
    put(key, style.align_h);
    put(key, style.wrap_width.has_value());
    if (style.wrap_width) put_float(key, *style.wrap_width);
    return key;
}

std::string bitmap_key(std::string_view text, const TextLayerStyle& style) {
    std::string key = layout_key(text, style);
    put(key, style.underline);
    put(key, style.margin);
    put(key, style.stroke.has_value());
    if (style.stroke) {
        put_rgba(key, style.stroke->rgba);
        put_float(key, style.stroke->width);
    }
    put(key, style.background.has_value());
    if (style.background) {
        put_rgba(key, style.background->rgba);
        put_float(key, style.background->radius);
    }
    put(key, style.shadow.has_value());
    if (style.shadow) {
        put_rgba(key, style.shadow->rgba);
        put_float(key, style.shadow->blur);
        put_float(key, style.shadow->distance);
    }
    return key;
}

SeededHash::SeededHash() {
    std::random_device source;
    seed_ = (std::uint64_t{source()} << 32) | source();
}

std::size_t SeededHash::operator()(const std::string& key) const noexcept {
    // FNV-1a over the bytes from a seeded state, then a finaliser that spreads every bit.
    std::uint64_t h = 0xCBF29CE484222325ull ^ mix(seed_);
    for (const char byte : key) {
        h ^= static_cast<unsigned char>(byte);
        h *= 0x100000001B3ull;
    }
    return static_cast<std::size_t>(mix(h ^ seed_));
}

}  // namespace morvane::text
