#pragma once
#include <string>

namespace bl {

/// The folder the game's data files are read from (scenes/, templates/, audio/, animation/ ...).
/// Set when the scene files are installed; asset fields resolve their paths below it.
const std::string& AssetsFolder();
void SetAssetsFolder(std::string folder);
/// `relativePath` below the assets folder; refuses (returns "") absolute paths and paths that
/// climb out of the folder with "..", so a scene file can only name the game's own data.
std::string AssetPath(const std::string& relativePath);

} // namespace bl
