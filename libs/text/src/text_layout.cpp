#include "text_layout.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-font.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <unordered_map>

namespace morvane::text {
namespace {

template <typename T, void (*Free)(T*)>
struct GDeleter {
    void operator()(T* object) const { Free(object); }
};
struct ObjectDeleter {
    void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectDeleter>;
using IterPtr = std::unique_ptr<PangoLayoutIter, GDeleter<PangoLayoutIter, pango_layout_iter_free>>;
using DescPtr = std::unique_ptr<PangoFontDescription, GDeleter<PangoFontDescription, pango_font_description_free>>;
using AttrsPtr = std::unique_ptr<PangoAttrList, GDeleter<PangoAttrList, pango_attr_list_unref>>;

int to_units(float px) { return static_cast<int>(std::lround(static_cast<double>(px) * PANGO_SCALE)); }
float to_px(std::int64_t units) { return static_cast<float>(static_cast<double>(units) / PANGO_SCALE); }

const char* family_name(const FontFamily& family) {
    switch (family.kind) {
        case FontFamily::Kind::SansSerif: return "sans-serif";
        case FontFamily::Kind::Serif: return "serif";
        case FontFamily::Kind::Monospace: return "monospace";
        case FontFamily::Kind::Named: return family.name.c_str();
    }
    return "sans-serif";
}

// A conservative bound on how far the engine's coordinates may reach for this text, so that no
// layout is asked of it that could pass its 32-bit range. Every glyph is taken as four ems wide.
bool within_engine_range(std::string_view text, const LayoutParams& params) {
    std::size_t longest = 0, current = 0, paragraphs = 1, characters = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80) continue;  // continuation byte
        ++characters;
        if (byte == '\n' || byte == '\r') {
            ++paragraphs;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    const double per_character = 4.0 * params.font_px + std::abs(params.letter_spacing_px);
    const double width = params.wrap_px ? std::max<double>(*params.wrap_px, per_character)
                                        : static_cast<double>(longest) * per_character;
    const double lines =
        params.wrap_px ? static_cast<double>(characters + paragraphs) : static_cast<double>(paragraphs);
    const double height = lines * params.line_px + 4.0 * params.font_px;
    return width <= kEngineRange && height <= kEngineRange;
}

FaceSource face_source(PangoFont* font) {
    FaceSource source;
    if (!font || !PANGO_IS_FC_FONT(font)) return source;
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch && file) {
        source.file = reinterpret_cast<const char*>(file);
    }
    FcPatternGetInteger(pattern, FC_INDEX, 0, &source.index);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) source.embolden = embolden;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        source.matrix = {matrix->xx, matrix->xy, matrix->yx, matrix->yy};
    }
    return source;
}

std::int64_t font_size_26_6(PangoFont* font, float fallback_px) {
    double pixel_size = fallback_px;
    if (font && PANGO_IS_FC_FONT(font)) {
        FcPatternGetDouble(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_PIXEL_SIZE, 0, &pixel_size);
    }
    return std::llround(pixel_size * 64.0);
}

// Byte ranges of the clusters, per glyph, from the engine's own cluster walk over the run.
std::vector<std::pair<std::uint64_t, std::uint64_t>> glyph_clusters(PangoGlyphItem* run, const char* text) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> clusters(static_cast<std::size_t>(run->glyphs->num_glyphs));
    PangoGlyphItemIter it;
    for (gboolean more = pango_glyph_item_iter_init_start(&it, run, text); more;
         more = pango_glyph_item_iter_next_cluster(&it)) {
        // Right-to-left runs walk their glyphs backwards: start_glyph is then past end_glyph.
        const int first = it.start_glyph < it.end_glyph ? it.start_glyph : it.end_glyph + 1;
        const int last = it.start_glyph < it.end_glyph ? it.end_glyph : it.start_glyph + 1;
        for (int g = std::max(first, 0); g < last && g < run->glyphs->num_glyphs; ++g) {
            clusters[static_cast<std::size_t>(g)] = {static_cast<std::uint64_t>(it.start_index),
                                                     static_cast<std::uint64_t>(it.end_index)};
        }
    }
    return clusters;
}

}  // namespace

struct TextLayouter::Engine {
    PangoFontMap* font_map = nullptr;
    PangoContext* context = nullptr;

    Engine() {
        font_map = pango_ft2_font_map_new();
        pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(font_map), 72.0, 72.0);
        context = pango_font_map_create_context(font_map);
        // Fractional advances: alignment then moves lines by whole pixels only, and glyphs keep
        // their own sub-pixel phase whatever the alignment.
        pango_context_set_round_glyph_positions(context, FALSE);
    }
    ~Engine() {
        g_object_unref(context);
        g_object_unref(font_map);
    }
};

TextLayouter::TextLayouter() : engine_(std::make_unique<Engine>()) {}
TextLayouter::~TextLayouter() = default;

std::optional<std::vector<LaidLine>> TextLayouter::layout(std::string_view text, const LayoutParams& params,
                                                          GlyphCache& glyphs, std::uint32_t max_side) {
    if (!within_engine_range(text, params)) return std::nullopt;
    std::string valid(text);
    if (!g_utf8_validate(valid.data(), static_cast<gssize>(valid.size()), nullptr)) {
        gchar* repaired = g_utf8_make_valid(valid.data(), static_cast<gssize>(valid.size()));
        valid = repaired;
        g_free(repaired);
    }

    LayoutPtr layout(pango_layout_new(engine_->context));
    DescPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), family_name(params.family));
    pango_font_description_set_weight(description.get(), params.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description.get(), params.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(description.get(), PANGO_STRETCH_NORMAL);
    pango_font_description_set_absolute_size(description.get(), static_cast<double>(params.font_px) * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), description.get());

    AttrsPtr attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(), pango_attr_letter_spacing_new(to_units(params.letter_spacing_px)));
    pango_attr_list_insert(attributes.get(), pango_attr_line_height_new_absolute(to_units(params.line_px)));
    pango_layout_set_attributes(layout.get(), attributes.get());

    static constexpr PangoAlignment kAlignments[] = {PANGO_ALIGN_LEFT, PANGO_ALIGN_CENTER, PANGO_ALIGN_RIGHT};
    pango_layout_set_alignment(layout.get(), kAlignments[static_cast<int>(params.align)]);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout.get(), params.wrap_px ? to_units(*params.wrap_px) : -1);
    pango_layout_set_text(layout.get(), valid.data(), static_cast<int>(valid.size()));

    // Without a wrap width, lines align against the widest one.
    if (!params.wrap_px && params.align != TextAlignH::Left && pango_layout_get_line_count(layout.get()) >= 2) {
        int largest = 0;
        for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l; l = l->next) {
            PangoRectangle logical;
            pango_layout_line_get_extents(static_cast<PangoLayoutLine*>(l->data), nullptr, &logical);
            largest = std::max(largest, logical.width);
        }
        if (largest > 0) {
            pango_layout_set_width(layout.get(), to_units(std::ceil(to_px(largest)) + 1.0f));
        }
    }

    // Glyph images come later; nothing that could not fit is rasterised.
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout.get(), &ink, nullptr);
    if (ink.width > static_cast<std::int64_t>(max_side) || ink.height > static_cast<std::int64_t>(max_side)) {
        return std::nullopt;
    }

    std::vector<LaidLine> lines;
    std::unordered_map<PangoFont*, std::uint32_t> slots;
    IterPtr iter(pango_layout_get_iter(layout.get()));
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter.get());
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
        const std::int64_t baseline = pango_layout_iter_get_baseline(iter.get());
        LaidLine laid{to_px(baseline), to_px(logical.y), to_px(logical.width), {}};

        // Whole pixels, so that an aligned line's glyphs are drawn exactly as a left-aligned one's.
        std::int64_t pen = std::llround(to_px(logical.x)) * PANGO_SCALE;
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoFont* font = run->item->analysis.font;
            auto slot = slots.find(font);
            if (slot == slots.end()) slot = slots.emplace(font, glyphs.face_slot(face_source(font))).first;
            const std::int64_t size = font_size_26_6(font, params.font_px);
            const auto clusters = glyph_clusters(run, valid.data());
            for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
                const PangoGlyphInfo& info = run->glyphs->glyphs[g];
                LaidGlyph glyph;
                glyph.x = to_px(pen + info.geometry.x_offset);
                glyph.y = to_px(baseline - run->y_offset + info.geometry.y_offset);
                std::tie(glyph.start, glyph.end) = clusters[static_cast<std::size_t>(g)];
                if (info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0) {
                    glyph.key = GlyphKey{slot->second, info.glyph, size, 0};
                }
                laid.glyphs.push_back(glyph);
                pen += info.geometry.width;
            }
        }
        lines.push_back(std::move(laid));
    } while (pango_layout_iter_next_line(iter.get()));
    return lines;
}

}  // namespace morvane::text
