# Waveform peaks of a 30-minute AAC track, beside the ffmpeg command line decoding it to mono
# 48 kHz floats.
if(TARGET morvane::decoder)
  morvane_add_bench(decoder_audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/decoder_audio_bench.cpp
    DEPS morvane::decoder)
endif()
