#include "theme_palette.hpp"

#include <cstring>

namespace morvane::desktop::ui {

QColor palette_colour(const char* rrggbbaa) {
    QColor colour(QLatin1String(rrggbbaa, 7));
    if (std::strlen(rrggbbaa) == 9) {
        colour.setAlpha(QString::fromLatin1(rrggbbaa + 7, 2).toInt(nullptr, 16));
    }
    return colour;
}

ThemePalette theme_palette(int theme_index) {
    const int column = theme_index == 0 || theme_index == 1 ? theme_index : 2;
    auto pick = [column](auto a, auto b, auto c) { return column == 0 ? a : column == 1 ? b : c; };
    ThemePalette palette;
#define MORVANE_SET_STYLE(name, size, weight) palette.name = UiTextStyle{size, weight, false};
#define MORVANE_SET_STRING(name, a, b, c) palette.name = QString::fromLatin1(pick(a, b, c));
#define MORVANE_SET_COLOUR(name, a, b, c) palette.name = palette_colour(pick(a, b, c));
#define MORVANE_SET_LENGTH(name, a, b, c) palette.name = pick(a, b, c);
    MORVANE_PALETTE_TEXT_STYLES(MORVANE_SET_STYLE)
    MORVANE_PALETTE_STRINGS(MORVANE_SET_STRING)
    MORVANE_PALETTE_COLOURS(MORVANE_SET_COLOUR)
    MORVANE_PALETTE_LENGTHS(MORVANE_SET_LENGTH)
#undef MORVANE_SET_STYLE
#undef MORVANE_SET_STRING
#undef MORVANE_SET_COLOUR
#undef MORVANE_SET_LENGTH
    return palette;
}

}  // namespace morvane::desktop::ui
