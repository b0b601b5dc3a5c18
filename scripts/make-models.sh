#!/usr/bin/env bash
# Regenerates the models in assets/models/ with Blender, headless: each script under
# scripts/models/ builds one family by code, bakes its procedural materials to PNG textures
# (embedded in the .glb files) and exports glTF 2.0 binaries; then scripts/check-models.py reads
# every file back. Previews of each model go to build/model-previews/ (not committed) and, joined,
# to docs/images/models.png.
#
#   scripts/make-models.sh             all families
#   scripts/make-models.sh characters  one family (room, furniture, props, characters, hands)
#
# Needs Blender 3.4 and python3-numpy (scripts/install-art-tools.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command -v blender >/dev/null || { echo "make-models: blender is not installed (scripts/install-art-tools.sh)" >&2; exit 1; }
families=("$@")
[ ${#families[@]} -eq 0 ] && families=(room furniture props characters hands)
mkdir -p "$root/build"
for family in "${families[@]}"; do
  log="$root/build/make-models-$family.log"
  script="$root/scripts/models/$family.py"
  [ -f "$script" ] || { echo "make-models: no $script" >&2; exit 1; }
  echo "make-models: $family"
  # --python-exit-code makes a Python error fail the run rather than just end Blender
  if ! blender -b --factory-startup --python-exit-code 1 --python "$script" >"$log" 2>&1; then
    echo "make-models: $family failed; see $log" >&2
    grep -A12 "Traceback" "$log" | tail -20 >&2 || true
    exit 1
  fi
  grep "ceiling check" "$log" | tail -1 || true
done
# one picture of every preview rendered so far, for the README
blender -b --factory-startup --python-exit-code 1 --python "$root/scripts/models/contact_sheet.py" \
  >"$root/build/make-models-contact-sheet.log" 2>&1 || echo "make-models: no contact sheet" >&2
python3 "$root/scripts/check-models.py" "$root/assets/models"
