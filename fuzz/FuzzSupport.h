#pragma once
/// Helpers the fuzz targets share: a private scratch folder per process and whole-file writes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bl::fuzz {

/// A fresh folder of this process in /dev/shm (else the system's temporary folder), removed at
/// exit.
const std::string& ScratchFolder();

/// Replaces the file at `path` with `size` bytes of `data`; aborts when it cannot, since every
/// later input would then test nothing.
void WriteWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);

/// True when the inputs of this run lie past the loaders' bounds (scripts/fuzz.sh sets
/// BLACKLIGHT_FUZZ_EXPECT_REFUSAL for them): each must then be refused, and a load aborts.
bool ExpectRefusal();

/// Aborts with `what` when ExpectRefusal() and `loaded`.
void CheckRefused(bool loaded, const char* what);

} // namespace bl::fuzz
