#!/usr/bin/env bash
# Times the UV torch lighting 100 surfaces (one frame: a line cast per surface in the beam, the
# surfaces' eased reveal levels written into their materials) in our engine and the same frame
# logic in GDScript run headless by Godot 3, and prints both and their ratio. Installs Debian's
# godot3-server when it is missing (about 64 MB); builds the Release benchmarks in build/bench.
set -euo pipefail
cd "$(dirname "$0")/.."

bash ./scripts/install-deps.sh
if ! command -v godot3-server > /dev/null; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends godot3-server
fi
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBLACKLIGHT_TESTS=OFF > /dev/null
cmake --build build/bench -j"$(nproc)" --target blacklight_bench > /dev/null
# Godot writes its own log files beside a script run without a project; they stay untracked.

ours=$(./build/bench/bench/blacklight_bench --benchmark_filter='BM_FrameWithUVTorchOn/100$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json |
  python3 -c 'import json,sys; print(int(next(b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"] if b["name"].endswith("_median"))))')
best=""
for run in 1 2 3; do
  ns=$( (cd bench/godot && godot3-server --no-window -s uv_torch_frame.gd 2> /dev/null) | sed -n 's/^godot_ns_per_frame=//p' | tail -1)
  if [ -z "$best" ] || [ "$ns" -lt "$best" ]; then best=$ns; fi
done
echo "ours:  ${ours} ns per frame (median of 5)"
echo "godot: ${best} ns per frame (best of 3)"
python3 -c "print(f'ratio: godot / ours = {${best} / ${ours}:.1f}')"
