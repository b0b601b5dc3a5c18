"""Shared building blocks for the model scripts, run inside Blender (bpy).

Frames. The engine's frame is x right, y up, z forward; the files are plain glTF 2.0 (right-handed,
+y up, a model's front towards +z), so a loader mirrors x (x -> -x, quaternion (x, y, z, w) ->
(x, -y, -z, w)) and a character's left side, at glTF +x, lands on the engine's -x. Blender itself is
z up: glTF (x, y, z) is Blender (x, -z, y). Scripts place things with `eng()` in engine metres so
that sizes can be read against the scene files, and build bones from glTF-frame matrices so that
each joint's rest rotation in the file is exactly the one the clips were written against.

Materials are procedural node trees baked by Cycles to 512 x 512 PNGs (base colour, roughness,
tangent-space normal). Tiling materials are baked once on a unit square whose noise is sampled on a
4-D torus, so the picture repeats without a seam; characters are baked on their own UV layout.
"""

import math
import os
import random

import bpy
import bmesh
from mathutils import Matrix, Quaternion, Vector

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "models")
TEX_DIR = os.path.join(ROOT, "build", "model-textures")
PREVIEW_DIR = os.path.join(ROOT, "build", "model-previews")
FPS = 60

# glTF frame -> Blender frame, and back.
G2B = Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))
B2G = G2B.inverted()


def reset(seed=19):
    """Empty scene, fixed seeds, Cycles on the CPU for baking."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    random.seed(seed)
    scene = bpy.context.scene
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 4
    scene.cycles.seed = 0
    scene.cycles.use_denoising = False
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 3
    scene.render.fps = FPS
    scene.frame_start = 0
    os.makedirs(OUT_DIR, exist_ok=True)
    os.makedirs(TEX_DIR, exist_ok=True)
    os.makedirs(PREVIEW_DIR, exist_ok=True)
    return scene


# ----------------------------------------------------------------------------------------------
# Frames
# ----------------------------------------------------------------------------------------------

def eng(x, y, z):
    """Engine position (x right, y up, z forward) as a Blender vector."""
    return Vector((-x, -z, y))


def eng_size(sx, sy, sz):
    """Engine box size as Blender dimensions."""
    return Vector((sx, sz, sy))


def g2b(v):
    return Vector((v[0], -v[2], v[1]))


def eng_pos_to_gltf(v):
    return Vector((-v[0], v[1], v[2]))


def eng_euler_to_gltf_quat(deg):
    """Engine Euler angles (z first, then x, then y) as the glTF-frame quaternion."""
    qx = Quaternion((1, 0, 0), math.radians(deg[0]))
    qy = Quaternion((0, 1, 0), math.radians(deg[1]))
    qz = Quaternion((0, 0, 1), math.radians(deg[2]))
    q = qy @ qx @ qz
    return Quaternion((q.w, q.x, -q.y, -q.z))


def link(obj, parent=None):
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    return obj


def empty(name, parent=None, location=(0, 0, 0)):
    obj = bpy.data.objects.new(name, None)
    obj.location = location
    return link(obj, parent)


def set_active(obj):
    bpy.context.view_layer.update()
    for o in bpy.context.view_layer.objects:
        if o is not None:
            o.select_set(False)
    bpy.context.view_layer.objects.active = obj
    obj.select_set(True)


# ----------------------------------------------------------------------------------------------
# Geometry
# ----------------------------------------------------------------------------------------------

def mesh_object(name, bm, mat=None, parent=None, location=(0, 0, 0), uv_scale=None):
    """Turn a bmesh into an object; `uv_scale` (tiles per metre) box-projects UVs."""
    me = bpy.data.meshes.new(name)
    # tangents (for the normal maps) are only computed for triangles and quads
    bmesh.ops.triangulate(bm, faces=[f for f in bm.faces if len(f.verts) > 4])
    if uv_scale is not None:
        box_uv(bm, uv_scale)
    bm.to_mesh(me)
    bm.free()
    obj = bpy.data.objects.new(name, me)
    obj.location = location
    if mat is not None:
        me.materials.append(mat)
    for poly in me.polygons:
        poly.use_smooth = False
    return link(obj, parent)


def box_uv(bm, scale, origin=Vector((0, 0, 0))):
    """World-scale box projection: u follows the longer of the two face axes, so wood grain runs
    along a board rather than across it."""
    uv = bm.loops.layers.uv.verify()
    lo = Vector((min(v.co.x for v in bm.verts), min(v.co.y for v in bm.verts), min(v.co.z for v in bm.verts)))
    hi = Vector((max(v.co.x for v in bm.verts), max(v.co.y for v in bm.verts), max(v.co.z for v in bm.verts)))
    ext = hi - lo
    for f in bm.faces:
        n = f.normal
        axis = max(range(3), key=lambda i: abs(n[i]))
        a, b = [i for i in range(3) if i != axis]
        if ext[b] > ext[a]:
            a, b = b, a
        for loop in f.loops:
            co = loop.vert.co + origin
            loop[uv].uv = (co[a] * scale, co[b] * scale)


def bm_box(bm, center, dims, rot_z=0.0):
    """Axis box (Blender frame) added to a bmesh."""
    res = bmesh.ops.create_cube(bm, size=1.0)
    verts = res["verts"]
    m = Matrix.Translation(center) @ Matrix.Rotation(rot_z, 4, "Z") @ Matrix.Diagonal((*dims, 1))
    bmesh.ops.transform(bm, matrix=m, verts=verts)
    return verts


def ebox(bm, center_e, size_e, rot_y_deg=0.0):
    """Box given in engine metres (centre, size, turn about up in degrees)."""
    return bm_box(bm, eng(*center_e), eng_size(*size_e), math.radians(-rot_y_deg))


def bm_cylinder(bm, p0, p1, r0, r1=None, segments=8, cap=True):
    """Tapered tube from p0 to p1 (Blender frame)."""
    r1 = r0 if r1 is None else r1
    p0, p1 = Vector(p0), Vector(p1)
    axis = p1 - p0
    length = axis.length
    rot = axis.normalized().to_track_quat("Z", "Y").to_matrix().to_4x4()
    res = bmesh.ops.create_cone(bm, cap_ends=cap, cap_tris=False, segments=segments, radius1=r0,
                                radius2=r1, depth=length)
    m = Matrix.Translation((p0 + p1) * 0.5) @ rot
    bmesh.ops.transform(bm, matrix=m, verts=res["verts"])
    return res["verts"]


def bevel_all(bm, width, segments=1):
    bmesh.ops.bevel(bm, geom=list(bm.edges), offset=width, segments=segments, affect="EDGES",
                    clamp_overlap=True)


def jitter(verts, amount, rng):
    for v in verts:
        v.co += Vector((rng.uniform(-amount, amount), rng.uniform(-amount, amount),
                        rng.uniform(-amount, amount)))


# ----------------------------------------------------------------------------------------------
# Procedural materials and baking
# ----------------------------------------------------------------------------------------------

class Nodes:
    """Small helper over a material node tree, so material recipes read as formulas."""

    def __init__(self, mat):
        self.nt = mat.node_tree
        self.n = self.nt.nodes
        self.l = self.nt.links

    def node(self, kind, **inputs):
        nd = self.n.new(kind)
        for key, val in inputs.items():
            if key.startswith("_"):
                setattr(nd, key[1:], val)
            else:
                self.set(nd.inputs[key], val)
        return nd

    def set(self, sock, val):
        if hasattr(val, "bl_idname") or isinstance(val, bpy.types.NodeSocket):
            out = val if isinstance(val, bpy.types.NodeSocket) else val.outputs[0]
            self.l.new(out, sock)
        else:
            if isinstance(val, (tuple, list)) and len(val) == 3 and len(sock.default_value) == 4:
                val = (*val, 1.0)
            sock.default_value = val

    def math(self, op, a, b=0.0, clamp=False):
        nd = self.n.new("ShaderNodeMath")
        nd.operation = op
        nd.use_clamp = clamp
        self.set(nd.inputs[0], a)
        self.set(nd.inputs[1], b)
        return nd.outputs[0]

    def mix(self, fac, a, b):
        nd = self.n.new("ShaderNodeMixRGB")
        self.set(nd.inputs[0], fac)
        self.set(nd.inputs[1], a)
        self.set(nd.inputs[2], b)
        return nd.outputs[0]

    def ramp(self, fac, stops):
        nd = self.n.new("ShaderNodeValToRGB")
        self.set(nd.inputs[0], fac)
        els = nd.color_ramp.elements
        while len(els) > 1:
            els.remove(els[-1])
        els[0].position, els[0].color = stops[0][0], (*stops[0][1], 1)
        for pos, col in stops[1:]:
            e = els.new(pos)
            e.color = (*col, 1)
        return nd.outputs[0]

    def noise(self, vec, w=None, scale=5.0, detail=4.0, rough=0.5, distortion=0.0):
        nd = self.n.new("ShaderNodeTexNoise")
        nd.noise_dimensions = "4D" if w is not None else "3D"
        self.set(nd.inputs["Vector"], vec)
        if w is not None:
            self.set(nd.inputs["W"], w)
        nd.inputs["Scale"].default_value = scale
        nd.inputs["Detail"].default_value = detail
        nd.inputs["Roughness"].default_value = rough
        nd.inputs["Distortion"].default_value = distortion
        return nd.outputs["Fac"]

    def voronoi(self, vec, w=None, scale=5.0, feature="F1", out="Distance"):
        nd = self.n.new("ShaderNodeTexVoronoi")
        nd.voronoi_dimensions = "4D" if w is not None else "3D"
        nd.feature = feature
        self.set(nd.inputs["Vector"], vec)
        if w is not None:
            self.set(nd.inputs["W"], w)
        nd.inputs["Scale"].default_value = scale
        return nd.outputs[out]

    def combine(self, x, y, z):
        nd = self.n.new("ShaderNodeCombineXYZ")
        self.set(nd.inputs[0], x)
        self.set(nd.inputs[1], y)
        self.set(nd.inputs[2], z)
        return nd.outputs[0]

    def separate(self, vec):
        nd = self.n.new("ShaderNodeSeparateXYZ")
        self.set(nd.inputs[0], vec)
        return nd.outputs

    def torus(self, su, sv):
        """Tileable coordinates: UV wrapped on a 4-D torus with radii su and sv (features per tile
        ~ radius). Returns (vector, w) for 4-D noise."""
        uv = self.node("ShaderNodeTexCoord").outputs["UV"]
        s = self.separate(uv)
        tau = 2 * math.pi
        au = self.math("MULTIPLY", s[0], tau)
        av = self.math("MULTIPLY", s[1], tau)
        cu = self.math("MULTIPLY", self.math("COSINE", au), su / tau)
        snu = self.math("MULTIPLY", self.math("SINE", au), su / tau)
        cv = self.math("MULTIPLY", self.math("COSINE", av), sv / tau)
        snv = self.math("MULTIPLY", self.math("SINE", av), sv / tau)
        return self.combine(cu, snu, cv), snv

    def uv(self):
        return self.separate(self.node("ShaderNodeTexCoord").outputs["UV"])

    def obj_coord(self):
        return self.node("ShaderNodeTexCoord").outputs["Object"]

    def bump(self, height, strength=0.5, distance=0.02):
        nd = self.n.new("ShaderNodeBump")
        nd.inputs["Strength"].default_value = strength
        nd.inputs["Distance"].default_value = distance
        self.set(nd.inputs["Height"], height)
        return nd.outputs["Normal"]


def procedural_material(name, recipe):
    """A material whose Principled BSDF inputs come from `recipe(nodes) -> dict(color, rough,
    normal, metal)`."""
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nd = Nodes(mat)
    bsdf = nd.n["Principled BSDF"]
    parts = recipe(nd)
    nd.set(bsdf.inputs["Base Color"], parts["color"])
    nd.set(bsdf.inputs["Roughness"], parts.get("rough", 0.8))
    nd.set(bsdf.inputs["Metallic"], parts.get("metal", 0.0))
    if "normal" in parts:
        nd.set(bsdf.inputs["Normal"], parts["normal"])
    return mat


def _bake_into(obj, mat, name, size, kinds, detail_size=None):
    scene = bpy.context.scene
    set_active(obj)
    nt = mat.node_tree
    images = {}
    for kind in kinds:
        # colour carries the most visible detail; roughness and normal default to 256 to keep the files small
        px = size if kind == "color" else min(size, detail_size or 256)
        img = bpy.data.images.new(f"{name}_{kind}", px, px, alpha=False, float_buffer=False)
        img.colorspace_settings.name = "sRGB" if kind == "color" else "Non-Color"
        tex = nt.nodes.new("ShaderNodeTexImage")
        tex.image = img
        for n in nt.nodes:
            n.select = False
        tex.select = True
        nt.nodes.active = tex
        bake = scene.render.bake
        bake.margin = 4
        if kind == "color":
            bake.use_pass_direct = False
            bake.use_pass_indirect = False
            bake.use_pass_color = True
            bpy.ops.object.bake(type="DIFFUSE", pass_filter={"COLOR"}, use_clear=True, margin=4)
        elif kind == "rough":
            bpy.ops.object.bake(type="ROUGHNESS", use_clear=True, margin=4)
        elif kind == "normal":
            bpy.ops.object.bake(type="NORMAL", normal_space="TANGENT", use_clear=True, margin=4)
        path = os.path.join(TEX_DIR, f"{name}_{kind}.png")
        img.filepath_raw = path
        img.file_format = "PNG"
        img.save()
        nt.nodes.remove(tex)
        images[kind] = img
    return images


def bake_tileable(name, recipe, size=512, metal=0.0, detail=None):
    """Bake a tiling material on a unit square; returns the export material using the PNGs.
    `detail` is the size of the roughness and normal maps (256 unless given)."""
    return textured_material(name, bake_images(name, recipe, size, detail), metal=metal)


def bake_images(name, recipe, size=512, detail=None):
    """Bake a tiling recipe on a unit square; returns its images by kind."""
    bm = bmesh.new()
    bmesh.ops.create_grid(bm, x_segments=1, y_segments=1, size=0.5)
    uvl = bm.loops.layers.uv.verify()
    for f in bm.faces:
        for loop in f.loops:
            loop[uvl].uv = (loop.vert.co.x + 0.5, loop.vert.co.y + 0.5)
    me = bpy.data.meshes.new("bake_" + name)
    bm.to_mesh(me)
    bm.free()
    plane = link(bpy.data.objects.new("bake_" + name, me))
    src = procedural_material("src_" + name, recipe)
    me.materials.append(src)
    images = _bake_into(plane, src, name, size, ("color", "rough", "normal"), detail)
    bpy.data.objects.remove(plane)
    return images


def bake_on_object(obj, name, recipe, size=512, metal=0.0, emissive=None, detail=None):
    """Bake a procedural recipe onto obj's own UVs and swap in the textured material."""
    src = procedural_material("src_" + name, recipe)
    obj.data.materials.clear()
    obj.data.materials.append(src)
    images = _bake_into(obj, src, name, size, ("color", "rough", "normal"), detail)
    mat = textured_material(name, images, metal=metal, emissive=emissive)
    obj.data.materials.clear()
    obj.data.materials.append(mat)
    return mat


def textured_material(name, images, metal=0.0, emissive=None, alpha=None):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nd = Nodes(mat)
    bsdf = nd.n["Principled BSDF"]
    col = nd.node("ShaderNodeTexImage", _image=images["color"])
    nd.set(bsdf.inputs["Base Color"], col.outputs["Color"])
    rough = nd.node("ShaderNodeTexImage", _image=images["rough"])
    nd.set(bsdf.inputs["Roughness"], rough.outputs["Color"])
    nrm_tex = nd.node("ShaderNodeTexImage", _image=images["normal"])
    nmap = nd.node("ShaderNodeNormalMap")
    nd.set(nmap.inputs["Color"], nrm_tex.outputs["Color"])
    nd.set(bsdf.inputs["Normal"], nmap.outputs["Normal"])
    bsdf.inputs["Metallic"].default_value = metal
    if emissive is not None:
        bsdf.inputs["Emission"].default_value = (*emissive, 1)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    if alpha is not None:
        bsdf.inputs["Alpha"].default_value = alpha
        mat.blend_method = "BLEND"
    return mat


def flat_material(name, color, rough=0.5, metal=0.0, emissive=None, emit_strength=1.0, alpha=None):
    """An untextured material (glass, glowing eyes, the bulb)."""
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color, 1)
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Metallic"].default_value = metal
    if emissive is not None:
        bsdf.inputs["Emission"].default_value = (*emissive, 1)
        bsdf.inputs["Emission Strength"].default_value = emit_strength
    if alpha is not None:
        bsdf.inputs["Alpha"].default_value = alpha
        mat.blend_method = "BLEND"
    return mat


# ----------------------------------------------------------------------------------------------
# Material recipes shared by several families
# ----------------------------------------------------------------------------------------------

def recipe_plaster(tint=(0.55, 0.53, 0.47), stain=(0.33, 0.30, 0.22)):
    def r(nd):
        v, w = nd.torus(3.0, 3.0)
        big = nd.noise(v, w, scale=1.5, detail=3)
        fine = nd.noise(v, w, scale=24.0, detail=6, rough=0.6)
        damp = nd.math("POWER", big, 3.0)
        color = nd.mix(nd.math("MULTIPLY", damp, 1.6, clamp=True), tint, stain)
        color = nd.mix(nd.math("MULTIPLY", fine, 0.25), color, (0.25, 0.24, 0.2))
        # hairline cracks only where the plaster is damp: voronoi edges masked by the big noise
        crack = nd.voronoi(v, w, scale=2.5, feature="DISTANCE_TO_EDGE")
        crack = nd.math("LESS_THAN", crack, 0.006)
        crack = nd.math("MULTIPLY", crack, nd.math("GREATER_THAN", big, 0.55))
        color = nd.mix(nd.math("MULTIPLY", crack, 0.5), color, (0.2, 0.19, 0.16))
        height = nd.math("SUBTRACT", nd.math("MULTIPLY", fine, 0.6), nd.math("MULTIPLY", crack, 0.5))
        return {"color": color, "rough": nd.math("ADD", 0.75, nd.math("MULTIPLY", big, 0.2)),
                "normal": nd.bump(height, 0.35)}
    return r


def recipe_wood(base=(0.30, 0.18, 0.09), dark=(0.12, 0.07, 0.035), planks=0, grain=40.0, worn=0.3):
    """Grain runs along u; `planks` > 0 cuts that many boards across v with gaps and a shade per
    board."""
    def r(nd):
        v, w = nd.torus(2.0, grain)
        streak = nd.noise(v, w, scale=2.5, detail=8, rough=0.65, distortion=0.8)
        rings = nd.math("SINE", nd.math("MULTIPLY", streak, 40.0))
        rings = nd.math("MULTIPLY", nd.math("ADD", rings, 1.0), 0.5)
        color = nd.mix(rings, base, dark)
        height = nd.math("MULTIPLY", rings, 0.3)
        rough = nd.math("ADD", 0.55, nd.math("MULTIPLY", rings, 0.2))
        if planks:
            s = nd.uv()
            vv = nd.math("MULTIPLY", s[1], float(planks))
            board = nd.math("FLOOR", vv)
            frac = nd.math("FRACT", vv)
            gap = nd.math("MAXIMUM", nd.math("LESS_THAN", frac, 0.03), nd.math("GREATER_THAN", frac, 0.985))
            wn = nd.node("ShaderNodeTexWhiteNoise", _noise_dimensions="1D")
            nd.set(wn.inputs["W"], board)
            shade = nd.math("MULTIPLY", wn.outputs["Value"], 0.55)
            color = nd.mix(shade, color, dark)
            # a board end per plank, at a random place along u
            uu = nd.math("FRACT", nd.math("ADD", s[0], wn.outputs["Value"]))
            butt = nd.math("LESS_THAN", nd.math("ABSOLUTE", nd.math("SUBTRACT", uu, 0.5)), 0.004)
            gap = nd.math("MAXIMUM", gap, butt)
            color = nd.mix(gap, color, (0.02, 0.015, 0.01))
            height = nd.math("SUBTRACT", height, nd.math("MULTIPLY", gap, 1.0))
            rough = nd.math("ADD", rough, nd.math("MULTIPLY", gap, 0.3))
        wear = nd.noise(v, w, scale=3.0, detail=2)
        color = nd.mix(nd.math("MULTIPLY", nd.math("POWER", wear, 4.0), worn * 3), color, (0.42, 0.33, 0.24))
        return {"color": color, "rough": rough, "normal": nd.bump(height, 0.4)}
    return r


def recipe_rust(metal_col=(0.16, 0.15, 0.14), rust_col=(0.36, 0.14, 0.05), amount=0.5):
    def r(nd):
        v, w = nd.torus(6.0, 6.0)
        n = nd.noise(v, w, scale=2.0, detail=8, rough=0.7)
        pits = nd.voronoi(v, w, scale=10.0)
        m = nd.math("GREATER_THAN", n, 1.0 - amount)
        m = nd.math("MAXIMUM", m, nd.math("MULTIPLY", nd.math("LESS_THAN", pits, 0.15), 0.7))
        color = nd.mix(m, metal_col, rust_col)
        color = nd.mix(nd.math("MULTIPLY", n, 0.4), color, (0.08, 0.05, 0.03))
        return {"color": color, "rough": nd.math("ADD", 0.45, nd.math("MULTIPLY", m, 0.5)),
                "normal": nd.bump(nd.math("ADD", n, nd.math("MULTIPLY", pits, 0.5)), 0.6)}
    return r


def recipe_brass():
    def r(nd):
        v, w = nd.torus(4.0, 4.0)
        n = nd.noise(v, w, scale=3.0, detail=6)
        color = nd.mix(nd.math("POWER", n, 2.0), (0.62, 0.45, 0.18), (0.22, 0.2, 0.12))
        return {"color": color, "rough": nd.math("ADD", 0.3, nd.math("MULTIPLY", n, 0.35)),
                "normal": nd.bump(n, 0.1)}
    return r


def recipe_skin(base, dark, scale=6.0, veins=True, wet=0.35):
    """Object-space skin: blotches, veins as voronoi edges, fine pores in the normal."""
    def r(nd):
        v = nd.obj_coord()
        blot = nd.noise(v, scale=scale, detail=5, rough=0.6)
        color = nd.mix(nd.math("POWER", blot, 1.6), base, dark)
        height = nd.math("MULTIPLY", nd.noise(v, scale=scale * 12, detail=3), 0.4)
        if veins:
            vein = nd.voronoi(v, scale=scale * 1.5, feature="DISTANCE_TO_EDGE")
            vein = nd.math("LESS_THAN", vein, 0.03)
            color = nd.mix(nd.math("MULTIPLY", vein, 0.5), color, (0.12, 0.04, 0.08))
            height = nd.math("ADD", height, nd.math("MULTIPLY", vein, 0.4))
        return {"color": color, "rough": nd.math("ADD", wet, nd.math("MULTIPLY", blot, 0.4)),
                "normal": nd.bump(height, 0.5, 0.01)}
    return r


# ----------------------------------------------------------------------------------------------
# Rigs
# ----------------------------------------------------------------------------------------------

class Joint:
    """One joint: name, parent name, rest translation and rotation in the glTF frame, relative
    to the parent."""

    def __init__(self, name, parent, t, q):
        self.name, self.parent = name, parent
        self.t, self.q = Vector(t), Quaternion(q)
        self.world = None

    def local(self):
        return Matrix.Translation(self.t) @ self.q.to_matrix().to_4x4()


def solve_worlds(joints):
    by = {j.name: j for j in joints}
    for j in joints:
        pm = by[j.parent].world if j.parent else Matrix.Identity(4)
        j.world = pm @ j.local()
    return by


def build_armature(name, joints, bone_len=0.05):
    """Armature object whose bones' rest frames are the joints' (all bones point along the joint's
    +y, so a joint with no rotation exports with an identity rotation)."""
    solve_worlds(joints)
    arm = bpy.data.armatures.new(name)
    obj = link(bpy.data.objects.new(name, arm))
    set_active(obj)
    bpy.ops.object.mode_set(mode="EDIT")
    for j in joints:
        b = arm.edit_bones.new(j.name)
        b.head, b.tail = (0, 0, 0), (0, 0, bone_len)
        if j.parent:
            b.parent = arm.edit_bones[j.parent]
        b.matrix = G2B @ j.world
        b.length = bone_len
    bpy.ops.object.mode_set(mode="OBJECT")
    return obj


def world_point(joints_by, name, local_g):
    """A point given in a joint's glTF-local frame, in Blender armature space (rest pose)."""
    return G2B @ (joints_by[name].world @ Vector(local_g))


def segment_weights(obj, joints_by, segments, falloff=2.5, max_influences=3):
    """Skin weights from the distance of each vertex to bone segments (joint -> child joint, or a
    joint -> a point along its own frame for end bones). Smooth across joints, no bone heat needed
    (our bones point up, not along the limbs)."""
    segs = []
    for bone, a, b in segments:
        segs.append((bone, Vector(a), Vector(b)))
    groups = {}
    for bone, _, _ in segs:
        if bone not in groups:
            groups[bone] = obj.vertex_groups.new(name=bone)
    for v in obj.data.vertices:
        p = v.co
        scores = {}
        for bone, a, b in segs:
            ab = b - a
            t = 0.0 if ab.length_squared < 1e-12 else max(0.0, min(1.0, (p - a).dot(ab) / ab.length_squared))
            d = (p - (a + ab * t)).length
            s = 1.0 / (max(d, 0.004) ** falloff)
            scores[bone] = max(scores.get(bone, 0.0), s)
        best = sorted(scores.items(), key=lambda kv: -kv[1])[:max_influences]
        # sharpen: drop influences far weaker than the strongest
        top = best[0][1]
        best = [(b, s) for b, s in best if s > top * 0.08]
        total = sum(s for _, s in best)
        for bone, s in best:
            groups[bone].add([v.index], s / total, "REPLACE")


def skin_to(obj, arm):
    obj.parent = arm
    mod = obj.modifiers.new("Armature", "ARMATURE")
    mod.object = arm


def pose_action(arm, joints_by, name, keys):
    """Keys: list of (time s, {joint: (translation_g or None, quaternion_g)}), absolute joint-local
    values in the glTF frame; converted to pose deltas from the rest frames. Each action is pushed
    to its own NLA track so the exporter writes one animation per action, named after it."""
    act = bpy.data.actions.new(name)
    arm.animation_data_create()
    arm.animation_data.action = act
    for pb in arm.pose.bones:
        pb.rotation_mode = "QUATERNION"
    for t, pose in keys:
        frame = t * FPS
        for jn, (tr, q) in pose.items():
            j = joints_by[jn]
            pb = arm.pose.bones[jn]
            pb.rotation_quaternion = j.q.inverted() @ Quaternion(q)
            pb.keyframe_insert("rotation_quaternion", frame=frame)
            if tr is not None:
                pb.location = j.q.inverted() @ (Vector(tr) - j.t)
                pb.keyframe_insert("location", frame=frame)
    for fc in act.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    track = arm.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, act)
    arm.animation_data.action = None
    for pb in arm.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    return act


def load_json_clip(path):
    import json
    with open(path) as f:
        return json.load(f)


def clip_to_keys(clip, hips_offset=None):
    """Engine clip file (paths from the animator's object, Euler degrees, engine frame) as
    pose_action keys in the glTF frame, keyed at every time any track has a key."""
    tracks = {}
    times = set()
    for tr in clip["tracks"]:
        jn = tr["path"].split("/")[-1]
        tracks.setdefault(jn, {})[tr["property"]] = [(k["time"], k["value"]) for k in tr["keys"]]
        times.update(k["time"] for k in tr["keys"])

    def sample(keys, t):
        if t <= keys[0][0]:
            return keys[0][1]
        for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
            if t0 <= t <= t1:
                f = 0.0 if t1 == t0 else (t - t0) / (t1 - t0)
                return [a + (b - a) * f for a, b in zip(v0, v1)]
        return keys[-1][1]

    out = []
    for t in sorted(times):
        pose = {}
        for jn, props in tracks.items():
            q = eng_euler_to_gltf_quat(sample(props["rotation"], t)) if "rotation" in props else None
            p = None
            if "position" in props:
                p = eng_pos_to_gltf(sample(props["position"], t))
                if hips_offset is not None and jn == "Hips":
                    p = p + Vector(hips_offset)
            if q is None:
                continue
            pose[jn] = (p, q)
        out.append((t, pose))
    return out


# ----------------------------------------------------------------------------------------------
# Export and preview
# ----------------------------------------------------------------------------------------------

def export(name, objects=None, animations=False):
    """Write assets/models/<name>.glb from the scene (or the given objects)."""
    path = os.path.join(OUT_DIR, name + ".glb")
    if objects is not None:
        for o in bpy.context.view_layer.objects:
            o.select_set(False)
        for o in objects:
            o.select_set(True)
    bpy.ops.export_scene.gltf(
        filepath=path, export_format="GLB", use_selection=objects is not None,
        export_apply=True, export_yup=True, export_tangents=True, export_animations=animations,
        export_nla_strips=True, export_force_sampling=True, export_frame_step=1,
        export_image_format="AUTO", export_extras=False, export_cameras=False,
        export_lights=False, export_def_bones=False, export_optimize_animation_size=False)
    return path


def preview(name, target=(0, 0, 0), distance=3.0, elev=20.0, azim=35.0, size=(480, 360),
            ortho=None, lens=50, points=(), samples=16):
    """Cycles render of the current scene to build/model-previews/<name>.png (for looking at)."""
    scene = bpy.context.scene
    cam_data = bpy.data.cameras.new("PreviewCam")
    cam_data.lens = lens
    if ortho:
        cam_data.type = "ORTHO"
        cam_data.ortho_scale = ortho
    cam = link(bpy.data.objects.new("PreviewCam", cam_data))
    t = Vector(target)
    el, az = math.radians(elev), math.radians(azim)
    cam.location = t + Vector((math.sin(az) * math.cos(el), -math.cos(az) * math.cos(el), math.sin(el))) * distance
    cam.rotation_euler = (t - cam.location).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam
    sun_data = bpy.data.lights.new("PreviewSun", "SUN")
    sun_data.energy = 3.0
    sun = link(bpy.data.objects.new("PreviewSun", sun_data))
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(azim + 30))
    lamps = []
    for loc, watts in points:
        ld = bpy.data.lights.new("PreviewLamp", "POINT")
        ld.energy = watts
        ld.shadow_soft_size = 0.05
        lamps.append(link(bpy.data.objects.new("PreviewLamp", ld)))
        lamps[-1].location = loc
    world = bpy.data.worlds.new("PreviewWorld")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.08, 0.08, 0.1, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 1.0
    scene.world = world
    scene.render.resolution_x, scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.cycles.samples = samples
    scene.render.filepath = os.path.join(PREVIEW_DIR, name + ".png")
    scene.render.image_settings.file_format = "PNG"
    bpy.ops.render.render(write_still=True)
    bpy.data.objects.remove(cam)
    bpy.data.objects.remove(sun)
    for lamp in lamps:
        bpy.data.objects.remove(lamp)
    scene.cycles.samples = 4
