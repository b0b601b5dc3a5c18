#!/usr/bin/env bash
# The fuzz step: the libFuzzer targets on their seeds, then the program itself under the
# sanitizers, playing the whole story, the workshop replay and a while of random input in every
# scene. Everything runs from one clang build with ASan and UBSan whose libraries carry coverage
# feedback (-DBLACKLIGHT_FUZZ=ON): scripts/test.sh hands over its own build folder, otherwise
# build/fuzz is configured and only the fuzz targets and the program are built.
#
#   scripts/fuzz.sh [SECONDS]        run every target SECONDS (default 15), then the program runs
#   scripts/fuzz.sh --build-only     build, check the refusal inputs only
#
# Environment: FUZZ_BUILD_DIR (the build folder, default build/fuzz), FUZZ_JOBS (runs at once,
# default nproc), FUZZ_CORPUS (where the grown corpora go, default FOLDER/corpus),
# PROGRAM_RANDOM_SECONDS (game time of each scene's random run, default 300).
# Each target starts from the checked-in seeds (fuzz/seeds/TARGET plus the game's own files) and
# fails on the first crash, leak, timeout or memory blow-up; the input is left in the build folder.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=15
build_only=0
case "${1:-}" in
  --build-only) build_only=1 ;;
  "") ;;
  *) seconds="$1" ;;
esac
run_jobs="${FUZZ_JOBS:-$(nproc)}"
folder="${FUZZ_BUILD_DIR:-build/fuzz}"
corpus_root="${FUZZ_CORPUS:-$folder/corpus}"
random_seconds="${PROGRAM_RANDOM_SECONDS:-300}"
targets=(fuzz_scene fuzz_replay fuzz_settings fuzz_animation fuzz_video fuzz_sound fuzz_captions fuzz_gltf fuzz_material)
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

mkdir -p "$folder"
if ! grep -q '^BLACKLIGHT_FUZZ:BOOL=ON' "$folder/CMakeCache.txt" 2>/dev/null; then
  echo "=== $folder: configure (clang, ASan + UBSan, coverage feedback)"
  generator=()
  command -v ninja >/dev/null && [ ! -f "$folder/CMakeCache.txt" ] && generator=(-G Ninja)
  if ! cmake "${generator[@]}" -S . -B "$folder" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
        -DBLACKLIGHT_FUZZ=ON -DBLACKLIGHT_UNITY_BUILD=ON -DBLACKLIGHT_SANITIZE_O1=ON -DBLACKLIGHT_TESTS=OFF \
        -DBLACKLIGHT_BENCH=OFF >"$folder/configure.log" 2>&1; then
    cat "$folder/configure.log"
    echo "=== $folder: FUZZ CONFIGURE FAILED"
    exit 1
  fi
fi
echo "=== $folder: build the fuzz targets and the program"
if ! cmake --build "$folder" -j"$(nproc)" --target "${targets[@]}" blacklight; then
  echo "=== $folder: FUZZ BUILD FAILED"
  exit 1
fi
program="$folder/app/blacklight"

# The game's files each target reads, and the hand-made seeds beside the targets.
seeds_of() {
  case "$1" in
    fuzz_scene) echo assets/scenes assets/templates fuzz/seeds/scene ;;
    fuzz_replay) echo assets/replays fuzz/seeds/replay ;;
    fuzz_settings) echo fuzz/seeds/settings ;;
    fuzz_animation) echo assets/animation fuzz/seeds/animation ;;
    fuzz_video) echo assets/video fuzz/seeds/video ;;
    fuzz_sound) echo assets/audio fuzz/seeds/sound ;;
    fuzz_captions) echo fuzz/seeds/captions ;;
    fuzz_gltf) for d in assets/models fuzz/seeds/gltf; do [ -d "$d" ] && echo "$d"; done ;;
    fuzz_material) echo assets/materials fuzz/seeds/material ;;
  esac
}

# Limits every run shares: inputs up to 64 KiB, 2 GB of memory, 10 s per input.
common=(-max_len=65536 -rss_limit_mb=2048 -timeout=10 -malloc_limit_mb=2048 -print_final_stats=1)

# Inputs past the loaders' bounds (10,000-deep nesting, a 16 MB string) must be refused at once,
# not recursed into; each target runs them once as plain inputs. A scene file may hold a 16 MB
# name, so that one is followed by a fault, which the scene loader must name after one read of
# the file (a few seconds in the unoptimised sanitizer build, twice per input: as a scene and a
# template). Any step of the loader that were quadratic in the string's length would not end.
hostile="$folder/hostile"
mkdir -p "$hostile"
repeat() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
big() { head -c $((16 << 20)) /dev/zero | tr '\0' x; }
{ repeat '[' 10000; repeat ']' 10000; } >"$hostile/deep-list"
{ printf '{"objects":['; repeat '{"name":"a","children":[' 10000; repeat ']}' 10000; printf ']}'; } >"$hostile/deep-scene"
{ repeat '{"a":' 10000; printf 1; repeat '}' 10000; } >"$hostile/deep-object"
{ printf '{"objects":[{"name":"'; big; printf '","nmae":1}]}'; } >"$hostile/long-string"
{ printf '{"'; big; printf '":1}'; } >"$hostile/long-key"
{ printf '{"t":0,"hand":"'; big; printf '"}\n'; } >"$hostile/long-line"
status=0
hostile_one() {
  local target="$1"
  if ! BLACKLIGHT_FUZZ_EXPECT_REFUSAL=1 "$folder/fuzz/$target" -rss_limit_mb=2048 -timeout=60 -max_len=$((64 << 20)) "$hostile"/* \
        >"$folder/$target.hostile.log" 2>&1; then
    tail -n 40 "$folder/$target.hostile.log"
    echo "=== $target: FAILED ON A HOSTILE INPUT"
    return 1
  fi
  echo "=== $target: hostile inputs refused"
}

run_one() {
  local target="$1"
  local corpus="$corpus_root/$target"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$folder/fuzz/$target" "${common[@]}" -max_total_time="$seconds" -artifact_prefix="$folder/$target-" \
    "$corpus" $(seeds_of "$target") >"$folder/$target.log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ]; then
    tail -n 60 "$folder/$target.log"
    echo "=== $target: FAILED (exit $rc; the input is in $folder/$target-*)"
  else
    echo "=== $target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$folder/$target.log" | tail -1 | awk '{print $2}') runs in ${seconds} s, no fault"
  fi
  return $rc
}

# The program itself under the sanitizers, headless, each run on a settings file of its own:
# the whole story (it must reach its Quit), the workshop replay, and random input in every scene.
# A sanitizer report ends the program with a non-zero exit; an error message in its log fails
# the run too.
runs="$folder/program-runs"
rm -rf "$runs"
mkdir -p "$runs"
program_run() {
  local name="$1"
  shift
  "$program" --headless --prefs "$runs/$name.prefs.json" --trace "$runs/$name.trace.jsonl" "$@" \
    >"$runs/$name.out" 2>"$runs/$name.err"
  local rc=$?
  local verdict=""
  [ $rc -ne 0 ] && verdict="exit $rc"
  [ -z "$verdict" ] && grep -q '^\[error\]\|^blacklight:' "$runs/$name.err" && verdict="an error in its log"
  [ -z "$verdict" ] && [ "$name" = story ] && ! grep -q 'Quit: the program ends' "$runs/$name.out" &&
    verdict="the story did not reach its Quit"
  if [ -n "$verdict" ]; then
    tail -n 60 "$runs/$name.err"
    echo "=== program $name: FAILED ($verdict; its output is in $runs)"
    return 1
  fi
  echo "=== program $name: $(grep -o 'Run finished after .*' "$runs/$name.err" | tail -1), clean"
}

# Every part runs in one pool of FUZZ_JOBS processes, the longest first, so that no core waits
# for the last part of a phase. A fuzz target's run is timed by the clock, so the pool never runs
# more parts than cores: each target gets a whole core for its SECONDS. The parts do not depend
# on one another (the hostile inputs, the corpora and the program's runs use files of their own).
work=()
add() { work+=("$*"); }
# The scene loader's 16 MB string is the longest single part in the unoptimised build.
add hostile_one fuzz_scene
if [ "$build_only" -eq 0 ]; then
  scenes=()
  for scene in assets/scenes/*.json; do
    scenes+=("$(basename "$scene" .json)")
  done
  # The busier scenes first: their random runs take longest.
  for scene in Workshop EscapeRoom; do
    [[ " ${scenes[*]} " == *" $scene "* ]] && add program_run "random-$scene" --scene "$scene" --random-input 1 --seconds "$random_seconds"
  done
  add program_run workshop --scene Workshop --replay assets/replays/workshop.jsonl --seconds 78 --clock-time 10:09:30
  for scene in "${scenes[@]}"; do
    [ "$scene" = Workshop ] || [ "$scene" = EscapeRoom ] ||
      add program_run "random-$scene" --scene "$scene" --random-input 1 --seconds "$random_seconds"
  done
  add program_run story --beats --replay assets/replays/full-story.jsonl --seconds 70
fi
for target in "${targets[@]}"; do
  [ "$target" = fuzz_scene ] || add hostile_one "$target"
done
if [ "$build_only" -eq 0 ]; then
  for target in "${targets[@]}"; do
    add run_one "$target"
  done
fi

running=0
for part in "${work[@]}"; do
  if [ "$running" -ge "$run_jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  # shellcheck disable=SC2086
  $part &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
rm -rf "$hostile"
[ $status -ne 0 ] && echo "=== fuzz step: FAILED"
exit $status
