# The whole-timeline export of a 60 s 1080p30 project beside one ffmpeg filter-graph command doing
# the same and x264 encoding the same frames alone; a plain program (each run is a child process
# so its CPU time and peak memory are its own).
if(TARGET morvane::render)
  add_executable(export_bench ${CMAKE_CURRENT_LIST_DIR}/export_bench.cpp)
  target_link_libraries(export_bench PRIVATE morvane::render morvane_build_flags)
endif()
