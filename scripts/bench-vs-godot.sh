#!/usr/bin/env bash
# The UV torch lighting 100 surfaces, in our engine and in Godot 3 (Debian's godot3-server, run
# headless; installed when missing, about 64 MB), with the same scene, the same work and the same
# statistic on both sides, and their ratio.
#
# The scene, on both sides: a torch at (0, 1.2, 0) looking along +z, a 35 degree half-angle, 100
# surfaces 5 cm across, each with a box collider 5 cm x 5 cm x 5 mm and its own material, spread
# over a disc 1.5 m across 3 m ahead (ours: bench/UVLightBench.cpp, BM_FrameWithUVTorchOn/100;
# Godot's: bench/godot/uv_torch_frame.gd).
# The work of each frame, on both sides: one physics step at 72 Hz; for every surface the cone
# test and, inside the cone, one ray from the lens stopping 0.1 m short of the surface (a collider
# met before that shadows it; ours casts them as one fan, Godot one intersect_ray each), its
# strength handed to the surface as the target level; each level eases towards its target and
# the four material parameters (reveal, visible-only-under-UV, glow colour, glow strength) are
# written in the frames where it moved. Both are measured once the levels have settled, so in
# the timed frames neither side writes parameters. (Godot's script compares every level with its
# target each frame; ours compares each target the torch hands a surface with the one it had, and a
# settled surface stays off the late-update walk until its target changes.)
# What is timed, on both sides: whole frames of the engine, wall time, one process per run: ours
# World::Step (input, updates, physics step, interaction, late updates, the render frame for the
# none device), Godot's main-loop iterations under --fixed-fps 72 (its physics step and its idle
# step, the script's work in the idle step), from one frame to the one 5,000 later.
# The statistic: RUNS (default 5) runs of each side, alternating ours then Godot's, pinned to the
# same core (CPU, default 2); the median of each side's per-frame means; the ratio Godot / ours.
# Usage: scripts/bench-vs-godot.sh [RUNS] [CPU]. Builds the Release benchmarks in build/bench (or
# in $BLACKLIGHT_BENCH_BUILD).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
cpu="${2:-2}"
build="${BLACKLIGHT_BENCH_BUILD:-build/bench}"

bash ./scripts/install-deps.sh
if ! command -v godot3-server > /dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends godot3-server
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"$(nproc)" --target blacklight_bench > /dev/null
# Godot writes its own log files beside a script run without a project; they stay untracked.

ours=()
godot=()
for ((run = 1; run <= runs; ++run)); do
  ns=$(taskset -c "$cpu" "$build/bench/blacklight_bench" --benchmark_filter='BM_FrameWithUVTorchOn/100$' \
    --benchmark_format=json 2> /dev/null |
    python3 -c 'import json,sys; print(int(json.load(sys.stdin)["benchmarks"][0]["real_time"]))')
  ours+=("$ns")
  ns=$( (cd bench/godot && taskset -c "$cpu" godot3-server --no-window --fixed-fps 72 -s uv_torch_frame.gd 2> /dev/null) |
    sed -n 's/^godot_ns_per_frame=//p' | tail -1)
  if [ -z "$ns" ]; then
    echo "bench-vs-godot: Godot's run $run printed no time" >&2
    exit 1
  fi
  godot+=("$ns")
  echo "run $run: ours ${ours[-1]} ns, godot ${godot[-1]} ns per frame"
done
python3 - "${ours[*]}" "${godot[*]}" "$runs" "$cpu" << 'PY'
import statistics, sys
ours = [int(x) for x in sys.argv[1].split()]
godot = [int(x) for x in sys.argv[2].split()]
o, g = statistics.median(ours), statistics.median(godot)
print(f"ours:  {o:.0f} ns per frame (median of {sys.argv[3]} runs, core {sys.argv[4]})")
print(f"godot: {g:.0f} ns per frame (median of {sys.argv[3]} runs, core {sys.argv[4]})")
print(f"ratio: godot / ours = {g / o:.1f}")
PY
