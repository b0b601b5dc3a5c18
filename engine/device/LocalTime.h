#pragma once
#include <string_view>

namespace bl {

class World;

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

/// A world's local date and time: the device's clock, or a time set in its place. A set time
/// either stands still (tests that ask for an exact pose) or runs on with the world's unscaled
/// time from the moment it was set, so that a headless run with `--clock-time` shows the same
/// clock on every run. A world service (World::Service<LocalTime>()); main thread only.
class LocalTime {
public:
    explicit LocalTime(World& world) : world_(world) {}

    /// The device's clock, or the set time.
    LocalDateTime Now() const;
    /// Shows `time` from now on, running on with the world's unscaled time.
    void Set(const LocalDateTime& time);
    /// Shows exactly `time` from now on.
    void Freeze(const LocalDateTime& time);
    /// Back to the device's clock.
    void UseDeviceClock();
    /// Whether a time is set.
    bool IsSet() const { return set_; }

    /// Reads "HH:MM:SS" (hour 0..23, minute and second 0..59; also "HH:MM:SS.mmm") into the time
    /// of day of `out`, leaving its date alone. False when the text is not such a time.
    static bool ParseTimeOfDay(std::string_view text, LocalDateTime& out);

private:
    double WorldSeconds() const;

    World& world_;
    bool set_ = false;
    bool runs_ = false;
    LocalDateTime time_;
    /// The world's unscaled time when the time was set.
    double since_ = 0.0;
};

} // namespace bl
