#pragma once
#include <cstdint>
#include <random>

namespace bl {

/// Seeded uniform random source of a world. Both ranges include their ends.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : engine_(seed) {}
    void Seed(std::uint32_t seed) { engine_.seed(seed); }

    /// Uniform float in [min, max] (order of the ends does not matter).
    float Range(float min, float max);
    /// Uniform integer in [min, max] (order of the ends does not matter).
    int Range(int min, int max);
    /// Uniform float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }


private:
    std::mt19937 engine_;
};

} // namespace bl
