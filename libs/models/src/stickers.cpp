#include "morvane/models/stickers.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "image_encode.hpp"

namespace morvane::models {
namespace {

using detail::IndexedFrame;
using detail::RgbaFrame;

constexpr double kPi = std::numbers::pi;
constexpr int kAnimationFrames = 12;
constexpr std::uint16_t kFrameDelayMs = 80;

struct Colour {
    std::uint8_t r, g, b;
};

// A picture as a function of a point in -1..1 (y down): the colour there, or none outside.
using Paint = bool (*)(double x, double y, double phase, Colour& colour);

bool inside_star(double x, double y, double rotation) {
    const double r = std::hypot(x, y);
    double angle = std::atan2(y, x) + kPi / 2 - rotation;
    const double sector = 2 * kPi / 5;
    angle = std::fmod(std::fmod(angle, sector) + sector, sector);
    // Distance from the centre to the star's edge along this angle: the edge between an outer
    // point (radius 0.95, angle 0) and an inner corner (radius 0.4, half a sector on).
    const double t = std::fabs(angle - sector / 2) / (sector / 2);
    const double outer = 0.95;
    const double inner = 0.4;
    const double edge = inner + (outer - inner) * std::pow(t, 1.6);
    return r <= edge;
}

bool inside_heart(double x, double y, double scale) {
    const double u = x / (0.95 * scale);
    const double v = -(y + 0.1) / (0.95 * scale) * 1.1;
    const double a = u * u + v * v - 1.0;
    return a * a * a - u * u * v * v * v <= 0.0;
}

bool heart(double x, double y, double, Colour& c) {
    c = {232, 32, 72};
    return inside_heart(x, y, 0.78);
}

bool star(double x, double y, double, Colour& c) {
    c = {255, 196, 36};
    return inside_star(x, y, 0.0);
}

bool smiley(double x, double y, double, Colour& c) {
    if (std::hypot(x, y) > 0.92) return false;
    c = {255, 214, 51};
    const bool eye = std::hypot(std::fabs(x) - 0.32, y + 0.25) < 0.11;
    const double r = std::hypot(x, y + 0.05);
    const bool mouth = y > 0.12 && r > 0.5 && r < 0.62;
    if (eye || mouth) c = {70, 45, 20};
    return true;
}

bool bolt(double x, double y, double, Colour& c) {
    c = {255, 221, 0};
    // Two slanted bands that overlap in the middle make the zig-zag.
    const double slant = x + 0.45 * y;
    const bool top = y >= -0.95 && y <= 0.1 && slant > -0.05 && slant < 0.35 - 0.2 * (y + 0.95);
    const bool bottom = y >= -0.1 && y <= 0.95 && slant > -0.3 + 0.2 * (y + 0.1) && slant < 0.1;
    return top || bottom;
}

bool bubble(double x, double y, double, Colour& c) {
    c = {90, 170, 255};
    const double ex = x / 0.92;
    const double ey = (y + 0.15) / 0.65;
    const bool body = ex * ex + ey * ey <= 1.0;
    const bool tail = y > 0.3 && y < 0.9 && x > -0.55 && x < -0.15 && (x + 0.55) < (0.9 - y) * 0.7;
    return body || tail;
}

bool flower(double x, double y, double, Colour& c) {
    const double r = std::hypot(x, y);
    if (r < 0.28) {
        c = {255, 200, 40};
        return true;
    }
    c = {240, 110, 180};
    return r <= 0.55 + 0.38 * std::fabs(std::cos(2.5 * std::atan2(y, x)));
}

bool star_spin(double x, double y, double phase, Colour& c) {
    c = {255, 196, 36};
    return inside_star(x, y, phase * 2 * kPi / 5);
}

bool heart_beat(double x, double y, double phase, Colour& c) {
    c = {232, 32, 72};
    return inside_heart(x, y, 0.8 + 0.12 * std::sin(phase * 2 * kPi));
}

// 4×4 samples per pixel give smooth edges in the RGBA pictures.
RgbaFrame draw(Paint paint, std::uint32_t size, double phase) {
    RgbaFrame frame{size, size, std::vector<std::uint8_t>(std::size_t{size} * size * 4, 0)};
    for (std::uint32_t py = 0; py < size; ++py) {
        for (std::uint32_t px = 0; px < size; ++px) {
            int hits = 0;
            double r = 0, g = 0, b = 0;
            for (int s = 0; s < 16; ++s) {
                const double x = ((px + (s % 4 + 0.5) / 4.0) / size) * 2.0 - 1.0;
                const double y = ((py + (s / 4 + 0.5) / 4.0) / size) * 2.0 - 1.0;
                Colour c{};
                if (paint(x, y, phase, c)) {
                    ++hits;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            }
            if (hits == 0) continue;
            std::uint8_t* p = &frame.pixels[(std::size_t{py} * size + px) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(r / hits));
            p[1] = static_cast<std::uint8_t>(std::lround(g / hits));
            p[2] = static_cast<std::uint8_t>(std::lround(b / hits));
            p[3] = static_cast<std::uint8_t>(std::lround(hits * 255.0 / 16.0));
        }
    }
    return frame;
}

std::vector<std::uint8_t> still_png(Paint paint) { return detail::encode_png({draw(paint, 256, 0.0)}, 0); }

std::vector<std::uint8_t> animated_png(Paint paint) {
    std::vector<RgbaFrame> frames;
    for (int f = 0; f < kAnimationFrames; ++f) {
        frames.push_back(draw(paint, 128, static_cast<double>(f) / kAnimationFrames));
    }
    return detail::encode_png(frames, kFrameDelayMs);
}

// One solid colour at index 1 over transparent index 0.
std::vector<std::uint8_t> animated_gif(Paint paint) {
    std::vector<IndexedFrame> frames;
    Colour colour{};
    for (int f = 0; f < kAnimationFrames; ++f) {
        IndexedFrame frame{128, 128, std::vector<std::uint8_t>(128 * 128, 0)};
        for (std::uint32_t py = 0; py < 128; ++py) {
            for (std::uint32_t px = 0; px < 128; ++px) {
                const double x = ((px + 0.5) / 128) * 2.0 - 1.0;
                const double y = ((py + 0.5) / 128) * 2.0 - 1.0;
                if (paint(x, y, static_cast<double>(f) / kAnimationFrames, colour)) {
                    frame.indices[py * 128 + px] = 1;
                }
            }
        }
        frames.push_back(std::move(frame));
    }
    const std::vector<std::uint8_t> palette{0, 0, 0, colour.r, colour.g, colour.b};
    return detail::encode_gif(frames, palette, kFrameDelayMs);
}

struct Table {
    std::array<std::vector<std::uint8_t>, 8> images;
    std::array<StickerAsset, 8> assets;
};

const Table& table() {
    static const Table built = [] {
        Table t;
        t.images = {still_png(heart),  still_png(star),   still_png(smiley),       still_png(bolt),
                    still_png(bubble), still_png(flower), animated_gif(star_spin), animated_png(heart_beat)};
        const std::array<std::pair<std::string_view, std::string_view>, 8> names{{
            {"heart", "Heart"},
            {"star", "Star"},
            {"smiley", "Smiley"},
            {"bolt", "Lightning Bolt"},
            {"bubble", "Speech Bubble"},
            {"flower", "Flower"},
            {"star_spin", "Spinning Star"},
            {"heart_beat", "Beating Heart"},
        }};
        for (std::size_t i = 0; i < 8; ++i) {
            const bool animated = i >= 6;
            const std::uint32_t size = animated ? 128 : 256;
            t.assets[i] = StickerAsset{names[i].first, names[i].second, t.images[i], size, size, animated};
        }
        return t;
    }();
    return built;
}

}  // namespace

namespace stickers {

const StickerAsset* builtin(std::string_view id) {
    for (const StickerAsset& asset : table().assets) {
        if (asset.id == id) {
            return &asset;
        }
    }
    return nullptr;
}

std::span<const StickerAsset> all() { return table().assets; }

}  // namespace stickers

}  // namespace morvane::models
