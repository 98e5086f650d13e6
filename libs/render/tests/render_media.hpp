// The test media of the renderer tests, made with the ffmpeg command line once per test binary.
#pragma once

#include <string>

#include "render_test_support.hpp"

namespace morvane::render::testing {

// A lossless clip whose top half is `top` and bottom half `bottom` (ffmpeg colour names).
inline std::string halves_video(const std::string& top, const std::string& bottom, const std::string& size = "64x36",
                                const std::string& name = "") {
    const auto x = size.find('x');
    const std::string half = size.substr(0, x) + "x" + std::to_string(std::stoi(size.substr(x + 1)) / 2);
    return media_folder().ffmpeg("-f lavfi -i color=c=" + top + ":s=" + half +
                                     ":r=24:d=2 -f lavfi -i color=c=" + bottom + ":s=" + half +
                                     ":r=24:d=2 -filter_complex vstack -c:v libx264 -qp 0 -pix_fmt yuv420p",
                                 name.empty() ? top + "_" + bottom + "_" + size + ".mp4" : name);
}

inline std::string plain_video(const std::string& colour, const std::string& size = "64x36") {
    return halves_video(colour, colour, size);
}

// A phone clip: upright it is 36 x 64, white above black; it is stored turned a quarter
// clockwise (64 x 36) with a display matrix that turns it back for display (as the ffmpeg command
// line shows it too).
inline std::string phone_video() {
    const std::string stored = media_folder().ffmpeg(
        "-f lavfi -i color=c=white:s=36x32:r=24:d=2 -f lavfi -i color=c=black:s=36x32:r=24:d=2 -filter_complex "
        "vstack,transpose=1 -c:v libx264 -qp 0 -pix_fmt yuv420p",
        "phone_stored.mp4");
    return media_folder().ffmpeg("-i '" + stored + "' -c copy -metadata:s:v:0 rotate=90", "phone.mp4");
}

// A LUT of size 2 that turns every colour into its complement.
inline std::string inverting_cube() {
    std::string text = "LUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b) {
        for (int g = 0; g < 2; ++g) {
            for (int r = 0; r < 2; ++r) {
                text += std::to_string(1 - r) + " " + std::to_string(1 - g) + " " + std::to_string(1 - b) + "\n";
            }
        }
    }
    return media_folder().write("invert.cube", text);
}

// A Lottie composition of one red square over a side x side canvas, `frames` frames at 20 fps.
inline std::string lottie_square(int side, int frames, const std::string& name) {
    const std::string s = std::to_string(side);
    const std::string h = std::to_string(side / 2);
    return media_folder().write(
        name,
        R"({"v":"5.5.2","fr":20,"ip":0,"op":)" + std::to_string(frames) + R"(,"w":)" + s + R"(,"h":)" + s +
            R"(,"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"box","sr":1,"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},)"
            R"("p":{"a":0,"k":[)" +
            h + "," + h +
            R"(,0]},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]}},)"
            R"("ao":0,"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[)" +
            s + "," + s +
            R"(]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},{"ty":"fl","c":{"a":0,"k":[1,0,0,1]},"o":{"a":0,"k":100}},)"
            R"({"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},)"
            R"("o":{"a":0,"k":100}}]}],"ip":0,"op":100000,"st":0,"bm":0}]})");
}

}  // namespace morvane::render::testing
