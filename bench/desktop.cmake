# Listing a draft root of 10 to 1000 saved drafts with their names, and the block-placement
# search for a pasted block on a crowded track.
if(TARGET morvane_desktop_core)
  morvane_add_bench(desktop_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_bench.cpp DEPS morvane::desktop_core)
endif()
