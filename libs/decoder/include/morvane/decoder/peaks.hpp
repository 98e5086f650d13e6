// Waveform peaks: a file's whole audio track decoded once as mono at 48 kHz and reduced to the
// largest absolute sample of each run, for the timeline's waveforms and the library's tiles.
#pragma once

#include "morvane/decoder/audio.hpp"
#include "morvane/decoder/error.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace morvane::decoder {

inline constexpr std::uint32_t kPeakSampleRate = 48000;

struct WaveformPeaks {
    std::vector<float> peaks;  // each in 0..=1, in time order
    double peaks_per_second = 0;
};

// One peak per `samples_per_peak` samples (the last run may be shorter); every value above 1
// counts as 1. Reads the source to its end in blocks of 32768 samples.
std::expected<std::vector<float>, DecodeError> compute_peaks(AudioSource& mono, std::uint64_t samples_per_peak);

// The same for a file's audio, decoded as mono at 48 kHz.
std::expected<std::vector<float>, DecodeError> compute_peaks(const std::string& path, std::uint64_t samples_per_peak);

// The peaks mapped onto `buckets` buckets, each the maximum of the peaks it covers (neighbours
// may share one); more buckets than peaks repeat them.
std::vector<float> fold_peaks(std::span<const float> peaks, std::size_t buckets);

// Peaks at a time resolution, folded down when there would be more than `max_count`.
std::expected<WaveformPeaks, DecodeError> waveform_peaks(const std::string& path, double peaks_per_second,
                                                         std::size_t max_count);

// Exactly `buckets` peaks spread over the whole track.
std::expected<std::vector<float>, DecodeError> waveform_buckets(const std::string& path, std::size_t buckets);

}  // namespace morvane::decoder
