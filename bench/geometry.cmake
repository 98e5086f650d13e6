# The timeline geometry queries the UI asks on every pointer move, on a 1,000-clip projection.
if(TARGET morvane_desktop_core)
  morvane_add_bench(geometry_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/geometry_bench.cpp DEPS morvane::desktop_core)
endif()
