#!/usr/bin/env python3
"""Draws the room's UV marks into PNG textures (assets/textures/uv-*.png).

Each texture is white ink on nothing: the colour is a pale tint and the alpha carries the ink, so
the reveal shader shows the mark's shape wherever the torch's beam falls. What is drawn:

  uv-look-up.png         "LOOK UP" in finger-drawn capitals, with an arrow, on the east wall
                         (the first scare waits on the ceiling above it)
  uv-dont-turn.png       "DON'T TURN AROUND" between two hand prints, on the south wall
                         (the second scare stands behind the player who reads the note)
  uv-desk-arrow.png      an arrow smeared across the desk, pointing at the note's wall
  uv-ceiling-smear.png   the crawler's trail on the ceiling: drag streaks and claw scratches
  uv-hand-print.png      a hand print dragged down the wall above the note, with scratches

Letters come from Debian's DejaVu Sans Bold (fonts-dejavu-core): this script reads the font's
TrueType outlines itself, and jitters, slants and roughens every glyph so that it reads as
written by hand. Only the Python standard library is used (struct, zlib), so the textures can be
made anywhere; the same seed gives the same bytes.

    python3 scripts/textures/uv_marks.py [OUTPUT_FOLDER]     (default: assets/textures)
"""

import math
import os
import random
import struct
import sys
import zlib

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# Coverage is found on a grid this many times finer than the texture, then averaged: antialiasing.
SUPERSAMPLE = 3


# --- TrueType outlines --------------------------------------------------------------------------

class Font:
    """The glyph outlines of a TrueType font: contours of (x, y) points in font units, y up."""

    def __init__(self, path):
        data = open(path, "rb").read()
        self.data = data
        count = struct.unpack(">H", data[4:6])[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            self.tables[tag.decode("latin-1")] = (offset, length)
        head = self.tables["head"][0]
        self.units = struct.unpack(">H", data[head + 18:head + 20])[0]
        long_offsets = struct.unpack(">h", data[head + 50:head + 52])[0] == 1
        glyphs = struct.unpack(">H", data[self.tables["maxp"][0] + 4:self.tables["maxp"][0] + 6])[0]
        loca = self.tables["loca"][0]
        if long_offsets:
            self.loca = struct.unpack(">%dI" % (glyphs + 1), data[loca:loca + 4 * (glyphs + 1)])
        else:
            self.loca = [2 * v for v in struct.unpack(">%dH" % (glyphs + 1), data[loca:loca + 2 * (glyphs + 1)])]
        metrics = struct.unpack(">H", data[self.tables["hhea"][0] + 34:self.tables["hhea"][0] + 36])[0]
        hmtx = self.tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self._read_cmap()

    def _read_cmap(self):
        data, base = self.data, self.tables["cmap"][0]
        count = struct.unpack(">H", data[base + 2:base + 4])[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
            at = base + offset
            if platform == 3 and encoding == 1 and struct.unpack(">H", data[at:at + 2])[0] == 4:
                segments = struct.unpack(">H", data[at + 6:at + 8])[0] // 2
                ends = struct.unpack(">%dH" % segments, data[at + 14:at + 14 + 2 * segments])
                starts_at = at + 16 + 2 * segments
                starts = struct.unpack(">%dH" % segments, data[starts_at:starts_at + 2 * segments])
                deltas = struct.unpack(">%dh" % segments, data[starts_at + 2 * segments:starts_at + 4 * segments])
                ranges_at = starts_at + 4 * segments
                ranges = struct.unpack(">%dH" % segments, data[ranges_at:ranges_at + 2 * segments])
                table = {}
                for s in range(segments):
                    for code in range(starts[s], min(ends[s], 0x7f) + 1):
                        if ranges[s] == 0:
                            table[code] = (code + deltas[s]) & 0xFFFF
                        else:
                            where = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                            glyph = struct.unpack(">H", data[where:where + 2])[0]
                            table[code] = (glyph + deltas[s]) & 0xFFFF if glyph else 0
                return table
        raise SystemExit(FONT + ": no Unicode character map")

    def advance(self, char):
        glyph = self.cmap.get(ord(char), 0)
        return self.advances[min(glyph, len(self.advances) - 1)]

    def contours(self, char):
        """The glyph's contours, each a list of (x, y, on_curve) points."""
        glyph = self.cmap.get(ord(char), 0)
        data = self.data
        start = self.tables["glyf"][0] + self.loca[glyph]
        if self.loca[glyph + 1] == self.loca[glyph]:
            return []
        contours_count = struct.unpack(">h", data[start:start + 2])[0]
        if contours_count < 0:
            raise SystemExit("composite glyph for %r: write the text in plain letters" % char)
        at = start + 10
        ends = struct.unpack(">%dH" % contours_count, data[at:at + 2 * contours_count])
        at += 2 * contours_count
        at += 2 + struct.unpack(">H", data[at:at + 2])[0]  # skip the hinting instructions
        points = ends[-1] + 1
        flags = []
        while len(flags) < points:
            flag = data[at]
            at += 1
            flags.append(flag)
            if flag & 8:
                flags.extend([flag] * data[at])
                at += 1
        coordinates = []
        for short_bit, same_bit in ((2, 16), (4, 32)):
            value, values = 0, []
            for flag in flags:
                if flag & short_bit:
                    step = data[at]
                    at += 1
                    value += step if flag & same_bit else -step
                elif not flag & same_bit:
                    value += struct.unpack(">h", data[at:at + 2])[0]
                    at += 2
                values.append(value)
            coordinates.append(values)
        result, first = [], 0
        for end in ends:
            result.append([(coordinates[0][i], coordinates[1][i], bool(flags[i] & 1))
                           for i in range(first, end + 1)])
            first = end + 1
        return result


def flatten(contour, steps=6):
    """A TrueType contour (quadratic splines; two off-curve points in a row imply an on-curve one
    half-way between them) as a polygon."""
    points = []
    for i, (x, y, on) in enumerate(contour):
        px, py, pon = contour[i - 1]
        if not on and not pon:
            points.append(((x + px) / 2, (y + py) / 2, True))
        points.append((x, y, on))
    while not points[0][2]:
        points.append(points.pop(0))
    polygon = []
    i, count = 0, len(points)
    while i < count:
        start = points[i]
        following = points[(i + 1) % count]
        if following[2]:
            polygon.append(start[:2])
            i += 1
            continue
        end = points[(i + 2) % count]
        for s in range(steps):
            t = s / steps
            a, b, c = (1 - t) ** 2, 2 * t * (1 - t), t * t
            polygon.append((a * start[0] + b * following[0] + c * end[0], a * start[1] + b * following[1] + c * end[1]))
        i += 2
    return polygon


# --- A coverage canvas --------------------------------------------------------------------------

class Canvas:
    """An ink mask, SUPERSAMPLE times finer than the texture; shapes are in texture pixels (x
    right, y down), each filled by the non-zero rule at an opacity (`value`, 1..255) that
    replaces what is under it, so thin washes go down first and full ink over them."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.w, self.h = width * SUPERSAMPLE, height * SUPERSAMPLE
        self.rows = [bytearray(self.w) for _ in range(self.h)]

    def polygons(self, polygons, value=255):
        edges = []
        for polygon in polygons:
            for i in range(len(polygon)):
                (x0, y0), (x1, y1) = polygon[i], polygon[(i + 1) % len(polygon)]
                if y0 == y1:
                    continue
                edges.append((x0 * SUPERSAMPLE, y0 * SUPERSAMPLE, x1 * SUPERSAMPLE, y1 * SUPERSAMPLE))
        if not edges:
            return
        top = max(0, int(min(min(e[1], e[3]) for e in edges)))
        bottom = min(self.h - 1, int(max(max(e[1], e[3]) for e in edges)) + 1)
        fill = bytes([value]) * self.w
        for row in range(top, bottom + 1):
            y = row + 0.5
            crossings = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= y < y1) or (y1 <= y < y0):
                    crossings.append((x0 + (y - y0) * (x1 - x0) / (y1 - y0), 1 if y1 > y0 else -1))
            crossings.sort()
            winding = 0
            line = self.rows[row]
            for k in range(len(crossings) - 1):
                winding += crossings[k][1]
                if winding != 0:
                    a = max(0, int(crossings[k][0] + 0.5))
                    b = min(self.w, int(crossings[k + 1][0] + 0.5))
                    if b > a:
                        line[a:b] = fill[:b - a]

    def stroke(self, points, width_at, value=255):
        """A brush stroke along `points`, `width_at(t)` wide at fraction t of its length: a quad
        per segment and a disc at every point, so that joints and ends are round."""
        total = sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1)) or 1.0
        walked = 0.0
        shapes = []
        for i in range(len(points)):
            if i:
                walked += math.dist(points[i - 1], points[i])
            r = width_at(walked / total) / 2
            shapes.append(disc(points[i], r))
            if i + 1 < len(points):
                (x0, y0), (x1, y1) = points[i], points[i + 1]
                r1 = width_at((walked + math.dist(points[i], points[i + 1])) / total) / 2
                length = math.dist(points[i], points[i + 1]) or 1.0
                nx, ny = -(y1 - y0) / length, (x1 - x0) / length
                shapes.append([(x0 + nx * r, y0 + ny * r), (x1 + nx * r1, y1 + ny * r1),
                               (x1 - nx * r1, y1 - ny * r1), (x0 - nx * r, y0 - ny * r)])
        for shape in shapes:
            self.polygons([shape], value)

    def coverage(self):
        """Ink 0..1 per texture pixel, rows top first."""
        s = SUPERSAMPLE
        result = []
        for y in range(self.height):
            sums = [0] * self.width
            for row in self.rows[y * s:(y + 1) * s]:
                for x in range(self.width):
                    sums[x] += sum(row[x * s:(x + 1) * s])
            result.append([v / (s * s * 255) for v in sums])
        return result


def disc(centre, radius, sides=14):
    return [(centre[0] + radius * math.cos(2 * math.pi * k / sides),
             centre[1] + radius * math.sin(2 * math.pi * k / sides)) for k in range(sides)]


# --- Noise and ink ------------------------------------------------------------------------------

class Noise:
    """Smooth value noise on a lattice of `cell` pixels, in 0..1."""

    def __init__(self, rng, cell):
        self.cell = cell
        self.table = [rng.random() for _ in range(256 * 256)]

    def at(self, x, y):
        gx, gy = x / self.cell, y / self.cell
        ix, iy = int(math.floor(gx)), int(math.floor(gy))
        fx, fy = gx - ix, gy - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        t = self.table

        def v(a, b):
            return t[(a & 255) * 256 + (b & 255)]
        top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * fx
        bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * fx
        return top + (bottom - top) * fy


def ink(coverage, rng, tint, patchiness=0.45, grain=0.25):
    """RGBA rows from coverage: the tint in rgb, the ink in alpha, thinned in patches (a finger
    lays ink unevenly) and grained."""
    broad, fine = Noise(rng, 23.0), Noise(rng, 3.0)
    rows = []
    for y, line in enumerate(coverage):
        out = bytearray()
        for x, c in enumerate(line):
            if c <= 0.0:
                out += bytes((tint[0], tint[1], tint[2], 0))
                continue
            thickness = 1.0 - patchiness * broad.at(x, y) - grain * fine.at(x, y)
            alpha = max(0.0, min(1.0, c * (0.25 + thickness)))
            out += bytes((tint[0], tint[1], tint[2], int(alpha * 255 + 0.5)))
        rows.append(out)
    return rows


def write_png(path, width, height, rows):
    """8-bit RGBA PNG, each row filtered with 'none'."""
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


# --- What is drawn ------------------------------------------------------------------------------

def handwriting(canvas, font, rng, text, left, right, baseline, height, slant=0.18, wobble=0.06, drips=True):
    """`text` in capitals at most `height` pixels tall, centred between `left` and `right` on
    `baseline` (smaller when it would not fit), each glyph turned, scaled and shifted a little,
    its outline roughened; ink runs down from some letters. Returns the right end."""
    width = sum(font.advance(char) for char in text) * 0.96
    height = min(height, (right - left) / width * 0.73 * font.units)
    scale = height / (0.73 * font.units)  # DejaVu's capitals stand 0.73 em
    x = (left + right) / 2 - width * scale / 2
    for char in text:
        advance = font.advance(char) * scale
        if char == " ":
            x += advance * rng.uniform(0.8, 1.1)
            continue
        turn = math.radians(rng.uniform(-7, 7))
        size = rng.uniform(0.9, 1.1)
        lift = rng.uniform(-wobble, wobble) * height
        cx = x + advance / 2
        polygons = []
        for contour in font.contours(char):
            polygon = []
            for fx, fy in flatten(contour):
                px = (fx * scale - advance / 2) * size + fy * scale * slant * size
                py = -fy * scale * size
                # the outline wavers as a finger does
                px += rng.uniform(-0.012, 0.012) * height
                py += rng.uniform(-0.012, 0.012) * height
                polygon.append((cx + px * math.cos(turn) - py * math.sin(turn),
                                baseline + lift + px * math.sin(turn) + py * math.cos(turn)))
            polygons.append(polygon)
        canvas.polygons(polygons)
        if drips and rng.random() < 0.45:
            # a run of ink from the letter's foot
            dx = cx + rng.uniform(-0.3, 0.3) * advance
            length = rng.uniform(0.15, 0.5) * height
            top = baseline + lift - 0.05 * height
            canvas.stroke([(dx, top), (dx + rng.uniform(-1, 1), top + length)],
                          lambda t, w=rng.uniform(0.05, 0.09) * height: w * (1 - 0.7 * t))
        x += advance * size * rng.uniform(0.92, 1.0)
    return x


def hand_print(canvas, rng, centre, size, angle, drag=0.0):
    """A left or right hand pressed flat (size: palm width in pixels), fingers up at `angle`
    degrees from straight up; `drag` pixels of smear below it, as if it slid down."""
    a = math.radians(angle)

    def place(px, py):
        return (centre[0] + px * math.cos(a) - py * math.sin(a), centre[1] + px * math.sin(a) + py * math.cos(a))
    palm = []
    for k in range(24):
        t = 2 * math.pi * k / 24
        r = 1.0 + rng.uniform(-0.05, 0.05)
        palm.append(place(0.5 * size * r * math.cos(t), 0.58 * size * r * math.sin(t)))
    canvas.polygons([palm])
    # four fingers fanned over the palm's top, the thumb off its side
    fingers = [(-0.36, 0.62, -10), (-0.12, 0.78, -3), (0.12, 0.74, 3), (0.35, 0.58, 10)]
    width = 0.21 * size
    for fx, length, lean in fingers:
        base = (fx * size, -0.45 * size)
        tip_angle = math.radians(lean + rng.uniform(-4, 4))
        tip = (base[0] + math.sin(tip_angle) * length * size, base[1] - math.cos(tip_angle) * length * size)
        mid = ((base[0] + tip[0]) / 2, (base[1] + tip[1]) / 2)
        canvas.stroke([place(*base), place(*mid), place(*tip)], lambda t: width * (1 - 0.15 * t))
    thumb = [(0.45 * size, 0.05 * size), (0.72 * size, -0.2 * size), (0.88 * size, -0.45 * size)]
    canvas.stroke([place(*p) for p in thumb], lambda t: width * 1.1 * (1 - 0.2 * t))
    if drag > 0:
        # the palm's heel and fingertips dragged down the wall: streaks that thin out
        for k in range(7):
            x = rng.uniform(-0.42, 0.42) * size
            start = place(x, 0.35 * size)
            end = place(x + rng.uniform(-3, 3), 0.35 * size + drag * rng.uniform(0.5, 1.0))
            canvas.stroke([start, end], lambda t, w=rng.uniform(0.04, 0.1) * size: w * (1 - 0.8 * t))


def claw_scratches(canvas, rng, start, direction, length, count=4, spacing=9.0, width=3.0, bend=0.12):
    """`count` parallel tapered scratches of `length` pixels from `start` along `direction`
    (degrees, 0 = right, 90 = down), curving a little."""
    a = math.radians(direction)
    dx, dy = math.cos(a), math.sin(a)
    nx, ny = -dy, dx
    for k in range(count):
        offset = (k - (count - 1) / 2) * spacing
        x0, y0 = start[0] + nx * offset + dx * rng.uniform(-0.1, 0.1) * length, start[1] + ny * offset
        reach = length * rng.uniform(0.8, 1.05)
        points = []
        for s in range(9):
            t = s / 8
            curve = bend * reach * math.sin(t * math.pi) * 0.5
            points.append((x0 + dx * reach * t + nx * curve, y0 + dy * reach * t + ny * curve))
        canvas.stroke(points, lambda t: width * (0.35 + 0.65 * math.sin(math.pi * min(1.0, t * 1.15))))


def arrow(canvas, rng, tail, head, width):
    """A finger-drawn arrow from `tail` to `head`: a wavering shaft and two barbs."""
    points = []
    for s in range(8):
        t = s / 7
        points.append((tail[0] + (head[0] - tail[0]) * t + rng.uniform(-0.02, 0.02) * width * 8,
                       tail[1] + (head[1] - tail[1]) * t + rng.uniform(-0.02, 0.02) * width * 8))
    points[-1] = head
    canvas.stroke(points, lambda t: width * (1.0 - 0.25 * t))
    back = math.atan2(tail[1] - head[1], tail[0] - head[0])
    barb = 4.0 * width
    for side in (-1, 1):
        b = back + side * math.radians(32 + rng.uniform(-5, 5))
        canvas.stroke([head, (head[0] + barb * math.cos(b), head[1] + barb * math.sin(b))],
                      lambda t: width * (1.0 - 0.4 * t))


def smear(canvas, rng, start, end, width, streaks=14, value=200):
    """A wide drag of something wet, a wash of `value` opacity: thin streaks side by side, each
    starting and stopping at its own place."""
    length = math.dist(start, end)
    dx, dy = (end[0] - start[0]) / length, (end[1] - start[1]) / length
    nx, ny = -dy, dx
    for k in range(streaks):
        offset = rng.uniform(-0.5, 0.5) * width
        t0, t1 = rng.uniform(0.0, 0.25), rng.uniform(0.6, 1.0)
        wave = rng.uniform(-0.06, 0.06) * width
        points = []
        for s in range(10):
            t = t0 + (t1 - t0) * s / 9
            bend = wave * math.sin(t * math.pi * 2)
            points.append((start[0] + dx * length * t + nx * (offset + bend),
                           start[1] + dy * length * t + ny * (offset + bend)))
        thickness = rng.uniform(0.02, 0.09) * width
        canvas.stroke(points, lambda t, w=thickness: w * (0.5 + 0.5 * math.sin(math.pi * t)),
                      int(value * rng.uniform(0.6, 1.0)))


# Ink tints: the rgb that the base colour multiplies; the reveal glow comes from the material.
WRITING_TINT = (236, 240, 255)
SMEAR_TINT = (225, 255, 250)


def make_look_up(font, folder):
    rng = random.Random(11)
    c = Canvas(768, 256)
    right = handwriting(c, font, rng, "LOOK UP", 30, 640, 180, 120)
    arrow(c, rng, (right + 50, 215), (right + 62, 30), 13)
    claw_scratches(c, rng, (70, 232), 4, 300, count=3, spacing=8, width=3.5)
    write_png(os.path.join(folder, "uv-look-up.png"), c.width, c.height, ink(c.coverage(), rng, WRITING_TINT))


def make_dont_turn(font, folder):
    rng = random.Random(23)
    c = Canvas(1024, 320)
    handwriting(c, font, rng, "DON'T TURN", 160, 850, 138, 96, slant=0.15)
    handwriting(c, font, rng, "AROUND", 240, 800, 270, 100, slant=0.2)
    hand_print(c, rng, (78, 150), 76, -14, drag=70)
    hand_print(c, rng, (950, 175), 70, 18, drag=40)
    write_png(os.path.join(folder, "uv-dont-turn.png"), c.width, c.height, ink(c.coverage(), rng, WRITING_TINT))


def make_desk_arrow(folder):
    rng = random.Random(5)
    c = Canvas(256, 128)
    # points up the texture, which lies towards the wall that the note hangs on
    smear(c, rng, (40, 122), (110, 40), 40, streaks=6)
    arrow(c, rng, (60, 112), (196, 34), 13)
    write_png(os.path.join(folder, "uv-desk-arrow.png"), c.width, c.height, ink(c.coverage(), rng, WRITING_TINT))


def make_ceiling_smear(folder):
    rng = random.Random(37)
    c = Canvas(512, 512)
    smear(c, rng, (50, 430), (480, 110), 170, streaks=18)
    hand_print(c, rng, (120, 370), 62, 55)
    claw_scratches(c, rng, (250, 300), -38, 200, count=4, spacing=13, width=5)
    claw_scratches(c, rng, (300, 80), 10, 130, count=3, spacing=10, width=3.5)
    hand_print(c, rng, (410, 380), 56, 120)
    write_png(os.path.join(folder, "uv-ceiling-smear.png"), c.width, c.height,
              ink(c.coverage(), rng, SMEAR_TINT, patchiness=0.55))


def make_hand_print(folder):
    rng = random.Random(41)
    c = Canvas(256, 256)
    hand_print(c, rng, (118, 100), 70, -8, drag=110)
    claw_scratches(c, rng, (200, 40), 95, 180, count=3, spacing=9, width=3.0)
    write_png(os.path.join(folder, "uv-hand-print.png"), c.width, c.height,
              ink(c.coverage(), rng, SMEAR_TINT, patchiness=0.5))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "textures")
    os.makedirs(folder, exist_ok=True)
    if not os.path.exists(FONT):
        raise SystemExit(FONT + " is missing: install fonts-dejavu-core")
    font = Font(FONT)
    make_look_up(font, folder)
    make_dont_turn(font, folder)
    make_desk_arrow(folder)
    make_ceiling_smear(folder)
    make_hand_print(folder)


if __name__ == "__main__":
    main()
