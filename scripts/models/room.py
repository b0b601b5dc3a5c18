"""The room's shell, its window and its door.

room.glb   origin at the floor's centre, engine frame as in EscapeRoom.json: floor top at y 0,
           inner walls at x = +-2.0 and z = +-2.5, ceiling underside at y 2.6; door opening
           x -0.45..0.45, y 0..2.06 in the north wall; window opening z -0.5..0.5, y 1.0..2.0 in
           the west wall; the bulb hangs at (0.4, 2.2, 1.95).
window.glb origin at the window's centre, built in the window object's own frame (the scene turns
           it 90 degrees about y): glass in the x-y plane, -z outside, +z into the room.
door.glb   origin at the foot of the doorway's centre, in the door object's frame (the scene turns
           it 180 degrees): a "Hinge" node at x -0.45 carries the leaf, handle, keyhole plate,
           hinges and lock, so the door clips that turn "Hinge" open it.
"""

import math
import os
import random
import sys

import bmesh
import bpy
from mathutils import Vector

# no __pycache__ beside the scripts
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
import common as C  # noqa: E402
from common import eng, ebox  # noqa: E402


def recipe_ceiling(nd):
    """Whole-ceiling picture (not tiling): old distemper with a brown water stain spreading from
    above the place the crawler clings to, and a tide line around it."""
    s = nd.uv()
    v = nd.combine(nd.math("MULTIPLY", s[0], 4.2), nd.math("MULTIPLY", s[1], 5.2), 0.0)
    fine = nd.noise(v, scale=30.0, detail=6)
    big = nd.noise(v, scale=1.2, detail=4)
    base = nd.mix(nd.math("MULTIPLY", big, 0.5), (0.56, 0.55, 0.5), (0.42, 0.40, 0.34))
    # stain centre: engine (0.5, 1.1) on the ceiling; Blender x = -0.5, y = -1.1; UV = (x + 2.1) /
    # 4.2, (y + 2.6) / 5.2
    cu, cv = (-0.5 + 2.1) / 4.2 * 4.2, (-1.1 + 2.6) / 5.2 * 5.2
    dx = nd.math("SUBTRACT", nd.math("MULTIPLY", s[0], 4.2), cu)
    dy = nd.math("SUBTRACT", nd.math("MULTIPLY", s[1], 5.2), cv)
    dist = nd.math("SQRT", nd.math("ADD", nd.math("MULTIPLY", dx, dx), nd.math("MULTIPLY", dy, dy)))
    warp = nd.math("MULTIPLY", nd.noise(v, scale=2.0, detail=5), 0.6)
    d = nd.math("ADD", dist, warp)
    inside = nd.math("LESS_THAN", d, 0.95)
    ring = nd.math("LESS_THAN", nd.math("ABSOLUTE", nd.math("SUBTRACT", d, 0.95)), 0.03)
    inner = nd.math("LESS_THAN", nd.math("ABSOLUTE", nd.math("SUBTRACT", d, 0.6)), 0.02)
    color = nd.mix(nd.math("MULTIPLY", inside, 0.55), base, (0.36, 0.27, 0.14))
    color = nd.mix(nd.math("MULTIPLY", nd.math("MAXIMUM", ring, inner), 0.8), color, (0.22, 0.14, 0.06))
    # mould specks
    mould = nd.math("GREATER_THAN", nd.noise(v, scale=14.0, detail=3), 0.68)
    color = nd.mix(nd.math("MULTIPLY", nd.math("MULTIPLY", mould, inside), 0.8), color, (0.08, 0.09, 0.06))
    flake = nd.voronoi(v, scale=6.0, feature="DISTANCE_TO_EDGE")
    crack = nd.math("LESS_THAN", flake, 0.01)
    color = nd.mix(nd.math("MULTIPLY", crack, 0.5), color, (0.15, 0.14, 0.12))
    height = nd.math("SUBTRACT", nd.math("MULTIPLY", fine, 0.5), nd.math("MULTIPLY", crack, 0.6))
    rough = nd.math("SUBTRACT", 0.9, nd.math("MULTIPLY", inside, 0.25))
    return {"color": color, "rough": rough, "normal": nd.bump(height, 0.3)}


def recipe_painted_wood(nd):
    v, w = nd.torus(2.0, 30.0)
    grain = nd.noise(v, w, scale=2.0, detail=8, distortion=0.5)
    chip = nd.math("GREATER_THAN", nd.noise(v, w, scale=4.0, detail=6), 0.64)
    color = nd.mix(nd.math("MULTIPLY", grain, 0.3), (0.16, 0.19, 0.15), (0.09, 0.11, 0.09))
    color = nd.mix(chip, color, (0.33, 0.22, 0.12))
    return {"color": color, "rough": nd.math("ADD", 0.5, nd.math("MULTIPLY", chip, 0.35)),
            "normal": nd.bump(nd.math("SUBTRACT", nd.math("MULTIPLY", grain, 0.2), nd.math("MULTIPLY", chip, 0.5)), 0.4)}


def build_room():
    C.reset()
    plaster = C.bake_tileable("Plaster", C.recipe_plaster(), size=1024, detail=512)
    floor_mat = C.bake_tileable("Floorboards", C.recipe_wood(planks=7, grain=50.0, worn=0.35), size=1024, detail=512)
    paint = C.bake_tileable("PaintedWood", recipe_painted_wood)
    bakelite = C.flat_material("Bakelite", (0.03, 0.02, 0.015), rough=0.35)
    bulb = C.flat_material("Bulb", (1.0, 0.85, 0.6), rough=0.1, emissive=(1.0, 0.78, 0.5), emit_strength=2.0)

    root = C.empty("Room")

    # floor: one slab, boards run along z (the room's long side)
    bm = bmesh.new()
    ebox(bm, (0, -0.01, 0), (4.0, 0.02, 5.0))
    C.mesh_object("Floor", bm, floor_mat, root, uv_scale=1.0)

    # walls, in the pieces the scene's colliders use, so the openings match
    bm = bmesh.new()
    ebox(bm, (-1.275, 1.3, 2.55), (1.65, 2.6, 0.1))
    ebox(bm, (1.275, 1.3, 2.55), (1.65, 2.6, 0.1))
    ebox(bm, (0, 2.33, 2.55), (0.9, 0.54, 0.1))
    ebox(bm, (0, 1.3, -2.55), (4.2, 2.6, 0.1))
    ebox(bm, (2.05, 1.3, 0), (0.1, 2.6, 5.0))
    ebox(bm, (-2.05, 0.5, 0), (0.1, 1.0, 5.0))
    ebox(bm, (-2.05, 2.3, 0), (0.1, 0.6, 5.0))
    ebox(bm, (-2.05, 1.5, -1.5), (0.1, 1.0, 2.0))
    ebox(bm, (-2.05, 1.5, 1.5), (0.1, 1.0, 2.0))
    C.mesh_object("Walls", bm, plaster, root, uv_scale=0.5)

    # skirting along the inner faces, broken at the door
    bm = bmesh.new()
    h, d = 0.14, 0.022
    for x0, x1 in ((-2.0, -0.53), (0.53, 2.0)):
        ebox(bm, ((x0 + x1) / 2, h / 2, 2.5 - d / 2), (x1 - x0, h, d))
    ebox(bm, (0, h / 2, -2.5 + d / 2), (4.0, h, d))
    ebox(bm, (2.0 - d / 2, h / 2, 0), (d, h, 5.0 - 2 * d))
    ebox(bm, (-2.0 + d / 2, h / 2, 0), (d, h, 5.0 - 2 * d))
    # a moulded top edge: a thinner lip above
    ebox(bm, (0, h + 0.01, -2.5 + 0.006), (4.0, 0.02, 0.012))
    ebox(bm, (2.0 - 0.006, h + 0.01, 0), (0.012, 0.02, 4.98))
    ebox(bm, (-2.0 + 0.006, h + 0.01, 0), (0.012, 0.02, 4.98))
    for x0, x1 in ((-2.0, -0.53), (0.53, 2.0)):
        ebox(bm, ((x0 + x1) / 2, h + 0.01, 2.5 - 0.006), (x1 - x0, 0.02, 0.012))
    # door casings, room side and hallway side, and the threshold
    for z, dz in ((2.5 - 0.02, 0.04), (2.6 + 0.015, 0.03)):
        ebox(bm, (-0.49, 1.07, z), (0.08, 2.14, dz))
        ebox(bm, (0.49, 1.07, z), (0.08, 2.14, dz))
        ebox(bm, (0, 2.1, z), (1.06, 0.08, dz))
    ebox(bm, (0, 0.008, 2.55), (0.9, 0.016, 0.12))
    C.mesh_object("Skirting And Casings", bm, paint, root, uv_scale=2.0)

    # ceiling: its own whole-surface picture with the stain
    bm = bmesh.new()
    ebox(bm, (0, 2.65, 0), (4.2, 0.1, 5.2))
    uvl = bm.loops.layers.uv.verify()
    for f in bm.faces:
        for loop in f.loops:
            co = loop.vert.co
            loop[uvl].uv = ((co.x + 2.1) / 4.2, (co.y + 2.6) / 5.2)
    ceiling = C.mesh_object("Ceiling", bm, None, root)
    C.bake_on_object(ceiling, "Ceiling", recipe_ceiling, size=1024, detail=512)

    # the bulb on its cord
    bm = bmesh.new()
    C.bm_cylinder(bm, eng(0.4, 2.6, 1.95), eng(0.4, 2.585, 1.95), 0.05, 0.045, segments=16)
    C.bm_cylinder(bm, eng(0.4, 2.59, 1.95), eng(0.4, 2.29, 1.95), 0.004, segments=6)
    C.bm_cylinder(bm, eng(0.4, 2.30, 1.95), eng(0.4, 2.24, 1.95), 0.018, 0.02, segments=12)
    C.mesh_object("Bulb Fitting", bm, bakelite, root)
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=16, v_segments=10, radius=0.035)
    for v in bm.verts:
        if v.co.z > 0:
            v.co.x *= 0.6 + 0.4 * (1 - v.co.z / 0.035)
            v.co.y *= 0.6 + 0.4 * (1 - v.co.z / 0.035)
            v.co.z *= 1.3
    obj = C.mesh_object("Bulb", bm, bulb, root, location=eng(0.4, 2.2, 1.95))
    for p in obj.data.polygons:
        p.use_smooth = True

    C.export("room")
    C.preview("room", target=eng(-0.6, 1.3, 2.5), distance=4.2, elev=12, azim=200, lens=20,
              points=[(eng(0.4, 2.05, 1.95), 60.0), (eng(0.0, 1.6, -1.0), 25.0)], samples=64)


def build_window():
    """Built in the window object's frame: x along the wall, y up, -z outside."""
    C.reset()
    wood = C.bake_tileable("WindowWood", C.recipe_wood(base=(0.23, 0.2, 0.16), dark=(0.1, 0.09, 0.07), grain=30.0, worn=0.6))
    rust = C.bake_tileable("Rust", C.recipe_rust(amount=0.55), metal=0.6)
    glass = C.flat_material("Glass", (0.55, 0.62, 0.66), rough=0.08, alpha=0.22)
    root = C.empty("Window")

    bm = bmesh.new()
    # outer frame (the scene's 0.06 sides and 1.12 span), with a rebate step
    ebox(bm, (0, 0.53, 0), (1.12, 0.06, 0.12))
    ebox(bm, (-0.53, 0, 0), (0.06, 1.12, 0.12))
    ebox(bm, (0.53, 0, 0), (0.06, 1.12, 0.12))
    ebox(bm, (0, -0.515, 0), (1.12, 0.03, 0.12))
    # sill, sticking into the room
    ebox(bm, (0, -0.53, 0.04), (1.24, 0.05, 0.2))
    # sashes: mullion, transom and glazing bars
    ebox(bm, (0, 0, 0), (0.035, 1.0, 0.045))
    ebox(bm, (0, 0.1, 0), (1.0, 0.035, 0.045))
    for x in (-0.25, 0.25):
        ebox(bm, (x, 0.3, 0), (0.02, 0.4, 0.03))
    C.mesh_object("Frame", bm, wood, root, uv_scale=3.0)

    bm = bmesh.new()
    for cx, cy, w, h in ((-0.25, 0.3, 0.48, 0.38), (0.25, 0.3, 0.48, 0.38),
                         (-0.25, -0.2, 0.48, 0.58), (0.25, -0.2, 0.48, 0.58)):
        ebox(bm, (cx, cy, 0.0), (w, h, 0.004))
    C.mesh_object("Glass", bm, glass, root)

    # bars outside the glass, let into the wall above and below
    bm = bmesh.new()
    rng = random.Random(7)
    for x in (-0.375, -0.125, 0.125, 0.375):
        C.bm_cylinder(bm, eng(x, -0.56, -0.09), eng(x, 0.56, -0.09), 0.011, segments=8)
    for y in (-0.3, 0.3):
        ebox(bm, (0, y, -0.104), (1.0, 0.035, 0.012))
    for v in bm.verts:
        v.co += Vector((rng.uniform(-0.0015, 0.0015), rng.uniform(-0.0015, 0.0015), 0))
    C.mesh_object("Bars", bm, rust, root, uv_scale=8.0)

    C.export("window")
    C.preview("window", target=(0, 0, 0), distance=2.2, elev=10, azim=200)


def build_door():
    """In the door object's frame: +z is the room side. The Hinge node sits at x -0.45; the leaf
    spans 0.9 x 2.04 x 0.045 from it."""
    C.reset()
    wood = C.bake_tileable("DoorWood", C.recipe_wood(base=(0.26, 0.15, 0.08), dark=(0.1, 0.055, 0.03), grain=40.0, worn=0.25))
    rust = C.bake_tileable("DoorIron", C.recipe_rust(amount=0.4), metal=0.7)
    brass = C.bake_tileable("DoorBrass", C.recipe_brass(), metal=1.0)
    dark = C.flat_material("KeyholeDark", (0.0, 0.0, 0.0), rough=1.0)

    root = C.empty("Door")
    hinge = C.empty("Hinge", root, location=eng(-0.45, 0, 0))

    def hl(x, y, z):
        """Hinge-local engine position as a Blender offset from the hinge."""
        return eng(x, y, z)

    # leaf: stiles, rails and four sunk panels, on both faces
    bm = bmesh.new()
    t = 0.045
    ebox(bm, (0.06, 1.02, 0), (0.12, 2.04, t))
    ebox(bm, (0.84, 1.02, 0), (0.12, 2.04, t))
    for y, hgt in ((0.08, 0.16), (1.0, 0.16), (1.96, 0.16)):
        ebox(bm, (0.45, y, 0), (0.66, hgt, t))
    ebox(bm, (0.45, 0.54, 0), (0.06, 0.76, t))
    ebox(bm, (0.45, 1.48, 0), (0.06, 0.8, t))
    for cx in (0.255, 0.645):
        for cy, hgt in ((0.54, 0.76), (1.48, 0.8)):
            ebox(bm, (cx, cy, 0), (0.33, hgt, t * 0.45))
            # raised field in the middle of each panel
            ebox(bm, (cx, cy, 0), (0.24, hgt - 0.09, t * 0.7))
    C.mesh_object("Leaf", bm, wood, hinge, uv_scale=2.0)

    # hinges: three knuckles on the hinge line with leaves on the room side
    bm = bmesh.new()
    for y in (0.25, 1.02, 1.8):
        C.bm_cylinder(bm, hl(0.0, y - 0.05, 0.028), hl(0.0, y + 0.05, 0.028), 0.008, segments=8)
        ebox(bm, (0.03, y, 0.0245), (0.06, 0.09, 0.004))
        ebox(bm, (-0.03, y, 0.0245), (0.06, 0.09, 0.004))
        C.bm_cylinder(bm, hl(0.0, y + 0.05, 0.028), hl(0.0, y + 0.058, 0.028), 0.004, segments=6)
    C.mesh_object("Hinges", bm, rust, hinge, uv_scale=20.0)

    # lock: mortice case showing as a faceplate on the leaf's free edge, and the keyhole plates
    bm = bmesh.new()
    ebox(bm, (0.9 + 0.002, 0.95, 0), (0.004, 0.22, 0.028))
    ebox(bm, (0.9 + 0.004, 0.9, 0), (0.002, 0.02, 0.012))
    C.mesh_object("Lock", bm, rust, hinge, uv_scale=20.0)

    bm = bmesh.new()
    for side in (1, -1):
        z = side * (t / 2 + 0.0015)
        ebox(bm, (0.8, 0.9, z), (0.05, 0.08, 0.003))
    C.mesh_object("Keyhole Plate", bm, brass, hinge, uv_scale=20.0)
    bm = bmesh.new()
    for side in (1, -1):
        z = side * (t / 2 + 0.0031)
        C.bm_cylinder(bm, hl(0.8, 0.908, z - 0.0001 * side), hl(0.8, 0.908, z + 0.0002 * side), 0.0055, segments=10)
        ebox(bm, (0.8, 0.896, z + 0.00005 * side), (0.004, 0.018, 0.0003))
    C.mesh_object("Keyhole", bm, dark, hinge)

    # handles: a backplate and a lever on both faces
    bm = bmesh.new()
    for side in (1, -1):
        z0 = side * t / 2
        ebox(bm, (0.8, 1.0, z0 + side * 0.003), (0.045, 0.13, 0.006))
        C.bm_cylinder(bm, hl(0.8, 1.0, z0), hl(0.8, 1.0, z0 + side * 0.045), 0.009, segments=10)
        C.bm_cylinder(bm, hl(0.8, 1.0, z0 + side * 0.045), hl(0.68, 1.0, z0 + side * 0.055), 0.009, 0.007, segments=10)
    C.mesh_object("Handle", bm, brass, hinge, uv_scale=20.0)

    C.export("door")
    C.preview("door", target=eng(0, 1.0, 0), distance=3.2, elev=8, azim=200)


if __name__ == "__main__":
    build_room()
    build_window()
    build_door()
