/*
 * Converts reverb presets to names, and lists name and value pairs for reflection, from one table
 * indexed by the enumerator's value.
 */
#include "engine/audio/AudioReverbPreset.h"

namespace bl {
namespace {
// The order must match the enumerators: Cave is 9 and reads the tenth name. Scene files store
// these names, so renaming one affects saved scenes.
constexpr const char* Names[AudioReverbPresetCount] = {
    "Off",           "Generic",     "PaddedCell", "Room",    "Bathroom",  "Livingroom",      "Stoneroom",
    "Auditorium",    "Concerthall", "Cave",       "Arena",   "Hangar",    "CarpetedHallway", "Hallway",
    "StoneCorridor", "Alley",       "Forest",     "City",    "Mountains", "Quarry",          "Plain",
    "ParkingLot",    "SewerPipe",   "Underwater", "Drugged", "Dizzy",     "Psychotic",
};
} // namespace

const char* ToString(AudioReverbPreset preset) {
    const int index = static_cast<int>(preset);
    // An out-of-range value reads as "Off", the preset that applies no reverb.
    return index >= 0 && index < AudioReverbPresetCount ? Names[index] : "Off";
}

std::vector<std::pair<std::string, int>> AudioReverbPresetNames() {
    std::vector<std::pair<std::string, int>> names;
    names.reserve(AudioReverbPresetCount);
    for (int i = 0; i < AudioReverbPresetCount; ++i)
        names.emplace_back(Names[i], i);
    return names;
}

} // namespace bl
