#!/usr/bin/env bash
# Makes the short test clips in assets/video/ from the ffmpeg program's built-in test sources.
# The files are committed, so a build or a run never needs ffmpeg; run this only to change a clip.
# Needs: ffmpeg (the program; the engine itself reads the files through libavformat).
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/assets/video"
mkdir -p "$out"
command -v ffmpeg >/dev/null || { echo "make-videos: ffmpeg is not installed" >&2; exit 1; }

# -bitexact and a fixed encoder seed keep the files the same from run to run.
ffmpeg_() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# A colour-bar test pattern with a moving counter: 2 s, 160x120, 24 frames per second, VP8.
ffmpeg_ -f lavfi -i testsrc=duration=2:size=160x120:rate=24 -c:v libvpx -fflags +bitexact \
  "$out/test-pattern.webm"
# A colour sweep for a second screen or a second clip in a list: 3 s, 30 frames per second.
ffmpeg_ -f lavfi -i testsrc2=duration=3:size=160x120:rate=30 -c:v libvpx -fflags +bitexact \
  "$out/colour-sweep.webm"

ls -l "$out"
