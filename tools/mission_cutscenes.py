"""The cutscenes, flying sections and route aids of the mission levels, laid out for make_mission_scenes.py.

A level description (content/levels/city.json, offroad.json) may carry:
  "intro": {"line": "..."}                   an intro: a camera move, a figure that walks, the line spoken and shown
  "midScene": [leg, fraction]                 a scene on the road that holds the bus for 4.1 s with a shaking view
  "inLevelScene": [leg, fraction, seconds]    a scene that takes the controls away for so many seconds
  "flight": {"at": [leg, fraction], "checkpoints": N, "height": metres}
                                              the take-off volume on the road and a flight through N air
                                              checkpoints to the goal above the final stop
  "track": [[leg, fraction], ...]             a waypoint track on the road, with lap times on screen
  "pedestrians": [[leg, fraction, side], ...] pedestrians walking the pavement (side -1 left, 1 right)
Every city level also gets the navigation line's marker and walkable road for the line; every level gets rows of
coins beside the driving line and a pedestrian on the square behind its pick-up stop; an intro has a person on the
square whom the player walks about while it plays.
"""
import math

from scene_objects import heading, obj, offset

# The layer of the boxes the navigation mesh is made from (flush with the ground, under each road).
NAV_LAYER = 9
FLY_PAD_SIDE = 14.0   # metres beside the road where the flying bus waits
INTRO_SECONDS = 8.0


def _pos(p, y=0.0):
    return [round(p[0], 3), round(y, 3), round(p[1], 3)]


def _sig(time, *calls):
    return {"time": time, "onSignal": [dict(zip(("target", "component", "op"), c)) for c in calls]}


def nav_road(points, width):
    """Walkable boxes under the road (their tops flush with the ground) for the navigation line's mesh."""
    boxes = []
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        boxes.append(obj("Nav%d" % i, [{"type": "BoxCollider", "size": [width, 0.1, round(length + width * 0.5, 3)],
                                         "center": [0, -0.05, 0]}],
                          static=True, layer=NAV_LAYER, position=_pos(mid), rotation=[0, round(heading(a, b), 3), 0]))
    return boxes


def navigation(level_path, stop_names, road_points, width):
    """The level's walkable road and its "Destination" marker, kept on the next stop still to serve."""
    return [
        obj("NavRoad", [{"type": "NavMeshSurface", "walkableLayers": 1 << NAV_LAYER, "agentRadius": 1.0,
                          "cellSize": 0.5}], nav_road(road_points, width)),
        obj("Destination", [{"type": "NextStopMarker",
                              "stops": ["%s/%s" % (level_path, s) for s in stop_names]}], tag="Destination"),
    ]


def navigation_line():
    """The line itself: one for the scene, under the route map, so it starts with the level. Its points are the
    agent's corners on the road; the line object stands 0.3 m up, so the line lies just above the road."""
    return obj("NavigationLine", [
        {"type": "LineRenderer", "useWorldSpace": False, "startColor": [0.1, 0.75, 1.0, 0.85],
         "endColor": [0.1, 0.75, 1.0, 0.85]},
        {"type": "DrawPath", "lr": "Map/NavigationLine"}], position=[0, 0.3, 0])


def path_start():
    """On every bus: the agent that plans the line from where the bus is (it never moves the bus)."""
    return obj("PathStart", [{"type": "NavMeshAgent", "enabled": False, "updatePosition": False,
                               "updateRotation": False}], tag="PathStart")


def intro(level_path, start_p, start_h, line):
    """A camera that swings round the waiting bus stop while a figure walks along the kerb and a voice says the
    level's line, shown as a subtitle; the skip offer shows after a moment and the end starts the level."""
    cam_from = offset(start_p, start_h, 18.0, -12.0)
    cam_to = offset(start_p, start_h, 9.0, 22.0)
    walk_a = offset(start_p, start_h, 6.5, 2.0)
    walk_b = offset(start_p, start_h, 6.5, 16.0)
    look = heading(cam_from, start_p)
    path = level_path + "/Intro"
    return obj("Intro", [
        {"type": "CutsceneScript", "Character": path + "/Walker"},
        {"type": "OratoSet", "csText": "Canvas/Subtitle"},
        {"type": "Timeline", "tracks": [
            {"name": "Subtitles", "mixer": "SubtitleMixer", "binding": "Canvas/Subtitle",
             "clips": [{"asset": "SubtitleData", "start": 1.5, "duration": 5.0, "easeIn": 0.3, "easeOut": 0.3,
                        "subtitleData": {"text": line}}]}],
         "signals": [
             _sig(1.0, ("GameManager", "GameManager", "DelaySKip")),
             _sig(1.6, (path, "OratoSet", "StartToSpeak")),
             _sig(INTRO_SECONDS, (path, "CutsceneScript", "AfterCutscene"))]}], [
        obj("IntroCamera", [{"type": "Camera", "depth": 1},
                             {"type": "TweenAnimation", "animationType": "move", "endValue": _pos(cam_to, 5.0),
                              "duration": INTRO_SECONDS, "autoPlay": True, "easeType": "inOutSine"}],
             tag="MainCamera", position=_pos(cam_from, 7.0), rotation=[14, round(look, 3), 0]),
        obj("WalkPath", [{"type": "PathContainer", "curved": False,
                           "points": [_pos(walk_a), _pos(walk_b)]}]),
        # The figure's own animation sets it off a second in: an animation event of its idle state.
        obj("Walker", [{"type": "Animator", "states": ["Idle", "Walk"], "defaultState": "Idle", "events": [
                            {"state": "Idle", "time": 1.0, "onEvent": [
                                {"target": path, "component": "CutsceneScript", "op": "PlayWalk"},
                                {"target": path + "/Walker", "component": "PathFollower", "op": "StartMovement"},
                                {"target": path + "/Walker", "component": "Animator", "op": "Play", "arg": "Walk"}]}]},
                        {"type": "PathFollower", "path": path + "/WalkPath", "speed": 1.4},
                        {"type": "MeshRenderer", "mesh": "passenger"}],
             position=_pos(walk_a), rotation=[0, round(start_h, 3), 0]),
        intro_visitor(start_p, start_h),
    ], active=False)


def mid_scene(name, level_path, p, h, width):
    """A tree falls across the kerb ahead: the bus is held, the scene's own camera watches and shakes. The volume
    goes away the moment the bus enters it, so the scene stands beside it (named after it with "Play"), never
    under it."""
    scene = name + "Play"
    path = "%s/%s" % (level_path, scene)
    # Up behind the held bus, over its roof, so that the road ahead and the tree beside it are in the picture.
    cam = offset(p, h, -9.0, -12.0)
    tree = offset(p, h, width / 2 + 3.0, 14.0)
    volume = obj(name, [{"type": "BoxCollider", "isTrigger": True, "size": [width, 4.0, 2.0], "center": [0, 1.6, 0]},
                         {"type": "MidLevelCutscene", "Cutscene": path, "Camera": path + "/SceneRig/SceneCamera",
                          "objanim": path + "/Tree"}],
                 tag="Untagged", static=True, position=_pos(p, 0.4), rotation=[0, round(h, 3), 0])
    play = obj(scene, children=[
        # The shake moves the camera about its own place under the rig (x and y, a few centimetres).
        obj("SceneRig", children=[
            obj("SceneCamera", [{"type": "Camera", "depth": 2}, {"type": "ShakeOurCamera", "enabled": False}],
                tag="MainCamera")],
            position=_pos(cam, 10.0), rotation=[20, round(heading(cam, tree), 3), 0]),
        # Standing on its foot; its animator topples it across the road ahead of the bus.
        obj("Tree", [{"type": "Animator", "enabled": False, "states": ["Fall"], "defaultState": "Fall",
                      "turns": [{"state": "Fall", "seconds": 1.8, "to": [0, round(h, 3), 82]}]}], [
            obj("Trunk", [{"type": "MeshRenderer", "mesh": "box"}], position=[0, 4.5, 0], scale=[0.8, 9.0, 0.8])],
            position=_pos(tree), rotation=[0, round(h, 3), 0]),
    ], active=False)
    return [volume, play]


def in_level_scene(name, level_path, p, h, width, seconds):
    """A school crossing: the controls go for a few seconds while children cross ahead, seen from the kerb. The
    scene lives under its volume, which goes at the scene's end and takes the scene with it; so the scene's
    pieces are placed in the volume's own space (x to the right of the road, z ahead)."""
    path = "%s/%s" % (level_path, name)
    down = -0.4  # the volume stands 0.4 m up
    cam = (width / 2 + 4.0, 20.0)
    look = (0.0, 12.0)
    kids = []
    for i in range(3):
        a = [round(-width / 2 - 1.0, 3), down, round(12.0 + 1.5 * i, 3)]
        b = [round(width / 2 + 1.0, 3), down, round(12.0 + 1.5 * i, 3)]
        kids.append(obj("CrossPath%d" % i, [{"type": "PathContainer", "curved": False, "points": [a, b]}]))
        kids.append(obj("Child%d" % i, [{"type": "Animator", "states": ["Walk"], "defaultState": "Walk"},
                                         {"type": "PathFollower", "path": "%s/Scene/CrossPath%d" % (path, i),
                                          "speed": 1.2 + 0.2 * i},
                                         {"type": "MeshRenderer", "mesh": "passenger"}],
                         position=a, scale=[0.7, 0.7, 0.7]))
    return obj(name, [{"type": "BoxCollider", "isTrigger": True, "size": [width, 4.0, 2.0], "center": [0, 1.6, 0]},
                       {"type": "InGameCutScene", "CutScene": path + "/Scene", "cutSceneDely": seconds}], [
        obj("Scene", children=[
            obj("SceneCamera", [{"type": "Camera", "depth": 2}], tag="MainCamera",
                 position=[round(cam[0], 3), 3.0 + down, cam[1]],
                 rotation=[8, round(heading(cam, look), 3), 0])] + kids, active=False),
    ], static=True, position=_pos(p, 0.4), rotation=[0, round(h, 3), 0])


def flight(level_path, level_index, fly_p, fly_h, goal_p, height, checkpoints, width, road_bus_back):
    """The take-off volume on the road, the flying bus on its pad beside it, the flying cutscene, the air
    checkpoints and the goal. Returns the children to add to the level."""
    path = level_path + "/Flight"
    pad = offset(fly_p, fly_h, FLY_PAD_SIDE, 0.0)
    up = height
    air = []
    for i in range(checkpoints):
        t = (i + 1) / (checkpoints + 1)
        q = (pad[0] + (goal_p[0] - pad[0]) * t, pad[1] + (goal_p[1] - pad[1]) * t)
        h = heading(pad, goal_p)
        air.append(obj("Air%d" % i, [{"type": "BoxCollider", "isTrigger": True, "size": [14, 10, 3]}], [ring(10.0)],
                        tag="AirCheckPoint", position=_pos(q, up + 1.0 + 2.0 * math.sin(t * math.pi)),
                        rotation=[0, round(h, 3), 0]))
    goal = obj("Goal", [{"type": "BoxCollider", "isTrigger": True, "size": [18, 12, 18]}], [ring(16.0)],
                tag="FinalAir", position=_pos(goal_p, up + 1.0))
    cam = offset(pad, fly_h, -10.0, -16.0)
    fly_bus = obj("FlyBus", [
        {"type": "Rigidbody", "mass": 9000, "drag": 0.2},
        {"type": "BoxCollider", "size": [2.5, 2.8, 11.0], "center": [0, 1.6, 0]},
        {"type": "DroneMovement", "takeOffHeight": up - 1.0, "takeOffClimbSpeed": 1.5, "maxSpeed": 16,
         "model": path + "/FlyBus/Model",
         "propellers": [path + "/FlyBus/Model/Rotor%d" % i for i in range(4)]},
        {"type": "FlyBusCollision"}], [
        obj("Model", children=[
            obj("Hull", [{"type": "MeshRenderer", "mesh": "box"}], position=[0, 1.6, 0], scale=[2.5, 2.8, 11.0])] + [
            obj("Rotor%d" % i, [{"type": "MeshRenderer", "mesh": "cylinder"}], position=[x, 3.2, z],
                 scale=[2.4, 0.1, 2.4]) for i, (x, z) in enumerate(((-1.6, 4.0), (1.6, 4.0), (-1.6, -4.0), (1.6, -4.0)))]),
    ], tag="Player", active=False, position=_pos(pad, 0.2), rotation=[0, round(heading(pad, goal_p), 3), 0])
    fly_camera = obj("FlyCamera", [{"type": "Camera", "depth": 1, "farClipPlane": 1000},
                                    {"type": "DroneCamera", "drone": path + "/FlyBus", "distance": 16, "height": 6}],
                      tag="MainCamera", active=False, position=_pos(cam, 8.0))
    cutscene = obj("FlyCutscene", [
        {"type": "CutsceneScript"},
        {"type": "Timeline", "signals": [
            _sig(6.0, (path + "/FlyCutscene", "CutsceneScript", "AfterCutsceneFLy"),
                 (path + "/TakeOff", "FlySection", "TakeOver"))]}], [
        obj("CutsceneCamera", [{"type": "Camera", "depth": 3},
                                {"type": "TweenAnimation", "animationType": "move",
                                 "endValue": _pos(offset(pad, fly_h, -6.0, -10.0), up + 4.0), "duration": 6.0,
                                 "autoPlay": True, "easeType": "inOutSine"}],
             tag="MainCamera", position=_pos(cam, 3.0),
             rotation=[-8, round(heading(cam, pad), 3), 0])], active=False)
    take_off = obj("TakeOff", [
        {"type": "BoxCollider", "isTrigger": True, "size": [width - 2.0, 4.0, 2.0], "center": [0, 1.6, 5.5]},
        {"type": "FlySection", "FlyCutscene": path + "/FlyCutscene", "FlyBus": path + "/FlyBus",
         "FlyCamera": path + "/FlyCamera", "RoadBusBack": road_bus_back}],
        tag="FlyON", static=True, position=_pos(fly_p, 0.4), rotation=[0, round(fly_h, 3), 0])
    pad_obj = obj("Pad", [{"type": "MeshRenderer", "mesh": "bay"}], position=_pos(pad, 0.02), scale=[8, 1, 14])
    return [obj("Flight", children=[take_off, pad_obj, fly_bus, fly_camera, cutscene, goal] + air)]


def ring(diameter):
    """A flat disc standing across the flight's way, to aim for."""
    return obj("Ring", [{"type": "MeshRenderer", "mesh": "cylinder"}], rotation=[90, 0, 0],
                scale=[diameter, 0.3, diameter])


def track(level_path, poses, width):
    """A waypoint track across the road: neon pipes, lights and a detector at each waypoint; the lap times show on
    the level's own small canvas."""
    waypoints = []
    for i, (p, h) in enumerate(poses):
        waypoints.append(obj("Waypoint%d" % i, children=[
            obj("NeonPipes", [{"type": "MeshRenderer", "mesh": "box"}], position=[0, 6.0, 0], scale=[width + 2, 0.4, 0.4]),
            obj("Detector", [{"type": "BoxCollider", "isTrigger": True, "size": [width, 4.0, 1.0],
                               "center": [0, 2.0, 0]}, {"type": "WaypointDetector"}]),
            obj("lights", children=[obj("Light%d" % k, [{"type": "Light", "range": 10}],
                                          position=[x, 6.2, 0]) for k, x in enumerate((-width / 2, width / 2))]),
        ], position=_pos(p), rotation=[0, round(h, 3), 0]))
    return [
        obj("TrackManager", [{"type": "TrackManager", "inactiveWaypointColor": [0.25, 0.25, 0.3, 1],
                               "nextWaypointColor": [1.0, 0.75, 0.1, 1], "activeWaypointColor": [0.1, 1.0, 0.35, 1],
                               "lapTime_UI": level_path + "/TrackCanvas/LapTime",
                               "bestLapTime_UI": level_path + "/TrackCanvas/BestLap"}], waypoints),
        obj("TrackCanvas", [{"type": "Canvas"}, {"type": "RectTransform"}], [
            obj("LapTime", [{"type": "RectTransform", "anchoredPosition": [-760, 420], "sizeDelta": [300, 50]},
                             {"type": "Text", "text": "", "fontSize": 26}]),
            obj("BestLap", [{"type": "RectTransform", "anchoredPosition": [-760, 370], "sizeDelta": [300, 50]},
                             {"type": "Text", "text": "", "fontSize": 26}])]),
    ]


def pedestrians(level_path, poses, width):
    """Pedestrians walking up and down the pavement; they cower when the bus comes close and fall when hit."""
    out = []
    for i, (p, h, side) in enumerate(poses):
        a = offset(p, h, side * (width / 2 - 2.3), -4.0)
        b = offset(p, h, side * (width / 2 - 2.3), 4.0)
        name = "Pedestrian%d" % i
        # The path stands where the walk begins, turned along the pavement.
        out.append(obj("WalkPath%d" % i, [{"type": "PathContainer", "curved": False,
                                            "points": [[0, 0, 0], [0, 0, 8.0]]}],
                        position=_pos(a), rotation=[0, round(h, 3), 0]))
        out.append(obj(name, [
            {"type": "Rigidbody", "mass": 70, "useGravity": False, "freezeRotation": True, "drag": 4},
            {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "Animator", "states": ["Walk", "Die"], "defaultState": "Walk"},
            {"type": "PathFollower", "path": "%s/WalkPath%d" % (level_path, i), "speed": 1.1, "loopType": "pingPong"},
            {"type": "CivillianAI", "voices": ["Sounds/Cry0", "Sounds/Cry1", "Sounds/Cry2"]},
            {"type": "MeshRenderer", "mesh": "passenger"}], position=_pos(a), rotation=[0, round(h, 3), 0]))
    return out


def canvas_children():
    """What the cutscenes show on the level's canvas: the subtitle line and the black screen after a flight."""
    return [
        obj("Subtitle", [{"type": "RectTransform", "anchoredPosition": [0, -380], "sizeDelta": [1400, 90]},
                          {"type": "Text", "text": "", "fontSize": 34}]),
        obj("BlackOutScreen", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                                {"type": "Image", "color": [0, 0, 0, 1]}], active=False),
    ]


def sounds():
    return [
        obj("FlySounds", [{"type": "AudioSource", "clip": "ambience_offroad", "loop": True, "playOnAwake": True,
                            "volume": 0.5}]),
        obj("Listner", [{"type": "AudioListener"}], active=False),
        obj("Cry0", [{"type": "AudioSource", "clip": "passenger_scream", "pitch": 1.0}]),
        obj("Cry1", [{"type": "AudioSource", "clip": "passenger_scream", "pitch": 1.2}]),
        obj("Cry2", [{"type": "AudioSource", "clip": "passenger_scream", "pitch": 0.85}]),
    ]


COIN_SPACING = 4.0  # metres between the coins of a row


def coins(level_path, rows):
    """Rows of three coins to pick up beside the driving line (each row a pose and a side): driven through, a coin
    chimes, sparkles and adds 1 to the cash."""
    out = []
    for r, (p, h, side) in enumerate(rows):
        for k in range(3):
            q = offset(p, h, side, COIN_SPACING * k)
            out.append(obj("Coin%d" % (r * 3 + k), [
                {"type": "BoxCollider", "isTrigger": True, "size": [1.2, 2.0, 1.2], "center": [0, 0, 0]},
                {"type": "AudioSource", "clip": "reward", "volume": 0.6},
                {"type": "Coins"},
                {"type": "MeshRenderer", "mesh": "coin", "castShadows": False},
                # It swings to and fro about the vertical, catching the light.
                {"type": "TweenAnimation", "animationType": "localRotate", "endValue": [0, round(h + 90.0, 3), 0],
                 "duration": 0.8, "loops": -1, "loopType": "pingPong", "easeType": "inOutSine", "autoPlay": True}], [
                obj("Sparkle", [{"type": "ParticleSystem", "duration": 0.4, "looping": False}], active=False)],
                position=_pos(q, 1.3), rotation=[0, round(h, 3), 0]))
    return [obj("Coins", children=out)] if out else []


def stop_square_npc(level_path, p, h, width):
    """A pedestrian on the square behind the pick-up stop: it stops and watches a bus that comes near (its alert
    mark above it), and falls when the bus drives into it."""
    q = offset(p, h, width / 2 + 3.0, -8.0)
    return obj("SquarePedestrian", [
        {"type": "Rigidbody", "mass": 70, "useGravity": False, "drag": 4},
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
        # The alert volume reaches across the kerb into the lane.
        {"type": "BoxCollider", "isTrigger": True, "size": [12.0, 3.0, 2 * (width / 2 + 3.0)], "center": [0, 1.5, 0]},
        {"type": "Animator", "states": ["Idle", "Alert", "Die"], "defaultState": "Idle"},
        {"type": "AudioSource", "clip": "passenger_scream"},
        {"type": "NPC", "Shout": level_path + "/SquarePedestrian"},
        {"type": "MeshRenderer", "mesh": "passenger"}], [
        obj("Alert", [{"type": "MeshRenderer", "mesh": "box"}], active=False, position=[0, 2.3, 0],
            scale=[0.25, 0.25, 0.25]),
        obj("Skull", [{"type": "MeshRenderer", "mesh": "box"}], active=False, position=[0, 0.4, 0],
            scale=[0.35, 0.35, 0.35])],
        position=_pos(q), rotation=[0, round(h - 90.0, 3), 0])


def intro_visitor(start_p, start_h):
    """A person on the square at the start stop whom the player walks about while the intro plays (the driving
    keys walk it, the mouse turns it and tilts its head; the bus waits until the level starts)."""
    q = offset(start_p, start_h, 7.5, 6.0)
    return obj("Visitor", [
        {"type": "CharacterController", "height": 1.8, "radius": 0.35, "center": [0, 0.9, 0]},
        {"type": "CharacterControl", "speed": 2.5},
        {"type": "MeshRenderer", "mesh": "passenger"}], [
        obj("Camera", position=[0, 1.65, 0])],
        position=_pos(q, 0.05), rotation=[0, round(start_h - 90.0, 3), 0])
