#pragma once
#include <vector>

namespace bl {

/// A designer-set curve of one variable: keys with a value and in and out slopes, joined by cubic
/// Hermite segments. Before the first key it holds the first value, after the last the last one.
class AnimationCurve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        /// Slope arriving at the key and leaving it, value per unit of time.
        float inTangent = 0.0f;
        float outTangent = 0.0f;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys);

    /// From (t0, v0) to (t1, v1) with flat ends: on 0..1 to 0..1 it is 3t² − 2t³.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    /// The curve's value at `time`; 0 for a curve without keys.
    float Evaluate(float time) const;
    /// The keys in time order.
    const std::vector<Key>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

private:
    std::vector<Key> keys_;
};

} // namespace bl
