#!/usr/bin/env bash
# Regenerates the textures in assets/textures/ that are drawn by code rather than baked with a
# model: the UV marks of the room (scripts/textures/uv_marks.py: handwriting from Debian's
# DejaVu font, hand prints, scratches, the ceiling smear). Needs python3 and fonts-dejavu-core
# only; the same run gives the same files, which are committed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
python3 "$root/scripts/textures/uv_marks.py" "$root/assets/textures"
ls -l "$root/assets/textures"/uv-*.png
