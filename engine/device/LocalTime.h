#pragma once
#include <string_view>

namespace bl {

/// A local calendar date and time of day.
struct LocalDateTime {
    int year = 2000;
    /// 1..12.
    int month = 1;
    /// 1..31.
    int day = 1;
    /// 0..23.
    int hour = 0;
    int minute = 0;
    int second = 0;
    /// 0..999.
    int millisecond = 0;
};

/// The device's local date and time, or a time set in its place. A set time either stands still
/// (tests that ask for an exact pose) or runs on with the current world's unscaled time from the
/// moment it was set, so that a headless run with `--clock-time` shows the same clock on every
/// run. Main thread only.
class LocalTime {
public:
    /// The device's clock, or the set time.
    static LocalDateTime Now();
    /// Shows `time` from now on, running on with the current world's unscaled time (standing
    /// still when there is no world).
    static void Set(const LocalDateTime& time);
    /// Shows exactly `time` from now on.
    static void Freeze(const LocalDateTime& time);
    /// Back to the device's clock.
    static void UseDeviceClock();
    /// Whether a time is set.
    static bool IsSet();

    /// Reads "HH:MM:SS" (hour 0..23, minute and second 0..59; also "HH:MM:SS.mmm") into the time
    /// of day of `out`, leaving its date alone. False when the text is not such a time.
    static bool ParseTimeOfDay(std::string_view text, LocalDateTime& out);
};

} // namespace bl
