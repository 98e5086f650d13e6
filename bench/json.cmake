# Throughput of the stored-document JSON parser and pretty writer beside nlohmann's own.
if(TARGET morvane::core)
  morvane_add_bench(json_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_bench.cpp DEPS morvane::core)
endif()
