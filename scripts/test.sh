#!/usr/bin/env bash
# Installs the packages, then builds every target once with AddressSanitizer and
# UndefinedBehaviorSanitizer (build type Sanitize: -O0 with line tables, in build/ci) and runs every test there.
# Then builds the fuzz targets with clang and runs each briefly (scripts/fuzz.sh). Exits non-zero
# when a build, a test or a fuzz target fails.
set -uo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh || exit 1
jobs="$(nproc)"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
folder=build/ci

echo "=== $folder: configure and build (ASan + UBSan)"
if ! cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Sanitize -DBLACKLIGHT_SANITIZE=ON ||
  ! cmake --build "$folder" -j"$jobs"; then
  echo "=== $folder: BUILD FAILED"
  exit 1
fi
echo "=== $folder: tests"
if ! (cd "$folder" && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j"$jobs"); then
  echo "=== $folder: TESTS FAILED"
  exit 1
fi

# The loaders under libFuzzer (clang, its own build in build/fuzz): each target runs briefly on
# its seeds, after the refusal checks of inputs past the loaders' bounds.
if ! bash ./scripts/fuzz.sh "${FUZZ_SECONDS:-15}"; then
  echo "=== fuzzing: FAILED"
  exit 1
fi
