#include "morvane/decoder/lottie.hpp"

#include "image_file.hpp"
#include "morvane/core/json_parse.hpp"

#include <rlottie.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace morvane::decoder {
namespace {

const char* const kInvalid = "lottie: invalid Lottie document";

struct Composition {
    double width = 0;
    double height = 0;
    double in_point = 0;
    double out_point = 0;
    double rate = 0;
};

std::optional<double> number_at(const core::json::Value& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

bool is_array_of_objects(const core::json::Value& doc, const char* key) {
    const auto it = doc.find(key);
    return it == doc.end() ||
           (it->is_array() && std::ranges::all_of(*it, [](const auto& item) { return item.is_object(); }));
}

// The document as the player gets it: always written out from the tree checked here, never the
// text that came in, because the player reads every "assets" array of a text that holds the key
// twice while the tree keeps only the last. An image asset that is not embedded would make the
// player read a file the document names: a downloaded sticker must never reach into the local
// disk, so such assets are marked embedded (without data they draw nothing). The player draws
// nothing at all for a range shorter than one frame (an out point at or before the in point
// included), so such a range becomes the one frame that starts at the earlier of the two points:
// the one frame shown. Keys keep their order, which the player depends on. Nothing when the text
// does not parse here.
std::optional<std::string> prepared_for_player(std::string_view text, const Composition& c) {
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return std::nullopt;
    }
    if (c.out_point - c.in_point < 1) {
        const double start = std::min(c.in_point, c.out_point);
        doc["ip"] = start;
        doc["op"] = start + 1;
    }
    if (doc.contains("assets") && doc["assets"].is_array()) {
        for (auto& asset : doc["assets"]) {
            const auto p = asset.find("p");
            if (p == asset.end()) {
                continue;
            }
            const bool embedded = p->is_string() && p->get_ref<const std::string&>().starts_with("data:");
            if (!embedded) {
                asset["p"] = "";
            }
            asset["e"] = 1;
        }
    }
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Our own reading of the document: the fields the timebase and the size come from, and the
// shapes the player expects of the top level. What passes here goes to the player.
std::expected<Composition, DecodeError> read_composition(std::string_view text) {
    auto doc = core::json::parse(text);
    if (!doc) {
        return std::unexpected(DecodeError::open("lottie: " + doc.error().message()));
    }
    if (!doc->is_object() || !is_array_of_objects(*doc, "layers") || !is_array_of_objects(*doc, "assets")) {
        return std::unexpected(DecodeError::open(kInvalid));
    }
    const auto w = number_at(*doc, "w");
    const auto h = number_at(*doc, "h");
    const auto ip = number_at(*doc, "ip");
    const auto op = number_at(*doc, "op");
    const auto fr = number_at(*doc, "fr");
    if (!w || !h || !ip || !op || !fr || *w < 0 || *h < 0 || *w > 65535 || *h > 65535) {
        return std::unexpected(DecodeError::open(kInvalid));
    }
    return Composition{std::floor(*w), std::floor(*h), *ip, *op, *fr};
}

std::uint32_t scaled_side(double side, double longest) {
    if (longest <= kLottieSideCap) {
        return std::uint32_t(side);
    }
    const double s = std::round(side * kLottieSideCap / longest);
    return std::uint32_t(std::clamp(s, 1.0, double(std::numeric_limits<std::uint32_t>::max())));
}

std::uint64_t saturate_u64(double v) {
    if (!(v > 0)) {
        return 0;
    }
    return v >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : std::uint64_t(v);
}

std::unique_ptr<rlottie::Animation> load_player(const std::string& document) {
    try {
        // No cache: each sticker owns its player, and a failed one must not linger.
        return rlottie::Animation::loadFromData(document, std::string(), std::string(), false);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

struct LottieAnimation::State {
    Composition composition;
    std::string document;
    std::unique_ptr<rlottie::Animation> player;
    std::uint64_t frame_count = 1;
    double playback_rate = 0;
    double duration = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};

LottieAnimation::LottieAnimation(std::unique_ptr<State> state) noexcept : state_(std::move(state)) {}
LottieAnimation::LottieAnimation(LottieAnimation&&) noexcept = default;
LottieAnimation& LottieAnimation::operator=(LottieAnimation&&) noexcept = default;
LottieAnimation::~LottieAnimation() = default;

std::expected<LottieAnimation, DecodeError> LottieAnimation::open(const std::string& path) {
    auto bytes = detail::read_whole_file(path);
    if (!bytes) {
        return std::unexpected(DecodeError::io("lottie " + path + ": " + bytes.error()));
    }
    return from_bytes(*bytes);
}

std::expected<LottieAnimation, DecodeError> LottieAnimation::from_bytes(std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto composition = read_composition(text);
    if (!composition) {
        return std::unexpected(composition.error());
    }
    const Composition& c = *composition;
    if (c.width == 0 || c.height == 0) {
        return std::unexpected(DecodeError::decode("lottie: composition has zero dimensions"));
    }
    const double frames = c.out_point - c.in_point;
    if (!std::isfinite(frames) || !std::isfinite(c.rate) || !(c.rate > 0)) {
        return std::unexpected(DecodeError::decode("lottie: composition has a degenerate timebase"));
    }
    auto state = std::make_unique<State>();
    state->composition = c;
    auto document = prepared_for_player(text, c);
    if (!document) {
        return std::unexpected(DecodeError::open(kInvalid));
    }
    state->document = std::move(*document);
    state->player = load_player(state->document);
    if (!state->player) {
        return std::unexpected(DecodeError::open(kInvalid));
    }
    const double longest = std::max(c.width, c.height);
    state->width = scaled_side(c.width, longest);
    state->height = scaled_side(c.height, longest);
    state->playback_rate = std::min(c.rate, kLottieRateCap);
    state->duration = std::max(frames / c.rate, 0.0);
    state->frame_count = std::max<std::uint64_t>(saturate_u64(std::ceil(state->playback_rate * state->duration)), 1);
    return LottieAnimation(std::move(state));
}

std::uint64_t LottieAnimation::frame_count() const noexcept { return state_->frame_count; }
double LottieAnimation::playback_rate() const noexcept { return state_->playback_rate; }
double LottieAnimation::duration() const noexcept { return state_->duration; }
std::uint32_t LottieAnimation::render_width() const noexcept { return state_->width; }
std::uint32_t LottieAnimation::render_height() const noexcept { return state_->height; }

std::uint64_t LottieAnimation::frame_at(double seconds) const noexcept {
    const State& s = *state_;
    if (s.frame_count <= 1 || s.duration <= 0) {
        return 0;
    }
    const double t = std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0);
    const double looped = std::isfinite(t) ? std::fmod(t, s.duration) : 0.0;
    return std::min(saturate_u64(std::floor(looped * s.playback_rate)), s.frame_count - 1);
}

double LottieAnimation::composition_time(std::uint64_t index) const noexcept {
    const State& s = *state_;
    const double i = double(std::min(index, s.frame_count - 1));
    return std::min(i / s.playback_rate * s.composition.rate + s.composition.in_point, s.composition.out_point);
}

std::expected<core::RgbaImage, DecodeError> LottieAnimation::render_frame(std::uint64_t index) {
    State& s = *state_;
    // The player renders whole frames counted from the start of its range, which begins at the
    // earlier of the in and out points.
    const double start = std::min(s.composition.in_point, s.composition.out_point);
    const double from_start = std::round(composition_time(index) - start);
    const auto frame = std::size_t(std::max(from_start, 0.0));
    if (!s.player) {
        s.player = load_player(s.document);
        if (!s.player) {
            return std::unexpected(DecodeError::decode("lottie: frame uses an unsupported feature"));
        }
    }
    std::vector<std::uint32_t> argb(std::size_t{s.width} * s.height, 0);
    try {
        rlottie::Surface surface(argb.data(), s.width, s.height, std::size_t{s.width} * 4);
        s.player->renderSync(frame, surface, true);
    } catch (...) {
        s.player = load_player(s.document);
        return std::unexpected(DecodeError::decode("lottie: frame uses an unsupported feature"));
    }
    auto image = core::RgbaImage::make(s.width, s.height);
    std::uint8_t* out = image.data.data();
    for (const std::uint32_t px : argb) {
        const std::uint32_t a = px >> 24;
        std::uint8_t rgb[3] = {std::uint8_t(px >> 16), std::uint8_t(px >> 8), std::uint8_t(px)};
        if (a > 0) {
            const float scale = 255.0f / float(a);
            for (auto& c : rgb) {
                c = std::uint8_t(std::min(255.0f, std::floor(float(c) * scale + 0.5f)));
            }
        }
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
        out[3] = std::uint8_t(a);
        out += 4;
    }
    return image;
}

}  // namespace morvane::decoder
