#include "morvane/core/int128.hpp"
#include "morvane/decoder/peaks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::decoder {
namespace {

constexpr std::size_t kBlockSamples = 32768;
constexpr std::uint64_t kBucketRun = 1024;

std::expected<std::vector<float>, DecodeError> nonempty_peaks(const std::string& path, std::uint64_t run) {
    auto peaks = compute_peaks(path, run);
    if (peaks && peaks->empty()) {
        return std::unexpected(DecodeError::unsupported("audio stream has no samples"));
    }
    return peaks;
}

}  // namespace

std::expected<std::vector<float>, DecodeError> compute_peaks(AudioSource& mono, std::uint64_t samples_per_peak) {
    const std::uint64_t run = std::max<std::uint64_t>(samples_per_peak, 1);
    std::vector<float> block(kBlockSamples);
    std::vector<float> peaks;
    float peak = 0.0f;
    std::uint64_t count = 0;
    for (;;) {
        auto got = mono.read(block);
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            break;
        }
        for (std::size_t i = 0; i < *got; ++i) {
            peak = std::max(peak, std::min(std::fabs(block[i]), 1.0f));
            if (++count == run) {
                peaks.push_back(peak);
                peak = 0.0f;
                count = 0;
            }
        }
    }
    if (count > 0) {
        peaks.push_back(peak);
    }
    return peaks;
}

std::expected<std::vector<float>, DecodeError> compute_peaks(const std::string& path, std::uint64_t samples_per_peak) {
    auto source = AudioDecoder::open(path, kPeakSampleRate, 1);
    if (!source) {
        return std::unexpected(source.error());
    }
    return compute_peaks(**source, samples_per_peak);
}

std::vector<float> fold_peaks(std::span<const float> peaks, std::size_t buckets) {
    const std::size_t n = peaks.size();
    std::vector<float> out(buckets, 0.0f);
    if (n == 0) {
        return out;
    }
    for (std::size_t i = 0; i < buckets; ++i) {
        const auto start = std::size_t((core::UInt128)i * n / buckets);
        const auto num = (core::UInt128)(i + 1) * n;
        auto end = std::size_t((num + buckets - 1) / buckets);
        end = std::min(std::max(end, start + 1), n);
        float m = 0.0f;
        for (std::size_t k = start; k < end; ++k) {
            m = std::max(m, peaks[k]);
        }
        out[i] = m;
    }
    return out;
}

std::expected<WaveformPeaks, DecodeError> waveform_peaks(const std::string& path, double peaks_per_second,
                                                         std::size_t max_count) {
    if (!(peaks_per_second > 0) || max_count == 0) {
        return std::unexpected(DecodeError::unsupported("invalid waveform resolution"));
    }
    const double ideal = std::round(double(kPeakSampleRate) / peaks_per_second);
    const std::uint64_t run = ideal >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                              : std::max<std::uint64_t>(std::uint64_t(ideal), 1);
    auto peaks = nonempty_peaks(path, run);
    if (!peaks) {
        return std::unexpected(peaks.error());
    }
    WaveformPeaks result{std::move(*peaks), double(kPeakSampleRate) / double(run)};
    if (max_count < result.peaks.size()) {
        result.peaks_per_second *= double(max_count) / double(result.peaks.size());
        result.peaks = fold_peaks(result.peaks, max_count);
    }
    return result;
}

std::expected<std::vector<float>, DecodeError> waveform_buckets(const std::string& path, std::size_t buckets) {
    if (buckets == 0) {
        return std::unexpected(DecodeError::unsupported("zero waveform buckets"));
    }
    auto peaks = nonempty_peaks(path, kBucketRun);
    if (!peaks) {
        return std::unexpected(peaks.error());
    }
    return fold_peaks(*peaks, buckets);
}

}  // namespace morvane::decoder
