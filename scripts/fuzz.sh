#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz (only the libraries they need, -O1, ASan
# and UBSan) and runs each on its seed corpus for a while.
#
#   scripts/fuzz.sh [SECONDS]        run every target SECONDS (default 15), all at once
#   scripts/fuzz.sh --build-only     build the targets and check the refusal inputs only
#
# Environment: FUZZ_JOBS (targets run at once, default 4), FUZZ_BUILD_JOBS (default nproc, at
# most 4), FUZZ_CORPUS (where the grown corpora go, default build/fuzz/corpus).
# Each run starts from the checked-in seeds (fuzz/seeds/TARGET plus the game's own files) and
# fails on the first crash, leak, timeout or memory blow-up; the input is left in build/fuzz.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=15
build_only=0
case "${1:-}" in
  --build-only) build_only=1 ;;
  "") ;;
  *) seconds="$1" ;;
esac
build_jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
[ "$build_jobs" -gt 4 ] && build_jobs=4
run_jobs="${FUZZ_JOBS:-4}"
folder=build/fuzz
corpus_root="${FUZZ_CORPUS:-$folder/corpus}"
targets=(fuzz_scene fuzz_replay fuzz_settings fuzz_animation fuzz_video fuzz_sound fuzz_captions)

mkdir -p "$folder"
echo "=== $folder: configure and build the fuzz targets (clang, -O1, ASan + UBSan)"
if ! cmake -S fuzz -B "$folder" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz \
      -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" >"$folder/configure.log" 2>&1 ||
   ! cmake --build "$folder" -j"$build_jobs" --target "${targets[@]}"; then
  cat "$folder/configure.log" 2>/dev/null
  echo "=== $folder: FUZZ BUILD FAILED"
  exit 1
fi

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
  esac
}

# Limits every run shares: inputs up to 64 KiB, 2 GB of memory, 10 s per input.
common=(-max_len=65536 -rss_limit_mb=2048 -timeout=10 -malloc_limit_mb=2048 -print_final_stats=1)

# Inputs past the loaders' bounds (10,000-deep nesting, a 50 MB string) must be refused at once,
# not recursed into; each target runs them once as plain inputs. A scene file may hold a 50 MB
# name, so that one is followed by a fault, which the scene loader must name after one read of
# the file (about 8 s for 50 MB with the sanitizers, twice per input: as a scene and a template).
hostile="$folder/hostile"
mkdir -p "$hostile"
repeat() { local i; for ((i = 0; i < $2; i++)); do printf '%s' "$1"; done; }
big() { head -c $((50 << 20)) /dev/zero | tr '\0' x; }
{ repeat '[' 10000; repeat ']' 10000; } >"$hostile/deep-list"
{ printf '{"objects":['; repeat '{"name":"a","children":[' 10000; repeat ']}' 10000; printf ']}'; } >"$hostile/deep-scene"
{ repeat '{"a":' 10000; printf 1; repeat '}' 10000; } >"$hostile/deep-object"
{ printf '{"objects":[{"name":"'; big; printf '","nmae":1}]}'; } >"$hostile/long-string"
{ printf '{"'; big; printf '":1}'; } >"$hostile/long-key"
{ printf '{"t":0,"hand":"'; big; printf '"}\n'; } >"$hostile/long-line"
status=0
for target in "${targets[@]}"; do
  echo "=== $target: hostile inputs"
  if ! BLACKLIGHT_FUZZ_EXPECT_REFUSAL=1 "$folder/$target" -rss_limit_mb=2048 -timeout=60 -max_len=$((64 << 20)) "$hostile"/* \
        >"$folder/$target.hostile.log" 2>&1; then
    tail -n 40 "$folder/$target.hostile.log"
    echo "=== $target: FAILED ON A HOSTILE INPUT"
    status=1
  fi
done
rm -rf "$hostile"
[ "$build_only" -eq 1 ] && exit "$status"
[ "$status" -ne 0 ] && exit "$status"

run_one() {
  local target="$1"
  local corpus="$corpus_root/$target"
  mkdir -p "$corpus"
  # shellcheck disable=SC2046
  "$folder/$target" "${common[@]}" -max_total_time="$seconds" -artifact_prefix="$folder/$target-" \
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

pids=()
names=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  names+=("$target")
  if [ ${#pids[@]} -ge "$run_jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[ $status -ne 0 ] && echo "=== fuzzing: FAILED"
exit $status
