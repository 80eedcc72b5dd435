// The generator's random source: SplitMix64, with the few draws the sample
// data needs. Chosen over the standard library's distributions because their
// results differ between library versions, and the sample rows must not.
#pragma once

#include <cstdint>

class RetailRandom {
 public:
  explicit RetailRandom(uint64_t seed) : state_(seed) {}

  // An independent stream for one item (an order), so that a pass over the
  // orders can regenerate any of them without replaying the ones before.
  static RetailRandom ForItem(uint64_t seed, uint64_t stream, uint64_t item) {
    RetailRandom mixer(seed ^ (stream * 0xD1B54A32D192ED03ull) ^ (item * 0x9E3779B97F4A7C15ull));
    return RetailRandom(mixer.Next());
  }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [lo, hi]; lo <= hi.
  int64_t Between(int64_t lo, int64_t hi) {
    const auto span = static_cast<unsigned __int128>(static_cast<uint64_t>(hi - lo) + 1);
    return lo + static_cast<int64_t>((static_cast<unsigned __int128>(Next()) * span) >> 64);
  }

  // True with the given chance in thousandths.
  bool Chance(int perThousand) { return Between(0, 999) < perThousand; }

  // An index in [0, n) that favours small indices (the smaller of two uniform
  // draws), so that some customers, cities and stores are busier than others.
  int64_t Skewed(int64_t n) {
    const int64_t a = Between(0, n - 1);
    const int64_t b = Between(0, n - 1);
    return a < b ? a : b;
  }

 private:
  uint64_t state_;
};
