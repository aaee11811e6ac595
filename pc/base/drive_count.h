#pragma once
// How many drives DOS names: the letters A: to Z:, index 0 to 25.

namespace pc::inline base {

inline constexpr int drive_count = 26;

}  // namespace pc::base
