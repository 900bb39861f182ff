#!/usr/bin/env python3
"""Writes the chase scene content/scenes/BusVsCops.json: the controller, the twelve buses of the garage, the two
police cars and the explosion as templates, the endless ground with its tile templates (scenery, speed pads, fuel
pick-ups), the follow camera, the sound manager and the chase menus. The speeds of the bus and the police, the
ground's tile size, grid and tiles, and where the camera sits come from content/levels/chase.json.

    python3 tools/make_chase_scene.py              # rewrite the committed scene
    python3 tools/make_chase_scene.py --out DIR    # write it elsewhere
    python3 tools/make_chase_scene.py --check DIR  # write into DIR and fail if it differs from the committed one
"""
import argparse
import filecmp
import json
import os
import random
import sys

from scene_objects import full_rect, obj

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
LEVEL = os.path.join(ROOT, "content", "levels", "chase.json")

with open(LEVEL, encoding="utf-8") as _f:
    CHASE = json.load(_f)

BUS_COUNT = 12
TILE = CHASE["ground"]["tileSize"]  # m, edge of one ground tile
GRID = CHASE["ground"]["grid"]      # tiles along each axis
START = TILE * (GRID - 1) / 2       # the middle of the grid, where the bus starts
CAMERA = CHASE["camera"]
CAMERA_OFFSET = CAMERA["offset"]


def rect(pos=(0, 0), size=(300, 80), **kw):
    r = {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    r.update(kw)
    return r


def label(name, value, pos, size=(600, 80), font=36):
    return obj(name, [rect(pos, size), {"type": "Text", "text": value, "fontSize": font}])


def button(name, value, pos, size=(320, 90), bindings=None):
    comps = [rect(pos, size), {"type": "Image"}, {"type": "Text", "text": value, "fontSize": 32},
             {"type": "Button", "onClick": bindings or []}]
    return obj(name, comps)


def box(name, pos, size, mesh="box", **kw):
    return obj(name, [{"type": "MeshRenderer", "mesh": mesh}], position=list(pos), scale=list(size), **kw)


# ---- buses ----

def bus(i):
    path = "Buses/Bus%d" % i
    return obj("Bus%d" % i, [
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "BoxCollider", "size": [2.5, 3.2, 11], "center": [0, 1.7, 0]},
        {"type": "PlayerMovement", "_moveSpeed": CHASE["bus"]["moveSpeed"],
         "_rotationSpeed": CHASE["bus"]["rotationSpeed"],
         "audioSource": path + "/Engine", "Speed_audioSource": path + "/Pads",
         "FuelEndSound": "chase_fuel_end", "CollectedSound": "chase_collect",
         "SpeedUpSound": "chase_speed_up", "SpeedDownSound": "chase_speed_down"},
        {"type": "PlayerInput"},
        {"type": "BusModel", "bus": i},
    ], [
        obj("Engine", [{"type": "AudioSource", "playOnAwake": False}]),
        obj("Pads", [{"type": "AudioSource", "playOnAwake": False}]),
    ], tag="Player", active=False, position=[START, 0.4, START])


# ---- templates ----

def police(index):
    cop = CHASE["cops"][index]
    name, length = cop["name"], cop["length"]
    return obj(name, [
        {"type": "Rigidbody", "useGravity": False, "drag": 4, "constraints": 58},
        {"type": "BoxCollider", "size": [2.0, 1.6, length], "center": [0, 0.8, 0]},
        {"type": "AudioSource", "loop": True, "playOnAwake": False, "spatialBlend": 1},
        {"type": "Police", "_copIndex": index, "_sirenSource": "",
         "_data": {"_cops": [{"_moveSpeed": c["moveSpeed"], "_rotationSpeed": c["rotationSpeed"]}
                             for c in CHASE["cops"]]}},
    ], [
        box("Body", [0, 0.8, 0], [2.0, 1.4, length], mesh=cop["mesh"]),
        obj("Lights", [{"type": "CopsLight", "_light": ["Lights/Red", "Lights/Blue"]}], [
            box("Red", [-0.45, 1.7, 0], [0.7, 0.25, 0.5], mesh="lamp_red", active=False),
            box("Blue", [0.45, 1.7, 0], [0.7, 0.25, 0.5], mesh="lamp_blue", active=False),
        ]),
    ], tag="Enemy")


def explosion():
    return obj("Explosion", [
        {"type": "ParticleSystem", "duration": 0.4, "startLifetime": 1.2, "looping": False},
        {"type": "Lifetime", "seconds": 2},
    ], [box("Fireball", [0, 1.5, 0], [3, 3, 3], mesh="explosion")])


def tile(name, seed):
    rnd = random.Random(seed)
    children = [box("Floor", [TILE / 2, -0.1, TILE / 2], [TILE, 0.2, TILE], mesh="chase_ground")]
    # Scenery along the tile's edges, clear of the middle where the pads lie.
    for k in range(6):
        x, z = rnd.uniform(4, TILE - 4), rnd.choice([rnd.uniform(3, 12), rnd.uniform(TILE - 12, TILE - 3)])
        if rnd.random() < 0.5:
            x, z = z, x
        if rnd.random() < 0.6:
            children.append(box("Tree%d" % k, [x, 2.5, z], [1.6, 5, 1.6], mesh="chase_tree"))
        else:
            h = rnd.uniform(4, 9)
            children.append(box("House%d" % k, [x, h / 2, z], [6, h, 6], mesh="chase_house"))
    pad_x, pad_z = rnd.uniform(20, 40), rnd.uniform(20, 40)
    kind = rnd.choice([0, 0, 1])
    children.append(obj("SpeedPad", [
        {"type": "BoxCollider", "isTrigger": True, "size": [4, 1, 4], "center": [0, 0.5, 0]},
        {"type": "SpeedController", "speedType": kind},
    ], [box("Mark", [0, 0.05, 0], [4, 0.1, 4], mesh="pad_up" if kind == 0 else "pad_down")],
        position=[pad_x, 0, pad_z]))
    fuel_x, fuel_z = rnd.uniform(10, 50), rnd.uniform(10, 50)
    children.append(obj("FuelCan", [
        {"type": "BoxCollider", "isTrigger": True, "size": [2, 2, 2], "center": [0, 1, 0]},
        {"type": "Collectable"},
    ], [box("Can", [0, 1, 0], [1, 1.4, 0.7], mesh="fuel_can")], position=[fuel_x, 0, fuel_z]))
    return obj(name, children=children)


# ---- menus ----

def menu(name, component, fields, children, order=0):
    comp = {"type": component}
    comp.update(fields)
    return obj(name, [{"type": "Canvas", "sortingOrder": order}, full_rect(), comp], children, layer=5)


def gm_binding(op, arg=None):
    b = {"target": "GM", "component": "GameManager_CarvsCops", "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def menus():
    main = menu("MainMenuCanvas", "MainMenu", {
        "_type": "Main", "_playButton": "MainMenuCanvas/Play", "_musicButton": "MainMenuCanvas/Music",
        "_sfxButton": "MainMenuCanvas/Sfx", "_musicTrue": "chase_music_on", "_musicFalse": "chase_music_off",
        "_sfxTrue": "chase_sfx_on", "_sfxFalse": "chase_sfx_off"}, [
        label("Title", "Bus vs Cops", (0, 330), (900, 120), 72),
        label("Hint", "Outrun the police: steer left and right, let them crash into each other", (0, 220), (1400, 60), 28),
        button("Play", "Play", (0, 40), (360, 110)),
        button("Music", "Music", (-200, -120)),
        button("Sfx", "Effects", (200, -120)),
        button("Credits", "Credits", (0, -260), bindings=[
            {"target": "MainMenuCanvas", "component": "MainMenu", "op": "HandleCreditButtonPressed"}]),
    ])
    credit = menu("CreditCanvas", "CreditMenu", {
        "_type": "Credit", "_backButton": "CreditCanvas/Back",
        "_devLabelText": "CreditCanvas/DevLabel", "_devText": "CreditCanvas/Dev",
        "_contactLabelText": "CreditCanvas/ContactLabel", "_contactText": "CreditCanvas/Contact",
        "_sfxLabelText": "CreditCanvas/SfxLabel", "_sfxText": "CreditCanvas/Sfx",
        "_data": {"_devLabelText": "Made by", "_devText": "The bus game studio",
                  "_contactLabelText": "Contact", "_contactText": "Write to us from the store page",
                  "_sfxLabelText": "Music and sounds", "_sfxText": "Synthesised in the game"}}, [
        obj("Panel", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.8]}]),
        label("DevLabel", "", (0, 250)), label("Dev", "", (0, 190)),
        label("ContactLabel", "", (0, 90)), label("Contact", "", (0, 30)),
        label("SfxLabel", "", (0, -70)), label("Sfx", "", (0, -130)),
        button("Back", "Back", (0, -300)),
    ], order=2)
    exit_q = menu("ExitCanvas", "ExitMenu", {
        "_type": "Exit", "_yesButton": "ExitCanvas/Yes", "_noButton": "ExitCanvas/No"}, [
        obj("Panel", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.8]}]),
        label("Question", "Back to the main menu?", (0, 120), (900, 90), 48),
        button("Yes", "Yes", (-200, -60)), button("No", "No", (200, -60)),
    ], order=3)
    hud = menu("GameplayCanvas", "GameplayMenu", {"_type": "Gameplay", "_scoreText": "GameplayCanvas/Score"}, [
        label("ScoreLabel", "Score", (-760, 470), (300, 60), 32),
        label("Score", "0", (-760, 410), (300, 80), 56),
        obj("FuelLabel", [rect((640, 470), (300, 60)), {"type": "Text", "text": "Fuel", "fontSize": 32}]),
        obj("Fuel", [rect((640, 420), (400, 36)),
                     {"type": "Image", "imageType": "filled", "fillMethod": "horizontal", "color": [1, 0.6, 0.1, 1]},
                     {"type": "ColorManager", "image": "GameplayCanvas/Fuel", "gamemanager": "GM"}]),
    ])
    end = menu("EndScreenCanvas", "EndScreen", {
        "_type": "EndScreen", "_scoreText": "EndScreenCanvas/Score", "_bestText": "EndScreenCanvas/Best"}, [
        obj("Panel", [full_rect(), {"type": "Image", "color": [0, 0, 0, 0.6]}]),
        label("Caught", "Caught!", (0, 360), (900, 120), 72),
        label("ScoreLabel", "Score", (-200, 240), (300, 60), 32), label("Score", "0", (-200, 180), (300, 80), 56),
        label("BestLabel", "Best", (200, 240), (300, 60), 32), label("Best", "0", (200, 180), (300, 80), 56),
    ], order=1)
    over = menu("GameoverCanvas", "GameoverMenu", {
        "_type": "Gameover", "_restartButton": "GameoverCanvas/Restart", "_homeButton": "GameoverCanvas/Home"}, [
        button("Restart", "Restart", (-200, -100)), button("Home", "Home", (200, -100)),
    ], order=2)
    revive = menu("ReviveCanvas", "ReviveMenu", {
        "_type": "ReviveMenu", "_continueButton": "ReviveCanvas/Continue", "_skipButton": "ReviveCanvas/Skip",
        "_timerText": "ReviveCanvas/Countdown", "_timerFill": "ReviveCanvas/Ring"}, [
        label("Offer", "Watch an ad to keep going?", (0, 40), (900, 70), 40),
        obj("Ring", [rect((0, -90), (160, 160)), {"type": "Image", "imageType": "filled", "fillMethod": "radial360", "color": [0.95, 0.45, 0.1, 0.9]}]),
        label("Countdown", "", (0, -90), (160, 100), 64),
        button("Continue", "Continue", (-220, -260)), button("Skip", "No thanks", (220, -260)),
    ], order=2)
    revive["components"].append({"type": "Timer", "_duration": CHASE["reviveSeconds"]})
    return [main, credit, exit_q, hud, end, over, revive]


def scene():
    canvases = menus()
    objects = [
        obj("GM", [{"type": "GameManager_CarvsCops", "_distanceFromTarget": CHASE["distanceFromTarget"],
                    "_cops": [c["name"] for c in CHASE["cops"]], "_explosionFx": "Explosion",
                    "Buses": ["Buses/Bus%d" % i for i in range(BUS_COUNT)]}], tag="GM"),
        obj("Buses", children=[bus(i) for i in range(BUS_COUNT)]),
        obj("Ground", [{"type": "GroundGrid", "_width": GRID, "_height": GRID, "_groundSize": TILE,
                        "_groundTemplate": CHASE["ground"]["order"],
                        "_target": "ChaseCamera"}]),
        obj("ChaseCamera", [{"type": "Camera", "fieldOfView": CAMERA["fieldOfView"],
                             "farClipPlane": CAMERA["farClipPlane"]},
                            {"type": "CameraFollow", "gameManager_CarvsCops": "GM"},
                            {"type": "AudioListener"}],
            tag="MainCamera", position=[START + CAMERA_OFFSET[0], CAMERA_OFFSET[1], START + CAMERA_OFFSET[2]],
            rotation=[CAMERA["pitch"], 0, 0]),
        obj("Sun", [{"type": "Light", "lightType": "directional", "intensity": 1.1}], rotation=[50, -30, 0]),
        obj("SoundManager", [{"type": "SoundManager", "_bgMusicSource": "SoundManager",
                              "_bgMusicClip": "chase_music", "_explosionClip": "chase_explosion",
                              "_sirenClip": "chase_siren", "_clickClip": "chase_click"},
                             {"type": "AudioSource", "loop": True, "playOnAwake": False}]),
        obj("MenuManager", [{"type": "MenuManager", "_menus": [c["name"] for c in canvases]},
                            {"type": "MenuInput"}]),
    ] + canvases
    templates = [police(i) for i in range(len(CHASE["cops"]))] + [explosion()] + \
        [tile(t["name"], t["seed"]) for t in CHASE["ground"]["tiles"]]
    return {"scene": "BusVsCops", "templates": templates, "objects": objects}


def write(folder):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "BusVsCops.json")
    with open(path, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--check")
    args = ap.parse_args()
    if args.check:
        path = write(args.check)
        if not filecmp.cmp(path, os.path.join(SCENES, "BusVsCops.json"), shallow=False):
            print("content/scenes/BusVsCops.json is not what tools/make_chase_scene.py writes", file=sys.stderr)
            return 1
        return 0
    print(write(args.out or SCENES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
