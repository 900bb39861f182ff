#!/usr/bin/env python3
"""Writes the slalom level scenes content/scenes/SlalomLevel1.json ... from content/levels/slalom.json: each level's
pick-ups (in the order they are to be taken), time limit, start delay and intro lines come from there; this tool
lays them out as objects (the ground, a gate of two posts around each pick-up, the arcade vehicle with the garage's
buses on it, the camera, the clock and the end panels).

    python3 tools/make_slalom_scenes.py                # rewrite the committed scenes
    python3 tools/make_slalom_scenes.py --out DIR      # write them elsewhere
    python3 tools/make_slalom_scenes.py --check DIR    # write into DIR and fail if they differ from the committed
"""
import json
import math
import os
import sys

from scene_objects import SceneWriter, full_rect, heading, obj, parse_out_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
LEVELS = os.path.join(ROOT, "content", "levels")
BUS_COUNT = 12
IGNORE_RAYCAST = 2
# The buses' models are full size (about 11 m); the arcade vehicle carries them at this scale.
BUS_SCALE = 0.4
UI_LAYER = 5


class ContentError(Exception):
    pass


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos),
         "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def label(name, value, pos=(0, 0), size=(600, 80), font=32, anchor=(0.5, 0.5), pivot=None, extra=None, **kw):
    return obj(name, [rect(pos, size, anchor, pivot), {"type": "Text", "text": value, "fontSize": font}] + (extra or []),
               layer=UI_LAYER, **kw)


def button(name, caption, pos, components, size=(320, 90)):
    return obj(name, [rect(pos, size), {"type": "Image", "color": [0.15, 0.35, 0.6, 1]},
                      {"type": "Text", "text": caption, "fontSize": 32}, {"type": "Button"}] + components,
               layer=UI_LAYER)


def r3(v):
    return [round(x, 3) for x in v]


def course_gates(level, gate_width):
    """Each pick-up with the heading of the course through it (from the point before to the point after)."""
    points = [tuple(level["start"])] + [tuple(p) for p in level["pickups"]]
    gates = []
    for i in range(1, len(points)):
        before = points[i - 1]
        after = points[i + 1] if i + 1 < len(points) else None
        h = heading(before, points[i]) if after is None else heading(before, after)
        gates.append((points[i], h))
    return gates


def pickup(index, p):
    # Pick-ups ignore raycasts, so the vehicle's ground ray never takes one for ground.
    return obj("Pickup%d" % index, [
        {"type": "SphereCollider", "isTrigger": True, "radius": 2.2, "center": [0, 0, 0]},
        {"type": "Collectable"},
    ], [obj("Model", [{"type": "MeshRenderer", "mesh": "slalom_pickup"}], layer=IGNORE_RAYCAST)],
        layer=IGNORE_RAYCAST, position=[p[0], 1.3, p[1]])


def gate(index, p, h, width):
    rad = math.radians(h)
    right = (math.cos(rad), -math.sin(rad))
    posts = []
    for side, name in ((-1, "Left"), (1, "Right")):
        x = p[0] + right[0] * side * width / 2
        z = p[1] + right[1] * side * width / 2
        posts.append(obj(name, [{"type": "BoxCollider", "size": [0.5, 2.4, 0.5], "center": [0, 1.2, 0]},
                                {"type": "MeshRenderer", "mesh": "slalom_gate_post"}],
                         static=True, position=r3([x, 0, z]), rotation=[0, round(h, 2), 0]))
    return obj("Gate%d" % index, children=posts)


def bus_bodies(buses):
    """The garage's buses in garage order, each built with its saved paint, sticker, flag and driver by its
    BusModel, at the arcade vehicle's size; the one chosen in the garage is shown."""
    return [obj("Bus%d" % i, [{"type": "BusModel", "bus": i}], active=False, layer=IGNORE_RAYCAST,
                position=[0, 0.1, 0], scale=[BUS_SCALE] * 3) for i in range(BUS_COUNT)]


def vehicle(level):
    root = "PlayerVehicle"
    start = level["start"]
    first = level["pickups"][0]
    wheels = []
    # The front wheels turn with the steering, over the model's own.
    for name, x in (("WheelFL", -0.48), ("WheelFR", 0.48)):
        comps = [{"type": "MeshRenderer", "mesh": "slalom_wheel"},
                 {"type": "VehicleWheelTurnEffect", "Vehicle": root, "maxAngle": 30}]
        wheels.append(obj(name, comps, layer=IGNORE_RAYCAST, position=[x, 0.24, 1.45]))
    return obj(root, [
        {"type": "Rigidbody", "mass": 1200, "drag": 0.4, "angularDrag": 2, "useGravity": False, "constraints": 40},
        {"type": "CapsuleCollider", "radius": 0.6, "height": 4.4, "direction": 2, "center": [0, 0.5, 0]},
        {"type": "Vehicle", "stats": {"MaxSpeed": 30, "Acceleration": 24, "SteeringPower": 1.8, "Grip": 1}},
        {"type": "VehiclePlayerInput", "moveAction": "Move"},
        {"type": "AudioSource", "clip": "slalom_engine", "loop": True, "playOnAwake": True, "volume": 1},
        {"type": "VehicleEngineAudioEffect", "Vehicle": root},
    ], [obj("Buses", children=None)] + wheels + [
        obj("Trail", [{"type": "TrailRenderer", "time": 2.5, "startWidth": 0.35, "endWidth": 0.1},
                      {"type": "VehicleTrail", "Vehicle": root}], layer=IGNORE_RAYCAST, position=[0, 0.05, -1.6]),
    ], tag="Player", layer=IGNORE_RAYCAST, position=[start[0], 0.1, start[1]],
        rotation=[0, round(heading(start, first), 2), 0])


def canvas(level, index, count, first_index):
    loader = "SceneLoader"
    next_build = first_index + index + 1
    success_buttons = [
        button("Retry", "Retry", (-360, -120), [{"type": "ReloadLevelButton"}]),
        button("Menu", "Menu", (0, -120), [{"type": "LoadNextLevelButton"}]),
    ]
    if index + 1 < count:
        success_buttons.append(button("NextLevel", "Next level", (360, -120),
                                      [{"type": "LoadLevelButton", "index": next_build}]))
    lines = []
    for i, line in enumerate(level["intro"]):
        lines.append(obj("Line%d" % i, [
            rect((0, 0), (1100, 120)), {"type": "Text", "text": "", "fontSize": 34},
            {"type": "DialogueText", "text": line},
            {"type": "ReplaceInputDeviceText", "keyword": "{move}", "keyboardText": "the arrow keys or WASD",
             "xboxControllerText": "the left stick"},
        ], layer=UI_LAYER, active=False))
        if "{continue}" in line:
            lines[-1]["components"].append(
                {"type": "ReplaceInputDeviceText", "keyword": "{continue}", "keyboardText": "Space",
                 "xboxControllerText": "A"})
    return obj("Canvas", [{"type": "Canvas"}, {"type": "RectTransform"}], [
        obj("Hud", [full_rect(), {"type": "ActiveSwitch", "show": ["Canvas/Hud/Goal"]}], [
            label("Level", "Level %d" % (index + 1), (30, -20), (300, 60), 32, (0, 1), (0, 1),
                  extra=[{"type": "LevelNumberDisplay",
                          "levelData": {"firstLevelIndex": first_index, "levelCount": count}}]),
            label("Title", level["title"], (30, -80), (500, 50), 26, (0, 1), (0, 1)),
            label("Countdown", "00:%02d:00" % level["timeLimit"], (0, -20), (400, 80), 48, (0.5, 1), (0.5, 1),
                  extra=[{"type": "Countdown", "text": "Canvas/Hud/Countdown"}]),
            obj("TimeBarBack", [rect((0, -110), (600, 24), (0.5, 1), (0.5, 1)),
                                {"type": "Image", "color": [0, 0, 0, 0.5]}], layer=UI_LAYER),
            obj("TimeBar", [rect((0, -110), (600, 24), (0.5, 1), (0.5, 1)),
                            {"type": "Image", "color": [1, 0.8, 0.1, 1], "imageType": "filled",
                             "fillMethod": "horizontal", "fillOrigin": 0}], layer=UI_LAYER),
            label("Pickups", "0 / %d" % len(level["pickups"]), (-30, -20), (300, 60), 36, (1, 1), (1, 1),
                  extra=[{"type": "CollectedCounter", "collectableManager": "Course/Pickups"}]),
            label("Goal", "Take every pick-up!", (0, -150), (600, 50), 28, (0.5, 1), (0.5, 1), active=False),
            label("Keys", "R retry   Esc menu", (-30, 20), (420, 50), 24, (1, 0), (1, 0)),
        ], layer=UI_LAYER),
        obj("IntroDialogue", [
            rect((0, -300), (1200, 160)), {"type": "Image", "color": [0, 0, 0, 0.6]},
            {"type": "Dialogue", "lineSeconds": 2.5},
            {"type": "DisableOnRetry"},
            {"type": "InputActionEvent", "inputAction": "Continue",
             "OnPerformed": [{"target": "Canvas/IntroDialogue", "component": "Dialogue", "op": "Next"}]},
        ], lines + [
            obj("WhenDone", [{"type": "OnDialogueComplete", "dialogue": "Canvas/IntroDialogue",
                              "actions": [{"target": "Canvas/Hud", "component": "ActiveSwitch", "op": "Apply"}]}]),
        ], layer=UI_LAYER),
        obj("SuccessPanel", [full_rect(), {"type": "Image", "color": [0, 0.2, 0, 0.6]}],
            [label("Title", "Level complete!", (0, 120), (900, 100), 60)] + success_buttons,
            layer=UI_LAYER, active=False),
        obj("FailPanel", [full_rect(), {"type": "Image", "color": [0.25, 0, 0, 0.6]}], [
            label("Title", "Time's up!", (0, 120), (900, 100), 60),
            button("Retry", "Retry", (-180, -120), [{"type": "ReloadLevelButton"}]),
            button("Menu", "Menu", (180, -120), [{"type": "LoadNextLevelButton"}]),
        ], layer=UI_LAYER, active=False),
        obj("Fade", [full_rect(), {"type": "Image", "color": [0, 0, 0, 1]},
                     {"type": "CanvasGroup", "blocksRaycasts": False, "interactable": False}],
            layer=UI_LAYER, active=False),
    ], layer=UI_LAYER)


def scene(level, index, content):
    count = len(content["levels"])
    first_index = content["firstLevelIndex"]
    gates = course_gates(level, content["gateWidth"])
    buses = content["buses"]
    root = vehicle(level)
    root["children"][0]["children"] = bus_bodies(buses)
    bus_paths = ["PlayerVehicle/Buses/Bus%d" % i for i in range(BUS_COUNT)]
    objects = [
        obj("GameManager", [
            {"type": "AudioSource", "playOnAwake": False},
            {"type": "GameManagerSlalom", "countdown": "Canvas/Hud/Countdown", "startDelay": level["startDelay"],
             "timeLimit": level["timeLimit"], "successSFX": "slalom_success", "failSFX": "slalom_fail",
             "collectableManager": "Course/Pickups", "player": "PlayerVehicle", "fillImage": "Canvas/Hud/TimeBar",
             "introDialogue": "Canvas/IntroDialogue",
             "onComplete": [
                 {"target": "Switches/ShowSuccess", "component": "ActiveSwitch", "op": "Apply"},
                 {"target": "GameManager", "component": "LevelUnlocker", "op": "UnlockNextLevel"}],
             "onFail": [{"target": "Switches/ShowFail", "component": "ActiveSwitch", "op": "Apply"}]},
            {"type": "Slalom_GameManager", "Buses": bus_paths, "rigCamera": "PlayerCamera"},
            {"type": "LevelUnlocker", "levelData": {"firstLevelIndex": first_index, "levelCount": count}},
        ]),
        obj("Switches", children=[
            obj("ShowSuccess", [{"type": "ActiveSwitch", "show": ["Canvas/SuccessPanel"], "hide": ["Canvas/Hud/Keys"]}]),
            obj("ShowFail", [{"type": "ActiveSwitch", "show": ["Canvas/FailPanel"], "hide": ["Canvas/Hud/Keys"]}]),
        ]),
        obj("InputActions", [{"type": "InputActionSettings", "actions": [
            {"name": "Move", "type": "value",
             "bindings": ["Keyboard/WASD", "Keyboard/Arrows", "Gamepad/LeftStick", "Gamepad/Dpad"]},
            {"name": "Continue", "type": "button", "bindings": ["Keyboard/Space", "Keyboard/Return", "Gamepad/South"]},
            {"name": "Reload", "type": "button", "bindings": ["Keyboard/R", "Gamepad/North"]},
            {"name": "Exit", "type": "button", "bindings": ["Keyboard/Escape", "Gamepad/Start"]},
        ]}]),
        obj("LevelActions", [{"type": "ReloadButton", "reloadAction": "Reload"},
                             {"type": "ExitLevelButton", "exitAction": "Exit"}]),
        obj("SceneLoader", [{"type": "SceneLoader", "loadedplayableDirector": "Effects/FadeIn",
                             "playableDirector": "Effects/FadeOut"}]),
        obj("Effects", children=[
            obj("FadeIn", [{"type": "Timeline", "playOnAwake": False, "unscaledTime": True, "tracks": [
                {"name": "Fade", "mixer": "ScreenFadeMixer", "binding": "Canvas/Fade",
                 "clips": [{"asset": "ScreenFade", "start": 0, "duration": 0.6, "easeOut": 0.6}]}]}]),
            obj("FadeOut", [{"type": "Timeline", "playOnAwake": False, "unscaledTime": True, "tracks": [
                {"name": "Fade", "mixer": "ScreenFadeMixer", "binding": "Canvas/Fade",
                 "clips": [{"asset": "ScreenFade", "start": 0, "duration": 0.5, "easeIn": 0.5,
                            "postExtrapolation": "hold"}]}]}]),
        ]),
        obj("Ground", [{"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "MeshRenderer", "mesh": "slalom_ground"}],
            static=True, position=[0, -0.5, 0], scale=[600, 1, 600]),
        obj("Sun", [{"type": "Light", "lightType": "directional", "intensity": 1.1}], rotation=[50, -30, 0]),
        obj("Course", children=[
            obj("Pickups", [{"type": "CollectableManager"}], [pickup(i, p) for i, (p, _) in enumerate(gates)]),
            obj("Gates", children=[gate(i, p, h, content["gateWidth"]) for i, (p, h) in enumerate(gates)]),
        ]),
        root,
        obj("PlayerCamera", [{"type": "Camera", "fieldOfView": 60},
                             {"type": "ChaseCamera", "target": "PlayerVehicle", "distance": 10, "height": 4.5,
                              "lookHeight": 1.0}],
            tag="MainCamera", position=[level["start"][0], 5, level["start"][1] - 10]),
        canvas(level, index, count, first_index),
    ]
    return {"scene": level["scene"], "objects": objects}


def load_content():
    with open(os.path.join(LEVELS, "slalom.json"), encoding="utf-8") as f:
        content = json.load(f)
    with open(os.path.join(LEVELS, "buses.json"), encoding="utf-8") as f:
        content["buses"] = json.load(f)["buses"]
    with open(os.path.join(ROOT, "content", "build.json"), encoding="utf-8") as f:
        build = json.load(f)["scenes"]
    for i, level in enumerate(content["levels"]):
        where = "slalom.json level %d" % (i + 1)
        if not level.get("pickups"):
            raise ContentError("%s has no pick-ups" % where)
        if level.get("timeLimit", 0) <= 0:
            raise ContentError("%s needs a time limit above 0" % where)
        want = content["firstLevelIndex"] + i
        if want >= len(build) or build[want] != level["scene"]:
            raise ContentError("%s: scene %s is not at build index %d of build.json" % (where, level["scene"], want))
    return content


def scene_text(level, index, content):
    return json.dumps(scene(level, index, content), indent=1) + "\n"


def main():
    args = parse_out_or_check("Writes the slalom scenes from content/levels/slalom.json.")
    try:
        content = load_content()
    except (ContentError, OSError, ValueError, KeyError) as e:
        print("make_slalom_scenes: %s" % e, file=sys.stderr)
        return 2
    out = args.check or args.out or SCENES
    os.makedirs(out, exist_ok=True)
    writer = SceneWriter(ROOT, args.check)
    for i, level in enumerate(content["levels"]):
        writer.write(os.path.join(out, level["scene"] + ".json"), scene_text(level, i, content),
                     os.path.join(SCENES, level["scene"] + ".json"))
    return writer.finish("content/levels/slalom.json", "tools/make_slalom_scenes.py")


if __name__ == "__main__":
    sys.exit(main())
