#!/usr/bin/env python3
"""Writes assets/scenes/Workshop.json and assets/replays/workshop.jsonl.

The workshop's stations stand in a row in front of the player; the replay walks the right hand
along the row, well above the tables between stations, and works each one. Both files come from
the one table of stations below, so a station moved here moves in the scene and in the replay.
Run from the repository root: python3 scripts/make-workshop.py
"""
import json
import os

ROW_Z = 0.8          # the stations' distance in front of the player
SPACING = 0.9        # between station centres
TABLE_TOP = 0.85     # height of the tables' tops
TRAVEL_Y = 1.7       # the hand's height between stations: clear of every control
STEP = 1.0 / 36.0    # replay time between the small steps of a motion

objects = []


def ref(path, component=None):
    r = {"object": path}
    if component:
        r["component"] = component
    return r


def bind(path, component, operation, argument=None):
    b = {"target": ref(path, component), "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def obj(name, position=None, rotation=None, scale=None, components=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    t = {}
    if position is not None:
        t["position"] = position
    if rotation is not None:
        t["rotation"] = rotation
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def shape(primitive, material, *extra_components):
    return [comp("MeshFilter", primitive=primitive), comp("MeshRenderer", material=material), *extra_components]


def box(name, position, scale, material, collider=False, **extra):
    cs = shape("Cube", material)
    if collider:
        cs.append(comp("BoxCollider"))
    return obj(name, position=position, scale=scale, components=cs, **extra)


def notes(text):
    return comp("Notes", notes=text)


def table():
    return box("Table", [0, TABLE_TOP / 2, 0], [0.8, TABLE_TOP, 0.5], "materials/WorkshopWood.json", collider=True)


def sign(text):
    # A small label above the station, readable from the player's place.
    return obj("Sign", position=[0, 1.45, 0.2], rotation=[0, 180, 0], scale=[0.002, 0.002, 0.002],
               components=[comp("Canvas", renderMode="WorldSpace"),
                           comp("Text", text=text, fontSize=40, color=[1, 0.95, 0.8, 1])])


class Station:
    def __init__(self, number, title, note):
        self.number = number
        self.title = title
        self.name = f"Station {number} - {title}"
        self.x = (number - 1) * SPACING - 9.0
        self.note = note
        self.children = [table(), sign(f"{number}. {title}")]
        self.components = [notes(note)]

    def path(self, *parts):
        return "/".join([self.name, *parts])

    def world(self, local):
        return [round(self.x + local[0], 3), round(local[1], 3), round(ROW_Z + local[2], 3)]

    def add_button(self, name, local, on_press, on_release=None, material="materials/WorkshopRed.json"):
        cap_path = self.path(name, "Cap")
        fields = {"buttonTransform": ref(cap_path), "pressDistance": 0.06, "OnPress": on_press}
        if on_release:
            fields["OnRelease"] = on_release
        self.children.append(obj(
            name, position=local,
            components=[comp("BoxCollider", center=[0, 0.05, 0], size=[0.12, 0.3, 0.12]), comp("XRButton", **fields)],
            children=[box("Base", [0, 0.01, 0], [0.16, 0.02, 0.16], "materials/WorkshopMetal.json"),
                      obj("Cap", position=[0, 0.04, 0],
                          children=[box("Shape", [0, 0, 0], [0.1, 0.04, 0.1], material)])]))
        return self.world([local[0], local[1] + 0.06, local[2]])

    def build(self):
        return obj(self.name, position=[self.x, 0, ROW_Z], components=self.components, children=self.children)


# --- replay ------------------------------------------------------------------------------------

lines = []
clock = [0.0]


def at(delay=0.0):
    clock[0] += delay
    return round(clock[0], 4)


rig_offset = [0.0, 0.0, 0.0]  # where the rig stands in the room; replay poses are relative to it


def hand(position, rotation=None, delay=STEP):
    tracked = [position[k] - rig_offset[k] for k in range(3)]
    line = {"t": at(delay), "hand": "right", "position": [round(v, 4) for v in tracked]}
    if rotation is not None:
        line["rotation"] = rotation
    lines.append(line)


def control(name, value, delay=0.0, which="right"):
    lines.append({"t": at(delay), "hand": which, "control": name, "value": value})


def glide(start, end, steps, rotation_from=None, rotation_to=None):
    for i in range(1, steps + 1):
        f = i / steps
        p = [start[k] + (end[k] - start[k]) * f for k in range(3)]
        r = None
        if rotation_from is not None:
            r = [round(rotation_from[k] + (rotation_to[k] - rotation_from[k]) * f, 3) for k in range(3)]
        hand(p, r)


where = [[0.2, 1.1, 0.3]]


def travel(target):
    """Up to the travel height, across, and down to `target` (all in small steps)."""
    here = where[0]
    up = [here[0], TRAVEL_Y, here[2]]
    over = [target[0], TRAVEL_Y, target[2]]
    glide(here, up, 6)
    glide(up, over, max(4, int(abs(over[0] - up[0]) / 0.15)))
    glide(over, target, 8)
    where[0] = list(target)


def move(target, steps=12, rotation_from=None, rotation_to=None):
    glide(where[0], target, steps, rotation_from, rotation_to)
    where[0] = list(target)


def press(top):
    """Touches the cap from above, pushes it to the bottom, holds, and lets it come back up."""
    travel([top[0], top[1] + 0.12, top[2]])
    move([top[0], top[1] + 0.03, top[2]], steps=4)
    move([top[0], top[1] - 0.07, top[2]], steps=8)
    at(0.2)
    move([top[0], top[1] + 0.25, top[2]], steps=8)
    at(0.1)


def grab(at_position):
    travel(at_position)
    control("grip", 1, delay=0.05)
    at(0.1)


def release():
    control("grip", 0, delay=0.05)
    at(0.1)


# --- the room --------------------------------------------------------------------------------

objects.append(obj("XR Interaction Manager", components=[comp("XRInteractionManager")]))


def rig():
    def hand_object(side):
        left = side == "Left"
        sign_x = -1 if left else 1
        base = f"Player/Camera Offset/{side} Hand"
        device = "LeftHand" if left else "RightHand"
        hand_model = {"template": "Hand", "name": "Hand Model"}
        if left:
            hand_model["transform"] = {"scale": [-1, 1, 1]}
        children = [
            obj("Grip Action", components=[comp("InputActionReference", actionType="Value", binding=f"<{side}Hand>/grip")]),
            obj("Pinch Action", components=[comp("InputActionReference", actionType="Value", binding=f"<{side}Hand>/trigger")]),
            hand_model,
        ]
        return obj(f"{side} Hand", position=[0.2 * sign_x, 1.1, 0.3], components=[
            comp("TrackedPoseDriver", device=device),
            comp("NearFarInteractor", interactionManager=ref("XR Interaction Manager"), handedness=side,
                 enableFarCasting=False),
            comp("XRController", handedness=side),
            comp("VRHandAnimator", animator=ref(f"{base}/Hand Model", "Animator"),
                 gripAction=ref(f"{base}/Grip Action", "InputActionReference"),
                 pinchAction=ref(f"{base}/Pinch Action", "InputActionReference")),
        ], children=children)

    camera = obj("Main Camera", tag="MainCamera", position=[0, 1.6, 0], components=[
        comp("Camera", fieldOfView=90, nearClipPlane=0.01, stereoEnabled=True),
        comp("TrackedPoseDriver", device="Head"),
        comp("AudioListener"),
    ], children=[obj("Fade Canvas", components=[
        comp("Canvas", renderMode="ScreenSpaceCamera", worldCamera=ref("Player/Camera Offset/Main Camera"),
             planeDistance=0.5),
        comp("CanvasGroup", alpha=0),
        comp("FadeCanvas", defaultDuration=0.5)])])
    left = hand_object("Left")
    # The left hand also carries a ray that its thumbstick switches on (ToggleRay), beside a
    # direct interactor that the ray stands in for.
    left["children"].append(obj("Ray", components=[
        comp("XRRayInteractor", interactionManager=ref("XR Interaction Manager"), maxRaycastDistance=10),
        comp("ToggleRay", directInteractor=ref("Player/Camera Offset/Left Hand/Direct", "XRDirectInteractor")),
        comp("OnJoystickMove", action="<LeftHand>/thumbstick"),
    ]))
    left["children"].append(obj("Direct", components=[
        comp("XRDirectInteractor", interactionManager=ref("XR Interaction Manager"))]))
    return obj("Player", tag="Player", components=[
        comp("XROrigin", cameraFloorOffsetObject=ref("Player/Camera Offset"),
             camera=ref("Player/Camera Offset/Main Camera")),
        comp("TeleportationProvider", xrOrigin=ref("Player")),
    ], children=[obj("Camera Offset", children=[camera, left, hand_object("Right")])])


objects.append(rig())
objects.append(obj("Room", children=[
    obj("Floor", scale=[24, 1, 6], position=[0, 0, 1],
        components=shape("Plane", "materials/WorkshopFloor.json", comp("BoxCollider", center=[0, -0.05, 0], size=[10, 0.1, 10]))),
    box("Back Wall", [0, 1.5, 3.2], [24, 3, 0.1], "materials/WorkshopWall.json", collider=True),
    box("Front Wall", [0, 1.5, -1.2], [24, 3, 0.1], "materials/WorkshopWall.json", collider=True),
    box("Ceiling", [0, 3.05, 1], [24, 0.1, 4.5], "materials/WorkshopWall.json"),
    box("Left Wall", [-11.5, 1.5, 1], [0.1, 3, 4.5], "materials/WorkshopWall.json", collider=True),
    box("Right Wall", [11.5, 1.5, 1], [0.1, 3, 4.5], "materials/WorkshopWall.json", collider=True),
    obj("Sun", rotation=[50, -30, 0], components=[comp("Light", type="Directional", intensity=0.6, color=[1, 0.96, 0.9, 1])]),
    obj("Ceiling Lamp", position=[0, 2.8, 1], components=[comp("Light", type="Point", intensity=1.2, range=12)]),
]))

stations = []

# 1. Lever: a fan spins while it is up; the station lamp dims.
s = Station(1, "Fan Lever", "Pull the lever towards you and let go: the fan spins (RotateObject.Begin) and the "
            "lamp dims (SetLightIntensity). Push it back: the fan stops and the lamp brightens.")
fan = s.path("Fan")
lamp1 = s.path("Lamp")
s.children += [
    obj("Fan", position=[0.25, 1.15, 0.1], components=[comp("RotateObject", speed=90, sensitivity=1)],
        children=[box("Blade A", [0, 0, 0], [0.4, 0.05, 0.01], "materials/WorkshopMetal.json"),
                  box("Blade B", [0, 0, 0], [0.05, 0.4, 0.01], "materials/WorkshopMetal.json")]),
    obj("Lamp", position=[0.3, 1.6, -0.2], components=[comp("Light", type="Point", intensity=1.5, range=3,
                                                           color=[1, 0.85, 0.6, 1]), comp("SetLightIntensity")]),
    obj("Lever", position=[-0.2, TABLE_TOP, 0], components=[comp("XRLever", handle=ref(s.path("Lever", "Arm")),
        OnLeverActivate=[bind(fan, "RotateObject", "Begin"), bind(lamp1, "SetLightIntensity", "SetIntensity", 0.3)],
        OnLeverDeactivate=[bind(fan, "RotateObject", "End"), bind(lamp1, "SetLightIntensity", "SetIntensity", 1.5)])],
        children=[box("Base", [0, 0.02, 0], [0.15, 0.04, 0.25], "materials/WorkshopMetal.json"),
                  obj("Arm", children=[box("Rod", [0, 0, 0.1], [0.02, 0.02, 0.2], "materials/WorkshopMetal.json"),
                                       obj("Grip", position=[0, 0, 0.2], components=shape("Sphere", "materials/WorkshopRed.json",
                                           comp("SphereCollider", radius=0.5)), scale=[0.08, 0.08, 0.08])])]),
]
lever = s


def work_lever(st):
    grip_start = st.world([-0.2, TABLE_TOP, -0.2])
    grab(grip_start)
    move(st.world([-0.2, TABLE_TOP + 0.2, 0.0]), steps=10)
    move(st.world([-0.2, TABLE_TOP + 0.05, 0.2]), steps=10)
    at(0.1)
    release()
    at(1.0)  # the fan spins a while
    grab(st.world([-0.2, TABLE_TOP, 0.2]))
    move(st.world([-0.2, TABLE_TOP + 0.2, 0.0]), steps=10)
    move(st.world([-0.2, TABLE_TOP + 0.05, -0.2]), steps=10)
    release()


s.work = work_lever
stations.append(s)

M = "materials/WorkshopMetal.json"
RED = "materials/WorkshopRed.json"
GLOW = "materials/WorkshopGlow.json"
PAINT = "materials/WorkshopPaint.json"
extra_roots = []

# 2. Knob: turning it sets the turntable's speed and the pointer follows the dial.
s = Station(2, "Speed Knob", "Grab the knob and twist your wrist: the turntable spins faster the further it is "
            "turned (RotateObject.SetSpeed), and the pointer follows the dial (MatchRotation.FollowRotation).")
table_path = s.path("Turntable")
s.children += [
    obj("Turntable", position=[0.2, TABLE_TOP + 0.02, 0], components=[comp("RotateObject", speed=90, sensitivity=0)],
        children=[obj("Disc", scale=[0.3, 0.02, 0.3], components=shape("Cube", PAINT))]),
    obj("Pointer", position=[-0.2, TABLE_TOP + 0.3, 0.1], components=[comp("MatchRotation", matchY=True,
        targetTransform=ref(s.path("Knob", "Dial")))],
        children=[box("Needle", [0, 0, 0.06], [0.02, 0.02, 0.12], RED)]),
    obj("Knob", position=[-0.2, TABLE_TOP, -0.1], components=[
        comp("SphereCollider", center=[0, 0.04, 0], radius=0.06),
        comp("XRKnob", knobTransform=ref(s.path("Knob", "Dial")), minimum=0, maximum=180, OnValueChange=[
            bind(table_path, "RotateObject", "SetSpeed"),
            bind(s.path("Pointer"), "MatchRotation", "FollowRotation")])],
        children=[obj("Dial", children=[box("Cap", [0, 0.03, 0], [0.1, 0.06, 0.1], M),
                                        box("Mark", [0, 0.065, 0.035], [0.015, 0.01, 0.03], RED)])]),
]


def work_knob(st):
    grab(st.world([-0.2, TABLE_TOP + 0.04, -0.1]))
    move(st.world([-0.2, TABLE_TOP + 0.04, -0.1]), steps=24, rotation_from=[0, 0, 0], rotation_to=[0, 120, 0])
    at(0.5)
    release()
    move(where[0], steps=4, rotation_from=[0, 120, 0], rotation_to=[0, 0, 0])


s.work = work_knob
stations.append(s)

# 3. Spawn button and the trigger pad.
s = Station(3, "Spawn Button", "Press the green button: a ball appears with a pop (SpawnObject.Spawn), drops onto the "
            "pad and grows while it lies there (OnTrigger -> ScaleObject); it vanishes after 5 s (DestroyObject). "
            "The grey button clears all balls (RemoveObjectsWithTag).")
pad = s.path("Pad")
s.children += [
    obj("Spawn Point", position=[0.2, TABLE_TOP + 0.5, 0]),
    obj("Spawner", components=[comp("SpawnObject", originalObject="WorkshopBall", spawnPosition=ref(s.path("Spawn Point")))]),
    obj("Pad", position=[0.2, TABLE_TOP + 0.05, 0], components=[
        comp("BoxCollider", isTrigger=True, size=[0.3, 0.1, 0.3]),
        comp("ScaleObject", targetScale=[2, 2, 2]),
        comp("OnTrigger", requiredTag="Ball",
             OnEnter=[bind(pad, "ScaleObject", "ApplyTargetScale")], OnExit=[bind(pad, "ScaleObject", "ResetScale")])],
        children=[box("Mat", [0, -0.045, 0], [0.3, 0.01, 0.3], GLOW)]),
    obj("Cleaner", components=[comp("RemoveObjectsWithTag")]),
]
spawn_top = s.add_button("Spawn", [-0.25, TABLE_TOP, -0.1], [bind(s.path("Spawner"), "SpawnObject", "Spawn")],
                         material="materials/WorkshopGreen.json")
clear_top = s.add_button("Clear", [-0.25, TABLE_TOP, 0.15], [bind(s.path("Cleaner"), "RemoveObjectsWithTag",
                                                                   "RemoveObjects", "Ball")], material=M)


def work_spawn(st, spawn_top=spawn_top, clear_top=clear_top):
    press(spawn_top)
    at(1.5)
    press(spawn_top)
    at(0.3)
    press(clear_top)


s.work = work_spawn
stations.append(s)

# 4. Cannon: a dart flies (OnVelocity -> whoosh) and sticks where it hits (OnCollision -> StickToObject).
s = Station(4, "Dart Cannon", "Press the button: the cannon fires a dart (LaunchProjectile.Fire). It whooshes while "
            "fast (OnVelocity) and sticks to the wall where it hits (OnCollision -> StickToObject).")
s.children += [
    obj("Cannon", position=[0.15, TABLE_TOP + 0.15, 0], components=[comp("LaunchProjectile",
        projectileTemplate="WorkshopDart", startPoint=ref(s.path("Cannon", "Muzzle")), launchSpeed=40)],
        children=[box("Barrel", [0, 0, 0.1], [0.08, 0.08, 0.3], M), obj("Muzzle", position=[0, 0, 0.3])]),
    box("Target", [0.15, 1.2, 1.5], [0.8, 0.8, 0.05], PAINT, collider=True),
]
fire_top = s.add_button("Fire", [-0.25, TABLE_TOP, 0], [bind(s.path("Cannon"), "LaunchProjectile", "Fire")])
s.work = lambda st, t=fire_top: (press(t), at(1.5))
stations.append(s)

# 5. Joystick: drives a cart and thickens its exhaust.
s = Station(5, "Cart Joystick", "Grab the stick and push it: the cart drives left, right, forwards and back "
            "(MoveWithVelocity) and its exhaust thickens as you push forwards (SetParticleRate).")
cart = s.path("Cart")
s.children += [
    obj("Cart", position=[0.2, TABLE_TOP + 0.05, 0], components=[
        comp("Rigidbody", mass=1, useGravity=False), comp("MoveWithVelocity", speed=0.3)],
        children=[box("Body", [0, 0, 0], [0.16, 0.06, 0.22], RED),
                  obj("Exhaust", position=[0, 0.03, -0.11], components=[
                      comp("ParticleSystem", emissionRate=2, startLifetime=1, startSpeed=0.2, maxParticles=100),
                      comp("SetParticleRate")])]),
    obj("Joystick", position=[-0.2, TABLE_TOP, 0], components=[
        comp("SphereCollider", center=[0, 0.12, 0], radius=0.05),
        comp("XRJoystick", handle=ref(s.path("Joystick", "Stick")),
             OnXValueChange=[bind(cart, "MoveWithVelocity", "SetRightVelocity")],
             OnYValueChange=[bind(cart, "MoveWithVelocity", "SetForwardVelocity"),
                             bind(s.path("Cart", "Exhaust"), "SetParticleRate", "SetRate")])],
        children=[box("Base", [0, 0.01, 0], [0.12, 0.02, 0.12], M),
                  obj("Stick", children=[box("Rod", [0, 0.06, 0], [0.02, 0.12, 0.02], M),
                                         obj("Ball", position=[0, 0.12, 0], scale=[0.05, 0.05, 0.05],
                                             components=shape("Sphere", RED))])]),
]


def work_joystick(st):
    top = st.world([-0.2, TABLE_TOP + 0.12, 0])
    grab(top)
    move([top[0], top[1], top[2] + 0.12], steps=10)
    at(0.6)
    move([top[0] + 0.12, top[1], top[2]], steps=10)
    at(0.4)
    move(top, steps=6)
    release()


s.work = work_joystick
stations.append(s)

# 6. Slider: raises a platform; the reset button brings it down.
s = Station(6, "Platform Slider", "Grab the handle and slide it away from you: the platform rises "
            "(TranslateObject.SetLocalYPosition) and the track rattles (DrawerSliderAudio). "
            "The button puts it back (ResetToStartingPosition).")
platform = s.path("Lift", "Platform")
s.children += [
    # The platform moves in the lift's space, squashed so that the whole slide raises it 0.4 m.
    obj("Lift", position=[0.25, TABLE_TOP + 0.05, 0], scale=[1, 0.4, 1], children=[
        obj("Platform", components=[comp("TranslateObject")],
            children=[box("Plate", [0, 0, 0], [0.2, 0.05, 0.2], PAINT)])]),
    obj("Slider", position=[-0.15, TABLE_TOP + 0.03, -0.15], components=[
        comp("XRSlider", handle=ref(s.path("Slider", "Handle")), start=ref(s.path("Slider", "Start")),
             end=ref(s.path("Slider", "End")),
             OnValueChange=[bind(platform, "TranslateObject", "SetLocalYPosition")]),
        comp("DrawerSliderAudio", openSound="audio/drawer-open.wav", closeSound="audio/drawer-close.wav",
             movementLoopSound="audio/drawer-slide.wav")],
        children=[obj("Start"), obj("End", position=[0, 0, 0.3]),
                  box("Track", [0, -0.01, 0.15], [0.03, 0.01, 0.32], M),
                  obj("Handle", components=[comp("Rigidbody", isKinematic=True, useGravity=False),
                                            comp("BoxCollider", size=[0.06, 0.05, 0.05])],
                      children=[box("Knob", [0, 0, 0], [0.06, 0.05, 0.05], RED)])]),
]
reset_top = s.add_button("Reset", [-0.25, TABLE_TOP, 0.2], [bind(platform, "TranslateObject", "ResetToStartingPosition")],
                         material=M)


def work_slider(st, reset_top=reset_top):
    h = st.world([-0.15, TABLE_TOP + 0.03, -0.15])
    grab(h)
    move([h[0], h[1], h[2] + 0.3], steps=24)
    at(0.3)
    release()
    press(reset_top)


s.work = work_slider
stations.append(s)

# 7. Colour slider: hue of a lamp and a shade.
s = Station(7, "Colour Slider", "Slide the handle: the lamp and its shade take the hue it points at "
            "(ConvertValueToHue -> SetLightColor, SetMaterialColor). The button gives the lamp its own colour back.")
hue = s.path("Hue")
lamp7 = s.path("Lamp")
s.children += [
    obj("Hue", components=[comp("ConvertValueToHue", saturation=1, value=1, OnColorChange=[
        bind(lamp7, "SetLightColor", "SetColor"), bind(s.path("Lamp", "Shade"), "SetMaterialColor", "SetColor")])]),
    obj("Lamp", position=[0.25, TABLE_TOP + 0.35, 0], components=[
        comp("Light", type="Point", intensity=1.5, range=3), comp("SetLightColor")],
        children=[obj("Shade", scale=[0.15, 0.15, 0.15], components=shape("Sphere", "materials/WorkshopShade.json",
                                                                          comp("SetMaterialColor")))]),
    obj("Slider", position=[-0.15, TABLE_TOP + 0.03, -0.15], components=[
        comp("XRSlider", handle=ref(s.path("Slider", "Handle")), start=ref(s.path("Slider", "Start")),
             end=ref(s.path("Slider", "End")), OnValueChange=[bind(hue, "ConvertValueToHue", "SetHue")])],
        children=[obj("Start"), obj("End", position=[0, 0, 0.3]),
                  box("Track", [0, -0.01, 0.15], [0.03, 0.01, 0.32], M),
                  obj("Handle", components=[comp("Rigidbody", isKinematic=True, useGravity=False),
                                            comp("BoxCollider", size=[0.06, 0.05, 0.05])],
                      children=[box("Knob", [0, 0, 0], [0.06, 0.05, 0.05], RED)])]),
]
reset7 = s.add_button("Reset", [-0.25, TABLE_TOP, 0.2], [bind(lamp7, "SetLightColor", "ResetColor")], material=M)


def work_hue(st, reset_top=reset7):
    h = st.world([-0.15, TABLE_TOP + 0.03, -0.15])
    grab(h)
    move([h[0], h[1], h[2] + 0.2], steps=16)
    release()
    press(reset_top)


s.work = work_hue
stations.append(s)

# 8. Rope pull.
s = Station(8, "Rope Pull", "Grab the handle hanging from the beam and pull it down: past 0.2 m a bell rings "
            "(selectEntered -> OnPull.BeginCheck, OnPull.OnBegin -> PlayQuickSound). Near the stop plate the "
            "red lamp lights up (FadeCanvasOnOverlap -> SetLightIntensity).")
rope = s.path("Rope Handle")
s.children += [
    box("Beam", [0, 1.6, 0], [0.6, 0.05, 0.05], M),
    obj("Rope Handle", position=[0, 1.3, 0], components=[
        comp("Rigidbody", isKinematic=True, useGravity=False), comp("BoxCollider", size=[0.12, 0.04, 0.04]),
        comp("XRGrabInteractable", throwOnDetach=False,
             selectEntered=[bind(rope, "OnPull", "BeginCheck")], selectExited=[bind(rope, "OnPull", "EndCheck")]),
        comp("OnPull", threshold=0.2, OnBegin=[bind(s.path("Bell"), "PlayQuickSound", "Play")])],
        children=[box("Grip", [0, 0, 0], [0.12, 0.04, 0.04], RED)]),
    obj("Bell", position=[0, 1.55, 0], components=[comp("AudioSource"), comp("PlayQuickSound", sound="audio/chime-3.wav")]),
    # The handle's closeness to the stop plate (layer 3 only) lights the warning lamp.
    obj("Stop Plate", position=[0, TABLE_TOP + 0.03, 0], layer=3, scale=[0.2, 0.02, 0.2],
        components=shape("Cube", M, comp("BoxCollider"))),
    obj("Warning Lamp", position=[0.25, 1.2, 0], components=[
        comp("Light", type="Point", intensity=0, range=2, color=[1, 0.2, 0.1, 1]), comp("SetLightIntensity")]),
]
s.children[3]["children"] = [obj("Proximity", components=[comp("FadeCanvasOnOverlap", checkDistance=0.3, overlapMask=[3],
    OnValueChange=[bind(s.path("Warning Lamp"), "SetLightIntensity", "SetIntensity")])])] + s.children[3]["children"]


def work_pull(st):
    h = st.world([0, 1.3, 0])
    grab(h)
    move([h[0], h[1] - 0.35, h[2]], steps=16)
    at(0.2)
    move(h, steps=10)
    release()


s.work = work_pull
stations.append(s)

# 9. Tilt bottle.
s = Station(9, "Tilt Bottle", "Pick up the bottle and tip it past level: it pours (OnTilt -> ToggleParticle, "
            "PlayContinuousSound with exclusivity). Stand it up again and the pouring stops.")
bottle = s.path("Bottle")
s.children += [
    obj("Bottle", position=[0, TABLE_TOP + 0.1, 0], components=[
        comp("Rigidbody", mass=0.3), comp("BoxCollider", size=[0.07, 0.2, 0.07]),
        comp("XRGrabInteractable", throwOnDetach=False),
        comp("OnTilt", threshold=0.5,
             OnBegin=[bind(s.path("Bottle", "Spout"), "ToggleParticle", "PlayWithExclusivity"),
                      bind(s.path("Bottle", "Spout"), "PlayContinuousSound", "PlayWithExclusivity")],
             OnEnd=[bind(s.path("Bottle", "Spout"), "ToggleParticle", "StopWithExclusivity"),
                    bind(s.path("Bottle", "Spout"), "PlayContinuousSound", "StopWithExclusivity")])],
        children=[box("Glass", [0, 0, 0], [0.07, 0.2, 0.07], "materials/WorkshopGreen.json"),
                  obj("Spout", position=[0, 0.12, 0], components=[
                      comp("ParticleSystem", playOnAwake=False, emissionRate=30, startLifetime=0.6, startSpeed=0.5),
                      comp("ToggleParticle"), comp("AudioSource"),
                      comp("PlayContinuousSound", sound="audio/rain-loop.ogg", volume=0.6)])]),
]


def work_tilt(st):
    h = st.world([0, TABLE_TOP + 0.1, 0])
    grab(h)
    move([h[0], h[1] + 0.2, h[2]], steps=8)
    move([h[0], h[1] + 0.2, h[2]], steps=18, rotation_from=[0, 0, 0], rotation_to=[0, 0, 130])
    at(0.8)
    move([h[0], h[1] + 0.2, h[2]], steps=18, rotation_from=[0, 0, 130], rotation_to=[0, 0, 0])
    move([h[0], h[1] + 0.01, h[2]], steps=8)
    release()


s.work = work_tilt
stations.append(s)

# 10. Flickering lamp.
s = Station(10, "Flicker Lamp", "Just watch: every 1 to 3 seconds the lamp flips on or off (OnTimedInterval -> "
            "ToggleLight.Flip).")
s.children += [
    obj("Lamp", position=[0, TABLE_TOP + 0.4, 0], components=[
        comp("Light", type="Point", intensity=1.2, range=3, color=[0.9, 0.9, 1, 1]), comp("ToggleLight", isOn=True),
        comp("OnTimedInterval", minInterval=1, maxInterval=3, OnIntervalElapsed=[bind(s.path("Lamp"), "ToggleLight", "Flip")])],
        children=[obj("Bulb", scale=[0.1, 0.1, 0.1], components=shape("Sphere", GLOW))]),
]
s.work = lambda st: None
stations.append(s)

# 11. Shelf.
s = Station(11, "Shelf", "Press a button: its object appears on the shelf, replacing the last one "
            "(SpawnFromList.SpawnAndReplaceAtDropdownIndex).")
s.children += [
    box("Board", [0.2, TABLE_TOP + 0.3, 0], [0.3, 0.02, 0.2], "materials/WorkshopWood.json", collider=True),
    obj("Spawn Point", position=[0.2, TABLE_TOP + 0.36, 0]),
    obj("Shelf", components=[comp("SpawnFromList", originalObjects=["WorkshopCube", "WorkshopGlobe"],
                                  spawnPoint=ref(s.path("Spawn Point")), attachToSpawnPoint=True)]),
]
shelf = s.path("Shelf")
a = s.add_button("Cube Button", [-0.25, TABLE_TOP, -0.1], [bind(shelf, "SpawnFromList", "SpawnAndReplaceAtDropdownIndex", 0)])
b = s.add_button("Globe Button", [-0.25, TABLE_TOP, 0.15], [bind(shelf, "SpawnFromList", "SpawnAndReplaceAtDropdownIndex", 1)],
                 material="materials/WorkshopGreen.json")
s.work = lambda st, a=a, b=b: (press(a), press(b))
stations.append(s)

# 12. Physics box.
s = Station(12, "Physics Box", "The red button freezes the box in mid-air (ApplyPhysics.DisablePhysics); the grey "
            "one lets it fall again (EnablePhysics).")
crate = s.path("Crate")
s.children += [
    obj("Crate", position=[0.2, TABLE_TOP + 0.08, 0], components=[
        comp("Rigidbody", mass=1), comp("BoxCollider", size=[0.15, 0.15, 0.15]), comp("ApplyPhysics")],
        children=[box("Shape", [0, 0, 0], [0.15, 0.15, 0.15], "materials/WorkshopWood.json")]),
]
a = s.add_button("Freeze", [-0.25, TABLE_TOP, -0.1], [bind(crate, "ApplyPhysics", "DisablePhysics")])
b = s.add_button("Release", [-0.25, TABLE_TOP, 0.15], [bind(crate, "ApplyPhysics", "EnablePhysics")], material=M)
s.work = lambda st, a=a, b=b: (press(a), press(b))
stations.append(s)

# 13. Controller button lamp and the left thumbstick's ray.
s = Station(13, "Controller Lamp", "Press the right controller's A button: the lamp switches (OnButtonPress -> "
            "ToggleLight.Flip). Push the left thumbstick forwards for a ray, sideways to put it away "
            "(OnJoystickMove -> ToggleRay).")
s.children += [
    obj("Lamp", position=[0, TABLE_TOP + 0.4, 0], components=[
        comp("Light", type="Point", intensity=1.2, range=3, color=[1, 0.7, 0.4, 1]), comp("ToggleLight", isOn=False),
        comp("OnButtonPress", action="<RightHand>/primaryButton",
             OnPress=[bind(s.path("Lamp"), "ToggleLight", "Flip")])],
        children=[obj("Bulb", scale=[0.1, 0.1, 0.1], components=shape("Sphere", GLOW))]),
]


def work_controller(st):
    control("primaryButton", True, delay=0.1)
    control("primaryButton", False, delay=0.3)
    control("primaryButton", True, delay=0.3)
    control("primaryButton", False, delay=0.3)
    control("thumbstick", [0, 1], delay=0.3, which="left")
    control("thumbstick", [0, 0], delay=0.3, which="left")
    control("thumbstick", [1, 0], delay=0.3, which="left")
    control("thumbstick", [0, 0], delay=0.3, which="left")
    at(0.2)


s.work = work_controller
stations.append(s)

# 14. Sounds.
s = Station(14, "Sound Bench", "Hum: the machine hum starts and stops (PlayContinuousSound.TogglePlay); Quieter turns "
            "it down (SetVolume). Bell: a bell at a slightly different pitch each time (PlayQuickSound). "
            "Next: the next chime of the list (PlaySoundsFromList).")
hum = s.path("Machine")
s.children += [
    obj("Machine", position=[0.25, TABLE_TOP + 0.1, 0.1], components=[
        comp("AudioSource", loop=True), comp("PlayContinuousSound", sound="audio/machine-hum-loop.ogg"),
        comp("SetVolume", step=0.3)], children=[box("Shape", [0, 0, 0], [0.2, 0.2, 0.2], M)]),
    obj("Bell", position=[0.25, TABLE_TOP + 0.3, -0.1], components=[
        comp("AudioSource"), comp("PlayQuickSound", sound="audio/chime-1.wav", randomPitchVariance=0.2)]),
    obj("Chimes", position=[0.25, TABLE_TOP + 0.3, 0.1], components=[
        comp("AudioSource"), comp("PlaySoundsFromList", audioClips=["audio/chime-1.wav", "audio/chime-2.wav", "audio/chime-3.wav"])]),
]
tops = [s.add_button("Hum", [-0.3, TABLE_TOP, -0.15], [bind(hum, "PlayContinuousSound", "TogglePlay")]),
        s.add_button("Quieter", [-0.05, TABLE_TOP, -0.15], [bind(hum, "SetVolume", "DecreaseVolume")], material=M),
        s.add_button("Bell Button", [-0.3, TABLE_TOP, 0.15], [bind(s.path("Bell"), "PlayQuickSound", "Play")],
                     material="materials/WorkshopGreen.json"),
        s.add_button("Next Chime", [-0.05, TABLE_TOP, 0.15], [bind(s.path("Chimes"), "PlaySoundsFromList", "NextClip")],
                     material=PAINT)]
s.work = lambda st, t=tops: (press(t[0]), press(t[1]), press(t[2]), press(t[3]), press(t[3]), press(t[0]))
stations.append(s)

# 15. Video.
s = Station(15, "Video Screen", "Next: the next video (PlayVideo.NextClip). Pause: pauses or resumes "
            "(TogglePlayPause). Stop: stops it (Stop).")
screen = s.path("Screen")
s.children += [
    obj("Screen", position=[0.2, TABLE_TOP + 0.35, 0.1], scale=[0.4, 0.3, 1], rotation=[0, 180, 0], components=[
        comp("MeshFilter", primitive="Quad"), comp("MeshRenderer", material="materials/WorkshopScreen.json"),
        comp("VideoPlayer", isLooping=True),
        comp("PlayVideo", videoClips=["video/colour-sweep.webm", "video/test-pattern.webm"])]),
]
tops = [s.add_button("Next Video", [-0.3, TABLE_TOP, -0.15], [bind(screen, "PlayVideo", "NextClip")]),
        s.add_button("Pause", [-0.3, TABLE_TOP, 0.1], [bind(screen, "PlayVideo", "TogglePlayPause")], material=M),
        s.add_button("Stop", [-0.05, TABLE_TOP, -0.15], [bind(screen, "PlayVideo", "Stop")], material=PAINT)]
s.work = lambda st, t=tops: (press(t[0]), press(t[1]), press(t[2]))
stations.append(s)

# 16. Appearance.
s = Station(16, "Appearance", "Material: the cube swaps to a glowing material and back (ChangeMaterial.ToggleMaterial). "
            "Hide: the sphere disappears and comes back (ToggleVisibility).")
s.children += [
    obj("Cube", position=[0.2, TABLE_TOP + 0.1, -0.1], scale=[0.15, 0.15, 0.15],
        components=shape("Cube", PAINT, comp("ChangeMaterial", otherMaterial=GLOW))),
    obj("Sphere", position=[0.2, TABLE_TOP + 0.1, 0.15], scale=[0.15, 0.15, 0.15],
        components=shape("Sphere", "materials/WorkshopGreen.json", comp("ToggleVisibility"))),
]
tops = [s.add_button("Material", [-0.25, TABLE_TOP, -0.1], [bind(s.path("Cube"), "ChangeMaterial", "ToggleMaterial")]),
        s.add_button("Hide", [-0.25, TABLE_TOP, 0.15], [bind(s.path("Sphere"), "ToggleVisibility", "Toggle")], material=M)]
s.work = lambda st, t=tops: (press(t[0]), press(t[1]))
stations.append(s)

# 17. Message board.
s = Station(17, "Message Board", "Board: shows or hides the board (ToggleInterface). Next and Back step through its "
            "messages (ShowMessageFromList); after the last one a chime plays (OnComplete).")
board = s.path("Board")
s.children += [
    obj("Board", position=[0.2, TABLE_TOP + 0.4, 0.15], rotation=[0, 180, 0], scale=[0.002, 0.002, 0.002], components=[
        comp("Canvas", renderMode="WorldSpace"), comp("ToggleInterface", enableOnStart=True),
        comp("ShowMessageFromList", messageOutput=ref(s.path("Board", "Message"), "Text"),
             messages=["Welcome to the workshop.", "Every station has notes.", "That was the last message."],
             OnComplete=[bind(s.path("Chime"), "PlayQuickSound", "Play")])],
        children=[obj("Message", components=[comp("Text", text="", fontSize=36)])]),
    obj("Chime", components=[comp("AudioSource"), comp("PlayQuickSound", sound="audio/chime-2.wav")]),
]
tops = [s.add_button("Board Switch", [-0.3, TABLE_TOP, -0.15], [bind(board, "ToggleInterface", "Toggle")], material=M),
        s.add_button("Next", [-0.3, TABLE_TOP, 0.1], [bind(board, "ShowMessageFromList", "NextMessage")],
                     material="materials/WorkshopGreen.json"),
        s.add_button("Back", [-0.05, TABLE_TOP, -0.15], [bind(board, "ShowMessageFromList", "PreviousMessage")])]
s.work = lambda st, t=tops: (press(t[0]), press(t[0]), press(t[1]), press(t[1]), press(t[1]), press(t[2]))
stations.append(s)

# 18. Trail pen.
s = Station(18, "Trail Pen", "Pick up the pen and hold the trigger while you move it: it draws a trail "
            "(activated -> CreateTrail.StartTrail, deactivated -> EndTrail).")
pen = s.path("Pen")
s.children += [
    obj("Pen", position=[0, TABLE_TOP + 0.03, 0], components=[
        comp("Rigidbody", mass=0.1), comp("BoxCollider", size=[0.03, 0.03, 0.14]),
        comp("XRGrabInteractable", throwOnDetach=False,
             activated=[bind(pen, "CreateTrail", "StartTrail")], deactivated=[bind(pen, "CreateTrail", "EndTrail")]),
        comp("CreateTrail", trailTemplate="Trail")],
        children=[box("Body", [0, 0, 0], [0.03, 0.03, 0.14], RED)]),
]


def work_pen(st):
    h = st.world([0, TABLE_TOP + 0.03, 0])
    grab(h)
    move([h[0], h[1] + 0.3, h[2]], steps=8)
    control("trigger", 1, delay=0.05)
    move([h[0] + 0.2, h[1] + 0.4, h[2]], steps=12)
    move([h[0] - 0.1, h[1] + 0.3, h[2]], steps=12)
    control("trigger", 0, delay=0.05)
    move([h[0], h[1] + 0.02, h[2]], steps=8)
    release()


s.work = work_pen
stations.append(s)

# 19. Door.
s = Station(19, "Door", "Press the button: the little door swings open (PlayAnimation.SetTrigger \"Open\") and the "
            "right controller buzzes (VibrateController.VibrateWeak).")
door = s.path("Door")
s.children += [
    {"template": "WorkshopDoor", "name": "Door", "transform": {"position": [0.2, TABLE_TOP, 0.1], "scale": [0.3, 0.3, 0.3]}},
]
right_hand = "Player/Camera Offset/Right Hand"
t = s.add_button("Open", [-0.25, TABLE_TOP, 0], [bind(door, "PlayAnimation", "SetTrigger", "Open"),
                                                  bind(right_hand, "VibrateController", "VibrateWeak", 0.1)])
s.work = lambda st, t=t: (press(t), at(1.0))
stations.append(s)

# 20. Mug and interaction layers.
s = Station(20, "Mug", "Select: the left hand takes the mug from afar (ManuallySelectObject); Drop lets it go and puts "
            "it away; the mug clinks when taken and let go (XRGrabSoundEvents). Layers: while held down, the left hand works only "
            "layer 2 (SetInteractionLayer.ToggleTargetLayer).")
mug = s.path("Mug")
s.children += [
    obj("Mug", position=[0.2, TABLE_TOP + 0.05, 0], components=[
        comp("Rigidbody", mass=0.3), comp("BoxCollider", size=[0.08, 0.1, 0.08]),
        comp("XRGrabInteractable", throwOnDetach=False), comp("AudioSource"),
        comp("XRGrabSoundEvents", selectEnteredSound="audio/grab.wav", lastSelectExitedSound="audio/release.wav")],
        children=[box("Shape", [0, 0, 0], [0.08, 0.1, 0.08], PAINT)]),
]
left_hand = "Player/Camera Offset/Left Hand"
tops = [s.add_button("Select", [-0.3, TABLE_TOP, -0.15], [bind(left_hand, "ManuallySelectObject", "ManuallySelect")]),
        s.add_button("Drop", [-0.3, TABLE_TOP, 0.1], [bind(left_hand, "ManuallySelectObject", "ManuallyDeselect")], material=M),
        s.add_button("Layers", [-0.05, TABLE_TOP, -0.15], [bind(left_hand, "SetInteractionLayer", "ToggleTargetLayer", True)],
                     [bind(left_hand, "SetInteractionLayer", "ToggleTargetLayer", False)], material=PAINT)]
s.work = lambda st, t=tops: (press(t[0]), at(0.5), press(t[1]), press(t[2]))
stations.append(s)

# 21. Teleport. Home is a pad just behind where the player starts.
HOME = [0.0, 0.0, -0.4]
s = Station(21, "Teleport", "Point at the pad and teleport there with a fade (TeleportAnchorWithFade), or at the floor "
            "area (TeleportAreaWithFade). Go Home brings you home (TeleportPlayer.Teleport) with a whoosh. Hold Blink "
            "and the view goes dark until you let go (FadeCanvas.QuickFadeIn, QuickFadeOut).")
s.children += [
    obj("Pad", position=[0.2, 0.01, -0.5], components=[
        comp("BoxCollider", size=[0.6, 0.02, 0.6]),
        comp("TeleportAnchorWithFade", teleportationProvider=ref("Player", "TeleportationProvider"))],
        children=[box("Mat", [0, 0, 0], [0.6, 0.02, 0.6], GLOW)]),
    obj("Whoosh", components=[comp("AudioSource"), comp("PlayQuickSound", sound="audio/teleport-whoosh.wav")]),
    obj("Home Teleporter", components=[comp("TeleportPlayer", anchor=ref("Home", "TeleportAnchorWithFade"),
                                            provider=ref("Player", "TeleportationProvider"))]),
]
fade = "Player/Camera Offset/Main Camera/Fade Canvas"
blink = s.add_button("Blink", [-0.25, TABLE_TOP, 0.2], [bind(fade, "FadeCanvas", "QuickFadeIn")],
                     [bind(fade, "FadeCanvas", "QuickFadeOut")], material=M)
t = s.add_button("Go Home", [-0.25, TABLE_TOP, -0.1], [bind(s.path("Home Teleporter"), "TeleportPlayer", "Teleport"),
                                                      bind(s.path("Whoosh"), "PlayQuickSound", "Play")])
def work_teleport(st, t=t, blink=blink):
    press(blink)
    press(t)
    at(1.2)
    # The rig now stands on the home pad: later poses are relative to it.
    rig_offset[:] = HOME


s.work = work_teleport
stations.append(s)
extra_roots.append(obj("Home", position=[HOME[0], 0.01, HOME[2]], components=[
    comp("BoxCollider", size=[0.6, 0.02, 0.6]),
    comp("TeleportAnchorWithFade", teleportationProvider=ref("Player", "TeleportationProvider"))],
    children=[box("Mat", [0, 0, 0], [0.6, 0.02, 0.6], GLOW)]))
extra_roots.append(obj("Teleport Floor", position=[0, 0.005, 2.2], components=[
    comp("BoxCollider", size=[16, 0.01, 1.2]),
    comp("TeleportAreaWithFade", teleportationProvider=ref("Player", "TeleportationProvider"))]))

# 22. Wall clock, frame rate and the portrait.
s = Station(22, "Wall Clock", "The clock shows the time of day (ClockController); the readout shows the frame rate "
            "(DisplayFPS); the portrait turns to face you wherever you stand (LookAtPlayer).")
clock_path = s.path("Clock")
s.children += [
    obj("Clock", position=[0, 1.5, 0.3], rotation=[-90, 0, 0], components=[comp("ClockController",
        hourHand=ref(clock_path + "/Hour Hand"), minuteHand=ref(clock_path + "/Minute Hand"),
        secondHand=ref(clock_path + "/Second Hand"), continuous=True)],
        children=[obj("Face", scale=[0.4, 0.02, 0.4], components=shape("Sphere", PAINT)),
                  obj("Hour Hand", children=[box("Bar", [0, 0.015, 0.05], [0.02, 0.01, 0.1], M)]),
                  obj("Minute Hand", children=[box("Bar", [0, 0.02, 0.08], [0.015, 0.01, 0.16], M)]),
                  obj("Second Hand", children=[box("Bar", [0, 0.025, 0.09], [0.005, 0.01, 0.18], RED)])]),
    obj("Frame Rate", position=[0.3, 1.1, 0], rotation=[0, 180, 0], scale=[0.002, 0.002, 0.002], components=[
        comp("Canvas", renderMode="WorldSpace"), comp("DisplayFPS", updateInteval=0.5)],
        children=[obj("Readout", components=[comp("Text", text="", fontSize=36)])]),
    obj("Portrait", position=[-0.25, 1.1, 0], components=[comp("LookAtPlayer", lookY=True)],
        children=[box("Canvas", [0, 0, 0], [0.25, 0.3, 0.02], "materials/WorkshopWood.json")]),
]
s.work = lambda st: None
stations.append(s)

# 23. Scene load and reset.
s = Station(23, "Reset Room", "A chime plays as the room loads (OnSceneLoad.OnLoad). The button loads the room "
            "afresh (LoadScene.ReloadCurrentScene).")
s.children += [
    obj("Chime", components=[comp("AudioSource"), comp("PlayQuickSound", sound="audio/chime-1.wav"),
                             comp("OnSceneLoad", OnLoad=[bind(s.path("Chime"), "PlayQuickSound", "Play")])]),
    obj("Loader", components=[comp("LoadScene")]),
]
reset_room = s.add_button("Reset", [-0.25, TABLE_TOP, 0], [bind(s.path("Loader"), "LoadScene", "ReloadCurrentScene")])
s.work = lambda st: None
stations.append(s)


def finish():
    # One step down through the cap: the room loads afresh in that frame, and the new room's button
    # must not see the rest of a push.
    travel([reset_room[0], reset_room[1] + 0.35, reset_room[2]])
    move([reset_room[0], reset_room[1] + 0.03, reset_room[2]], steps=1)
    move([reset_room[0], reset_room[1] - 0.07, reset_room[2]], steps=1)
    at(0.3)
    move([reset_room[0], reset_room[1] + 0.25, reset_room[2]], steps=8)
    at(1.5)


# Hand pieces that the stations above drive.
objects[1]["children"][0]["children"][2]["components"].append(comp("VibrateController"))
left = objects[1]["children"][0]["children"][1]
left["components"] += [comp("ManuallySelectObject", interactable=ref(mug, "XRGrabInteractable")),
                       comp("SetInteractionLayer", targetLayer=[2])]
ray = left["children"][3]
ray["components"][2]["fields"]["OnYValueChange"] = [bind(left_hand + "/Ray", "ToggleRay", "ActivateRay")]
ray["components"][2]["fields"]["OnXValueChange"] = [bind(left_hand + "/Ray", "ToggleRay", "DeactivateRay")]


root = os.path.join(os.path.dirname(__file__), "..")
for st in stations:
    objects.append(st.build())
objects.extend(extra_roots)

for st in stations:
    st.work(st)
finish()

with open(os.path.join(root, "assets/scenes/Workshop.json"), "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")
lines.sort(key=lambda l: l["t"])
with open(os.path.join(root, "assets/replays/workshop.jsonl"), "w") as f:
    for l in lines:
        f.write(json.dumps(l) + "\n")
print(f"{len(stations)} stations, {len(lines)} replay lines, {clock[0]:.1f} s")
