// Animated PNG by our own chunk walk: libpng reads no animation chunks, so every frame is rebuilt
// as a PNG of its own (the frame's size in a fresh header, the shared palette and transparency,
// its data as IDAT) and handed to the still decoder. Sizes are checked before anything decodes.
#include "animation_decoders.hpp"
#include "png_decode.hpp"

#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace morvane::decoder::detail {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n"sv;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

struct Chunk {
    std::string_view type;
    std::span<const std::uint8_t> data;
    std::span<const std::uint8_t> whole;  // length, type, data and checksum as stored
};

// Walks the chunks after the signature, checking each one's bounds and checksum.
class ChunkWalker {
public:
    explicit ChunkWalker(std::span<const std::uint8_t> bytes) : bytes_(bytes), at_(kSignature.size()) {}

    // The next chunk, nothing at IEND, or the reason the file cannot be walked.
    std::expected<std::optional<Chunk>, std::string> next() {
        if (bytes_.size() - at_ < 12) {
            return std::unexpected(std::string("unexpected end of data"));
        }
        const std::uint8_t* head = bytes_.data() + at_;
        const std::uint32_t length = be32(head);
        if (length > 0x7fffffffu || bytes_.size() - at_ - 12 < length) {
            return std::unexpected(std::string("chunk runs past the end of the data"));
        }
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        const std::uint32_t stored = be32(head + 8 + length);
        if (std::uint32_t(crc32(0, head + 4, uInt(length + 4))) != stored) {
            return std::unexpected(fmt::format("{} chunk has a bad checksum", type));
        }
        Chunk chunk{type, std::span(head + 8, length), std::span(head, length + 12)};
        at_ += length + 12;
        if (type == "IEND") {
            return std::nullopt;
        }
        return chunk;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

struct FrameControl {
    FrameRect rect;
    std::uint16_t delay_num = 0;
    std::uint16_t delay_den = 0;
    std::uint8_t dispose = 0;
    std::uint8_t blend = 0;
};

struct FrameParts {
    std::optional<FrameControl> control;
    std::vector<std::span<const std::uint8_t>> data;  // zlib stream pieces in order
};

// What the walk collects: the shared chunks and the frames up to the limit, nothing decoded yet.
struct Walk {
    std::span<const std::uint8_t> ihdr;                 // its 13 data bytes
    std::vector<std::span<const std::uint8_t>> shared;  // PLTE and tRNS as stored
    std::optional<std::uint32_t> frame_count;           // from acTL
    FrameParts hidden;                                  // a default image outside the animation
    std::vector<FrameParts> frames;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::span<const std::uint8_t>> pieces) {
    std::size_t length = 0;
    for (const auto& p : pieces) length += p.size();
    put32(out, std::uint32_t(length));
    const std::size_t from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    for (const auto& p : pieces) out.insert(out.end(), p.begin(), p.end());
    put32(out, std::uint32_t(crc32(0, out.data() + from, uInt(out.size() - from))));
}

// A standalone PNG of one frame: the image header with the frame's size, the shared chunks, the
// frame's data as one IDAT.
std::vector<std::uint8_t> rebuild_png(const Walk& walk, std::uint32_t width, std::uint32_t height,
                                      const FrameParts& frame) {
    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::uint8_t ihdr[13];
    std::memcpy(ihdr, walk.ihdr.data(), 13);
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = std::uint8_t(width >> (24 - 8 * i));
        ihdr[4 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    const std::span<const std::uint8_t> header[] = {ihdr};
    put_chunk(out, "IHDR", header);
    for (const auto& chunk : walk.shared) out.insert(out.end(), chunk.begin(), chunk.end());
    put_chunk(out, "IDAT", frame.data);
    put_chunk(out, "IEND", {});
    return out;
}

std::string frame_label(std::size_t index) { return "embedded png frame " + std::to_string(index); }

std::expected<FrameControl, std::string> parse_fctl(std::span<const std::uint8_t> d) {
    if (d.size() != 26) {
        return std::unexpected(std::string("fcTL chunk has the wrong length"));
    }
    FrameControl c;
    c.rect = {be32(&d[12]), be32(&d[16]), be32(&d[4]), be32(&d[8])};
    c.delay_num = be16(&d[20]);
    c.delay_den = be16(&d[22]);
    c.dispose = d[24];
    c.blend = d[25];
    if (c.dispose > 2) {
        return std::unexpected(fmt::format("invalid dispose operation {}", c.dispose));
    }
    if (c.blend > 1) {
        return std::unexpected(fmt::format("invalid blend operation {}", c.blend));
    }
    return c;
}

// Collects the chunks up to the frame limit without decoding anything. Errors before the first image data belong to the
// header ("embedded png"), later ones to the frame being collected.
std::expected<Walk, DecodeError> walk_chunks(std::span<const std::uint8_t> bytes) {
    Walk walk;
    ChunkWalker walker(bytes);
    bool seen_data = false;  // IDAT or fcTL: the header chunks are behind us
    bool seen_idat = false;
    bool default_framed = false;  // the default image is frame 0
    bool in_default = false;      // the last frame collected is the default image
    std::size_t limit = kAnimationFrameCap;
    const auto fail = [&](const std::string& text) {
        if (!seen_data) {
            return std::unexpected(DecodeError::open("embedded png: " + text));
        }
        const std::string label = walk.frames.empty() ? "embedded png" : frame_label(walk.frames.size() - 1);
        return std::unexpected(DecodeError::decode(label + ": " + text));
    };
    for (;;) {
        auto chunk = walker.next();
        if (!chunk) {
            return fail(chunk.error());
        }
        if (!*chunk) {
            break;
        }
        const Chunk& c = **chunk;
        if (c.type == "IHDR") {
            if (c.data.size() != 13) return fail("IHDR chunk has the wrong length");
            walk.ihdr = c.data;
        } else if (!seen_data && (c.type == "PLTE" || c.type == "tRNS")) {
            walk.shared.push_back(c.whole);
        } else if (c.type == "acTL" && !seen_data) {
            if (c.data.size() != 8) return fail("acTL chunk has the wrong length");
            walk.frame_count = be32(c.data.data());
            limit = std::min<std::size_t>(*walk.frame_count, kAnimationFrameCap);
        } else if (c.type == "fcTL") {
            seen_data = true;
            if (walk.frames.size() == limit) break;
            walk.frames.emplace_back();
            auto control = parse_fctl(c.data);
            if (!control) return fail(control.error());
            walk.frames.back().control = *control;
            in_default = false;
        } else if (c.type == "IDAT") {
            if (!seen_idat) {
                default_framed = !walk.frames.empty();
                in_default = true;
                seen_idat = true;
            }
            seen_data = true;
            if (!walk.frame_count) {
                break;  // a plain still: libpng reads it whole
            }
            if (in_default) {
                (default_framed ? walk.frames.back() : walk.hidden).data.push_back(c.data);
            }
        } else if (c.type == "fdAT") {
            seen_data = true;
            if (walk.frames.empty() || in_default) {
                if (walk.frames.size() == limit) break;
                return std::unexpected(
                    DecodeError::decode(frame_label(walk.frames.size()) + ": missing frame control"));
            }
            if (c.data.size() < 4) return fail("fdAT chunk has the wrong length");
            walk.frames.back().data.push_back(c.data.subspan(4));
        }
    }
    if (walk.frame_count && walk.frames.size() < limit) {
        return std::unexpected(
            DecodeError::decode(frame_label(walk.frames.size()) + ": no more frames before the end of the image"));
    }
    return walk;
}

std::uint32_t frame_ms(const FrameControl& c) {
    const std::uint32_t den = c.delay_den == 0 ? 100 : c.delay_den;
    const std::uint32_t ms = (std::uint32_t{c.delay_num} * 1000 + den / 2) / den;
    return ms == 0 ? kDefaultFrameMs : ms;
}

// Every failure after the header is a decoding failure of the frame.
DecodeError as_decode(DecodeError e) {
    return e.kind() == DecodeError::Kind::Decode ? e : DecodeError::decode(e.detail());
}

std::expected<core::RgbaImage, DecodeError> decode_part(const Walk& walk, std::uint32_t w, std::uint32_t h,
                                                        const FrameParts& part, const std::string& label) {
    const auto png = rebuild_png(walk, w, h, part);
    PngInput input(png);
    auto image = decode_png(input, label);
    if (!image) {
        return std::unexpected(as_decode(image.error()));
    }
    return image;
}

}  // namespace

std::expected<Frames, DecodeError> decode_apng_frames(std::span<const std::uint8_t> bytes) {
    PngInput header(bytes);
    auto size = read_png_size(header, "embedded png");
    if (!size) {
        return std::unexpected(size.error());
    }
    auto walk = walk_chunks(bytes);
    if (!walk) {
        return std::unexpected(walk.error());
    }
    if (!walk->frame_count) {
        PngInput input(bytes);
        auto still = decode_png(input, "embedded png");
        if (!still) {
            return std::unexpected(still.error());
        }
        return Frames{AnimatedFrame{std::move(*still), kDefaultFrameMs}};
    }
    auto canvas = new_animation_canvas(size->width, size->height);
    if (!canvas) {
        return std::unexpected(canvas.error());
    }
    // Every size is checked before anything is decoded.
    for (std::size_t i = 0; i < walk->frames.size(); ++i) {
        const FrameRect& rect = walk->frames[i].control->rect;
        if (auto ok = check_frame_size(frame_label(i), rect.width, rect.height); !ok) {
            return std::unexpected(ok.error());
        }
    }
    if (!walk->hidden.data.empty()) {
        if (auto hidden = decode_part(*walk, size->width, size->height, walk->hidden, "embedded png"); !hidden) {
            return std::unexpected(hidden.error());
        }
    }
    Frames frames;
    for (std::size_t i = 0; i < walk->frames.size(); ++i) {
        const FrameControl& c = *walk->frames[i].control;
        auto pixels = decode_part(*walk, c.rect.width, c.rect.height, walk->frames[i], frame_label(i));
        if (!pixels) {
            return std::unexpected(pixels.error());
        }
        const BlendOp blend = c.blend == 1 ? BlendOp::Over : BlendOp::Source;
        DisposeOp dispose = c.dispose == 1   ? DisposeOp::Background
                            : c.dispose == 2 ? DisposeOp::Previous
                                             : DisposeOp::None;
        if (i == 0 && dispose == DisposeOp::Previous) {
            dispose = DisposeOp::Background;
        }
        frames.push_back({compose_frame(*canvas, c.rect, pixels->data, blend, dispose), frame_ms(c)});
    }
    return frames;
}

}  // namespace morvane::decoder::detail
