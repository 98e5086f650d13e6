# Whole frames of the scene renderer at 1080p on the device Vulkan finds (lavapipe here), beside the
# ffmpeg command line making the same picture.
if(TARGET morvane::render)
  morvane_add_bench(render_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp DEPS morvane::render)
endif()
