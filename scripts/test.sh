#!/usr/bin/env bash
# Installs the packages, then builds everything once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/ci (build type Sanitize: -O0 with line tables; the libraries
# and the program -O1; each target compiled in batches of files; the libraries carry libFuzzer's
# coverage feedback, so the same build makes the fuzz targets) and runs every test there. Then
# the fuzz step (scripts/fuzz.sh on the same build): each fuzz target briefly, then the program
# itself playing the story, the workshop replay and random input in every scene. Exits non-zero
# when a build, a test, a fuzz target or a program run fails.
set -uo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh || exit 1
jobs="$(nproc)"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
folder=build/ci

# A folder configured by an older form of this script (another compiler or generator) starts over.
if [ -f "$folder/CMakeCache.txt" ] && ! grep -q '^BLACKLIGHT_FUZZ:BOOL=ON' "$folder/CMakeCache.txt"; then
  rm -rf "$folder"
fi
generator=()
[ -f "$folder/CMakeCache.txt" ] || generator=(-G Ninja)

echo "=== $folder: configure and build (clang, ASan + UBSan)"
if ! cmake "${generator[@]}" -S . -B "$folder" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
      -DBLACKLIGHT_FUZZ=ON -DBLACKLIGHT_UNITY_BUILD=ON -DBLACKLIGHT_SANITIZE_O1=ON ||
  ! cmake --build "$folder" -j"$jobs"; then
  echo "=== $folder: BUILD FAILED"
  exit 1
fi
echo "=== $folder: tests"
if ! (cd "$folder" && xvfb-run -a -s "-screen 0 1280x720x24" ctest --output-on-failure -j"$jobs"); then
  echo "=== $folder: TESTS FAILED"
  exit 1
fi

# The loaders under libFuzzer, then the program under the sanitizers, from the same build.
if ! FUZZ_BUILD_DIR="$folder" bash ./scripts/fuzz.sh "${FUZZ_SECONDS:-15}"; then
  echo "=== fuzz step: FAILED"
  exit 1
fi
