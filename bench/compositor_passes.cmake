# Milliseconds per 1080p compositor frame with offscreen passes: a 16-tap blur, a 33-point LUT
# and a title from the text renderer, apart and together; the blur at radii from 1 to 16.
if(TARGET morvane_compositor AND TARGET morvane_text)
  morvane_add_bench(compositor_passes_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositor_passes_bench.cpp
                    DEPS morvane::compositor morvane::text)
endif()
