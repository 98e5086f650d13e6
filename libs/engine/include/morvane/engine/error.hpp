// The engine's error: every failure of an edit, an undo step or a project-level command, with the
// exact text the error dialog and the assistant show.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

#include "morvane/decoder/error.hpp"
#include "morvane/models/error.hpp"
#include "morvane/models/time.hpp"

namespace morvane::engine {

// A failure of the renderer the engine owns; shown unchanged.
struct RenderError {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const RenderError&) const = default;
};

class EngineError {
public:
    struct Model {
        models::ModelError error;
        bool operator==(const Model&) const = default;
    };
    struct Time {
        models::TimeError error;
        bool operator==(const Time&) const = default;
    };
    struct Render {
        RenderError error;
        bool operator==(const Render&) const = default;
    };
    struct Decode {
        decoder::DecodeError error;
        bool operator==(const Decode&) const = default;
    };
    // An operating-system I/O failure; `text` names the step that failed, when there is one.
    struct Io {
        std::error_code code;
        std::string text;
        bool operator==(const Io&) const = default;
    };
    struct Import {
        std::string text;
        bool operator==(const Import&) const = default;
    };
    struct Export {
        std::string text;
        bool operator==(const Export&) const = default;
    };
    struct MediaNotFound {
        std::string path;
        bool operator==(const MediaNotFound&) const = default;
    };
    struct Unsupported {
        std::string text;
        bool operator==(const Unsupported&) const = default;
    };

    using Detail = std::variant<Model, Time, Render, Decode, Io, Import, Export, MediaNotFound, Unsupported>;

    enum class Kind { Model, Time, Render, Decode, Io, Import, Export, MediaNotFound, Unsupported };

    template <class V>
    requires std::is_constructible_v<Detail, V&&> EngineError(V&& detail)
        : detail_(std::forward<V>(detail)) {}  // NOLINT: implicit by design

    EngineError(models::ModelError error) : detail_(Model{std::move(error)}) {}     // NOLINT: implicit
    EngineError(models::TimeError error) : detail_(Time{std::move(error)}) {}       // NOLINT: implicit
    EngineError(RenderError error) : detail_(Render{std::move(error)}) {}           // NOLINT: implicit
    EngineError(decoder::DecodeError error) : detail_(Decode{std::move(error)}) {}  // NOLINT: implicit

    static EngineError io(std::error_code code, std::string text = {}) {
        return EngineError(Io{code, std::move(text)});
    }
    static EngineError unsupported(std::string text) { return EngineError(Unsupported{std::move(text)}); }

    Kind kind() const noexcept { return static_cast<Kind>(detail_.index()); }
    const Detail& detail() const noexcept { return detail_; }

    template <class V>
    const V* get_if() const noexcept {
        return std::get_if<V>(&detail_);
    }

    // The model error inside a Model error, or none.
    const models::ModelError* model_error() const noexcept {
        const auto* model = std::get_if<Model>(&detail_);
        return model == nullptr ? nullptr : &model->error;
    }

    std::string message() const;

    bool operator==(const EngineError&) const = default;

private:
    Detail detail_;
};

inline std::ostream& operator<<(std::ostream& out, const EngineError& error) { return out << error.message(); }

}  // namespace morvane::engine
