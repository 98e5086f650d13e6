// Counts heap allocations made by the benchmarked code, so a benchmark can report how many a
// single call makes (the evaluation paths must make none).
#pragma once

#include <atomic>
#include <cstddef>

namespace morvane::bench {

std::size_t allocations() noexcept;

}  // namespace morvane::bench
