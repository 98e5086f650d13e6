# The engine's edits of several steps on a 1,000-clip lane, and the import duplicate check
# against a pool of 1,000 files.
if(TARGET morvane::engine)
  morvane_add_bench(engine_composite_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_composite_bench.cpp
                    DEPS morvane::engine)
endif()
