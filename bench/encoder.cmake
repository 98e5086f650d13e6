# Encoding 1080p RGBA frames to H.264 in MP4, beside the ffmpeg command line doing the same.
if(TARGET morvane::encoder)
  morvane_add_bench(encoder_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/encoder_bench.cpp DEPS morvane::encoder)
endif()
