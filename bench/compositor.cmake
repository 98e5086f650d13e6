# Milliseconds per 1080p compositor frame for 1, 4 and 16 layers of each kind, and the share of
# the frame spent on clearing and reading the canvas back.
if(TARGET morvane_compositor)
  morvane_add_bench(compositor_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/compositor_bench.cpp DEPS morvane::compositor)
endif()
