# Milliseconds per 1080p compositor frame of content that stays the same from frame to frame
# (a full-canvas picture, a title with stroke, shadow and background, a full-canvas star path),
# drawn as copies uploaded every frame and as shared images under their keys.
if(TARGET morvane_compositor AND TARGET morvane_text AND TARGET morvane_shapes)
  morvane_add_bench(compositor_content_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositor_content_bench.cpp
                    DEPS morvane::compositor morvane::text morvane::shapes)
endif()
