"""The four creatures and what drags the ending's figure: skinned meshes on humanoid armatures.

Every file's root node is the armature (named after the figure); under it "Hips" and the joint
names and nesting of the humanoid map the templates use (Hips/Spine/Chest/Neck/Head,
Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand, Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot and
the right side), so an Animator on the root node finds the same paths the clips address.

behind-you.glb, window-figure.glb, ending-figure.glb: rest transforms of every joint are those of
scripts/models/rigs/<Name>.json (the first templates' skeletons), so the engine's own clip files
drive them unchanged; the files carry the same clips too, converted key for key. The behind-you figure has an extra "Jaw" joint under Head (not in
the humanoid map) that its jumpscare clip opens.

ceiling-crawler.glb: its own long-limbed skeleton, posed by two-bone IK so that, with the root at
the scene's "Ceiling Monster" (2 cm under the 2.60 m ceiling), the body hangs 0.1-0.3 m under the
ceiling and the hands and feet grip it without passing through (checked on every exported frame).

dragger.glb: a long arm reaching out of the dark, its origin on the floor under the hand's grip.
"""

import json
import math
import os
import random
import sys

import bmesh
import bpy
from mathutils import Matrix, Quaternion, Vector

# no __pycache__ beside the scripts
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
import common as C  # noqa: E402

HUMANOID = ["Hips", "Spine", "Chest", "Neck", "Head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm",
            "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
            "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"]
ANIM = os.path.join(C.ROOT, "assets", "animation")


# ----------------------------------------------------------------------------------------------
# Skeletons
# ----------------------------------------------------------------------------------------------

def template_joints(template):
    """Joints (glTF frame) from the rest transforms in scripts/models/rigs/<template>.json."""
    with open(os.path.join(C.ROOT, "scripts", "models", "rigs", template + ".json")) as f:
        data = json.load(f)
    joints = []

    def walk(node, parent):
        name = node["name"]
        if name in HUMANOID:
            t = node.get("transform", {})
            joints.append(C.Joint(name, parent, C.eng_pos_to_gltf(t.get("position", (0, 0, 0))),
                                  C.eng_euler_to_gltf_quat(t.get("rotation", (0, 0, 0)))))
            parent = name
        for child in node.get("children", []):
            walk(child, parent)

    walk(data["objects"][0], None)
    return joints


def parents_of(by):
    return {j.name: j.parent for j in by.values()}


def child_of(joints, name):
    return [j for j in joints if j.parent == name]


def rig_segments(by, tips):
    """Bone segments for the skin weights, in Blender armature space: joint -> each child, plus
    `tips` (joint -> glTF-local end point) for joints without children."""
    segs = []
    for j in by.values():
        kids = [k for k in by.values() if k.parent == j.name]
        a = C.G2B @ j.world.translation
        for k in kids:
            if j.name == "Chest" and k.name.endswith("Shoulder"):
                continue
            if j.name == "Hips" and k.name.endswith("UpperLeg"):
                segs.append((j.name, a, (a + C.G2B @ k.world.translation) * 0.5))
                continue
            segs.append((j.name, a, C.G2B @ k.world.translation))
        if j.name in tips:
            segs.append((j.name, a, C.world_point(by, j.name, tips[j.name])))
    return segs


# ----------------------------------------------------------------------------------------------
# Skin-modifier bodies
# ----------------------------------------------------------------------------------------------

class Graph:
    """Points with radii joined by edges; the skin modifier wraps each piece in flesh. A branch
    starts a new piece (its first point a copy of the branch point) rather than joining the
    trunk: the skin modifier's hull at a many-way joint makes flaps and webs, overlapping pieces
    do not. Pieces are skinned apart, so an arm hanging by a thigh never takes the leg's weights."""

    def __init__(self):
        self.pts, self.radii, self.edges, self.pieces, self.tags = [], [], [], [], []

    def add(self, p, r):
        self.pts.append(Vector(p))
        self.radii.append((r, r) if not isinstance(r, tuple) else r)
        return len(self.pts) - 1

    def chain(self, items, start=None, tag=None):
        idx = []
        if start is not None:
            first_r = items[0][1] if not isinstance(items[0][1], tuple) else items[0][1][0]
            idx.append(self.add(self.pts[start], first_r))
        for p, r in items:
            idx.append(self.add(p, r))
        for a, b in zip(idx, idx[1:]):
            self.edges.append((a, b))
        if len(idx) > 1:
            self.pieces.append(idx)
            self.tags.append(tag)
        return idx


def _nearest_bone(p, segs):
    best, bone = None, None
    for name, a, b in segs:
        ab = b - a
        t = 0.0 if ab.length_squared < 1e-12 else max(0.0, min(1.0, (p - a).dot(ab) / ab.length_squared))
        d = (p - (a + ab * t)).length
        if best is None or d < best:
            best, bone = d, name
    return bone


def skin_body(name, graph, segs, parents, subsurf=1, jag=0.0, seed=1, falloff=2.5, thin=0.02):
    """One skinned mesh from the graph: each piece wrapped by the skin modifier (plus a
    subdivision), weighted to the bones nearest its own points and their parents, then joined."""
    rng = random.Random(seed)
    parts = []
    for n, piece in enumerate(graph.pieces):
        remap = {old: i for i, old in enumerate(piece)}
        edges = [(remap[a], remap[b]) for a, b in graph.edges if a in remap and b in remap]
        me = bpy.data.meshes.new(f"{name}Piece{n}")
        me.from_pydata([tuple(graph.pts[i]) for i in piece], edges, [])
        obj = C.link(bpy.data.objects.new(f"{name}Piece{n}", me))
        mod = obj.modifiers.new("Skin", "SKIN")
        mod.use_smooth_shade = True
        mod.branch_smoothing = 0.4
        for i, old in enumerate(piece):
            sv = me.skin_vertices[0].data[i]
            sv.radius = graph.radii[old]
            sv.use_root = i == 0
        # thin pieces (fingers, hair, spurs) stay unsubdivided: smoothing them costs triangles
        # no one sees
        if subsurf and max(graph.radii[old][0] for old in piece) >= thin:
            sub = obj.modifiers.new("Sub", "SUBSURF")
            sub.levels = subsurf
            sub.render_levels = subsurf
        dg = bpy.context.evaluated_depsgraph_get()
        out = bpy.data.meshes.new_from_object(obj.evaluated_get(dg))
        bpy.data.objects.remove(obj)
        bpy.data.meshes.remove(me)
        part = C.link(bpy.data.objects.new(f"{name}Piece{n}", out))
        if jag:
            for v in out.vertices:
                v.co += v.normal * rng.uniform(-jag, jag * 0.5)
        allowed = set()
        for old in piece:
            bone = _nearest_bone(graph.pts[old], segs)
            allowed.add(bone)
        for bone in list(allowed):
            if parents.get(bone):
                allowed.add(parents[bone])
        C.segment_weights(part, None, [sg for sg in segs if sg[0] in allowed], falloff=falloff)
        # a tagged piece (hair) is marked in a point attribute the material bake can read
        for tag in set(t for t in graph.tags if t):
            attr = out.attributes.new(tag, "FLOAT", "POINT")
            value = 1.0 if graph.tags[n] == tag else 0.0
            for i in range(len(out.vertices)):
                attr.data[i].value = value
        parts.append(part)
    C.set_active(parts[0])
    for p in parts[1:]:
        p.select_set(True)
    bpy.ops.object.join()
    body = bpy.context.view_layer.objects.active
    body.name = name
    body.data.name = name
    for p in body.data.polygons:
        p.use_smooth = True
    return body


def smart_uv(obj):
    C.set_active(obj)
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(66), island_margin=0.01)
    bpy.ops.object.mode_set(mode="OBJECT")


def sphere(name, center, radius, mat, scale=(1, 1, 1), seg=10):
    bm = bmesh.new()
    bmesh.ops.create_uvsphere(bm, u_segments=seg, v_segments=max(4, seg // 2 + 1), radius=radius)
    bmesh.ops.scale(bm, vec=scale, verts=bm.verts)
    obj = C.mesh_object(name, bm, mat, location=center)
    for p in obj.data.polygons:
        p.use_smooth = True
    return obj


def rigid(obj, arm, bone):
    """Bind a part wholly to one bone (eyes, teeth)."""
    # bake the object's location into its vertices so it deforms in armature space
    obj.data.transform(obj.matrix_basis)
    obj.matrix_basis = Matrix.Identity(4)
    vg = obj.vertex_groups.new(name=bone)
    vg.add([v.index for v in obj.data.vertices], 1.0, "REPLACE")
    C.skin_to(obj, arm)


def body_graph(by, spec):
    """A humanoid body following the joints; spec gives the radii (glTF-local offsets are along
    each joint's own frame)."""
    g = Graph()
    P = lambda jn, off=(0, 0, 0): C.world_point(by, jn, off)  # noqa: E731
    r = spec
    hips = g.add(P("Hips"), r["hips"])
    spine = g.chain([(P("Hips", (0, 0.07, 0)), r["waist"] * 1.1), (P("Spine"), r["waist"]),
                     (P("Spine", (0, 0.12, 0.005)), r["waist"] * 1.1), (P("Chest"), r["chest"]),
                     (P("Chest", (0, 0.1, 0.01)), r["upper_chest"] * 1.05),
                     (P("Chest", (0, 0.2, 0)), r["upper_chest"] * 0.85)], hips)
    top = spine[-1]
    # width: a ribcage, a shoulder girdle and a pelvis across the trunk (round tubes alone make
    # a barrel of a body)
    g.chain([(P("Chest", (-0.07, 0.1, 0.0)), r["chest"] * 0.85), (P("Chest", (0.07, 0.1, 0.0)), r["chest"] * 0.85)])
    g.chain([(P("LeftShoulder"), r["shoulder"]), (P("Chest", (0, 0.22, -0.01)), r["shoulder"] * 1.1),
             (P("RightShoulder"), r["shoulder"])])
    g.chain([(P("LeftUpperLeg"), r["thigh"] * 1.1), (P("Hips", (0, -0.02, 0)), r["hips"]),
             (P("RightUpperLeg"), r["thigh"] * 1.1)])
    neck = g.chain([(P("Neck"), r["neck"]), (P("Head"), r["neck"] * 0.9)], top)
    g.chain([(P("Head", (0, 0.07, 0.02)), r["skull"] * 0.9), (P("Head", r.get("crown", (0, 0.15, 0.0))), r["skull"]),
             (P("Head", (0, 0.23, -0.01)), r["skull"] * 0.6)], neck[-1])
    # jaw, chin and cheekbones
    g.chain([(P("Head", (0, 0.05, 0.07)), r["skull"] * 0.55)], neck[-1])
    g.chain([(P("Head", (-0.045, 0.12, 0.045)), r["skull"] * 0.45), (P("Head", (0.045, 0.12, 0.045)), r["skull"] * 0.45)])
    for side in ("Left", "Right"):
        arm = g.chain([(P(side + "Shoulder"), r["shoulder"]), (P(side + "UpperArm"), r["upper_arm"]),
                       (P(side + "LowerArm"), r["elbow"]), (P(side + "Hand"), r["wrist"]),
                       (P(side + "Hand", (0, -0.07, 0.0)), r["palm"])], top)
        palm = arm[-1]
        L = r["finger_len"]
        for k, x in enumerate((-0.028, -0.009, 0.009, 0.028)):
            sx = x if side == "Left" else -x
            g.chain([(P(side + "Hand", (sx * 1.2, -0.07 - L * 0.5, 0.0)), r["finger"]),
                     (P(side + "Hand", (sx * 1.5, -0.07 - L * (0.95 + 0.05 * (k % 2)), 0.015)), r["finger"] * 0.7),
                     (P(side + "Hand", (sx * 1.6, -0.07 - L * 1.3, 0.04)), r["finger"] * 0.45)], palm)
        thumb_x = 0.03 if side == "Left" else -0.03
        g.chain([(P(side + "Hand", (thumb_x, -0.05, 0.03)), r["finger"]),
                 (P(side + "Hand", (thumb_x * 1.4, -0.05 - L * 0.6, 0.05)), r["finger"] * 0.6)], arm[-2])
        hip_side = g.chain([(P(side + "UpperLeg"), r["thigh"])], hips)
        # the sole sits 6 cm under the ankle joint, where the templates' foot blocks end, so the
        # figure stands on the floor rather than in it
        g.chain([(P(side + "LowerLeg"), r["knee"]), (P(side + "Foot"), r["ankle"]),
                 (P(side + "Foot", (0, -0.06 + r["foot"], 0.1)), r["foot"]),
                 (P(side + "Foot", (0, -0.06 + r["toe"], 0.19)), r["toe"])], hip_side[0])
    return g


def finish_character(name, arm, by, body, recipe, eye_mat, tips, extra_parts=(), texture=512):
    smart_uv(body)
    C.bake_on_object(body, name + "Skin", recipe, size=texture, detail=texture)
    C.skin_to(body, arm)
    eyes = []
    for part, bone in extra_parts:
        rigid(part, arm, bone)
        eyes.append(part)
    return [arm, body] + eyes


def head_parts(by, eye_mat, eye_off, eye_r, eye_scale=(1, 1, 0.7)):
    parts = []
    for sx in (-1, 1):
        pos = C.world_point(by, "Head", (sx * eye_off[0], eye_off[1], eye_off[2]))
        parts.append((sphere("Eye", pos, eye_r, eye_mat, eye_scale, seg=8), "Head"))
    return parts


TIPS = {"Head": (0, 0.24, 0), "LeftHand": (0, -0.2, 0), "RightHand": (0, -0.2, 0),
        "LeftFoot": (0, -0.06, 0.2), "RightFoot": (0, -0.06, 0.2)}


def clip_keys(name, hips_offset=None):
    return C.clip_to_keys(C.load_json_clip(os.path.join(ANIM, name + ".clip.json")), hips_offset=hips_offset)


def add_clips(arm, by, clips):
    for action_name, keys in clips:
        C.pose_action(arm, by, action_name, keys)


# ----------------------------------------------------------------------------------------------
# Figures built on the templates' skeletons
# ----------------------------------------------------------------------------------------------

def build_behind_you():
    C.reset(seed=41)
    joints = template_joints("BehindYouMonster")
    # the jaw hinges under the skull, in front of the neck
    joints.append(C.Joint("Jaw", "Head", (0, 0.06, 0.03), Quaternion()))
    arm = C.build_armature("Behind You Figure", joints)
    by = {j.name: j for j in joints}
    spec = {"hips": 0.1, "waist": 0.07, "chest": 0.11, "upper_chest": 0.12, "neck": 0.04, "skull": 0.095,
            "crown": (0, 0.16, -0.02), "shoulder": 0.05, "upper_arm": 0.04, "elbow": 0.03, "wrist": 0.025,
            "palm": 0.035, "finger": 0.012, "finger_len": 0.12, "thigh": 0.065, "knee": 0.045, "ankle": 0.03,
            "foot": 0.035, "toe": 0.022}
    g = body_graph(by, spec)
    # ribs and shoulder blades that push through the skin: short spurs along the back (-z)
    P = lambda jn, off: C.world_point(by, jn, off)  # noqa: E731
    for k in range(4):
        g.chain([(P("Chest", (0, 0.03 + k * 0.045, -0.06)), 0.03), (P("Chest", (0, 0.03 + k * 0.045, -0.11)), 0.012)])
    body = skin_body("Body", g, rig_segments(by, TIPS), parents_of(by), subsurf=1, jag=0.004, seed=41)
    eyes_mat = C.flat_material("Eyes", (0.9, 0.85, 0.6), rough=0.2, emissive=(1.0, 0.85, 0.4), emit_strength=4.0)
    mouth_mat = C.flat_material("Mouth", (0.12, 0.0, 0.01), rough=0.4)
    teeth_mat = C.flat_material("Teeth", (0.72, 0.66, 0.5), rough=0.35)
    parts = head_parts(by, eyes_mat, (0.036, 0.15, 0.085), 0.016)
    # the mouth: a dark gash across the lower face, and two jagged rows of teeth (upper on the
    # head, lower on the jaw)
    mouth = sphere("Mouth", C.world_point(by, "Head", (0, 0.075, 0.075)), 0.05, mouth_mat, (1.0, 0.55, 0.5), seg=10)
    parts.append((mouth, "Head"))
    rng = random.Random(42)
    for row, bone, y, sign in (("Upper Teeth", "Head", 0.09, -1), ("Lower Teeth", "Jaw", 0.06, 1)):
        bm = bmesh.new()
        for k in range(9):
            a = math.radians(-60 + k * 15)
            base = Vector((math.sin(a) * 0.045, y, 0.07 + math.cos(a) * 0.03))
            length = rng.uniform(0.014, 0.026)
            p0 = C.world_point(by, "Head", base)
            p1 = C.world_point(by, "Head", base + Vector((0, sign * length, 0.004)))
            C.bm_cylinder(bm, p0, p1, 0.0045, 0.0005, segments=4)
        parts.append((C.mesh_object(row, bm, teeth_mat), bone))
    objs = finish_character("BehindYou", arm, by, body,
                            C.recipe_skin((0.16, 0.17, 0.16), (0.05, 0.06, 0.05), scale=7.0, wet=0.3),
                            eyes_mat, TIPS, parts)
    jumpscare = clip_keys("behind-you-monster-jumpscare")
    jaw_open = C.eng_euler_to_gltf_quat((35, 0, 0))
    for t, pose in jumpscare:
        pose["Jaw"] = (None, jaw_open if t >= 0.22 else Quaternion().slerp(jaw_open, t / 0.22))
    jump = clip_keys("behind-you-monster-jump")
    for t, pose in jump:
        pose["Jaw"] = (None, jaw_open)
    add_clips(arm, by, [("idle", clip_keys("behind-you-monster-idle")), ("jumpscare", jumpscare), ("jump", jump)])
    C.export("behind-you", objs, animations=True)
    preview_pose(arm, "idle", 0.0)
    C.preview("behind-you", target=(0, 0, 1.0), distance=4.2, elev=5, azim=25)
    preview_pose(arm, "jumpscare", 0.4)
    C.preview("behind-you-face", target=head_position(arm), distance=0.9, elev=0, azim=15)


def build_window_figure():
    C.reset(seed=51)
    joints = template_joints("WindowMonster")
    arm = C.build_armature("Window Figure", joints)
    by = {j.name: j for j in joints}
    spec = {"hips": 0.09, "waist": 0.06, "chest": 0.1, "upper_chest": 0.11, "neck": 0.035, "skull": 0.09,
            "shoulder": 0.045, "upper_arm": 0.032, "elbow": 0.026, "wrist": 0.02, "palm": 0.032, "finger": 0.01,
            "finger_len": 0.14, "thigh": 0.06, "knee": 0.04, "ankle": 0.028, "foot": 0.03, "toe": 0.02}
    g = body_graph(by, spec)
    # long wet hair hanging from the crown over the face and shoulders
    P = lambda jn, off: C.world_point(by, jn, off)  # noqa: E731
    rng = random.Random(52)
    # a cap of hair on the skull, then a curtain of strands over the face and shoulders
    g.chain([(P("Head", (0, 0.12, -0.015)), 0.1), (P("Head", (0, 0.19, -0.015)), 0.095)], tag="hair")
    for k in range(18):
        a = math.radians(-100 + k * 200 / 17)
        x, z = math.sin(a), math.cos(a)
        drop = 0.16 + rng.uniform(0.0, 0.14) + (0.08 if abs(x) > 0.6 else 0.0)
        g.chain(tag="hair", items=[(P("Head", (x * 0.07, 0.22, z * 0.07 - 0.01)), 0.019),
                 (P("Head", (x * 0.105, 0.12, z * 0.105)), 0.016),
                 (P("Head", (x * 0.11, 0.0, z * 0.11 + 0.01)), 0.012),
                 (P("Head", (x * 0.1 + rng.uniform(-0.01, 0.01), -drop, z * 0.1 + 0.02)), 0.006)])
    body = skin_body("Body", g, rig_segments(by, dict(TIPS, Head=(0, 0.3, 0))), parents_of(by), subsurf=1, jag=0.003, seed=51)
    eyes_mat = C.flat_material("Eyes", (0.8, 0.9, 1.0), rough=0.2, emissive=(0.7, 0.85, 1.0), emit_strength=3.0)
    parts = head_parts(by, eyes_mat, (0.034, 0.15, 0.088), 0.012)
    objs = finish_character("WindowFigure", arm, by, body, recipe_hair_over(
                            C.recipe_skin((0.42, 0.43, 0.42), (0.06, 0.06, 0.07), scale=5.0, wet=0.25)),
                            eyes_mat, dict(TIPS, Head=(0, 0.3, 0)), parts)
    add_clips(arm, by, [("idle", clip_keys("window-monster-idle")), ("appear", clip_keys("window-monster-appear"))])
    C.export("window-figure", objs, animations=True)
    preview_pose(arm, "appear", 1.0)
    C.preview("window-figure", target=(0, 0, 1.25), distance=4.8, elev=5, azim=20)


def recipe_hair_over(skin_recipe):
    """Skin, with black wet hair where the point attribute "hair" is 1."""
    def r(nd):
        parts = skin_recipe(nd)
        hair = nd.node("ShaderNodeAttribute", _attribute_name="hair").outputs["Fac"]
        strands = nd.noise(nd.obj_coord(), scale=80.0, detail=2)
        hair_col = nd.mix(nd.math("MULTIPLY", strands, 0.5), (0.015, 0.013, 0.012), (0.06, 0.05, 0.045))
        parts["color"] = nd.mix(hair, parts["color"], hair_col)
        parts["rough"] = nd.math("ADD", nd.math("MULTIPLY", parts["rough"], nd.math("SUBTRACT", 1.0, hair)),
                                 nd.math("MULTIPLY", hair, 0.3))
        return parts
    return r


def recipe_clothed(nd):
    """The ending's figure: skin where the vertex attribute "skin" is 1 (head, neck, hands),
    dirty shirt and trousers elsewhere."""
    v = nd.obj_coord()
    attr = nd.node("ShaderNodeAttribute", _attribute_name="skin")
    mask = attr.outputs["Fac"]
    weave = nd.noise(v, scale=120.0, detail=2)
    dirt = nd.noise(v, scale=6.0, detail=5)
    sep = nd.separate(v)
    trousers = nd.math("LESS_THAN", sep[2], 1.0)
    cloth = nd.mix(trousers, (0.42, 0.4, 0.34), (0.12, 0.12, 0.14))
    cloth = nd.mix(nd.math("MULTIPLY", nd.math("POWER", dirt, 2.0), 1.2), cloth, (0.18, 0.12, 0.07))
    blood = nd.math("GREATER_THAN", nd.noise(v, scale=3.0, detail=6), 0.66)
    cloth = nd.mix(nd.math("MULTIPLY", blood, 0.85), cloth, (0.22, 0.02, 0.02))
    skin = nd.mix(nd.math("MULTIPLY", dirt, 0.6), (0.55, 0.4, 0.32), (0.3, 0.2, 0.16))
    color = nd.mix(mask, cloth, skin)
    height = nd.math("MULTIPLY", weave, nd.math("SUBTRACT", 1.0, mask))
    return {"color": color, "rough": nd.math("ADD", 0.55, nd.math("MULTIPLY", nd.math("SUBTRACT", 1.0, mask), 0.35)),
            "normal": nd.bump(height, 0.3, 0.01)}


def build_ending_figure():
    C.reset(seed=61)
    joints = template_joints("EndingCharacter")
    arm = C.build_armature("Ending Figure", joints)
    by = {j.name: j for j in joints}
    spec = {"hips": 0.11, "waist": 0.1, "chest": 0.125, "upper_chest": 0.125, "neck": 0.045, "skull": 0.09,
            "shoulder": 0.055, "upper_arm": 0.045, "elbow": 0.038, "wrist": 0.03, "palm": 0.035, "finger": 0.011,
            "finger_len": 0.07, "thigh": 0.075, "knee": 0.055, "ankle": 0.045, "foot": 0.045, "toe": 0.035}
    g = body_graph(by, spec)
    body = skin_body("Body", g, rig_segments(by, TIPS), parents_of(by), subsurf=1, jag=0.0015, seed=61)
    # mark skin (head, neck, hands) for the two-in-one material
    names = {vg.index: vg.name for vg in body.vertex_groups}
    attr = body.data.attributes.new("skin", "FLOAT", "POINT")
    for v in body.data.vertices:
        w = sum(gr.weight for gr in v.groups if names[gr.group] in ("Head", "Neck", "LeftHand", "RightHand"))
        attr.data[v.index].value = 1.0 if w > 0.5 else 0.0
    smart_uv(body)
    C.bake_on_object(body, "EndingFigureSkin", recipe_clothed, detail=512)
    body.data.attributes.remove(body.data.attributes["skin"])
    C.skin_to(body, arm)
    eyes_mat = C.flat_material("Eyes", (0.85, 0.82, 0.78), rough=0.1)
    parts = head_parts(by, eyes_mat, (0.032, 0.125, 0.085), 0.012)
    objs = [arm, body]
    for part, bone in parts:
        rigid(part, arm, bone)
        objs.append(part)
    add_clips(arm, by, [("idle", clip_keys("ending-character-idle")), ("dragged", clip_keys("ending-character-dragged"))])
    C.export("ending-figure", objs, animations=True)
    preview_pose(arm, "idle", 0.0)
    C.preview("ending-figure", target=(0, 0, 0.95), distance=3.4, elev=5, azim=20)


def head_position(arm):
    return arm.matrix_world @ arm.pose.bones["Head"].head + Vector((0, 0, 0.1))


def preview_pose(arm, action, t):
    """Show one frame of an action for the preview render."""
    arm.animation_data.action = bpy.data.actions[action]
    for tr in arm.animation_data.nla_tracks:
        tr.mute = True
    bpy.context.scene.frame_set(int(round(t * C.FPS)))


# ----------------------------------------------------------------------------------------------
# The ceiling crawler: own skeleton, IK-posed clips
# ----------------------------------------------------------------------------------------------

CEILING_Y = 0.02  # the ceiling above the figure's root (root at 2.58 m, ceiling at 2.60 m)
UPPER_ARM, LOWER_ARM, UPPER_LEG, LOWER_LEG = 0.52, 0.58, 0.5, 0.55


def look_rotation(down_dir, front_hint):
    """Rotation whose local -y runs along down_dir and whose local +z is as close to front_hint as
    that allows (the limb convention of the templates: a bone's child hangs along -y)."""
    y = -Vector(down_dir).normalized()
    z = Vector(front_hint) - y * Vector(front_hint).dot(y)
    if z.length < 1e-6:
        z = Vector((0, 0, 1)) - y * y.z
    z.normalize()
    x = y.cross(z)
    return Matrix((x, y, z)).transposed().to_quaternion()


def two_bone(s, t, a, b, pole):
    s, t, pole = Vector(s), Vector(t), Vector(pole)
    d = t - s
    dist = min(d.length, a + b - 1e-4)
    u = d.normalized()
    cos_a = (a * a + dist * dist - b * b) / (2 * a * dist)
    sin_a = math.sqrt(max(0.0, 1 - cos_a * cos_a))
    n = (pole - s) - u * (pole - s).dot(u)
    n.normalize()
    elbow = s + u * (a * cos_a) + n * (a * sin_a)
    return elbow, s + u * dist


def crawler_pose(hips_t, hips_q, spine_qs, neck_q, head_q, limb_targets, poles):
    """Absolute joint-local transforms (glTF frame) for one crawler pose; joints with fixed
    offsets come from CRAWLER_OFFSETS. Limbs reach their targets by two-bone IK."""
    pose = {}
    world = {}

    def put(name, parent, t, q):
        pm = world[parent] if parent else Matrix.Identity(4)
        world[name] = pm @ Matrix.Translation(t) @ q.to_matrix().to_4x4()
        pose[name] = (Vector(t), q)

    put("Hips", None, hips_t, hips_q)
    put("Spine", "Hips", CRAWLER_OFFSETS["Spine"], spine_qs[0])
    put("Chest", "Spine", CRAWLER_OFFSETS["Chest"], spine_qs[1])
    put("Neck", "Chest", CRAWLER_OFFSETS["Neck"], neck_q)
    put("Head", "Neck", CRAWLER_OFFSETS["Head"], head_q)
    for side, sx in (("Left", 1), ("Right", -1)):
        put(side + "Shoulder", "Chest", Vector(CRAWLER_OFFSETS["Shoulder"]) * Vector((sx, 1, 1)), Quaternion())
        for limb, parent, first, second, end, la, lb in (
                ("arm", side + "Shoulder", side + "UpperArm", side + "LowerArm", side + "Hand", UPPER_ARM, LOWER_ARM),
                ("leg", "Hips", side + "UpperLeg", side + "LowerLeg", side + "Foot", UPPER_LEG, LOWER_LEG)):
            base_off = Vector(CRAWLER_OFFSETS["UpperArm" if limb == "arm" else "UpperLeg"]) * Vector((sx, 1, 1))
            pm = world[parent]
            s = pm @ base_off
            target = Vector(limb_targets[end])
            elbow, tip = two_bone(s, target, la, lb, poles[end])
            pq = pm.to_quaternion()
            q1w = look_rotation(elbow - s, Vector((0, -1, 0)))
            put(first, parent, base_off, pq.inverted() @ q1w)
            q2w = look_rotation(tip - elbow, Vector((0, -1, 0)))
            put(second, first, (0, -la, 0), q1w.inverted() @ q2w)
            # hand/foot flat against the ceiling, fingers pointing on outwards
            out = (tip - elbow)
            out.y = 0
            qew = look_rotation(out if out.length > 1e-4 else Vector((1, 0, 0)), Vector((0, 1, 0)))
            put(end, second, (0, -lb, 0), q2w.inverted() @ qew)
    return pose, world


CRAWLER_OFFSETS = {"Spine": (0, 0.14, 0), "Chest": (0, 0.24, 0), "Neck": (0, 0.27, 0), "Head": (0, 0.2, 0),
                   "Shoulder": (0.07, 0.22, 0), "UpperArm": (0.14, 0, 0), "UpperLeg": (0.1, -0.04, 0)}


def g_from_eng(x, y, z):
    return Vector((-x, y, z))


def crawler_frame(t_cycle, crawl, breathe=0.0, head_yaw=0.0, twitch=0.0):
    """One crawler pose. crawl: 0 = holding still, 1 = mid-stride cycle at phase t_cycle (0..1)."""
    hips_y = -0.17 + 0.012 * math.sin(2 * math.pi * t_cycle * 2) * crawl + 0.008 * breathe
    yaw = 6.0 * math.sin(2 * math.pi * t_cycle) * crawl
    hips_q = C.eng_euler_to_gltf_quat((90, yaw, 0))
    spine_qs = [C.eng_euler_to_gltf_quat((-4 - 2 * breathe, -yaw * 0.5, 0)),
                C.eng_euler_to_gltf_quat((-6 + 3 * breathe, -yaw * 0.5, 0))]
    # the torso lies face down, so the face looks straight down at the room; the crown leads
    neck_q = C.eng_euler_to_gltf_quat((12, 0, 0))
    head_q = C.eng_euler_to_gltf_quat((-6, head_yaw, 8 * twitch))
    targets, poles = {}, {}
    stride = 0.32
    for end, x, z, phase in (("LeftHand", -0.72, 1.0, 0.0), ("RightHand", 0.72, 1.0, 0.5),
                             ("LeftFoot", -0.62, -0.62, 0.5), ("RightFoot", 0.62, -0.62, 0.0)):
        p = (t_cycle + phase) % 1.0
        if p < 0.6:   # planted, sliding back as the body moves on
            dz = stride * (0.5 - p / 0.6)
            lift = 0.0
        else:         # swinging forward, peeled off the ceiling
            k = (p - 0.6) / 0.4
            dz = stride * (-0.5 + k)
            lift = 0.13 * math.sin(math.pi * k)
        dz *= crawl
        lift *= crawl
        tw = 0.015 * twitch * (1 if end.startswith("Left") else -1)
        targets[end] = g_from_eng(x, CEILING_Y - 0.03 - lift, z + dz + tw)
        poles[end] = g_from_eng(x * 1.1, -0.7, z * 0.6)
    return crawler_pose(g_from_eng(0, hips_y, 0), hips_q, spine_qs, neck_q, head_q, targets, poles)[0]


def build_ceiling_crawler():
    C.reset(seed=31)
    rest = crawler_frame(0.0, 0.0)
    parents = {"Hips": None, "Spine": "Hips", "Chest": "Spine", "Neck": "Chest", "Head": "Neck"}
    for side in ("Left", "Right"):
        parents.update({side + "Shoulder": "Chest", side + "UpperArm": side + "Shoulder",
                        side + "LowerArm": side + "UpperArm", side + "Hand": side + "LowerArm",
                        side + "UpperLeg": "Hips", side + "LowerLeg": side + "UpperLeg",
                        side + "Foot": side + "LowerLeg"})
    joints = [C.Joint(n, parents[n], rest[n][0], rest[n][1]) for n in HUMANOID]
    arm = C.build_armature("Ceiling Crawler", joints)
    by = {j.name: j for j in joints}
    P = lambda jn, off=(0, 0, 0): C.world_point(by, jn, off)  # noqa: E731

    g = Graph()
    hips = g.add(P("Hips"), 0.075)
    spine = g.chain([(P("Spine"), 0.05), (P("Chest"), 0.075), (P("Chest", (0, 0.17, 0)), 0.085)], hips)
    top = spine[-1]
    neck = g.chain([(P("Neck"), 0.03), (P("Neck", (0, 0.1, 0)), 0.028), (P("Head"), 0.03)], top)
    # a long narrow skull with a hanging jaw
    g.chain([(P("Head", (0, 0.06, 0.02)), 0.06), (P("Head", (0, 0.14, 0.0)), 0.075), (P("Head", (0, 0.22, -0.02)), 0.045)], neck[-1])
    g.chain([(P("Head", (0, 0.03, 0.06)), 0.035), (P("Head", (0, 0.1, 0.1)), 0.03)], neck[-1])
    # vertebrae spikes along the back (the back faces the ceiling: local -z of the torso)
    for jn, k in (("Hips", 0), ("Spine", 0), ("Spine", 1), ("Chest", 0), ("Chest", 1), ("Chest", 2)):
        g.chain([(P(jn, (0, 0.04 + 0.07 * k, -0.02)), 0.03), (P(jn, (0, 0.04 + 0.07 * k, -0.05)), 0.025),
                 (P(jn, (0, 0.06 + 0.07 * k, -0.09)), 0.006)])
    for side in ("Left", "Right"):
        a = g.chain([(P(side + "Shoulder"), 0.04), (P(side + "UpperArm"), 0.032),
                     (P(side + "UpperArm", (0, -UPPER_ARM * 0.5, 0)), 0.022),
                     (P(side + "LowerArm"), 0.024)], top)
        # the elbow juts out in a bony spur
        g.chain([(P(side + "LowerArm"), 0.02), (P(side + "LowerArm", (0, 0.02, -0.07)), 0.005)])
        f = g.chain([(P(side + "LowerArm", (0, -LOWER_ARM * 0.5, 0)), 0.018), (P(side + "Hand"), 0.017),
                     (P(side + "Hand", (0, -0.06, 0)), 0.025)], a[-1])
        for k, x in enumerate((-0.03, -0.01, 0.01, 0.03)):
            g.chain([(P(side + "Hand", (x * 1.4, -0.12, 0.0)), 0.009), (P(side + "Hand", (x * 2.0, -0.2, -0.01)), 0.007),
                     (P(side + "Hand", (x * 2.4, -0.27 - 0.02 * (k % 2), -0.025)), 0.003)], f[-1])
        leg = g.chain([(P(side + "UpperLeg"), 0.05), (P(side + "UpperLeg", (0, -UPPER_LEG * 0.5, 0)), 0.03),
                       (P(side + "LowerLeg"), 0.03)], hips)
        g.chain([(P(side + "LowerLeg"), 0.022), (P(side + "LowerLeg", (0, 0.02, 0.07)), 0.005)])
        ft = g.chain([(P(side + "LowerLeg", (0, -LOWER_LEG * 0.5, 0)), 0.022), (P(side + "Foot"), 0.02),
                      (P(side + "Foot", (0, -0.07, 0)), 0.025)], leg[-1])
        for x in (-0.025, 0.0, 0.025):
            g.chain([(P(side + "Foot", (x * 1.5, -0.14, 0)), 0.008), (P(side + "Foot", (x * 2.0, -0.2, -0.015)), 0.003)], ft[-1])
    tips = {"Head": (0, 0.24, 0), "LeftHand": (0, -0.28, 0), "RightHand": (0, -0.28, 0),
            "LeftFoot": (0, -0.2, 0), "RightFoot": (0, -0.2, 0)}
    body = skin_body("Body", g, rig_segments(by, tips), parents_of(by), subsurf=1, jag=0.005, seed=31)
    eyes_mat = C.flat_material("Eyes", (1.0, 0.95, 0.8), rough=0.2, emissive=(1.0, 0.9, 0.55), emit_strength=5.0)
    parts = head_parts(by, eyes_mat, (0.03, 0.13, 0.06), 0.014)
    objs = finish_character("Crawler", arm, by, body,
                            C.recipe_skin((0.36, 0.33, 0.3), (0.1, 0.08, 0.08), scale=8.0, wet=0.2),
                            eyes_mat, tips, parts)

    idle = [(t, crawler_frame(0.0, 0.0, breathe=math.sin(2 * math.pi * t / 3.2),
                              twitch=1.0 if 1.9 < t < 2.1 else 0.0)) for t in [i * 0.2 for i in range(17)]]
    crawl = [(t, crawler_frame(t, 1.0)) for t in [i / 16 for i in range(17)]]
    # head turn: a full turn about the neck in jerks, ending exactly where it started so the idle
    # or crawl that follows picks up without a jump
    turn = []
    steps = [(0.0, 0), (0.15, 0), (0.3, 95), (0.42, 90), (0.6, 185), (0.72, 180), (0.9, 275), (1.02, 270), (1.2, 360)]
    for t, ang in steps:
        turn.append((t, crawler_frame(0.0, 0.0, head_yaw=ang)))
    add_clips(arm, by, [("idle", idle), ("crawl", crawl), ("head-turn", turn)])
    check_ceiling(arm, objs, ["idle", "crawl", "head-turn"])
    C.export("ceiling-crawler", objs, animations=True)
    preview_pose(arm, "crawl", 0.3)
    # seen from below and in front, as the player would, under a stand-in ceiling
    bm = bmesh.new()
    bmesh.ops.create_grid(bm, x_segments=1, y_segments=1, size=2.0)
    bmesh.ops.translate(bm, vec=(0, 0, CEILING_Y), verts=bm.verts)
    stand_in = C.mesh_object("Stand-in Ceiling", bm, C.flat_material("Ceiling", (0.5, 0.5, 0.47), rough=0.9))
    C.preview("ceiling-crawler", target=(0, -0.3, -0.25), distance=2.6, elev=-38, azim=200,
              points=[((0.5, -1.8, -1.4), 120.0)])
    bpy.data.objects.remove(stand_in)


def check_ceiling(arm, objs, actions):
    """Every frame: no vertex above the ceiling, the torso within 0.3 m of it."""
    scene = bpy.context.scene
    for tr in arm.animation_data.nla_tracks:
        tr.mute = True
    worst_top, worst_body = -1.0, 0.0
    for name in actions:
        act = bpy.data.actions[name]
        arm.animation_data.action = act
        f0, f1 = act.frame_range
        for f in range(int(f0), int(f1) + 1, 2):
            scene.frame_set(f)
            dg = bpy.context.evaluated_depsgraph_get()
            for o in objs[1:]:
                ev = o.evaluated_get(dg)
                me = ev.to_mesh()
                top = max((o.matrix_world @ v.co).z for v in me.vertices)
                ev.to_mesh_clear()
                worst_top = max(worst_top, top)
            for jn in ("Hips", "Spine", "Chest"):
                y = (arm.matrix_world @ arm.pose.bones[jn].head).z
                worst_body = min(worst_body, y)
    print(f"ceiling check: highest vertex {worst_top:+.3f} m (ceiling {CEILING_Y:+.3f}), lowest torso joint {worst_body:+.3f} m")
    assert worst_top <= CEILING_Y, "a limb passes through the ceiling"
    assert worst_body >= CEILING_Y - 0.3, "the body hangs more than 0.3 m under the ceiling"
    arm.animation_data.action = None
    for tr in arm.animation_data.nla_tracks:
        tr.mute = False


# ----------------------------------------------------------------------------------------------
# What drags the ending's figure
# ----------------------------------------------------------------------------------------------

def build_dragger():
    """A thing lying in the dark corridor: a head and shoulders barely lifted off the floor and one
    arm, 1.5 m long, reaching forward (+z) to the figure's ankle. Origin on the floor under the
    grip; the body lies back along -z."""
    C.reset(seed=71)
    q = Quaternion
    # Hips/Spine/Chest lie along +z on the floor; the right arm reaches forward to the origin
    joints = [
        C.Joint("Hips", None, g_from_eng(0, 0.12, -1.9), C.eng_euler_to_gltf_quat((90, 0, 0))),
        C.Joint("Spine", "Hips", (0, 0.2, 0), q()),
        C.Joint("Chest", "Spine", (0, 0.25, 0), C.eng_euler_to_gltf_quat((-10, 0, 0))),
        C.Joint("Neck", "Chest", (0, 0.25, 0), C.eng_euler_to_gltf_quat((-25, 0, 0))),
        C.Joint("Head", "Neck", (0, 0.12, 0), C.eng_euler_to_gltf_quat((10, 0, 0))),
        C.Joint("RightShoulder", "Chest", (-0.08, 0.2, 0), q()),
        C.Joint("RightUpperArm", "RightShoulder", (-0.14, 0, 0), q()),
        C.Joint("RightLowerArm", "RightUpperArm", (0, -0.62, 0), q()),
        C.Joint("RightHand", "RightLowerArm", (0, -0.68, 0), q()),
        C.Joint("LeftShoulder", "Chest", (0.08, 0.2, 0), q()),
        C.Joint("LeftUpperArm", "LeftShoulder", (0.14, 0, 0), q()),
        C.Joint("LeftLowerArm", "LeftUpperArm", (0, -0.5, 0), q()),
        C.Joint("LeftHand", "LeftLowerArm", (0, -0.5, 0), q()),
    ]
    C.solve_worlds(joints)
    by = {j.name: j for j in joints}
    # aim the right arm at the grip point (origin), elbow up; the left arm claws at the floor
    def aim(arm_side, target, pole):
        up, lo, hand = arm_side + "UpperArm", arm_side + "LowerArm", arm_side + "Hand"
        s = by[up].world.translation
        la, lb = -by[lo].t.y, -by[hand].t.y
        elbow, tip = two_bone(s, target, la, lb, pole)
        pq = by[arm_side + "Shoulder"].world.to_quaternion()
        q1 = look_rotation(elbow - s, Vector((0, -1, 0)))
        by[up].q = pq.inverted() @ q1
        q2 = look_rotation(tip - elbow, Vector((0, -1, 0)))
        by[lo].q = q1.inverted() @ q2
        flat = tip - elbow
        flat.y = 0
        by[hand].q = q2.inverted() @ look_rotation(flat, Vector((0, 1, 0)))
        C.solve_worlds(joints)
    aim("Right", g_from_eng(0, 0.05, 0), g_from_eng(-0.2, 0.6, -0.8))
    aim("Left", g_from_eng(-0.55, 0.03, -0.7), g_from_eng(-0.9, 0.45, -1.1))
    rest = {j.name: (j.t.copy(), j.q.copy()) for j in joints}
    arm = C.build_armature("Dragger", joints)
    P = lambda jn, off=(0, 0, 0): C.world_point(by, jn, off)  # noqa: E731
    g = Graph()
    hips = g.add(P("Hips"), 0.09)
    sp = g.chain([(P("Spine"), 0.08), (P("Chest"), 0.1), (P("Chest", (0, 0.18, 0)), 0.11)], hips)
    nk = g.chain([(P("Neck"), 0.04), (P("Head"), 0.04)], sp[-1])
    g.chain([(P("Head", (0, 0.07, 0.02)), 0.08), (P("Head", (0, 0.16, 0)), 0.085), (P("Head", (0, 0.24, -0.02)), 0.05)], nk[-1])
    for side in ("Right", "Left"):
        a = g.chain([(P(side + "Shoulder"), 0.05), (P(side + "UpperArm"), 0.04), (P(side + "LowerArm"), 0.028),
                     (P(side + "Hand"), 0.022), (P(side + "Hand", (0, -0.07, 0)), 0.03)], sp[-1])
        for x in (-0.03, -0.01, 0.01, 0.03):
            # fingers curl down round the ankle
            g.chain([(P(side + "Hand", (x * 1.3, -0.13, 0.01)), 0.01), (P(side + "Hand", (x * 1.4, -0.19, 0.06)), 0.008),
                     (P(side + "Hand", (x * 1.3, -0.19, 0.11)), 0.004)], a[-1])
        g.chain([(P(side + "Hand", (0.035 if side == "Left" else -0.035, -0.05, 0.03)), 0.01),
                 (P(side + "Hand", (0.05 if side == "Left" else -0.05, -0.11, 0.09)), 0.005)], a[-2])
    # the rest of it trails off into the dark: a ragged tail of body
    g.chain([(P("Hips", (0, -0.3, 0.0)), 0.07), (P("Hips", (0.05, -0.6, 0.02)), 0.05), (P("Hips", (0.1, -0.9, 0.02)), 0.025)], hips)
    tips = {"Head": (0, 0.24, 0), "RightHand": (0, -0.2, 0), "LeftHand": (0, -0.2, 0), "Hips": (0, -0.9, 0)}
    body = skin_body("Body", g, rig_segments(by, tips), parents_of(by), subsurf=1, jag=0.006, seed=71)
    eyes_mat = C.flat_material("Eyes", (1.0, 0.3, 0.2), rough=0.2, emissive=(1.0, 0.25, 0.12), emit_strength=4.0)
    parts = head_parts(by, eyes_mat, (0.035, 0.15, 0.075), 0.013)
    objs = finish_character("Dragger", arm, by, body,
                            C.recipe_skin((0.1, 0.09, 0.09), (0.02, 0.015, 0.015), scale=6.0, wet=0.15),
                            eyes_mat, tips, parts)
    # drag: the arm hauls back (shoulder and elbow pull in), then the grip holds while the figure
    # slides; 0.8 s like the figure's "dragged" loop
    keys = []
    for k in range(9):
        t = k * 0.1
        ph = math.sin(2 * math.pi * t / 0.8)
        pose = {}
        for jn, (tr, qq) in rest.items():
            pose[jn] = (tr if jn == "Hips" else None, qq)
        pose["Chest"] = (None, rest["Chest"][1] @ C.eng_euler_to_gltf_quat((-6 * ph, 4 * ph, 0)))
        pose["RightUpperArm"] = (None, rest["RightUpperArm"][1] @ C.eng_euler_to_gltf_quat((-10 * ph, 0, 0)))
        pose["RightLowerArm"] = (None, rest["RightLowerArm"][1] @ C.eng_euler_to_gltf_quat((14 * ph, 0, 0)))
        pose["Head"] = (None, rest["Head"][1] @ C.eng_euler_to_gltf_quat((8 * ph, 0, 5 * ph)))
        pose["LeftLowerArm"] = (None, rest["LeftLowerArm"][1] @ C.eng_euler_to_gltf_quat((-12 * ph, 0, 0)))
        keys.append((t, pose))
    idle = [(0.0, {jn: (None, qq) for jn, (tr, qq) in rest.items()}),
            (1.0, {jn: (None, qq) for jn, (tr, qq) in rest.items()})]
    add_clips(arm, by, [("idle", idle), ("drag", keys)])
    C.export("dragger", objs, animations=True)
    preview_pose(arm, "drag", 0.2)
    C.preview("dragger", target=C.eng(0, 0.1, -0.9), distance=3.0, elev=35, azim=120)
    preview_drag_scene(arm)


def preview_drag_scene(dragger):
    """Read ending-figure.glb back in, pose it "dragged" and put the dragger's grip on its left
    ankle: the picture of the ending, and a check that the exported clip imports."""
    import numpy
    if "bool" not in numpy.__dict__:
        # Blender 3.4's glTF importer still names numpy.bool, which Debian 12's numpy dropped
        numpy.bool = bool
    bpy.ops.import_scene.gltf(filepath=os.path.join(C.OUT_DIR, "ending-figure.glb"))
    figure = next(o for o in bpy.context.scene.objects if o.type == "ARMATURE" and o is not dragger)
    figure.animation_data_create()
    figure.animation_data.action = next(a for a in bpy.data.actions if a.name.startswith("dragged"))
    for tr in figure.animation_data.nla_tracks:
        tr.mute = True
    bpy.context.scene.frame_set(0)
    ankle = figure.matrix_world @ figure.pose.bones["LeftFoot"].head
    dragger.location = (ankle.x, ankle.y, 0.0)
    e = Vector((-ankle.x, ankle.z, -ankle.y))
    print(f"dragger grip at the figure's left ankle: engine ({e.x:.2f}, 0, {e.z:.2f}) in the figure's frame")
    C.preview("ending-drag", target=C.eng(0, 0.2, -1.5), distance=4.2, elev=40, azim=140)


if __name__ == "__main__":
    which = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    for name, fn in (("ceiling-crawler", build_ceiling_crawler), ("behind-you", build_behind_you),
                     ("window-figure", build_window_figure), ("ending-figure", build_ending_figure),
                     ("dragger", build_dragger)):
        if not which or name in which:
            fn()
