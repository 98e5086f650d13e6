// Export benchmark: a 60 s 1080p30 timeline (clip A then clip B with a 1 s cross-fade, clip C as a
// picture-in-picture at 0.4 scale from 10 s to 50 s, a title over 0-5 s, three audio lanes mixed)
// exported by Morvane, by one ffmpeg filter-graph command doing the same (libx264 at the same bit
// rate, AAC 128k), and x264 encoding the exported frames alone (the floor: decoding plus encoding,
// nothing else). Each runs as a child process; wall time, CPU time and peak resident memory of each
// are printed with the ratios. Media is made with the ffmpeg command line first (not timed).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "child_usage.hpp"
#include "media_bench_folder.hpp"
#include "morvane/encoder/encoder.hpp"
#include "morvane/models/id_counters.hpp"
#include "morvane/models/project.hpp"
#include "morvane/render/export.hpp"
#include "morvane/render/renderer.hpp"

namespace {

using namespace morvane;
using namespace morvane::models;

constexpr Rational k30{30, 1};
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using bench::measured;
using bench::Usage;

Usage ffmpeg_measured(const std::string& arguments) {
    return measured([&] {
        const std::string command = "exec ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments;
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

bool make(const std::string& arguments) { return bench::timed_ffmpeg(arguments) >= 0; }

TimeRange span(std::int64_t start, std::int64_t duration) { return TimeRange{{start, k30}, {duration, k30}}; }

struct Media {
    std::string a, b, c, music, tone, noise;
};

Project timeline(const Media& m) {
    Project project = Project::make("export bench", 30, 1).value();
    project.timeline.canvas.aspect = CanvasAspect::Wide16x9;
    auto add = [&](const std::string& path, std::int64_t frames, bool video) {
        MediaSource source;
        source.id = next_id<MediaId>().value();
        source.path = path;
        source.width = video ? 1920 : 0;
        source.height = video ? 1080 : 0;
        source.frame_rate = k30;
        source.duration = RationalTime{frames, k30};
        source.has_audio = !video;
        return project.add_media(source);
    };
    auto lane = [&](TrackKind kind) {
        return project.timeline.push_track(Track::make(next_id<TrackId>().value(), kind, "lane"));
    };
    auto put = [&](TrackId track, ClipSource content, std::int64_t start, std::int64_t duration) -> Clip& {
        const ClipId id =
            project.timeline
                .insert_clip(track, Clip::make(next_id<ClipId>().value(), std::move(content), span(start, duration)))
                .value();
        return *project.timeline.clip(id);
    };
    auto media = [](MediaId id, std::int64_t duration) { return ClipSource{ClipSource::Media{id, span(0, duration)}}; };

    const TrackId main = lane(TrackKind::Video);
    const ClipId left = put(main, media(add(m.a, 930, true), 900), 0, 900).id;
    const ClipId right = put(main, media(add(m.b, 930, true), 900), 900, 900).id;
    project.timeline.track(main)->transitions.push_back(Transition::make(left, right, "crossfade", 30));
    Clip& pip = put(lane(TrackKind::Video), media(add(m.c, 1230, true), 1200), 300, 1200);
    pip.transform.scale = ScalarParam::constant(0.4f);
    Generator::Text title{"Title", {}};
    title.style.size = 90.0f;
    put(lane(TrackKind::Text), ClipSource{Generator{std::move(title)}}, 0, 150);
    put(lane(TrackKind::Audio), media(add(m.music, 1800, false), 1800), 0, 1800);
    put(lane(TrackKind::Audio), media(add(m.tone, 1200, false), 1200), 300, 1200);
    put(lane(TrackKind::Audio), media(add(m.noise, 600, false), 600), 600, 600).volume = ScalarParam::constant(0.5f);
    project.timeline.sort_lanes();
    return project;
}

void row(const char* name, const Usage& u) {
    std::printf("%-26s wall %7.2f s   cpu %7.2f s   peak %7.1f MiB%s\n", name, u.wall, u.cpu, u.peak_mib,
                u.ok ? "" : "   (FAILED)");
}

}  // namespace

// With the argument "profile" only the frame profile runs.
int main(int argc, char** argv) {
    bench::BenchFolder folder;
    const Media m{folder.path("a.mp4"),     folder.path("b.mp4"),    folder.path("c.mp4"),
                  folder.path("music.m4a"), folder.path("tone.m4a"), folder.path("noise.m4a")};
    std::printf("making the media...\n");
    const std::string video = " -c:v libx264 -preset veryfast -b:v 8M -pix_fmt yuv420p ";
    if (!make("-f lavfi -i testsrc2=size=1920x1080:rate=30:duration=31" + video + "'" + m.a + "'") ||
        !make("-f lavfi -i testsrc=size=1920x1080:rate=30:duration=31" + video + "'" + m.b + "'") ||
        !make("-f lavfi -i smptehdbars=size=1920x1080:rate=30:duration=41" + video + "'" + m.c + "'") ||
        !make("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=60 -ac 2 -c:a aac -b:a 128k '" + m.music +
              "'") ||
        !make("-f lavfi -i sine=frequency=880:sample_rate=48000:duration=40 -ac 2 -c:a aac -b:a 128k '" + m.tone +
              "'") ||
        !make("-f lavfi -i anoisesrc=r=48000:a=0.1:d=20 -ac 2 -c:a aac -b:a 128k '" + m.noise + "'")) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }
    const std::uint32_t bitrate = encoder::video_bitrate(1920, 1080, k30);
    const std::string ours = folder.path("morvane.mp4");

    // Where a frame's time goes: 150 frames from 10 s on (clip A with the picture-in-picture),
    // rendered alone, with the renderer's own split.
    measured([&] {
        auto renderer = render::Renderer::create();
        if (!renderer) return 1;
        const Project project = timeline(m);
        render::FrameTimings sum;
        const auto start = std::chrono::steady_clock::now();
        constexpr int kFrames = 150;
        for (int n = 300; n < 300 + kFrames; ++n) {
            if (!(*renderer)->render_export_frame(project, RationalTime{n, k30})) return 1;
            const auto& t = (*renderer)->timings();
            sum.decode_ms += t.decode_ms;
            sum.raster_ms += t.raster_ms;
            sum.composite_ms += t.composite_ms;
        }
        const double total =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "profile: rendering alone %.1f ms a frame (video decode %.1f, raster %.1f, composite with "
            "readback %.1f)\n",
            total / kFrames, sum.decode_ms / kFrames, sum.raster_ms / kFrames, sum.composite_ms / kFrames);
        return 0;
    });

    if (argc > 1 && std::string(argv[1]) == "profile") return 0;

    const Usage morvane_run = measured([&] {
        auto renderer = render::Renderer::create();
        if (!renderer) {
            std::fprintf(stderr, "%s\n", renderer.error().message().c_str());
            return 1;
        }
        struct Quiet final : render::ExportProgress {
            bool report(std::uint64_t, std::uint64_t) override { return true; }
        } quiet;
        auto frames = render::export_project(**renderer, timeline(m), ours, {1920, 1080, 30, 1}, quiet);
        if (!frames) {
            std::fprintf(stderr, "%s\n", frames.error().message().c_str());
            return 1;
        }
        return *frames == 1800 ? 0 : 1;
    });

    const std::string graph =
        "[0:v]trim=end=30.5,setpts=PTS-STARTPTS[a];[1:v]trim=end=30.5,setpts=PTS-STARTPTS[b];"
        "[a][b]xfade=transition=fade:duration=1:offset=29.5[ab];"
        "[2:v]trim=end=40,setpts=PTS-STARTPTS+10/TB,scale=768:432[c];"
        "[ab][c]overlay=x=(W-w)/2:y=(H-h)/2:eof_action=pass[abc];"
        "[abc]drawtext=fontfile=" +
        std::string(kFont) +
        ":text=Title:fontsize=90:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:enable='lt(t,5)'[v];"
        "[3:a]atrim=end=60[m];[4:a]atrim=end=40,adelay=10000:all=1[t];"
        "[5:a]atrim=end=20,adelay=20000:all=1,volume=0.5[n];[m][t][n]amix=inputs=3:normalize=0:duration=first[aout]";
    const Usage cli = ffmpeg_measured(
        "-i '" + m.a + "' -i '" + m.b + "' -i '" + m.c + "' -i '" + m.music + "' -i '" + m.tone + "' -i '" + m.noise +
        "' -filter_complex \"" + graph + "\" -map '[v]' -map '[aout]' -c:v libx264 -b:v " + std::to_string(bitrate) +
        " -pix_fmt yuv420p -c:a aac -b:a 128k -ar 48000 -ac 2 -t 60 '" + folder.path("cli.mp4") + "'");
    const Usage floor = ffmpeg_measured("-i '" + ours + "' -map 0:v -c:v libx264 -b:v " + std::to_string(bitrate) +
                                        " '" + folder.path("floor.mp4") + "'");

    std::printf("\n60 s of 1080p30 (1800 frames), H.264 at %u bit/s with AAC, on %ld cores\n", bitrate,
                ::sysconf(_SC_NPROCESSORS_ONLN));
    row("Morvane export", morvane_run);
    row("ffmpeg filter graph", cli);
    row("x264 alone (floor)", floor);
    if (morvane_run.ok && cli.ok && floor.ok) {
        std::printf("\nwall  vs ffmpeg command %.2f (target <= 0.80)   vs floor %.2f (target <= 1.15)\n",
                    morvane_run.wall / cli.wall, morvane_run.wall / floor.wall);
        std::printf("cpu   vs ffmpeg command %.2f   vs floor %.2f\n", morvane_run.cpu / cli.cpu,
                    morvane_run.cpu / floor.cpu);
        std::printf("peak  vs ffmpeg command %.2f (target <= 0.50)\n", morvane_run.peak_mib / cli.peak_mib);
    }
    return morvane_run.ok && cli.ok && floor.ok ? 0 : 1;
}
