#include "globals/shared_globals.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

using morvane::desktop::ui::theme_palette;

TEST(ThemePalette, ColumnByThemeIndex) {
    struct Case {
        int index;
        const char* accent;
        const char* accent_faint;  // RRGGBBAA as written in the palette table
        qreal radius_large;
    };
    const Case cases[] = {
        {0, "#00E5C7", "#00E5C724", 8}, {1, "#FFB454", "#FFB45424", 10}, {2, "#D4A017", "#12161F", 8},
        {5, "#D4A017", "#12161F", 8},   {-1, "#D4A017", "#12161F", 8},
    };
    for (const auto& c : cases) {
        auto palette = theme_palette(c.index);
        EXPECT_EQ(palette.accent, morvane::desktop::ui::palette_colour(c.accent)) << c.index;
        EXPECT_EQ(palette.accent_faint, morvane::desktop::ui::palette_colour(c.accent_faint)) << c.index;
        EXPECT_EQ(palette.radius_large, c.radius_large) << c.index;
        EXPECT_EQ(palette.text_title.size, 15);
        EXPECT_EQ(palette.text_title.weight, 600);
        EXPECT_EQ(palette.mono_font_family, "monospace");
    }
}

TEST(ThemePalette, ColoursWithAlphaLast) {
    auto colour = morvane::desktop::ui::palette_colour("#636363E6");
    EXPECT_EQ(colour, QColor(0x63, 0x63, 0x63, 0xE6));
    EXPECT_EQ(morvane::desktop::ui::palette_colour("#1C2230"), QColor(0x1C, 0x22, 0x30, 0xFF));
}

TEST(ThemeState, PaletteFollowsTheIndex) {
    auto globals = morvane::desktop::ui::SharedGlobals::create();
    auto& theme = *globals->theme_state;
    QSignalSpy palette(&theme, &morvane::desktop::ui::ThemeState::palette_changed);
    QSignalSpy index(&theme, &morvane::desktop::ui::ThemeState::theme_index_changed);
    theme.write_theme_index(2);
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(palette.count(), 0);
    theme.write_theme_index(1);
    EXPECT_EQ(palette.count(), 1);
    EXPECT_EQ(theme.palette(), theme_palette(1));
    // 5 shows the same column as 2: the index changes, the palette does not.
    theme.write_theme_index(2);
    theme.write_theme_index(5);
    EXPECT_EQ(index.count(), 3);
    EXPECT_EQ(palette.count(), 2);
    EXPECT_EQ(theme.palette(), theme_palette(2));
}
