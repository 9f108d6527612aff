// Small, fully seeded noise generator for sound synthesis (xorshift64*): the same seed gives
// the same sequence on every run, so every synthesized buffer is bit-identical run to run.
#pragma once

#include <cstdint>

namespace Qiluan::Audio {

class TangRandom {
public:
    explicit TangRandom(int64_t seed) {
        // splitmix64 spreads small or zero seeds into a well-mixed non-zero state.
        uint64_t z = static_cast<uint64_t>(seed) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        _state = z != 0 ? z : 0x2545F4914F6CDD1Dull;
    }

    // Uniform in [0, 1) with 53 random bits.
    double NextUnit() {
        _state ^= _state >> 12;
        _state ^= _state << 25;
        _state ^= _state >> 27;
        return static_cast<double>((_state * 0x2545F4914F6CDD1Dull) >> 11) * 0x1.0p-53;
    }

    // Uniform in [-1, 1).
    double NextSigned() { return 2.0 * NextUnit() - 1.0; }

private:
    uint64_t _state;
};

} // namespace Qiluan::Audio
