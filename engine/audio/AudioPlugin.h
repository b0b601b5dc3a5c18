#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The audio folder's plugin: registers audio component types (AudioSource, AudioListener, AudioReverbFilter).
const Plugin& AudioPlugin();

} // namespace bl
