# Decoding 1080p H.264 to NV12 planes, beside the ffmpeg command line doing the same.
if(TARGET morvane::decoder)
  morvane_add_bench(decoder_video_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/decoder_video_bench.cpp
    DEPS morvane::decoder)
endif()
