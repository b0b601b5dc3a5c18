/*
 * Gives a world's date and time of day, from the device's clock or from a time set in its place.
 * Set and Freeze store a base time, and Now either returns it as it stands or passes it to Advance
 * with the world seconds gone by since Set. Nothing ticks between calls: each answer is worked out
 * afresh from the stored base. ParseTimeOfDay keeps no state and only fills in the time of day of
 * the caller's value.
 */
#include "engine/device/LocalTime.h"

#include "engine/core/World.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace bl {
namespace {

/// `time` moved on by `seconds` within its day, carrying whole days into the date through the
/// C library's calendar.
LocalDateTime Advance(const LocalDateTime& time, double seconds) {
    // Seconds since the midnight of `time`, which may fall outside the day: 23:59:30 moved on by
    // 45 gives 86415, so one day is carried and 15 seconds are left, 00:00:15.
    const double ofDay =
        time.hour * 3600.0 + time.minute * 60.0 + time.second + time.millisecond / 1000.0 + seconds;
    // Rounding down rather than towards zero keeps `rest` from going negative: -10 seconds gives
    // day -1 and 86390 left.
    const double days = std::floor(ofDay / 86400.0);
    double rest = ofDay - days * 86400.0;
    LocalDateTime out = time;
    if (days != 0.0) {
        std::tm date{};
        date.tm_year = time.year - 1900;
        date.tm_mon = time.month - 1;
        // The day may run past the month's end here; mktime brings it back into range, so 32
        // January becomes 1 February.
        date.tm_mday = time.day + static_cast<int>(days);
        date.tm_hour = 12; // midday keeps a daylight-saving change from moving the date
        std::mktime(&date);
        out.year = date.tm_year + 1900;
        out.month = date.tm_mon + 1;
        out.day = date.tm_mday;
    }
    // Rounding can reach a full day (86399.9996 s gives 86400000 ms), which would read as hour 24
    // with the date already settled, so it is held at the day's last millisecond.
    long long millis = std::llround(rest * 1000.0);
    if (millis >= 86400000LL)
        millis = 86399999LL;
    out.hour = static_cast<int>(millis / 3600000);
    out.minute = static_cast<int>(millis / 60000 % 60);
    out.second = static_cast<int>(millis / 1000 % 60);
    out.millisecond = static_cast<int>(millis % 1000);
    return out;
}

bool ReadNumber(std::string_view text, int digits, int maximum, int& out) {
    if (text.size() != static_cast<std::size_t>(digits))
        return false;
    // from_chars stops at the first character that is no digit, so `end` must be the end of the
    // text: "1x" is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0 && out <= maximum;
}

} // namespace

double LocalTime::WorldSeconds() const {
    return world_.GetClock().unscaledTime;
}

LocalDateTime LocalTime::Now() const {
    if (set_)
        return runs_ ? Advance(time_, WorldSeconds() - since_) : time_;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalDateTime out;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    out.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return out;
}

void LocalTime::Set(const LocalDateTime& time) {
    set_ = true;
    runs_ = true;
    time_ = time;
    // The base for Now's elapsed time; setting again restarts it from the new moment.
    since_ = WorldSeconds();
}

void LocalTime::Freeze(const LocalDateTime& time) {
    set_ = true;
    runs_ = false;
    time_ = time;
    since_ = 0.0;
}

void LocalTime::UseDeviceClock() {
    set_ = false;
    runs_ = false;
}

bool LocalTime::ParseTimeOfDay(std::string_view text, LocalDateTime& out) {
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    // The length is settled first, since the separator checks below index up to text[8].
    if (text.size() != 8 && text.size() != 12)
        return false;
    if (text[2] != ':' || text[5] != ':' || (text.size() == 12 && text[8] != '.'))
        return false;
    if (!ReadNumber(text.substr(0, 2), 2, 23, hour) || !ReadNumber(text.substr(3, 2), 2, 59, minute) ||
        !ReadNumber(text.substr(6, 2), 2, 59, second))
        return false;
    if (text.size() == 12 && !ReadNumber(text.substr(9, 3), 3, 999, millisecond))
        return false;
    // Written only after every part has been read, so a refused text leaves `out` untouched.
    out.hour = hour;
    out.minute = minute;
    out.second = second;
    out.millisecond = millisecond;
    return true;
}

} // namespace bl
