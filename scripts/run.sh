#!/usr/bin/env bash
# Installs the packages, builds the program (Release, in build/release) and runs the game
# headless for 60 seconds. Extra arguments go to blacklight, e.g. --trace run.jsonl or --frames 100.
set -euo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBLACKLIGHT_TESTS=OFF -DBLACKLIGHT_BENCH=OFF
make -C build/release -j"$(nproc)" blacklight

# The run length applies unless the arguments choose their own.
length=(--seconds 60)
for argument in "$@"; do
  case "$argument" in
    --seconds | --seconds=* | --frames | --frames=*) length=() ;;
  esac
done
exec ./build/release/app/blacklight --headless "${length[@]}" "$@"
