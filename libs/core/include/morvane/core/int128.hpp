// 128-bit integers for exact intermediate products of 64-bit ticks, sample counts and rates.
#pragma once

namespace morvane::core {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

}  // namespace morvane::core
