"""The things the player picks up: the UV torch, the door key, the matchbox and the note.

Each file's origin is the origin of the object it replaces in EscapeRoom.json / templates/Key.json:
torch.glb    beam along +z, lens face at z 0.115, body back to z -0.11, grip around z -0.04.
key.glb      lies flat (thin along y), bit towards +z and engine +x, bow at z -0.025.
matchbox.glb 0.10 x 0.04 x 0.06 centred on the origin, tray pushed out 2 cm towards engine -x.
note.glb     0.15 x 0.21 sheet in the x-y plane; the writing faces -z, as the scene's quad does.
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


def recipe_rubber(nd):
    v, w = nd.torus(40.0, 40.0)
    n = nd.noise(v, w, scale=3.0, detail=6)
    scuff = nd.math("GREATER_THAN", nd.noise(v, w, scale=1.0, detail=3), 0.62)
    color = nd.mix(nd.math("MULTIPLY", scuff, 0.6), (0.025, 0.025, 0.03), (0.12, 0.11, 0.1))
    return {"color": color, "rough": nd.math("ADD", 0.55, nd.math("MULTIPLY", n, 0.3)),
            "normal": nd.bump(n, 0.25)}


def recipe_paper(nd):
    v, w = nd.torus(8.0, 8.0)
    fib = nd.noise(v, w, scale=6.0, detail=10, rough=0.7)
    blot = nd.noise(v, w, scale=0.8, detail=3)
    color = nd.mix(nd.math("POWER", blot, 3.0), (0.78, 0.74, 0.62), (0.5, 0.42, 0.28))
    return {"color": color, "rough": 0.9, "normal": nd.bump(fib, 0.15)}


def recipe_cardboard(nd):
    v, w = nd.torus(10.0, 10.0)
    fib = nd.noise(v, w, scale=5.0, detail=8)
    color = nd.mix(nd.math("MULTIPLY", fib, 0.5), (0.42, 0.3, 0.17), (0.25, 0.17, 0.09))
    return {"color": color, "rough": 0.85, "normal": nd.bump(fib, 0.2)}


def recipe_label(nd):
    """Printed top of the matchbox: a red field, a cream border and a black bird, scuffed."""
    s = nd.uv()
    du = nd.math("ABSOLUTE", nd.math("SUBTRACT", s[0], 0.5))
    dv = nd.math("ABSOLUTE", nd.math("SUBTRACT", s[1], 0.5))
    border = nd.math("MAXIMUM", nd.math("GREATER_THAN", du, 0.44), nd.math("GREATER_THAN", dv, 0.42))
    r2 = nd.math("ADD", nd.math("MULTIPLY", du, du), nd.math("MULTIPLY", nd.math("MULTIPLY", dv, 1.6), nd.math("MULTIPLY", dv, 1.6)))
    disc = nd.math("LESS_THAN", r2, 0.06)
    ring = nd.math("LESS_THAN", nd.math("ABSOLUTE", nd.math("SUBTRACT", r2, 0.075)), 0.006)
    color = nd.mix(border, (0.55, 0.06, 0.04), (0.8, 0.72, 0.52))
    color = nd.mix(disc, color, (0.8, 0.72, 0.52))
    color = nd.mix(ring, color, (0.05, 0.04, 0.03))
    # a crude bird: two wing strokes inside the disc
    v3 = nd.combine(s[0], s[1], 0.0)
    wing = nd.math("LESS_THAN", nd.math("ABSOLUTE", nd.math("SUBTRACT", dv, nd.math("MULTIPLY", nd.math("MULTIPLY", du, du), 3.0))), 0.03)
    wing = nd.math("MULTIPLY", wing, nd.math("LESS_THAN", du, 0.16))
    color = nd.mix(nd.math("MULTIPLY", wing, disc), color, (0.04, 0.03, 0.03))
    wear = nd.math("GREATER_THAN", nd.noise(v3, scale=9.0, detail=6), 0.63)
    color = nd.mix(nd.math("MULTIPLY", wear, 0.8), color, (0.42, 0.3, 0.17))
    return {"color": color, "rough": 0.7, "normal": nd.bump(wear, 0.2)}


def build_torch():
    C.reset()
    rubber = C.bake_tileable("TorchRubber", recipe_rubber)
    metal = C.bake_tileable("TorchMetal", C.recipe_rust(metal_col=(0.3, 0.3, 0.32), rust_col=(0.2, 0.12, 0.08), amount=0.15), metal=0.9)
    lens = C.flat_material("TorchLens", (0.25, 0.1, 0.55), rough=0.05, emissive=(0.18, 0.05, 0.45), emit_strength=0.6)
    root = C.empty("UV Torch")

    bm = bmesh.new()
    # body: grip section with rings, then the tail cap
    C.bm_cylinder(bm, eng(0, 0, -0.095), eng(0, 0, 0.06), 0.018, segments=16)
    for i in range(7):
        z = -0.085 + i * 0.011
        C.bm_cylinder(bm, eng(0, 0, z), eng(0, 0, z + 0.006), 0.0192, segments=16)
    # the switch boot on top
    ebox(bm, (0, 0.018, 0.0), (0.012, 0.006, 0.02))
    C.mesh_object("Body", bm, rubber, root, uv_scale=40.0)

    bm = bmesh.new()
    C.bm_cylinder(bm, eng(0, 0, -0.108), eng(0, 0, -0.095), 0.0185, 0.017, segments=16)
    C.bm_cylinder(bm, eng(0, 0, 0.055), eng(0, 0, 0.09), 0.019, 0.026, segments=16)
    C.bm_cylinder(bm, eng(0, 0, 0.09), eng(0, 0, 0.112), 0.026, segments=16)
    # lanyard loop on the tail
    C.bm_cylinder(bm, eng(0, -0.006, -0.114), eng(0, 0.006, -0.114), 0.003, segments=6)
    C.mesh_object("Head", bm, metal, root, uv_scale=40.0)

    bm = bmesh.new()
    C.bm_cylinder(bm, eng(0, 0, 0.109), eng(0, 0, 0.113), 0.022, segments=16)
    C.mesh_object("Lens Glass", bm, lens, root)
    C.export("torch")
    C.preview("torch", target=(0, 0, 0), distance=0.45, elev=25, azim=60)


def bm_ring(bm, center, radius, tube, seg=16, tube_seg=6, plane="XY"):
    """A torus lying in the given Blender plane."""
    rings = []
    for i in range(seg):
        a = 2 * math.pi * i / seg
        ring = []
        for k in range(tube_seg):
            b = 2 * math.pi * k / tube_seg
            r = radius + tube * math.cos(b)
            p = Vector((r * math.cos(a), r * math.sin(a), tube * math.sin(b)))
            if plane == "XZ":
                p = Vector((p.x, p.z, p.y))
            ring.append(bm.verts.new(Vector(center) + p))
        rings.append(ring)
    for i in range(seg):
        for k in range(tube_seg):
            a, b = rings[i], rings[(i + 1) % seg]
            bm.faces.new((a[k], b[k], b[(k + 1) % tube_seg], a[(k + 1) % tube_seg]))


def build_key():
    """An old warded key, in the key template's frame (6 cm shaft along z)."""
    C.reset()
    brass = C.bake_tileable("KeyBrass", C.recipe_brass(), metal=1.0)
    root = C.empty("Key")
    bm = bmesh.new()
    # bow: a flat ring (the key is thin along engine y, which is Blender z)
    bm_ring(bm, eng(0, 0, -0.028), 0.012, 0.0032, seg=20, tube_seg=6, plane="XY")
    for v in bm.verts:
        v.co.z *= 0.7
    # collar and shaft
    C.bm_cylinder(bm, eng(0, 0, -0.017), eng(0, 0, -0.011), 0.005, segments=10)
    C.bm_cylinder(bm, eng(0, 0, -0.012), eng(0, 0, 0.04), 0.0032, segments=10)
    C.bm_cylinder(bm, eng(0, 0, 0.039), eng(0, 0, 0.042), 0.0036, segments=10)
    # bit: a plate with a stepped end (separate boxes would z-fight where they overlap)
    bit = ebox(bm, (0.0075, 0, 0.03), (0.011, 0.0028, 0.014))
    for v in bit:
        # pull the outer corners in to make a notch profile
        if v.co.x < -0.012 and v.co.y < -0.036:
            v.co.x += 0.003
    C.mesh_object("Key Body", bm, brass, root, uv_scale=60.0)
    C.export("key")
    C.preview("key", target=(0, 0, 0), distance=0.15, elev=60, azim=20)


def build_matchbox():
    C.reset()
    card = C.bake_tileable("Cardboard", recipe_cardboard)
    striker = C.bake_tileable("Striker", C.recipe_rust(metal_col=(0.2, 0.12, 0.08), rust_col=(0.1, 0.06, 0.05), amount=0.6))
    wood = C.flat_material("Matchstick", (0.6, 0.45, 0.25), rough=0.8)
    heads = C.flat_material("MatchHead", (0.45, 0.04, 0.02), rough=0.6)
    root = C.empty("Matchbox")

    # sleeve: an open tube along engine x (top, bottom and the two long sides)
    bm = bmesh.new()
    w, h, d, t = 0.1, 0.04, 0.06, 0.0015
    ebox(bm, (0, h / 2 - t / 2, 0), (w, t, d))
    ebox(bm, (0, -h / 2 + t / 2, 0), (w, t, d))
    ebox(bm, (0, 0, d / 2 - t / 2), (w, h, t))
    ebox(bm, (0, 0, -d / 2 + t / 2), (w, h, t))
    C.mesh_object("Sleeve", bm, card, root, uv_scale=25.0)
    bm = bmesh.new()
    ebox(bm, (0, 0, d / 2 + 0.0003), (w * 0.9, h * 0.7, 0.0006))
    ebox(bm, (0, 0, -d / 2 - 0.0003), (w * 0.9, h * 0.7, 0.0006))
    C.mesh_object("Striker", bm, striker, root, uv_scale=40.0)

    # label on the top face with its own 0..1 UV
    bm = bmesh.new()
    ebox(bm, (0, h / 2 + 0.0002, 0), (w * 0.94, 0.0004, d * 0.92))
    uvl = bm.loops.layers.uv.verify()
    for f in bm.faces:
        for loop in f.loops:
            co = loop.vert.co
            loop[uvl].uv = ((co.x + w * 0.47) / (w * 0.94), (co.y + d * 0.46) / (d * 0.92))
    lab = C.mesh_object("Label", bm, None, root)
    C.bake_on_object(lab, "MatchLabel", recipe_label)

    # tray, pushed out towards engine -x, with a row of matches
    bm = bmesh.new()
    off = -0.02
    ebox(bm, (off, -h / 2 + 0.003, 0), (w - 0.004, 0.0015, d - 0.005))
    ebox(bm, (off - w / 2 + 0.003, -0.002, 0), (0.0015, h - 0.01, d - 0.005))
    ebox(bm, (off + w / 2 - 0.003, -0.002, 0), (0.0015, h - 0.01, d - 0.005))
    ebox(bm, (off, -0.002, d / 2 - 0.004), (w - 0.004, h - 0.01, 0.0015))
    ebox(bm, (off, -0.002, -d / 2 + 0.004), (w - 0.004, h - 0.01, 0.0015))
    C.mesh_object("Tray", bm, card, root, uv_scale=25.0)
    rng = random.Random(3)
    bm = bmesh.new()
    hb = bmesh.new()
    for i in range(9):
        z = -0.022 + i * 0.0055
        y = -0.012 + rng.uniform(0, 0.004) + (i % 2) * 0.003
        x0 = off - 0.045 + rng.uniform(0, 0.003)
        ebox(bm, (x0 + 0.04, y, z), (0.08, 0.0025, 0.0025), rot_y_deg=rng.uniform(-3, 3))
        ebox(hb, (x0 + 0.0005, y, z), (0.005, 0.0038, 0.0038))
    C.mesh_object("Matches", bm, wood, root)
    C.mesh_object("Match Heads", hb, heads, root)
    C.export("matchbox")
    C.preview("matchbox", target=(0, 0, 0), distance=0.28, elev=40, azim=200)


NOTE_LINES = [
    "they moved me here",
    "the night it rained.",
    "",
    "DON'T LOOK UP",
    "when the light is off.",
    "",
    "It stands behind you",
    "if you turn away.",
    "",
    "the key comes with",
    "the storm. don't",
    "look at the window",
]


def render_note_texture(path, width=368, height=512):
    """Draw the note's writing with an orthographic Cycles render of text objects on a sheet,
    so the handwriting is part of the generated asset (font: Debian's DejaVu Serif Italic)."""
    scene = bpy.context.scene
    scene.view_settings.view_transform = "Standard"
    paper_w, paper_h = 0.15, 0.21
    font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf"
    font = bpy.data.fonts.load(font_path)
    ink = bpy.data.materials.new("Ink")
    ink.use_nodes = True
    nt = ink.node_tree
    nt.nodes.remove(nt.nodes["Principled BSDF"])
    em = nt.nodes.new("ShaderNodeEmission")
    em.inputs["Color"].default_value = (0.02, 0.025, 0.06, 1)
    nt.links.new(em.outputs[0], nt.nodes["Material Output"].inputs[0])

    paper = bpy.data.materials.new("PaperEmit")
    paper.use_nodes = True
    nd = C.Nodes(paper)
    nd.n.remove(nd.n["Principled BSDF"])
    co = nd.node("ShaderNodeTexCoord").outputs["Object"]
    blot = nd.noise(co, scale=9.0, detail=4)
    fib = nd.noise(co, scale=180.0, detail=6)
    col = nd.mix(nd.math("POWER", blot, 3.0), (0.8, 0.76, 0.64), (0.48, 0.38, 0.24))
    col = nd.mix(nd.math("MULTIPLY", fib, 0.15), col, (0.6, 0.55, 0.45))
    # a brown ring where a cup stood, and a dark thumb smear in the corner
    em2 = nd.node("ShaderNodeEmission")
    nd.set(em2.inputs["Color"], col)
    nd.l.new(em2.outputs[0], nd.n["Material Output"].inputs[0])

    bm = bmesh.new()
    bmesh.ops.create_grid(bm, x_segments=1, y_segments=1, size=0.5)
    bmesh.ops.scale(bm, vec=(paper_w, paper_h, 1), verts=bm.verts)
    sheet = C.mesh_object("NoteSheet", bm, paper)

    rng = random.Random(11)
    objs = [sheet]
    y = paper_h / 2 - 0.018
    for line in NOTE_LINES:
        if line:
            cu = bpy.data.curves.new("line", "FONT")
            cu.body = line
            cu.font = font
            cu.size = 0.0125 if not line.isupper() else 0.0155
            tob = C.link(bpy.data.objects.new("line", cu))
            tob.location = (-paper_w / 2 + 0.012 + rng.uniform(0, 0.004), y, 0.001)
            tob.rotation_euler = (0, 0, math.radians(rng.uniform(-2.5, 1.5)))
            cu.materials.append(ink)
            objs.append(tob)
        y -= 0.0145
    cam_data = bpy.data.cameras.new("NoteCam")
    cam_data.type = "ORTHO"
    cam_data.ortho_scale = paper_h
    cam = C.link(bpy.data.objects.new("NoteCam", cam_data))
    cam.location = (0, 0, 0.3)
    scene.camera = cam
    scene.render.resolution_x, scene.render.resolution_y = width, height
    scene.render.resolution_percentage = 100
    scene.cycles.samples = 16
    scene.render.filepath = path
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGB"
    bpy.ops.render.render(write_still=True)
    for o in objs + [cam]:
        bpy.data.objects.remove(o)
    scene.cycles.samples = 4
    scene.view_settings.view_transform = "Filmic"
    return bpy.data.images.load(path)


def build_note():
    C.reset()
    writing = render_note_texture(os.path.join(C.TEX_DIR, "Note_color.png"))
    writing.colorspace_settings.name = "sRGB"
    images = C.bake_images("NotePaper", recipe_paper)
    images["color"] = writing
    mat = C.textured_material("Note", images)
    root = C.empty("Note")
    # a sheet curled a little at one corner and folded once across the middle; its writing side
    # faces engine -z (Blender +y)
    bm = bmesh.new()
    nx, ny = 6, 8
    w, h = 0.15, 0.21
    verts = []
    uvs = {}
    for j in range(ny + 1):
        row = []
        for i in range(nx + 1):
            u, v = i / nx, j / ny
            x = -w / 2 + u * w
            y = -h / 2 + v * h
            fold = 0.004 * (1 - abs(v - 0.5) * 2)
            curl = 0.012 * max(0.0, u - 0.6) ** 2 / 0.16 * max(0.0, v - 0.6) / 0.4
            p = eng(x, y, -fold - curl)
            vert = bm.verts.new(p)
            uvs[vert] = (u, v)
            row.append(vert)
        verts.append(row)
    for j in range(ny):
        for i in range(nx):
            bm.faces.new((verts[j][i], verts[j][i + 1], verts[j + 1][i + 1], verts[j + 1][i]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    for f in bm.faces:
        if f.normal.y < 0:
            f.normal_flip()
    uvl = bm.loops.layers.uv.verify()
    for f in bm.faces:
        for loop in f.loops:
            loop[uvl].uv = uvs[loop.vert]
    # back face: a second sheet facing the other way, blank side (same texture, mirrored)
    back = bmesh.ops.duplicate(bm, geom=list(bm.faces))
    back_faces = [g for g in back["geom"] if isinstance(g, bmesh.types.BMFace)]
    bmesh.ops.reverse_faces(bm, faces=back_faces)
    for v in [g for g in back["geom"] if isinstance(g, bmesh.types.BMVert)]:
        v.co.y -= 0.0004
    C.mesh_object("Paper", bm, mat, root)
    C.export("note")
    C.preview("note", target=(0, 0, 0), distance=0.45, elev=5, azim=180)


if __name__ == "__main__":
    build_torch()
    build_key()
    build_matchbox()
    build_note()
