// The one error of every renderer operation, with the display text the engine and the export
// show unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "morvane/compositor/error.hpp"
#include "morvane/decoder/error.hpp"
#include "morvane/encoder/error.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/models/time.hpp"

namespace morvane::render {

class RenderError {
public:
    struct Model {
        models::ModelError error;
    };
    struct Decode {
        decoder::DecodeError error;
    };
    struct Compositor {
        compositor::CompositorError error;
    };
    struct Encode {
        encoder::EncodeError error;
    };
    struct Io {
        std::error_code code;
    };
    struct MissingMedia {
        models::MediaId media;
    };
    struct NoFrame {
        models::MediaId media;
        models::RationalTime time;  // the source time asked for
    };
    struct Unsupported {
        std::string text;
    };
    struct ExportCancelled {};

    using Detail =
        std::variant<Model, Decode, Compositor, Encode, Io, MissingMedia, NoFrame, Unsupported, ExportCancelled>;

    template <class V>
    requires std::is_constructible_v<Detail, V&&> RenderError(V&& detail)
        : detail_(std::forward<V>(detail)) {}  // NOLINT: implicit by design

    RenderError(models::ModelError error) : detail_(Model{std::move(error)}) {}                // NOLINT: implicit
    RenderError(decoder::DecodeError error) : detail_(Decode{std::move(error)}) {}             // NOLINT: implicit
    RenderError(compositor::CompositorError error) : detail_(Compositor{std::move(error)}) {}  // NOLINT

    static RenderError unsupported(std::string text) { return RenderError(Unsupported{std::move(text)}); }

    const Detail& detail() const noexcept { return detail_; }
    template <class V>
    const V* get_if() const noexcept {
        return std::get_if<V>(&detail_);
    }

    // The compositor's error inside a Compositor error, or none.
    const compositor::CompositorError* compositor_error() const noexcept {
        const auto* c = get_if<Compositor>();
        return c == nullptr ? nullptr : &c->error;
    }

    // "model error: …", "media MediaId(7) is not in the project media pool", …
    std::string message() const;

private:
    Detail detail_;
};

// The record forms in which ids and times appear in messages: "MediaId(7)",
// "RationalTime { value: 12, rate: Rational { num: 24, den: 1 } }".
std::string debug_form(models::MediaId media);
std::string debug_form(models::RationalTime time);

}  // namespace morvane::render
