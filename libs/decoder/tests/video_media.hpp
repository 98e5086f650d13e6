// Sources of the ffmpeg command line for the video tests, made into files in a TempFolder.
#pragma once

#include "temp_folder.hpp"

#include <string>

namespace morvane::decoder::testing {

// A moving test picture and a tone, `seconds` long.
inline std::string picture(const std::string& size, const std::string& rate, double seconds) {
    return "-f lavfi -i testsrc2=size=" + size + ":rate=" + rate + ":duration=" + std::to_string(seconds) + " ";
}
inline std::string tone(double seconds) {
    return "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds) + " ";
}

}  // namespace morvane::decoder::testing
