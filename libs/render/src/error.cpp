#include "morvane/render/error.hpp"

namespace morvane::render {

std::string debug_form(models::MediaId media) { return "MediaId(" + std::to_string(media.value) + ")"; }

std::string debug_form(models::RationalTime time) {
    return "RationalTime { value: " + std::to_string(time.value) + ", rate: " + models::to_string(time.rate) + " }";
}

std::string RenderError::message() const {
    struct Text {
        std::string operator()(const Model& e) const { return "model error: " + e.error.message(); }
        std::string operator()(const Decode& e) const { return "decode error: " + e.error.message(); }
        std::string operator()(const Compositor& e) const { return "compositor error: " + e.error.message(); }
        std::string operator()(const Encode& e) const { return "encode error: " + e.error.message(); }
        std::string operator()(const Io& e) const { return "i/o error: " + e.code.message(); }
        std::string operator()(const MissingMedia& e) const {
            return "media " + debug_form(e.media) + " is not in the project media pool";
        }
        std::string operator()(const NoFrame& e) const {
            return "no frame available for media " + debug_form(e.media) + " at " + debug_form(e.time);
        }
        std::string operator()(const Unsupported& e) const { return "unsupported: " + e.text; }
        std::string operator()(const ExportCancelled&) const { return "export cancelled"; }
    };
    return std::visit(Text{}, detail_);
}

}  // namespace morvane::render
