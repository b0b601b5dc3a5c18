#pragma once
/// Engine-convention math on top of GLM.
///
/// Axes: x right, y up, z forward. Angles at this API are in degrees. Quaternions compose as usual
/// (`a * b` applies b first) and `rotation * Vector3(0, 0, 1)` is the forward direction.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace bl {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
/// r, g, b, a in 0..1.
using Color = glm::vec4;
/// A set of the 32 object layers.
using LayerMask = std::uint32_t;

inline constexpr LayerMask AllLayers = 0xFFFFFFFFu;
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
/// Vectors shorter than this normalise to zero.
inline constexpr float NormalizeEpsilon = 1e-5f;

namespace math {

inline Vector3 Forward() {
    return {0, 0, 1};
}
inline Vector3 Up() {
    return {0, 1, 0};
}
inline Vector3 Right() {
    return {1, 0, 0};
}
inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}

inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

/// Unit vector along v, or the zero vector when |v| is at or below 1e-5.
inline Vector3 Normalize(const Vector3& v) {
    float length = glm::length(v);
    return length > NormalizeEpsilon ? v / length : Vector3(0);
}

/// Rotation of `degrees` about `axis` (normalised here).
inline Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * Deg2Rad, Normalize(axis));
}

/// Rotation from Euler angles in degrees, applied z first, then x, then y (q = qy * qx * qz).
inline Quaternion Euler(const Vector3& degrees) {
    return AngleAxis(degrees.y, Up()) * AngleAxis(degrees.x, Right()) * AngleAxis(degrees.z, Forward());
}
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}

/// Brings an angle in degrees into 0..360.
inline float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0)
        r += 360.0f;
    // fmod of a value just below zero can round up to exactly 360.
    return r >= 360.0f ? 0.0f : r;
}

/// Euler angles (degrees, each in 0..360) that rebuild q through Euler().
inline Vector3 EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Rotation matrix of q = Ry * Rx * Rz; read the angles off its entries.
    glm::mat3 m = glm::mat3_cast(q); // column-major: m[col][row]
    float sinX = -m[2][1];
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the whole turn about the vertical into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Repeat360(x * Rad2Deg), Repeat360(y * Rad2Deg), Repeat360(z * Rad2Deg)};
}

inline Vector3 ForwardOf(const Quaternion& q) {
    return q * Forward();
}
inline Vector3 RightOf(const Quaternion& q) {
    return q * Right();
}
inline Vector3 UpOf(const Quaternion& q) {
    return q * Up();
}

/// Rotation whose forward is `forward` and whose up is as close to `up` as the forward allows.
/// A zero forward gives the identity. A forward parallel to up keeps the world right as the right
/// (world forward when looking along x), so looking straight up or down is a pure pitch.
inline Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up()) {
    Vector3 f = Normalize(forward);
    if (f == Vector3(0))
        return Identity();
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) <= NormalizeEpsilon) {
        Vector3 axis = std::abs(f.x) < 0.9f ? Right() : Forward();
        r = axis - f * glm::dot(axis, f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f); // columns: right, up, forward
    return glm::normalize(glm::quat_cast(basis));
}

/// Rotation that turns direction `from` into direction `to` by the shortest arc.
inline Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalize(from), b = Normalize(to);
    if (a == Vector3(0) || b == Vector3(0))
        return Identity();
    return glm::rotation(a, b);
}

/// Unsigned angle between two directions in degrees, 0 for a zero vector.
inline float Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f)
        return 0.0f;
    float c = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(c) * Rad2Deg;
}

/// Angle between two directions, negative when from × to points against `axis`.
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float unsignedAngle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

/// Unsigned angle between two rotations in degrees.
inline float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 delta = target - current;
    float distance = glm::length(delta);
    if (distance <= maxDistance || distance == 0.0f)
        return target;
    return current + delta / distance * maxDistance;
}

/// Linear interpolation with t clamped to 0..1.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline Color Lerp(const Color& a, const Color& b, float t) {
    return a + (b - a) * Clamp01(t);
}

/// Spherical interpolation along the shorter arc with t clamped to 0..1.
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::normalize(glm::slerp(a, b, Clamp01(t)));
}

/// Where t lies between a and b, clamped to 0..1; 0 when a equals b.
inline float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}

/// The default animation curve: ease in and out from (0, 0) to (1, 1), 3t² − 2t³ on t clamped to 0..1.
inline float EaseInOut(float t) {
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-7f);
}

/// A list index stepped by `delta` and wrapped: (`index` + `delta`) rem `count`, the remainder
/// truncated towards zero so that it keeps the sign of the sum (from 0 a step back gives −1).
/// Worked out wide, so that no index overflows; `count` must be positive.
inline int StepIndex(int index, int delta, int count) {
    return static_cast<int>((static_cast<long long>(index) + delta) % count);
}

/// The list entry an index selects: its absolute value, exact for every int (the most negative
/// one too, whose absolute value no int holds).
inline std::size_t IndexEntry(int index) {
    const auto bits = static_cast<unsigned>(index);
    return index < 0 ? 0u - bits : bits;
}

/// `value` held to 0..`count` − 1; 0 for an empty list.
inline int ClampIndex(int value, int count) {
    return count <= 0 ? 0 : std::clamp(value, 0, count - 1);
}

} // namespace math
} // namespace bl
