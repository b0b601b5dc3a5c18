#!/usr/bin/env bash
# Installs the packages, then builds and runs every test twice: a Debug build in build/test and
# an AddressSanitizer + UndefinedBehaviorSanitizer build in build/asan. Exits non-zero when either
# build or any test fails (both are always tried).
set -uo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh || exit 1
jobs="$(nproc)"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

status=0
suite() {
  local folder=$1
  shift
  echo "=== $folder: configure and build"
  if ! cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=Debug -DBLACKLIGHT_BENCH=OFF "$@" ||
    ! make -C "$folder" -j"$jobs"; then
    echo "=== $folder: BUILD FAILED"
    status=1
    return
  fi
  echo "=== $folder: tests"
  if ! (cd "$folder" && ctest --output-on-failure -j"$jobs"); then
    echo "=== $folder: TESTS FAILED"
    status=1
  fi
}

suite build/test
suite build/asan -DBLACKLIGHT_SANITIZE=ON
exit "$status"
