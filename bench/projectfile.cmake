# Benchmarks of project files: loading and saving a generated project of 10 tracks x 1,000 clips,
# beside the JSON library's own parse and dump of the same bytes.
if(TARGET morvane::models)
  morvane_add_bench(projectfile_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/projectfile_bench.cpp DEPS morvane::models)
endif()
