#pragma once
#include "app/Options.h"

#include <cstdio>

namespace bl::app {

/// `--scene-schema`: writes the JSON Schema of scene files for every type the game registers to
/// `out`. Returns the exit code: 0, or 1 when the schema could not be written in full.
int WriteSceneSchema(std::FILE* out);

/// `--check SCENE.json`: checks the scene file and the templates it uses without running it and
/// writes every fault found to `out`, one line each (file, object, component, field, reason),
/// then a last line with their count. Assets and templates are looked up in `--assets` when
/// given, else in the folder above the file's own (the assets folder of `assets/scenes/X.json`).
/// Returns the exit code: 0 without faults, 1 with any or when the lines could not be written.
int CheckScene(const Options& options, std::FILE* out);

} // namespace bl::app
