# The edit tool catalogue built and written out, and one tool call read, per call.
if(TARGET morvane::ai)
  morvane_add_bench(ai_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ai_bench.cpp DEPS morvane::ai)
endif()
