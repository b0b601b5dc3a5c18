#pragma once
/// Index stepping shared by the actions that pick entries out of a list.

namespace bl::clip_index {

/// `index` + 1 or − 1, then the remainder of division by `count` truncated towards zero (so it
/// keeps the sign of the dividend: from 0 a step back gives −1). Entries are then read at the
/// absolute value, which makes stepping back from 0 walk 1, 2, …, 0 as stepping forward does.
/// `count` must be positive.
inline int Step(int index, int delta, int count) {
    return (index + delta) % count;
}

/// The entry an index selects: its absolute value.
inline int Entry(int index) {
    return index < 0 ? -index : index;
}

/// `value` held to 0..count − 1 (`count` positive).
inline int Clamp(int value, int count) {
    return value < 0 ? 0 : value >= count ? count - 1 : value;
}

} // namespace bl::clip_index
