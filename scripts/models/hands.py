"""The player's hand, skinned to the finger joints the hand animator's clips turn.

hands.glb: a right hand in the frame of scripts/models/rigs/Hand.json. Root node "Hand" (the
armature: put the Animator there), under it "Palm" at the origin (the controller's grip point),
fingers along +z, the thumb towards engine +x, the palm facing -y (the clips close the fingers by
turning them about x towards -y). Joints: Palm, Index1/Index2, Middle1/Middle2, Ring1/Ring2, Pinky1/Pinky2,
Thumb1/Thumb2, rest transforms as in the rig. Clips "open", "grip", "pinch" are the
hand-*.clip.json poses (the controller blends them by GripAmount and PinchAmount). The left hand
is the same file under the scene's x scale of -1, as today.
"""

import json
import os
import sys

import bpy

# no __pycache__ beside the scripts
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(__file__))
import common as C  # noqa: E402
import characters as CH  # noqa: E402

FINGERS = ["Index", "Middle", "Ring", "Pinky"]


def hand_joints():
    with open(os.path.join(C.ROOT, "scripts", "models", "rigs", "Hand.json")) as f:
        data = json.load(f)
    joints = []

    def walk(node, parent):
        name = node["name"]
        if name == "Palm" or name[:-1] in FINGERS + ["Thumb"]:
            t = node.get("transform", {})
            joints.append(C.Joint(name, parent, C.eng_pos_to_gltf(t.get("position", (0, 0, 0))),
                                  C.eng_euler_to_gltf_quat(t.get("rotation", (0, 0, 0)))))
            parent = name
        for child in node.get("children", []):
            walk(child, parent)

    walk(data["objects"][0], None)
    return joints


def build_hand():
    C.reset(seed=81)
    joints = hand_joints()
    arm = C.build_armature("Hand", joints, bone_len=0.015)
    by = {j.name: j for j in joints}
    P = lambda jn, off=(0, 0, 0): C.world_point(by, jn, off)  # noqa: E731
    g = CH.Graph()
    # wrist and the back of the hand
    g.chain([(P("Palm", (0, 0.0, -0.08)), 0.022), (P("Palm", (0, 0.0, -0.03)), 0.021)])
    segs = [("Palm", P("Palm", (0, 0, -0.07)), P("Palm", (0, 0, 0.07)))]
    for name in FINGERS:
        j1, j2 = by[name + "1"], by[name + "2"]
        length = j2.t.z
        base = j1.t
        r = 0.0085 if name != "Pinky" else 0.0075
        # metacarpal from the wrist to the knuckle, side by side they make the palm
        g.chain([(P("Palm", (base.x * 0.5, 0.0, -0.03)), 0.012), (P("Palm", (base.x * 0.8, 0.0, base.z * 0.5)), 0.0125),
                 (P("Palm", (base.x, 0.0, base.z + 0.012)), 0.011)])
        g.chain([(P(name + "1", (0, 0, -0.015)), r), (P(name + "1"), r), (P(name + "2"), r * 0.92), (P(name + "2", (0, 0, length * 0.55)), r * 0.85),
                 (P(name + "2", (0, -0.001, length)), r * 0.7)])
        segs.append((name + "1", P(name + "1"), P(name + "2")))
        segs.append((name + "2", P(name + "2"), P(name + "2", (0, 0, length))))
    # the palm's pad and the heel of the hand, across the metacarpals on the palm side
    g.chain([(P("Palm", (-0.03, -0.006, 0.04)), 0.013), (P("Palm", (0.0, -0.007, 0.045)), 0.014),
             (P("Palm", (0.03, -0.006, 0.04)), 0.013)])
    g.chain([(P("Palm", (-0.02, -0.004, -0.005)), 0.016), (P("Palm", (0.02, -0.004, -0.005)), 0.016)])
    # thumb: a fleshy base under the index side, then two joints out along -x (glTF; engine +x)
    g.chain([(P("Palm", (-0.015, -0.008, -0.02)), 0.016), (P("Thumb1"), 0.012), (P("Thumb2"), 0.0105),
             (P("Thumb2", (-0.02, 0, 0.003)), 0.009), (P("Thumb2", (-0.033, 0.001, 0.005)), 0.0075)])
    segs.append(("Thumb1", P("Thumb1"), P("Thumb2")))
    segs.append(("Thumb2", P("Thumb2"), P("Thumb2", (-0.033, 0, 0.005))))
    body = CH.skin_body("Hand Skin", g, segs, CH.parents_of(by), subsurf=1, jag=0.0, seed=81, falloff=3.0, thin=0.0)
    CH.smart_uv(body)
    C.bake_on_object(body, "HandSkin", C.recipe_skin((0.62, 0.47, 0.4), (0.45, 0.3, 0.27), scale=30.0, veins=False, wet=0.45),
                     detail=512)
    C.skin_to(body, arm)
    clips = []
    for action, clip in (("open", "hand-open"), ("grip", "hand-grip"), ("pinch", "hand-pinch")):
        keys = CH.clip_keys(clip)
        # fill joints the clip leaves alone with their rest pose, and hold the pose for the clip's
        # 1 s so the exporter writes a clip of that length
        full = {j.name: (None, j.q) for j in joints}
        full.update(keys[0][1])
        clips.append((action, [(0.0, full), (1.0, full)]))
    CH.add_clips(arm, by, clips)
    C.export("hands", [arm, body], animations=True)
    CH.preview_pose(arm, "grip", 0.0)
    C.preview("hand-grip", target=(0, 0, 0.0), distance=0.45, elev=25, azim=40)
    CH.preview_pose(arm, "open", 0.0)
    C.preview("hand-open", target=(0, 0, 0.0), distance=0.45, elev=25, azim=40)


if __name__ == "__main__":
    build_hand()
