#!/usr/bin/env python3
"""Writes assets/replays/full-story.jsonl, the whole game from the menu back to the menu.

It is made of the two replays that play the parts on their own, plus the lock and the return:
  1. assets/replays/menu.jsonl as it is: Settings, the snap-turning toggle, Back, Play. The intro
     then loads "EscapeRoom" at the end of frame MENU_LOAD_FRAME.
  2. assets/replays/scares.jsonl shifted by the time of that frame, so that each of its lines
     lands on the same frame of the room as when the room is the first scene. Both rigs stand at
     their scene's origin, so its tracking-space poses need no other change.
  3. Written here: the player walks to the door, carries the key in the left hand (taken in the
     scares part) to the keyhole and lets go inside the socket, then grips the turn handle once.
  4. During the ending's logo screen the player lets go of the torch and stands as at the start,
     so that the menu that loads next is placed as the first time; then the right hand points at
     Quit and clicks it.

The frame numbers below were read from traces of the game's own runs (`--trace`): the intro's
load of the room, and the ending's load of the menu. A change to the menu, the intro or the
ending's timing moves them; the scenario test FullStory fails then, and this script is run again
with the new figures:
    python3 scripts/make-full-story.py
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
REPLAYS = ROOT / "assets" / "replays"
FRAME = 1.0 / 72.0

# The frame at whose end the intro loads "EscapeRoom" (scene_loaded of the menu replay's trace).
MENU_LOAD_FRAME = 1194
# A hair below that frame's time: the frame clock runs a little ahead of k/72, so a shifted line
# of time t still applies on frame MENU_LOAD_FRAME + k exactly when the original applied on k.
ROOM_START = math.floor(MENU_LOAD_FRAME * FRAME * 1e5) / 1e5

# Times below are seconds of the room (0 = its first frame), as in scares.jsonl.
# The lock of the door, in world space: the door at (0, 0, 2.5) turned 180 degrees, its hinge
# 0.45 m to one side, the lock 0.8 m along the leaf at 0.9 m; the key pivot (the socket's
# attach point) 4 mm in front of it and the turn handle's sphere 5.5 cm further out.
KEYHOLE = (-0.35, 0.9, 2.4685)
TURN_HANDLE = (-0.35, 0.9, 2.4135)
# The grabbed key hangs from its grip point 3 cm behind its centre, along the hand's forward:
# the hand 4 cm in front of the keyhole puts the key's body through the socket's volume.
HAND_AT_KEYHOLE = (KEYHOLE[0], KEYHOLE[1], KEYHOLE[2] - 0.04)

# Where the scares part leaves the player (its last lines).
HEAD_AFTER_SCARES = ((0.6, 1.45, 1.8), (-0.91, 235.3, 0.0))
LEFT_AFTER_SCARES = ((0.4, 1.2, 1.9), (0.0, 0.0, 0.0))
RIGHT_AFTER_SCARES = ((0.9, 1.1, 1.5), (60.0, 0.0, 0.0))
# In front of the door, facing it and looking a little down at the lock.
HEAD_AT_DOOR = ((-0.3, 1.6, 1.95), (22.0, 360.0, 0.0))
RIGHT_AT_DOOR = ((-0.05, 1.1, 2.0), (30.0, 0.0, 0.0))
LEFT_BEFORE_LOCK = ((-0.3, 1.05, 2.2), (0.0, 0.0, 0.0))

WALK_START, WALK_END = 16.5, 17.7
REACH_START, REACH_END = 17.8, 18.5
KEY_RELEASE = 18.7
TURN_GRIP, TURN_RELEASE = 19.0, 19.3

# The frame at whose end the ending loads "MainMenu" again (scene_loaded of this replay's trace).
ENDING_LOAD_FRAME = 3797
# The logo screen lasts 5 s before that load: stand up straight in it, with the hands empty.
STAND_UP = (ENDING_LOAD_FRAME * FRAME - 3.0)
# The right hand's ray on the Quit button (0.28 m below the menu's centre) and a click, counted
# from the menu's first frame as when the menu is the first scene.
QUIT_AIM, QUIT_PRESS, QUIT_RELEASE = 0.5, 0.8, 0.95
QUIT_RAY = (-0.76, -7.59, 0.0)


def read(name):
    lines = []
    for text in (REPLAYS / name).read_text().splitlines():
        if text.strip():
            lines.append(json.loads(text))
    return lines


def smooth(a, b, s):
    s = s * s * (3.0 - 2.0 * s)
    return tuple(round(x + (y - x) * s, 4) for x, y in zip(a, b))


def glide(t0, t1, device, start, end, steps):
    """Pose lines moving `device` ("head", "left", "right") from start to end, eased."""
    out = []
    for i in range(1, steps + 1):
        s = i / steps
        t = round(t0 + (t1 - t0) * s, 4)
        position, rotation = smooth(start[0], end[0], s), smooth(start[1], end[1], s)
        out.append(pose(t, device, position, rotation))
    return out


def pose(t, device, position, rotation):
    if device == "head":
        return {"t": t, "head": {"position": list(position), "rotation": list(rotation)}}
    return {"t": t, "hand": device, "position": list(position), "rotation": list(rotation)}


def control(t, hand, name, value):
    return {"t": t, "hand": hand, "control": name, "value": value}


def main():
    story = read("menu.jsonl")
    for line in read("scares.jsonl"):
        line = dict(line)
        line["t"] = round(line["t"] + ROOM_START, 5)
        story.append(line)

    room = []
    # To the door, turning round to face it; both hands come along.
    room += glide(WALK_START, WALK_END, "head", HEAD_AFTER_SCARES, HEAD_AT_DOOR, 14)
    room += glide(WALK_START, WALK_END, "right", RIGHT_AFTER_SCARES, RIGHT_AT_DOOR, 14)
    room += glide(WALK_START, WALK_END, "left", LEFT_AFTER_SCARES, LEFT_BEFORE_LOCK, 14)
    # The key into the keyhole, its bit first, and let go: the socket takes it.
    room += glide(REACH_START, REACH_END, "left", LEFT_BEFORE_LOCK, (HAND_AT_KEYHOLE, (0.0, 0.0, 0.0)), 8)
    room.append(control(KEY_RELEASE, "left", "grip", 0))
    # The hand stays at the lock, inside the turn handle's sphere: one grip turns the key.
    room.append(control(TURN_GRIP, "left", "grip", 1))
    room.append(control(TURN_RELEASE, "left", "grip", 0))
    for line in room:
        line["t"] = round(line["t"] + ROOM_START, 5)
    story += room

    # Behind the ending's overlay: let go of the torch and stand as the game began.
    stand = STAND_UP
    story.append(control(round(stand, 5), "right", "grip", 0))
    story.append(pose(round(stand + 0.1, 5), "head", (0, 1.6, 0), (0, 0, 0)))
    story.append(pose(round(stand + 0.1, 5), "left", (-0.2, 1.1, 0.3), (0, 0, 0)))
    story.append(pose(round(stand + 0.1, 5), "right", (0.2, 1.1, 0.3), (0, 0, 0)))

    # Back in the menu: Quit.
    menu = math.floor(ENDING_LOAD_FRAME * FRAME * 1e5) / 1e5
    story.append(pose(round(menu + QUIT_AIM, 5), "right", (0.2, 1.2, 0.5), QUIT_RAY))
    story.append(control(round(menu + QUIT_PRESS, 5), "right", "trigger", 1))
    story.append(control(round(menu + QUIT_RELEASE, 5), "right", "trigger", 0))

    with open(REPLAYS / "full-story.jsonl", "w") as out:
        for line in story:
            out.write(json.dumps(line) + "\n")


if __name__ == "__main__":
    main()
