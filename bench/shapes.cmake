# Free-path shapes rasterised on the processor.
if(TARGET morvane_shapes)
  morvane_add_bench(shapes_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/shapes_bench.cpp DEPS morvane::shapes)
endif()
