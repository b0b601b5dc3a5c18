#!/usr/bin/env bash
# Installs the packages, then builds every target once with AddressSanitizer and
# UndefinedBehaviorSanitizer (build type Sanitize: -O0 with line tables, in build/ci) and runs every test there.
# Exits non-zero when the build or any test fails.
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
