# The edit engine on a large project: 10,000 mixed commands on 1,000 clips over 10 tracks (each
# clip with 50 keyframes and 10 effects), then 100 undos and 100 redos.
if(TARGET morvane::engine)
  morvane_add_bench(engine_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp DEPS morvane::engine)
endif()
