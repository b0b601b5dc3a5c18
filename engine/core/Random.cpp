/*
 * Draws a world's random floats and integers from one shared engine, so each draw shifts the later
 * ones.
 */
#include "engine/core/Random.h"

#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bl {

float Random::Range(float min, float max) {
    if (min > max)
        std::swap(min, max);
    // Draw from 24 bits so that both ends are reachable exactly.
    constexpr std::uint32_t steps = (1u << 24) - 1;
    // Leaves 0 to 16777215, so t runs from exactly 0 to exactly 1.
    std::uint32_t draw = engine_() >> 8;
    float t = static_cast<float>(draw) / static_cast<float>(steps);
    return std::clamp(min + (max - min) * t, min, max);
}

int Random::Range(int min, int max) {
    if (min > max)
        std::swap(min, max);
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(engine_);
}

} // namespace bl
