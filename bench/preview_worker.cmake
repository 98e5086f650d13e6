# One edit of a 1,000-clip project carried to the screen: the edit, the published projection and
# the preview frame rendered on this machine's device.
if(TARGET morvane_desktop_core)
  morvane_add_bench(preview_worker_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_worker_bench.cpp
    DEPS morvane::desktop_core)
endif()
