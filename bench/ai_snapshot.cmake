# The project snapshot the model reads, built and written out for large timelines.
if(TARGET morvane::ai)
  morvane_add_bench(ai_snapshot_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ai_snapshot_bench.cpp DEPS morvane::ai)
endif()
