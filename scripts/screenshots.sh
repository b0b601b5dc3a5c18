#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) from the game's own window runs:
# each is `blacklight --screenshot` at a fixed frame time, driven by a replay where the player
# has to act. Needs a display; without one it runs itself under xvfb-run (Mesa's software
# rasteriser). Builds the program first (Release, in build/release) unless $BLACKLIGHT_PROGRAM
# names one.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" bash "$0" "$@"
fi
program="${BLACKLIGHT_PROGRAM:-}"
if [ -z "$program" ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBLACKLIGHT_TESTS=OFF -DBLACKLIGHT_BENCH=OFF >/dev/null
  make -C build/release -j4 blacklight >/dev/null
  program=./build/release/app/blacklight
fi
out=docs/screenshots
prefs="$(mktemp -d)/prefs.json"
shoot() {
  local name="$1"
  shift
  echo "=== $out/$name.png"
  "$program" --prefs "$prefs" --fixed-dt 0.02 --screenshot "$out/$name.png" "$@" 2>&1 |
    grep -v -e '^ALSA lib' -e '^AL lib' || true
  [ -s "$out/$name.png" ] || { echo "no $out/$name.png was written"; exit 1; }
}

# The main menu as the game starts, with the simulator's first-frame hint.
shoot menu --scene MainMenu --frames 40
# The escape room after picking up the UV torch from the desk, switching it on and turning to
# the east wall: the writing shows where the beam falls.
shoot room-under-the-torch --scene EscapeRoom --replay "$out/torch.jsonl" --seconds 3.5
# Up at the ceiling: the torch finds the smear above the room.
shoot ceiling-under-the-torch --scene EscapeRoom --replay "$out/ceiling.jsonl" --seconds 3.5
