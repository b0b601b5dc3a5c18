#!/usr/bin/env bash
# Installs the packages, builds the program (Release, in build/release) and plays the whole story
# headless, from the menu through the room and back to the menu's Quit, telling its beats as it
# goes (assets/replays/full-story.jsonl, --beats). With arguments it runs the game headless with
# those instead, for 60 seconds unless they give their own length, e.g. --trace run.jsonl or
# --scene EscapeRoom --frames 100.
set -euo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBLACKLIGHT_TESTS=OFF -DBLACKLIGHT_BENCH=OFF
make -C build/release -j"$(nproc)" blacklight

if [ "$#" -eq 0 ]; then
  # The story toggles snap turning in the menu, so it plays on a settings file of its own: the
  # player's file keeps its settings, and every run starts from the defaults. Quit ends it at
  # about 54 s; the length only bounds a story that went wrong.
  story="$(mktemp -d)"
  trap 'rm -rf "$story"' EXIT
  ./build/release/app/blacklight --headless --beats --replay assets/replays/full-story.jsonl \
    --seconds 70 --prefs "$story/prefs.json"
  exit
fi

# The run length applies unless the arguments choose their own.
length=(--seconds 60)
for argument in "$@"; do
  case "$argument" in
    --seconds | --seconds=* | --frames | --frames=*) length=() ;;
  esac
done
exec ./build/release/app/blacklight --headless "${length[@]}" "$@"
