#!/usr/bin/env python3
"""Checks the committed .glb models without Blender: reads each file's JSON chunk and binary
chunk and reports meshes, materials, images, skins, joints and animations.

It fails (exit 1) when a file is not a valid glTF 2.0 binary, an accessor or buffer view runs past
its buffer, an image is not a PNG, a skinned mesh has no weights, a joint or animation target
is missing, a model has fewer animations or joints than it is expected to have, a character built
on a primitive rig (scripts/models/rigs) rests its joints elsewhere than the rig does, or the set
of files is over the size budget.

  scripts/check-models.py [assets/models] [--verbose]
"""

import json
import os
import struct
import sys

# what each character must carry: (clip names, joints the animator's paths need)
HUMANOID = ["Hips", "Spine", "Chest", "Neck", "Head", "LeftShoulder", "LeftUpperArm", "LeftLowerArm",
            "LeftHand", "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
            "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"]
HAND = ["Palm", "Index1", "Index2", "Middle1", "Middle2", "Ring1", "Ring2", "Pinky1", "Pinky2",
        "Thumb1", "Thumb2"]
EXPECT = {
    "ceiling-crawler.glb": (["idle", "crawl", "head-turn"], HUMANOID),
    "behind-you.glb": (["idle", "jumpscare", "jump"], HUMANOID + ["Jaw"]),
    "window-figure.glb": (["idle", "appear"], HUMANOID),
    "ending-figure.glb": (["idle", "dragged"], HUMANOID),
    "dragger.glb": (["idle", "drag"], ["Hips", "Spine", "Chest", "Neck", "Head", "RightUpperArm",
                                       "RightLowerArm", "RightHand"]),
    "hands.glb": (["open", "grip", "pinch"], HAND),
    "door.glb": ([], []),
}
# characters built on the primitive rigs of scripts/models/rigs (the skeletons the first templates
# had): each joint's rest transform must be the rig's, so the engine's clip files (written against
# those rigs) pose the model the same way
TEMPLATE_RIGS = {"behind-you.glb": "BehindYouMonster", "window-figure.glb": "WindowMonster",
                 "ending-figure.glb": "EndingCharacter", "hands.glb": "Hand"}
NODES = {"door.glb": ["Door", "Hinge", "Leaf", "Handle", "Keyhole Plate", "Hinges", "Lock"]}
BUDGET_BYTES = 25 * 1024 * 1024
COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
SIZES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}


class Bad(Exception):
    pass


def read_glb(path):
    data = open(path, "rb").read()
    if len(data) < 20:
        raise Bad("shorter than a glb header")
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2:
        raise Bad("not a glTF 2.0 binary (magic %08x, version %d)" % (magic, version))
    if length != len(data):
        raise Bad("header says %d bytes, file has %d" % (length, len(data)))
    jlen, jtype = struct.unpack_from("<II", data, 12)
    if jtype != 0x4E4F534A:
        raise Bad("first chunk is not JSON")
    doc = json.loads(data[20:20 + jlen])
    binary = b""
    off = 20 + jlen
    if off < len(data):
        blen, btype = struct.unpack_from("<II", data, off)
        if btype != 0x004E4942:
            raise Bad("second chunk is not BIN")
        binary = data[off + 8:off + 8 + blen]
    return doc, binary


def accessor_floats(doc, binary, index):
    acc = doc["accessors"][index]
    view = doc["bufferViews"][acc["bufferView"]]
    n = COMPONENTS[acc["type"]]
    start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
    fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[acc["componentType"]]
    return struct.unpack_from("<%d%s" % (n * acc["count"], fmt), binary, start)


def _matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def _node_matrix(node):
    if "matrix" in node:
        m = node["matrix"]
        return [[m[c * 4 + r] for c in range(4)] for r in range(4)]
    tx, ty, tz = node.get("translation", (0, 0, 0))
    x, y, z, w = node.get("rotation", (0, 0, 0, 1))
    sx, sy, sz = node.get("scale", (1, 1, 1))
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[r[0][0] * sx, r[0][1] * sy, r[0][2] * sz, tx], [r[1][0] * sx, r[1][1] * sy, r[1][2] * sz, ty],
            [r[2][0] * sx, r[2][1] * sy, r[2][2] * sz, tz], [0, 0, 0, 1]]


def bounds(doc):
    """Rest-pose bounds of every mesh in the scene, in the engine's frame (x mirrored)."""
    lo, hi = [1e9] * 3, [-1e9] * 3
    nodes = doc.get("nodes", [])

    def visit(i, parent):
        m = _matmul(parent, _node_matrix(nodes[i]))
        if "mesh" in nodes[i]:
            for prim in doc["meshes"][nodes[i]["mesh"]]["primitives"]:
                acc = doc["accessors"][prim["attributes"]["POSITION"]]
                for cx in (acc["min"][0], acc["max"][0]):
                    for cy in (acc["min"][1], acc["max"][1]):
                        for cz in (acc["min"][2], acc["max"][2]):
                            p = [sum(m[r][k] * v for k, v in enumerate((cx, cy, cz, 1))) for r in range(3)]
                            p[0] = -p[0]
                            for a in range(3):
                                lo[a], hi[a] = min(lo[a], p[a]), max(hi[a], p[a])
        for c in nodes[i].get("children", []):
            visit(c, m)

    ident = [[1 if r == c else 0 for c in range(4)] for r in range(4)]
    for root in doc["scenes"][doc.get("scene", 0)]["nodes"]:
        visit(root, ident)
    return lo, hi


def _quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def engine_euler_to_gltf(deg):
    """Engine Euler angles (z, then x, then y) as the quaternion a loader mirroring x turns back
    into them: (x, y, z, w) -> (x, -y, -z, w)."""
    import math
    h = [math.radians(d) / 2 for d in deg]
    qx = (math.sin(h[0]), 0, 0, math.cos(h[0]))
    qy = (0, math.sin(h[1]), 0, math.cos(h[1]))
    qz = (0, 0, math.sin(h[2]), math.cos(h[2]))
    x, y, z, w = _quat_mul(_quat_mul(qy, qx), qz)
    return (x, -y, -z, w)


def template_rest(template, joint_names):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "models", "rigs", template + ".json")
    with open(path) as f:
        data = json.load(f)
    rest = {}

    def walk(node):
        if node["name"] in joint_names:
            t = node.get("transform", {})
            p = t.get("position", (0, 0, 0))
            rest[node["name"]] = ((-p[0], p[1], p[2]), engine_euler_to_gltf(t.get("rotation", (0, 0, 0))))
        for c in node.get("children", []):
            walk(c)

    walk(data["objects"][0])
    return rest


def check_template_rig(doc, template):
    nodes = doc["nodes"]
    joints = {nodes[j]["name"]: nodes[j] for skin in doc.get("skins", []) for j in skin["joints"]}
    for name, (t, q) in template_rest(template, set(joints)).items():
        node = joints[name]
        nt = node.get("translation", (0, 0, 0))
        nq = node.get("rotation", (0, 0, 0, 1))
        if max(abs(a - b) for a, b in zip(nt, t)) > 1e-4:
            raise Bad("joint %s rests at %s, template %s at %s" % (name, nt, template, t))
        dot = abs(sum(a * b for a, b in zip(nq, q)))
        if dot < 1 - 1e-6:
            raise Bad("joint %s rest rotation %s differs from template %s's %s" % (name, nq, template, q))


def check(path, verbose):
    name = os.path.basename(path)
    doc, binary = read_glb(path)
    if doc.get("asset", {}).get("version") != "2.0":
        raise Bad("asset.version is not 2.0")
    for i, view in enumerate(doc.get("bufferViews", [])):
        if view.get("byteOffset", 0) + view["byteLength"] > len(binary):
            raise Bad("bufferView %d runs past the binary chunk" % i)
    for i, acc in enumerate(doc.get("accessors", [])):
        view = doc["bufferViews"][acc["bufferView"]]
        need = acc.get("byteOffset", 0) + acc["count"] * COMPONENTS[acc["type"]] * SIZES[acc["componentType"]]
        if need > view["byteLength"]:
            raise Bad("accessor %d runs past its bufferView" % i)
    for i, img in enumerate(doc.get("images", [])):
        view = doc["bufferViews"][img["bufferView"]]
        head = binary[view.get("byteOffset", 0):view.get("byteOffset", 0) + 8]
        if img.get("mimeType") != "image/png" or head != b"\x89PNG\r\n\x1a\n":
            raise Bad("image %d (%s) is not a PNG" % (i, img.get("name")))
    nodes = doc.get("nodes", [])
    names = [n.get("name", "") for n in nodes]
    materials = doc.get("materials", [])
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            need = ["POSITION", "NORMAL"]
            mat = materials[prim["material"]] if "material" in prim else {}
            if "normalTexture" in mat or "baseColorTexture" in mat.get("pbrMetallicRoughness", {}):
                need += ["TEXCOORD_0"]
            if "normalTexture" in mat:
                need += ["TANGENT"]
            for attr in need:
                if attr not in prim["attributes"]:
                    raise Bad("mesh %s has no %s" % (mesh.get("name"), attr))
    joints = set()
    for skin in doc.get("skins", []):
        for j in skin["joints"]:
            joints.add(names[j])
    for node in nodes:
        if "skin" in node:
            mesh = doc["meshes"][node["mesh"]]
            for prim in mesh["primitives"]:
                if "JOINTS_0" not in prim["attributes"] or "WEIGHTS_0" not in prim["attributes"]:
                    raise Bad("skinned mesh %s has no joints or weights" % mesh.get("name"))
                weights = accessor_floats(doc, binary, prim["attributes"]["WEIGHTS_0"])
                for v in range(0, len(weights), 4):
                    total = sum(weights[v:v + 4])
                    if abs(total - 1.0) > 0.01:
                        raise Bad("mesh %s vertex %d weights sum to %.3f" % (mesh.get("name"), v // 4, total))
    anims = []
    for anim in doc.get("animations", []):
        length = 0.0
        for ch in anim["channels"]:
            if "node" not in ch["target"]:
                raise Bad("animation %s has a channel without a target node" % anim.get("name"))
            times = accessor_floats(doc, binary, anim["samplers"][ch["sampler"]]["input"])
            length = max(length, times[-1])
            if any(b < a for a, b in zip(times, times[1:])):
                raise Bad("animation %s has times out of order" % anim.get("name"))
        anims.append((anim.get("name"), length, len(anim["channels"])))
    want_clips, want_joints = EXPECT.get(name, ([], []))
    missing = [c for c in want_clips if c not in [a[0] for a in anims]]
    if missing:
        raise Bad("missing clips %s" % missing)
    missing = [j for j in want_joints if j not in joints]
    if missing:
        raise Bad("missing joints %s" % missing)
    if name in TEMPLATE_RIGS:
        check_template_rig(doc, TEMPLATE_RIGS[name])
    missing = [n for n in NODES.get(name, []) if n not in names]
    if missing:
        raise Bad("missing nodes %s" % missing)
    size = os.path.getsize(path)
    tris = 0
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            if "indices" in prim:
                tris += doc["accessors"][prim["indices"]]["count"] // 3
    print("%-20s %7.0f kB  meshes %2d  triangles %5d  materials %2d  images %2d  skins %d  joints %2d  animations %s"
          % (name, size / 1024, len(doc.get("meshes", [])), tris, len(doc.get("materials", [])),
             len(doc.get("images", [])), len(doc.get("skins", [])), len(joints),
             ", ".join("%s (%.2f s)" % (a[0], a[1]) for a in anims) or "-"))
    if verbose:
        lo, hi = bounds(doc)
        print("    bounds (engine frame, rest pose): x %.3f..%.3f  y %.3f..%.3f  z %.3f..%.3f" %
              (lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]))
        print("    nodes:", ", ".join(names))
    return size


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    verbose = "--verbose" in sys.argv
    folder = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "assets", "models")
    files = sorted(f for f in os.listdir(folder) if f.endswith(".glb"))
    if not files:
        print("no .glb files in", folder)
        return 1
    total, failed = 0, 0
    for f in files:
        try:
            total += check(os.path.join(folder, f), verbose)
        except (Bad, KeyError, IndexError, ValueError, struct.error) as e:
            print("%s: %s" % (f, e))
            failed += 1
    print("%d files, %.1f MB in all (budget %.0f MB)" % (len(files), total / 1048576, BUDGET_BYTES / 1048576))
    if total > BUDGET_BYTES:
        print("over the size budget")
        failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
