// The palette every component reads: fonts, text styles, colours and metrics of the three themes,
// chosen by `ThemeState.theme_index` (0 "default", 1 "ember", anything else "dark-blue").
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace morvane::desktop::ui {

struct UiTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(uiTextStyle)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(bool italic MEMBER italic)

public:
    qreal size = 0;
    int weight = 400;
    bool italic = false;
    bool operator==(const UiTextStyle&) const = default;
};

// Colours are written as the design writes them: #RRGGBB, or #RRGGBBAA with alpha last.
QColor palette_colour(const char* rrggbbaa);

// Field, then its value in the "default", "ember" and "dark-blue" themes.
#define MORVANE_PALETTE_STRINGS(F) \
    F(font_family, "", "", "")     \
    F(mono_font_family, "monospace", "monospace", "monospace")

#define MORVANE_PALETTE_COLOURS(F)                              \
    F(accent_primary, "#00A3FF", "#FF5E3D", "#5B8DEF")          \
    F(accent_secondary, "#2BEFD6", "#FFC878", "#E6B422")        \
    F(accent_ink, "#0A0A0A", "#221405", "#0D0F14")              \
    F(accent, "#00E5C7", "#FFB454", "#D4A017")                  \
    F(scrollbar_thumb, "#636363E6", "#6B5F53E6", "#5C6578E6")   \
    F(scrollbar_thumb_pressed, "#9A9A9A", "#A08E7C", "#9AA3B5") \
    F(scrollbar_thumb_hover, "#7A7A7A", "#837567", "#748099")   \
    F(scrollbar_track, "#2C2C2E99", "#322A2399", "#2A314299")   \
    F(panel_background, "#141414", "#191512", "#1C2230")        \
    F(panel_background_alt, "#141414", "#191512", "#12161F")    \
    F(alert, "#FF6B6B", "#FF7A6B", "#FF6B6B")                   \
    F(chat_background, "#141414", "#191512", "#12161F")         \
    F(card_background, "#1F1F1F", "#2A221C", "#151A26")         \
    F(accent_soft, "#32928545", "#FFB45445", "#D4A01745")       \
    F(text_faint, "#FFFFFF44", "#F4EDE344", "#EEF0F444")        \
    F(input_border, "#3A3A3A", "#3D342C", "#2A3142")            \
    F(hover_overlay, "#FFFFFF10", "#F4EDE310", "#EEF0F410")     \
    F(pressed_overlay, "#FFFFFF1C", "#F4EDE31C", "#EEF0F41C")   \
    F(accent_faint, "#00E5C724", "#FFB45424", "#12161F")        \
    F(border, "#262626", "#241E19", "#1A2030")                  \
    F(border_strong, "#303030", "#2E2620", "#222A3A")           \
    F(window_background, "#141414", "#191512", "#12161F")       \
    F(media_background, "#000000", "#0B0908", "#080B12")        \
    F(surface, "#161616", "#1E1915", "#12161F")                 \
    F(text_muted, "#737373", "#7C7164", "#5C6578")              \
    F(text, "#FFFFFF", "#F4EDE3", "#EEF0F4")                    \
    F(text_secondary, "#A3A3A3", "#B0A395", "#9AA3B5")          \
    F(surface_raised, "#292929", "#272019", "#161C28")          \
    F(surface_high, "#373737", "#3A3128", "#252D3D")

#define MORVANE_PALETTE_LENGTHS(F)             \
    F(radius_large, 8, 10, 8)                  \
    F(radius_medium, 6, 7, 6)                  \
    F(radius_none, 0, 0, 0)                    \
    F(radius_small, 3, 4, 3)                   \
    F(side_pane_max_width, 800, 800, 800)      \
    F(timeline_pane_max_height, 800, 800, 800) \
    F(side_pane_min_width, 260, 260, 260)      \
    F(timeline_pane_min_height, 280, 280, 280) \
    F(pane_gap, 5, 5, 5)                       \
    F(bar_height, 40, 40, 40)                  \
    F(padding_large, 16, 16, 16)               \
    F(spacing, 10, 10, 10)                     \
    F(spacing_none, 0, 0, 0)                   \
    F(padding, 8, 8, 8)                        \
    F(padding_xlarge, 24, 24, 24)              \
    F(spacing_small, 4, 4, 4)                  \
    F(card_spacing, 30, 30, 30)                \
    F(border_width, 1, 1, 1)                   \
    F(size_3, 3, 3, 3)                         \
    F(size_2, 2, 2, 2)                         \
    F(scrollbar_width, 10, 10, 10)             \
    F(scrollbar_inset, 2, 2, 2)                \
    F(scrollbar_min_thumb, 24, 24, 24)         \
    F(scrollbar_radius, 1, 1, 1)               \
    F(radius_panel, 6, 7, 6)                   \
    F(size_58, 58, 58, 58)                     \
    F(lane_gap, 4, 4, 4)                       \
    F(dialog_inset, 60, 60, 60)

// The text styles are the same in every theme: field, size, weight.
#define MORVANE_PALETTE_TEXT_STYLES(F) \
    F(text_body, 13, 400)              \
    F(text_caption, 11, 400)           \
    F(text_title, 15, 600)             \
    F(text_heading, 13, 600)           \
    F(text_label, 12, 500)             \
    F(text_small, 12, 400)

#define MORVANE_PALETTE_STRING_FIELD(name, a, b, c) \
    Q_PROPERTY(QString name MEMBER name)            \
public:                                             \
    QString name;
#define MORVANE_PALETTE_COLOUR_FIELD(name, a, b, c) \
    Q_PROPERTY(QColor name MEMBER name)             \
public:                                             \
    QColor name;
#define MORVANE_PALETTE_LENGTH_FIELD(name, a, b, c) \
    Q_PROPERTY(qreal name MEMBER name)              \
public:                                             \
    qreal name = 0;
#define MORVANE_PALETTE_STYLE_FIELD(name, size, weight)            \
    Q_PROPERTY(morvane::desktop::ui::UiTextStyle name MEMBER name) \
public:                                                            \
    UiTextStyle name;

struct ThemePalette {
    Q_GADGET
    QML_VALUE_TYPE(themePalette)
    MORVANE_PALETTE_TEXT_STYLES(MORVANE_PALETTE_STYLE_FIELD)
    MORVANE_PALETTE_STRINGS(MORVANE_PALETTE_STRING_FIELD)
    MORVANE_PALETTE_COLOURS(MORVANE_PALETTE_COLOUR_FIELD)
    MORVANE_PALETTE_LENGTHS(MORVANE_PALETTE_LENGTH_FIELD)

public:
    bool operator==(const ThemePalette&) const = default;
};

// 0 "default", 1 "ember", every other index "dark-blue".
ThemePalette theme_palette(int theme_index);

}  // namespace morvane::desktop::ui
