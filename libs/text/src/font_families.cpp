#include "morvane/text/text_renderer.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace morvane::text {

std::vector<std::string> list_font_families() {
    // A database of its own, so the listing shares nothing with any renderer's font map.
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(), FcConfigDestroy);
    if (!config) return {};
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> everything(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> fields(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                       FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> faces(
        FcFontList(config.get(), everything.get(), fields.get()), FcFontSetDestroy);
    std::vector<std::string> families;
    if (!faces) return families;
    for (int i = 0; i < faces->nfont; ++i) {
        FcChar8* name = nullptr;  // a face's first family name is its own, later ones are aliases
        if (FcPatternGetString(faces->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name) {
            families.emplace_back(reinterpret_cast<const char*>(name));
        }
    }
    std::sort(families.begin(), families.end());  // byte-wise: "Zeta" before "alpha"
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

}  // namespace morvane::text
