#include "morvane/decoder/mp4_duration.hpp"
#include "video_media.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

using morvane::decoder::Mp4TrackTimes;
using morvane::decoder::probe_mp4_duration;
using morvane::decoder::testing::TempFolder;

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put64(Bytes& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v >> 32));
    put32(out, static_cast<std::uint32_t>(v));
}

Bytes box(const char* type, std::initializer_list<Bytes> children) {
    Bytes payload;
    for (const auto& c : children) payload.insert(payload.end(), c.begin(), c.end());
    Bytes out;
    put32(out, static_cast<std::uint32_t>(payload.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes full(std::uint8_t version, std::uint32_t flags) {
    return {version, static_cast<std::uint8_t>(flags >> 16), static_cast<std::uint8_t>(flags >> 8),
            static_cast<std::uint8_t>(flags)};
}

Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (auto v : values) put32(out, v);
    return out;
}

Bytes ftyp() { return box("ftyp", {Bytes{'i', 's', 'o', 'm', 0, 0, 2, 0}}); }

Bytes mvhd_v0(std::uint32_t timescale, std::uint32_t duration) {
    return box("mvhd", {full(0, 0), u32s({0, 0, timescale, duration}), Bytes(80, 0)});
}

Bytes mvhd_v1(std::uint32_t timescale, std::uint64_t duration) {
    Bytes fields;
    put64(fields, 0);
    put64(fields, 0);
    put32(fields, timescale);
    put64(fields, duration);
    return box("mvhd", {full(1, 0), fields, Bytes(80, 0)});
}

Bytes trak(std::uint32_t track, std::uint32_t timescale) {
    return box("trak", {box("tkhd", {full(0, 3), u32s({0, 0, track, 0, 0})}),
                        box("mdia", {box("mdhd", {full(0, 0), u32s({0, 0, timescale, 0, 0})})})});
}

Bytes trex(std::uint32_t track, std::uint32_t default_duration) {
    return box("trex", {full(0, 0), u32s({track, 1, default_duration, 0, 0})});
}

// One fragment of `count` samples: with per-sample durations, or the tfhd default, or neither.
enum class Durations { PerSample, TfhdDefault, None };
Bytes moof(std::uint32_t track, std::optional<std::uint64_t> tfdt, std::uint32_t count, std::uint32_t duration,
           Durations mode) {
    Bytes tfhd = mode == Durations::TfhdDefault ? box("tfhd", {full(0, 0x000008), u32s({track, duration})})
                                                : box("tfhd", {full(0, 0), u32s({track})});
    Bytes trun_fields = u32s({count});
    if (mode == Durations::PerSample) {
        for (std::uint32_t i = 0; i < count; ++i) put32(trun_fields, duration);
    }
    Bytes trun = box("trun", {full(0, mode == Durations::PerSample ? 0x000100 : 0), trun_fields});
    Bytes traf_children = tfhd;
    if (tfdt) {
        Bytes t;
        put64(t, *tfdt);
        Bytes tfdt_box = box("tfdt", {full(1, 0), t});
        traf_children.insert(traf_children.end(), tfdt_box.begin(), tfdt_box.end());
    }
    traf_children.insert(traf_children.end(), trun.begin(), trun.end());
    return box("moof", {box("traf", {traf_children})});
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes fragmented(bool with_tfdt, Durations mode, bool with_trex) {
    Bytes file = concat({ftyp(), box("moov", {mvhd_v0(1000, 0), trak(1, 90000),
                                              with_trex ? box("mvex", {trex(1, 3000)}) : box("mvex", {})})});
    for (std::uint64_t i = 0; i < 10; ++i) {
        file =
            concat({file, moof(1, with_tfdt ? std::optional<std::uint64_t>(i * 144000) : std::nullopt, 48, 3000, mode),
                    box("mdat", {Bytes(16, 0)})});
    }
    return file;
}

TEST(Mp4Duration, BoxWalksTable) {
    TempFolder folder;
    Bytes mdat_claiming_more = box("mdat", {Bytes(8, 0)});
    mdat_claiming_more[3] = 200;  // says 200 bytes, 16 remain
    struct Case {
        const char* name;
        Bytes file;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"plain v0", concat({ftyp(), box("moov", {mvhd_v0(1000, 90500)}), box("mdat", {Bytes(32, 0)})}), 905'000'000},
        {"plain v1", concat({ftyp(), box("moov", {mvhd_v1(600, 6000)})}), 100'000'000},
        {"fragments with tfdt", fragmented(true, Durations::PerSample, true), 160'000'000},
        {"fragments accumulate without tfdt", fragmented(false, Durations::PerSample, true), 160'000'000},
        {"tfhd default durations", fragmented(true, Durations::TfhdDefault, false), 160'000'000},
        {"trex default durations", fragmented(true, Durations::None, true), 160'000'000},
        {"no default anywhere", fragmented(true, Durations::None, false), std::nullopt},
        {"wav is not mp4", concat({Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 36, 'W', 'A', 'V', 'E'}, Bytes(36, 0)}),
         std::nullopt},
        {"truncated mdat", concat({ftyp(), box("moov", {mvhd_v0(1000, 90500)}), mdat_claiming_more}), std::nullopt},
        {"empty movie", concat({ftyp(), box("moov", {mvhd_v0(1000, 0)})}), std::nullopt},
        {"short mvhd", concat({ftyp(), box("moov", {box("mvhd", {full(0, 0), u32s({0, 0})})})}), std::nullopt},
        {"unknown box after a known one is skipped",
         concat({ftyp(), box("zzzz", {Bytes(4, 0)}), box("moov", {mvhd_v0(1000, 2000)})}), 20'000'000},
        {"shorter than a header", Bytes{0, 0, 0}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = probe_mp4_duration(folder.write("case.mp4", c.file));
        if (c.expected) {
            ASSERT_TRUE(result.has_value()) << c.name;
            EXPECT_EQ(result->value, *c.expected) << c.name;
            EXPECT_EQ(result->rate, morvane::decoder::kHundredNanos) << c.name;
        } else {
            EXPECT_FALSE(result.has_value()) << c.name;
        }
    }
}

TEST(Mp4Duration, ChildWalkStopsQuietlyButBadFieldsFail) {
    Mp4TrackTimes state;
    // A child whose size runs past its parent ends the level without failing.
    Bytes overlong = box("free", {Bytes(4, 0)});
    overlong[3] = 99;
    EXPECT_TRUE(morvane::decoder::parse_moov(state, overlong));
    // A trun before any tfhd fails.
    EXPECT_FALSE(morvane::decoder::parse_moof(state, box("traf", {box("trun", {full(0, 0), u32s({1})})})));
    // A per-sample duration beyond the payload fails.
    EXPECT_FALSE(morvane::decoder::parse_moof(
        state, box("traf", {box("tfhd", {full(0, 0), u32s({1})}), box("trun", {full(0, 0x100), u32s({3, 10})})})));
}

TEST(Mp4Duration, MadeByTheCommandLine) {
    TempFolder folder;
    const std::string source = morvane::decoder::testing::picture("64x64", "30", 4) + "-c:v libx264 -g 30 ";
    const std::string plain = morvane::decoder::testing::cached(source, "plain.mp4");
    const std::string fragments =
        morvane::decoder::testing::cached(source + "-movflags frag_keyframe+empty_moov", "frag.mp4");
    const auto a = probe_mp4_duration(plain);
    const auto b = probe_mp4_duration(fragments);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->value, 40'000'000);
    EXPECT_EQ(b->value, 40'000'000);
    EXPECT_FALSE(probe_mp4_duration("/dev/zero"));
    EXPECT_FALSE(probe_mp4_duration(folder.path("missing.mp4")));
}

}  // namespace
