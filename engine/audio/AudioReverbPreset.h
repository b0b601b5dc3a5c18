#pragma once
#include <string>
#include <utility>
#include <vector>

namespace bl {

/// The named rooms a reverb filter can sound like. Off applies no reverb.
enum class AudioReverbPreset {
    Off,
    Generic,
    PaddedCell,
    Room,
    Bathroom,
    Livingroom,
    Stoneroom,
    Auditorium,
    Concerthall,
    Cave,
    Arena,
    Hangar,
    CarpetedHallway,
    Hallway,
    StoneCorridor,
    Alley,
    Forest,
    City,
    Mountains,
    Quarry,
    Plain,
    ParkingLot,
    SewerPipe,
    Underwater,
    Drugged,
    Dizzy,
    Psychotic,
};

/// Number of presets, Off included.
inline constexpr int AudioReverbPresetCount = static_cast<int>(AudioReverbPreset::Psychotic) + 1;

/// The preset's name as scene files and the trace write it ("Cave").
const char* ToString(AudioReverbPreset preset);
/// Every preset's name and value, in declaration order (for the type registry).
std::vector<std::pair<std::string, int>> AudioReverbPresetNames();

} // namespace bl
