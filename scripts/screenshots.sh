#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) from the game's own window runs:
# each is `blacklight --screenshot` at a fixed frame time, driven by a replay where the player
# has to act, then halved to 640 x 360 so that the pictures stay small in the repository. Needs a
# display; without one it runs itself under xvfb-run (Mesa's software rasteriser). Builds the
# program first (Release, in build/release) unless $BLACKLIGHT_PROGRAM names one.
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
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Halves a PNG (8-bit RGB or RGBA, as the program writes them) by averaging each 2 x 2 block,
# and writes it as RGB: the game's frames have no transparency worth keeping.
halve() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat = 8, b""
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    chunk = data[at + 8:at + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
        if depth != 8 or colour not in (2, 6):
            sys.exit(f"{sys.argv[1]}: only 8-bit RGB or RGBA pictures can be halved")
    elif kind == b"IDAT":
        idat += chunk
    at += 12 + length
raw, step = zlib.decompress(idat), 4 if colour == 6 else 3
stride, rows, previous, offset = width * step, [], bytearray(width * step), 0
for _ in range(height):
    kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
    offset += 1 + stride
    for x in range(stride):
        a = line[x - step] if x >= step else 0
        b = previous[x]
        c = previous[x - step] if x >= step else 0
        if kind == 1: line[x] = (line[x] + a) & 255
        elif kind == 2: line[x] = (line[x] + b) & 255
        elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    previous = line
half_width, half_height, packed = width // 2, height // 2, bytearray()
for y in range(half_height):
    top, bottom = rows[2 * y], rows[2 * y + 1]
    packed.append(0)
    for x in range(half_width):
        i, j = 2 * x * step, (2 * x + 1) * step
        for channel in range(3):
            packed.append((top[i + channel] + top[j + channel] + bottom[i + channel] + bottom[j + channel] + 2) // 4)
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
with open(sys.argv[2], "wb") as file:
    file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", half_width, half_height, 8, 2, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(packed), 9)) + chunk(b"IEND", b""))
PY
}

shoot() {
  local name="$1"
  shift
  echo "=== $out/$name.png"
  "$program" --prefs "$work/prefs.json" --fixed-dt 0.02 --screenshot "$work/$name.png" "$@" 2>&1 |
    grep -v -e '^ALSA lib' -e '^AL lib' -e '^\[info\]' -e 'no audio output device' || true
  [ -s "$work/$name.png" ] || { echo "no $name.png was written"; exit 1; }
  halve "$work/$name.png" "$out/$name.png"
}

# The main menu as the game starts, with the simulator's first-frame hint.
shoot menu --scene MainMenu --frames 40
# The intro crawl after Play (the menu replay goes through the settings first).
shoot intro --scene MainMenu --replay assets/replays/menu.jsonl --seconds 9
# The escape room as the player wakes in it: the door, the bulb, the desk with the torch.
shoot room --scene EscapeRoom --frames 20
# After picking up the UV torch from the desk, switching it on and turning to the east wall:
# the writing shows where the beam falls.
shoot room-under-the-torch --scene EscapeRoom --replay "$out/torch.jsonl" --seconds 3.5
# The scares: the torch finds the smear on the ceiling and the creature crawling there, then the
# figure that stands behind the player once the note is read.
shoot ceiling-monster --scene EscapeRoom --replay assets/replays/scares.jsonl --seconds 4.8
shoot behind-you --scene EscapeRoom --replay assets/replays/scares.jsonl --seconds 11.4
# The key picked up from the desk: the lightning through the window lights the figure outside.
shoot lightning --scene EscapeRoom --replay "$out/ending.jsonl" --seconds 15.8
# The ending: the scares, then the key from the desk into the lock and turned; the door opens on
# someone in the hall, something out of the dark drags them off, and the logo closes the game.
shoot ending-door --scene EscapeRoom --replay "$out/ending.jsonl" --seconds 22.5
shoot ending-drag --scene EscapeRoom --replay "$out/ending.jsonl" --seconds 25.4
shoot ending-logo --scene EscapeRoom --replay "$out/ending.jsonl" --seconds 31
