#include "preview_view.hpp"
#include "window_hit.hpp"

#include <gtest/gtest.h>

#include <limits>

using morvane::desktop::PreviewView;
using morvane::desktop::Size2;

TEST(PreviewView, ZoomClampAndPanOverflow) {
    const Size2 canvas{1920, 1080};
    const Size2 viewport{960, 540};  // fit 0.5
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double zoom, pan_x, pan_y;
        PreviewView expected;
    };
    const Case cases[] = {
        {20, 0, 0, {8, 0, 0}},
        {0.01, 50, 50, {0.1, 0, 0}},  // smaller than the viewport: pan forced to 0
        {nan, 10, 10, {1, 0, 0}},     // fitted exactly: no overflow
        {inf, 10, 10, {1, 0, 0}},
        {2, 10000, -10000, {2, 480, -270}},  // shown 1920x1080 in 960x540: overflow 480, 270
        {2, 100, 100, {2, 100, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvane::desktop::clamp_view(canvas, viewport, c.zoom, c.pan_x, c.pan_y), c.expected) << c.zoom;
    }
    // A zero size anywhere makes the fit 1.
    EXPECT_EQ(morvane::desktop::clamp_view({0, 1080}, {100, 100}, 1, 500, 0), (PreviewView{1, 0, 0}));
    EXPECT_EQ(morvane::desktop::clamp_view({300, 100}, {100, 0}, 1, 500, 500), (PreviewView{1, 100, 50}));
    EXPECT_EQ(morvane::desktop::pan_view(canvas, viewport, 2, 400, 0, 200, 30), (PreviewView{2, 480, 30}));
}

TEST(PreviewView, ZoomAboutAPointKeepsItInPlace) {
    const Size2 canvas{1920, 1080};
    const Size2 viewport{960, 540};
    // Anchor 100 px right of and 50 px below the centre, from zoom 1 to 2: the pan moves away by
    // the anchor's offset so that point stays under the pointer.
    EXPECT_EQ(morvane::desktop::zoom_view_at(canvas, viewport, 1, 0, 0, 580, 320, 2), (PreviewView{2, -100, -50}));
    // The new zoom is clamped before the ratio is taken; an old zoom of 0 keeps the pan.
    EXPECT_EQ(morvane::desktop::zoom_view_at(canvas, viewport, 4, 0, 0, 580, 320, 100), (PreviewView{8, -100, -50}));
    EXPECT_EQ(morvane::desktop::zoom_view_at(canvas, viewport, 0, 30, 20, 580, 320, 2), (PreviewView{2, 30, 20}));
}

TEST(WindowHitTest, TopEdgeAndCornersResize) {
    using morvane::desktop::WindowHit;
    const morvane::desktop::WindowRect rect{100, 50, 900, 650};
    struct Case {
        int x, y;
        WindowHit expected;
    };
    const Case cases[] = {
        {105, 55, WindowHit::top_left}, {500, 55, WindowHit::top},          {895, 55, WindowHit::top_right},
        {500, 58, WindowHit::client},   {892, 55, WindowHit::top_right},    {891, 55, WindowHit::top},
        {500, 300, WindowHit::client},  {100, 300, WindowHit::left},        {899, 300, WindowHit::right},
        {500, 645, WindowHit::bottom},  {105, 645, WindowHit::bottom_left}, {895, 645, WindowHit::bottom_right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvane::desktop::window_hit_test(rect, 8, c.x, c.y), c.expected) << c.x << "," << c.y;
    }
}
