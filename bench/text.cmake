# Title rendering on the processor: layout, glyphs and effects of one 1080p title.
if(TARGET morvane_text)
  morvane_add_bench(text_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp DEPS morvane::text)
endif()
