#include "morvane/engine/error.hpp"

#include "overloaded.hpp"

namespace morvane::engine {

std::string EngineError::message() const {
    return std::visit(Overloaded{
                          [](const Model& e) { return e.error.message(); },
                          [](const Time& e) { return e.error.message(); },
                          [](const Render& e) { return e.error.message(); },
                          [](const Decode& e) { return e.error.message(); },
                          [](const Io& e) { return e.text.empty() ? e.code.message() : e.text; },
                          [](const Import& e) { return "import failed: " + e.text; },
                          [](const Export& e) { return "export: " + e.text; },
                          [](const MediaNotFound& e) { return "media file not found: " + e.path; },
                          [](const Unsupported& e) { return "unsupported on this build: " + e.text; },
                      },
                      detail_);
}

}  // namespace morvane::engine
