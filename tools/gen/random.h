#pragma once

#include <cstddef>
#include <cstdint>

namespace gen {

inline std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One-shot mix of two values, used to derive independent seeds (per day, per player).
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t s = a ^ (b * 0xD1B54A32D192ED03ull);
    splitmix64(s);
    return splitmix64(s);
}

// xoshiro256** with integer-only range mapping, so the output is the same with every compiler
// and standard library (the <random> distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) {
        for (auto& w : s_)
            w = splitmix64(seed);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }

    // Uniform in [0, n) for n <= 2^32 by multiply-shift; the bias (< n / 2^32) does not matter
    // here.
    std::uint32_t below(std::uint32_t n) { return std::uint32_t(((next() >> 32) * n) >> 32); }

    // Inclusive range.
    int range(int lo, int hi) { return lo + int(below(std::uint32_t(hi - lo + 1))); }

    bool oneIn(std::uint32_t n) { return below(n) == 0; }
    bool percent(std::uint32_t p) { return below(100) < p; }

    // Leans toward low indices, so a few items come up often and most only now and then.
    std::uint32_t skewed(std::uint32_t n) { return below(below(n) + 1); }

    template <class T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[below(std::uint32_t(N))];
    }
    template <class C> const auto& pick(const C& items) {
        return items[below(std::uint32_t(items.size()))];
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

} // namespace gen
