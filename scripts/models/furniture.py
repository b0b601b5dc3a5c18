"""Furniture and the clutter that says who was kept here.

desk.glb     origin on the floor under the desk's centre (scene "Desk" at (1, 0, 2.15)): top
             1.2 x 0.04 x 0.6 at y 0.73, side panels x +-0.58, back panel z 0.28, divider x 0, an
             open drawer bay on +x with rails, the front towards -z. Same pieces as the colliders.
drawer.glb   one drawer in the frame of a drawer's "Body": 0.5 x 0.14 x 0.4, bottom at y -0.07,
             front at z -0.19, pull at z -0.235. Used for both drawers.
chair.glb    origin on the floor under the seat; seat top at y 0.46, faces +z, back towards -z.
bed.glb      iron bed, origin on the floor at its centre: 0.96 wide (x), 2.0 long (z), head at -z.
clutter.glb  separate nodes, each with its origin on what it stands on: "Books", "Candle",
             "Tin Cup", "Pages", "Floor Chain".
"""

import math
import os
import random
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

# no __pycache__ beside the scripts
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
import common as C  # noqa: E402
from common import eng, ebox  # noqa: E402


def old_wood():
    return C.bake_tileable("OldWood", C.recipe_wood(base=(0.22, 0.13, 0.07), dark=(0.08, 0.045, 0.025), grain=45.0, worn=0.35), detail=256)


def iron():
    return C.bake_tileable("Iron", C.recipe_rust(amount=0.5), metal=0.6, detail=256)


def build_desk():
    C.reset()
    wood = old_wood()
    root = C.empty("Desk")
    bm = bmesh.new()
    ebox(bm, (0, 0.73, 0), (1.2, 0.04, 0.6))
    # a thin lip under the top's front and sides
    ebox(bm, (0, 0.7, -0.29), (1.16, 0.02, 0.02))
    C.bevel_all(bm, 0.004)
    C.mesh_object("Top", bm, wood, root, uv_scale=1.5)
    bm = bmesh.new()
    ebox(bm, (-0.58, 0.355, 0), (0.04, 0.71, 0.6))
    ebox(bm, (0.58, 0.355, 0), (0.04, 0.71, 0.6))
    ebox(bm, (0, 0.355, 0.28), (1.12, 0.71, 0.04))
    ebox(bm, (0, 0.355, 0), (0.04, 0.71, 0.6))
    # drawer bay: rails between the drawers, the bay's floor and a low shelf
    ebox(bm, (0.29, 0.535, -0.29), (0.54, 0.028, 0.02))
    ebox(bm, (0.29, 0.70, -0.29), (0.54, 0.018, 0.02))
    ebox(bm, (0.29, 0.36, -0.01), (0.54, 0.02, 0.58))
    ebox(bm, (0.29, 0.06, -0.01), (0.54, 0.02, 0.58))
    # runners inside the bay, one pair per drawer
    for y in (0.545, 0.375):
        ebox(bm, (0.03, y, 0.0), (0.02, 0.012, 0.56))
        ebox(bm, (0.55, y, 0.0), (0.02, 0.012, 0.56))
    # kick rail under the knee hole, scuffed by feet
    ebox(bm, (-0.29, 0.05, 0.25), (0.54, 0.1, 0.02))
    C.mesh_object("Carcass", bm, wood, root, uv_scale=1.5)
    C.export("desk")
    C.preview("desk", target=eng(0, 0.4, 0), distance=2.4, elev=20, azim=200)


def build_drawer():
    C.reset()
    wood = old_wood()
    metal = iron()
    root = C.empty("Drawer")
    bm = bmesh.new()
    ebox(bm, (0, -0.06, 0), (0.5, 0.02, 0.4))
    ebox(bm, (0, 0, 0.19), (0.5, 0.14, 0.02))
    ebox(bm, (-0.24, 0, 0), (0.02, 0.14, 0.36))
    ebox(bm, (0.24, 0, 0), (0.02, 0.14, 0.36))
    C.mesh_object("Box", bm, wood, root, uv_scale=2.0)
    bm = bmesh.new()
    # the front: slightly proud panel with a bevelled edge
    ebox(bm, (0, 0, -0.19), (0.5, 0.14, 0.02))
    C.bevel_all(bm, 0.004)
    C.mesh_object("Front", bm, wood, root, uv_scale=2.0)
    bm = bmesh.new()
    # an iron pull: two posts and a bar, within the scene's 0.12 x 0.03 x 0.03 handle collider
    for x in (-0.05, 0.05):
        C.bm_cylinder(bm, eng(x, 0, -0.2), eng(x, 0, -0.235), 0.006, segments=8)
    C.bm_cylinder(bm, eng(-0.058, 0, -0.235), eng(0.058, 0, -0.235), 0.007, segments=8)
    C.mesh_object("Handle", bm, metal, root, uv_scale=30.0)
    bm = bmesh.new()
    ebox(bm, (0, 0, -0.2005), (0.03, 0.02, 0.001))
    C.mesh_object("Label Plate", bm, metal, root, uv_scale=30.0)
    C.export("drawer")
    C.preview("drawer", target=(0, 0, 0), distance=0.9, elev=35, azim=210)


def build_chair():
    C.reset()
    wood = old_wood()
    root = C.empty("Chair")
    rng = random.Random(5)
    bm = bmesh.new()
    ebox(bm, (0, 0.445, 0), (0.42, 0.03, 0.4))
    C.bevel_all(bm, 0.005)
    C.mesh_object("Seat", bm, wood, root, uv_scale=2.0)
    bm = bmesh.new()
    for x in (-0.18, 0.18):
        for z in (-0.17, 0.17):
            top = 0.43 if z > 0 else 0.95
            C.bm_cylinder(bm, eng(x, 0, z), eng(x * 1.0, top, z - (0.04 if z < 0 else 0)), 0.017, 0.015, segments=8)
    # stretchers between the legs
    for y in (0.15, 0.22):
        C.bm_cylinder(bm, eng(-0.18, y, 0.17), eng(-0.18, y, -0.17), 0.009, segments=6)
        C.bm_cylinder(bm, eng(0.18, y, 0.17), eng(0.18, y, -0.17), 0.009, segments=6)
    C.bm_cylinder(bm, eng(-0.18, 0.18, 0.17), eng(0.18, 0.18, 0.17), 0.009, segments=6)
    # back: a top rail and three slats, the middle one snapped off
    ebox(bm, (0, 0.9, -0.205), (0.4, 0.07, 0.025), rot_y_deg=0)
    for x in (-0.09, 0.09):
        ebox(bm, (x, 0.68, -0.195), (0.04, 0.38, 0.018))
    ebox(bm, (0, 0.545, -0.19), (0.04, 0.11, 0.018))
    stub = ebox(bm, (0, 0.83, -0.2), (0.04, 0.07, 0.018))
    C.jitter([v for v in stub if v.co.z > 0.83], 0.008, rng)
    C.mesh_object("Frame", bm, wood, root, uv_scale=2.0)
    C.export("chair")
    C.preview("chair", target=eng(0, 0.45, 0), distance=2.0, elev=20, azim=150)


def recipe_ticking(nd):
    """Striped mattress ticking, yellowed, with a dark stain where someone lay."""
    s = nd.uv()
    v, w = nd.torus(6.0, 6.0)
    stripe = nd.math("GREATER_THAN", nd.math("FRACT", nd.math("MULTIPLY", s[1], 14.0)), 0.72)
    base = nd.mix(stripe, (0.6, 0.55, 0.42), (0.2, 0.24, 0.3))
    dirt = nd.noise(v, w, scale=1.2, detail=5)
    stain = nd.math("GREATER_THAN", dirt, 0.58)
    color = nd.mix(nd.math("MULTIPLY", nd.math("POWER", dirt, 2.0), 0.8), base, (0.3, 0.24, 0.14))
    color = nd.mix(nd.math("MULTIPLY", stain, 0.7), color, (0.2, 0.08, 0.04))
    weave = nd.noise(v, w, scale=30.0, detail=2)
    return {"color": color, "rough": 0.95, "normal": nd.bump(weave, 0.2)}


def build_bed():
    C.reset()
    metal = iron()
    ticking = C.bake_tileable("Ticking", recipe_ticking, detail=256)
    root = C.empty("Bed")
    bm = bmesh.new()
    w, l = 0.96, 2.0
    r = 0.016
    # corner posts
    for x in (-w / 2, w / 2):
        C.bm_cylinder(bm, eng(x, 0, -l / 2), eng(x, 1.0, -l / 2), r, segments=8)
        C.bm_cylinder(bm, eng(x, 0, l / 2), eng(x, 0.7, l / 2), r, segments=8)
        C.bm_cylinder(bm, eng(x, 0.3, -l / 2), eng(x, 0.3, l / 2), 0.012, segments=6)
        C.bm_cylinder(bm, eng(x, 1.0, -l / 2), eng(x, 1.025, -l / 2), r * 1.4, segments=8)
        C.bm_cylinder(bm, eng(x, 0.7, l / 2), eng(x, 0.725, l / 2), r * 1.4, segments=8)
    # head and foot: rails and bars, one foot bar bent outwards
    for z, h in ((-l / 2, 1.0), (l / 2, 0.7)):
        for y in (0.32, h - 0.04):
            C.bm_cylinder(bm, eng(-w / 2, y, z), eng(w / 2, y, z), 0.012, segments=6)
        for i in range(1, 8):
            x = -w / 2 + i * w / 8
            bend = 0.05 if (z > 0 and i == 5) else 0.0
            C.bm_cylinder(bm, eng(x, 0.32, z), eng(x, (0.32 + h - 0.04) / 2, z + bend), 0.007, segments=5)
            C.bm_cylinder(bm, eng(x, (0.32 + h - 0.04) / 2, z + bend), eng(x, h - 0.04, z), 0.007, segments=5)
    # the spring lattice under the mattress
    for i in range(9):
        z = -l / 2 + 0.1 + i * (l - 0.2) / 8
        C.bm_cylinder(bm, eng(-w / 2, 0.3, z), eng(w / 2, 0.3, z), 0.004, segments=4)
    # a strap with a buckle at the head: someone was kept in it
    ebox(bm, (w / 2 + 0.005, 0.36, -0.5), (0.006, 0.08, 0.05))
    C.mesh_object("Frame", bm, metal, root, uv_scale=20.0)
    # mattress: sagging box, torn corner
    bm = bmesh.new()
    ebox(bm, (0, 0.39, 0), (0.9, 0.14, 1.94))
    bmesh.ops.subdivide_edges(bm, edges=list(bm.edges), cuts=4, use_grid_fill=True)
    rng = random.Random(9)
    for v in bm.verts:
        # sag in the middle, lumps all over
        zz = v.co.y / 0.97
        xx = v.co.x / 0.45
        v.co.z -= 0.04 * (1 - zz * zz) * (1 - 0.5 * xx * xx) if v.co.z > 0.35 else 0.0
        v.co += Vector((rng.uniform(-0.006, 0.006), rng.uniform(-0.006, 0.006), rng.uniform(-0.008, 0.008)))
    C.mesh_object("Mattress", bm, ticking, root, uv_scale=1.0)
    C.export("bed")
    C.preview("bed", target=eng(0, 0.4, 0), distance=3.2, elev=28, azim=130)


def build_clutter():
    C.reset()
    metal = iron()
    paper = C.bake_tileable("OldPaper", C.recipe_plaster(tint=(0.72, 0.67, 0.55), stain=(0.45, 0.36, 0.22)), detail=256)
    wax = C.flat_material("Wax", (0.75, 0.7, 0.58), rough=0.45)
    wick = C.flat_material("Wick", (0.02, 0.02, 0.02), rough=0.9)
    covers = [C.flat_material(n, c, rough=0.75) for n, c in
              (("BookRed", (0.25, 0.04, 0.03)), ("BookGreen", (0.06, 0.12, 0.07)), ("BookBrown", (0.2, 0.12, 0.06)))]
    rng = random.Random(21)
    root = C.empty("Clutter")

    books = C.empty("Books", root, location=eng(0, 0, 0))
    y = 0.0
    for i, (w, h, d) in enumerate(((0.16, 0.035, 0.23), (0.14, 0.025, 0.2), (0.13, 0.04, 0.19))):
        turn = rng.uniform(-12, 12)
        bm = bmesh.new()
        ebox(bm, (0, y + h / 2, 0), (w, h, d), rot_y_deg=turn)
        C.mesh_object(f"Book Cover {i + 1}", bm, covers[i], books)
        bm = bmesh.new()
        ebox(bm, (0.004, y + h / 2, 0), (w - 0.006, h - 0.006, d + 0.002), rot_y_deg=turn)
        C.mesh_object(f"Book Pages {i + 1}", bm, paper, books, uv_scale=20.0)
        y += h

    candle = C.empty("Candle", root, location=eng(0.35, 0, 0))
    bm = bmesh.new()
    C.bm_cylinder(bm, eng(0, 0, 0), eng(0, 0.012, 0), 0.055, 0.06, segments=16)
    C.bm_cylinder(bm, eng(0.055, 0.008, 0), eng(0.09, 0.01, 0), 0.008, segments=6)
    C.mesh_object("Holder", bm, metal, candle, uv_scale=30.0)
    bm = bmesh.new()
    body = C.bm_cylinder(bm, eng(0, 0.012, 0), eng(0, 0.075, 0), 0.018, 0.016, segments=10)
    C.jitter(body, 0.0015, rng)
    # drips running down and pooling
    for k in range(4):
        a = rng.uniform(0, 2 * math.pi)
        x, z = math.cos(a) * 0.018, math.sin(a) * 0.018
        C.bm_cylinder(bm, eng(x, 0.07, z), eng(x * 1.15, 0.02 + rng.uniform(0, 0.03), z * 1.15), 0.004, 0.003, segments=5)
    C.bm_cylinder(bm, eng(0.01, 0.012, 0.0), eng(0.01, 0.015, 0.0), 0.03, 0.026, segments=10)
    C.mesh_object("Wax", bm, wax, candle)
    bm = bmesh.new()
    C.bm_cylinder(bm, eng(0, 0.074, 0), eng(0.002, 0.085, 0), 0.0012, segments=4)
    C.mesh_object("Wick", bm, wick, candle)

    cup = C.empty("Tin Cup", root, location=eng(-0.3, 0, 0.1))
    bm = bmesh.new()
    # lying on its side, dented
    body = C.bm_cylinder(bm, eng(0, 0.04, -0.05), eng(0, 0.04, 0.05), 0.04, 0.042, segments=14, cap=False)
    dent = [v for v in body if v.co.z > 0.07]
    for v in dent:
        v.co.z -= 0.006
    C.bm_cylinder(bm, eng(0, 0.04, -0.051), eng(0, 0.04, -0.046), 0.04, segments=14)
    C.bm_cylinder(bm, eng(0.045, 0.04, -0.02), eng(0.045, 0.04, 0.03), 0.004, segments=5)
    C.mesh_object("Cup", bm, metal, cup, uv_scale=30.0)

    pages = C.empty("Pages", root, location=eng(0.1, 0, 0.5))
    for i in range(4):
        bm = bmesh.new()
        cx, cz = rng.uniform(-0.2, 0.2), rng.uniform(-0.15, 0.15)
        ebox(bm, (cx, 0.0005 + i * 0.0008, cz), (0.15, 0.0006, 0.2), rot_y_deg=rng.uniform(0, 180))
        for v in bm.verts:
            if rng.random() < 0.25:
                v.co.z += 0.008
        C.mesh_object(f"Page {i + 1}", bm, paper, pages, uv_scale=6.0)

    chain = C.empty("Floor Chain", root, location=eng(-0.6, 0, -0.3))
    bm = bmesh.new()
    ebox(bm, (0, 0.004, 0), (0.1, 0.008, 0.1))
    for sx in (-0.035, 0.035):
        for sz in (-0.035, 0.035):
            C.bm_cylinder(bm, eng(sx, 0.008, sz), eng(sx, 0.012, sz), 0.007, segments=6)
    from props import bm_ring
    bm_ring(bm, eng(0, 0.02, 0), 0.022, 0.005, seg=14, tube_seg=5, plane="XZ")
    # links trailing across the floor, alternating planes, ending in an open shackle
    p = Vector(eng(0.0, 0.012, 0.04))
    heading = 0.0
    for i in range(16):
        heading += rng.uniform(-0.35, 0.35)
        step = Vector((math.sin(heading), -math.cos(heading), 0)) * 0.034
        centre = p + step * 0.5
        sub = bmesh.new()
        bm_ring(sub, (0, 0, 0), 0.018, 0.004, seg=10, tube_seg=4, plane="XY" if i % 2 else "XZ")
        for v in sub.verts:
            v.co.x *= 0.6
        rot = step.to_track_quat("X", "Z").to_matrix().to_4x4()
        bmesh.ops.transform(sub, matrix=Matrix.Translation(centre) @ rot, verts=sub.verts)
        me = bpy.data.meshes.new("tmp")
        sub.to_mesh(me)
        sub.free()
        bm.from_mesh(me)
        bpy.data.meshes.remove(me)
        p = p + step
    shackle = bmesh.new()
    bm_ring(shackle, (0, 0, 0), 0.045, 0.008, seg=18, tube_seg=5, plane="XY")
    for v in list(shackle.verts):
        if v.co.y > 0.03 and abs(v.co.x) < 0.02:
            shackle.verts.remove(v)
    bmesh.ops.transform(shackle, matrix=Matrix.Translation(p + Vector((0, -0.04, 0.008))), verts=shackle.verts)
    me = bpy.data.meshes.new("tmp")
    shackle.to_mesh(me)
    shackle.free()
    bm.from_mesh(me)
    bpy.data.meshes.remove(me)
    C.mesh_object("Chain", bm, metal, chain, uv_scale=30.0)

    C.export("clutter")
    C.preview("clutter", target=eng(-0.25, 0.05, 0.0), distance=2.1, elev=45, azim=190)


if __name__ == "__main__":
    build_desk()
    build_drawer()
    build_chair()
    build_bed()
    build_clutter()
