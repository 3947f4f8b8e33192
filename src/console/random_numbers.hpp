// The drill's random numbers: a 32-bit linear congruential generator whose
// state starts as the single-precision bit pattern of the seed. Plain data, so
// that the printed worksheets draw the very numbers the drill draws without a
// Console; the Console keeps one of these for the drill.
#pragma once

#include <cstdint>
#include <cstring>

namespace tallywick {

struct RandomNumbers {
  std::uint32_t state = 0;
};

inline void seedRandomNumbers(RandomNumbers& random, double seed) {
  const float single = static_cast<float>(seed);
  std::memcpy(&random.state, &single, sizeof random.state);
}

// The top 31 bits of the new state as a fraction: a multiple of 2^-31 in
// [0, 1), handed over exactly.
inline double nextRandomNumber(RandomNumbers& random) {
  constexpr std::uint32_t kMultiplier = 134775813;
  constexpr double kTwoTo31 = 2147483648.0;
  random.state = random.state * kMultiplier + 1;
  return static_cast<double>(random.state >> 1) / kTwoTo31;
}

}  // namespace tallywick
