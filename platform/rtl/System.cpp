/*
 * Holds the process exit code and a linear congruential generator. Random steps RandSeed and
 * scales it to a range, and Randomize seeds it from a steady clock.
 */
#include "platform/rtl/System.h"

#include <chrono>

int ExitCode = 0;
uint32_t RandSeed = 0;

int Random(int Range) {
  RandSeed = RandSeed * 0x08088405u + 1u;
  if (Range <= 0)
    return 0;
  // Takes the high 32 bits of seed times Range. Example: seed 0x80000000 with Range 10 gives 5.
  return static_cast<int>((static_cast<uint64_t>(RandSeed) * static_cast<uint64_t>(Range)) >> 32);
}

void Randomize() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  RandSeed =
      static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}
