#!/usr/bin/env python3
"""Writes the mission scenes content/scenes/GamePlay.json and OffroadGameplay.json.

The levels are described compactly below (a route of points per level, rewards,
objective texts); this tool turns them into the scene files the game reads.
Run it after changing anything here:  python3 tools/make_mission_scenes.py
"""
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")

# ---- buses: garage order, tuning per bus ----
BUSES = [
    # name, mass kg, max torque N m, top speed km/h, steer degrees
    ("CityLiner", 11000, 1500, 80, 35),
    ("Metro", 11500, 1600, 82, 35),
    ("Coach", 12500, 1800, 90, 33),
    ("Shuttle", 9000, 1400, 78, 38),
    ("DoubleDecker", 14000, 2000, 75, 32),
    ("Express", 12000, 2100, 100, 33),
    ("Hill", 13000, 2400, 80, 34),
    ("Trail", 12800, 2300, 85, 34),
    ("Royal", 12500, 2200, 95, 33),
    ("Titan", 14500, 2600, 88, 31),
    ("Arrow", 11800, 2500, 110, 33),
    ("Legend", 13500, 2600, 105, 32),
]

CITY_REWARDS = [500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1500]
OFFROAD_REWARDS = [700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1800]
PARKING_REWARDS = [300, 350, 400, 450, 500, 550, 600, 650, 700, 800]

CITY_OBJECTIVES = [
    "Pick up the passengers at the bus stop and drive them to the terminal.",
    "Collect the waiting commuters and bring them to the city centre.",
    "Pick up the passengers and stop for fuel on the way to the terminal.",
    "Take the school group from the stop to the museum.",
    "Pick up the passengers, call at the wash and reach the final stop.",
    "Drive the morning crowd from the suburbs to the station.",
    "Collect the shoppers and bring them home before dark.",
    "Pick up the tourists and drive them through the old town.",
    "Take the workers from the stop to the factory gate.",
    "The last run of the day: bring everyone safely to the depot.",
]
OFFROAD_OBJECTIVES = [
    "Pick up the hikers and drive them up the hill track.",
    "Collect the villagers and cross the river ford.",
    "Bring the campers to the lake along the forest road.",
    "Pick up the farm workers and drive to the market.",
    "Take the climbers to the foot of the mountain.",
    "Collect the passengers and stop for fuel at the hut.",
    "Drive the festival crowd through the valley.",
    "Pick up the rangers and reach the lookout.",
    "Bring the travellers over the rocky pass.",
    "The long trail: bring everyone to the mountain village.",
]

# What the passengers say. Angry lines after a knock, then conversations: a line
# and its answer, in the same order.
SPEAK_TEXT = [
    "Hey! Eyes on the road, driver!",
    "Easy! I nearly spilled my coffee!",
    "Are you trying to get us all hurt?",
    "Slow down, this isn't a race!",
    "Ouch! I want my fare back!",
]
PASSENGER_TALK = [
    "Is this the bus to the town centre?",
    "Lovely day for a ride, isn't it?",
    "Did you see the new bridge by the river?",
    "I left my umbrella on the last bus again.",
    "Our driver is really good, don't you think?",
    "Are you off to the market too?",
    "How long have you been taking this route?",
]
TALK = [
    "Yes, three more stops after this one.",
    "It is! I might walk home later.",
    "I did, it cuts ten minutes off my trip.",
    "Ask at the depot, they keep everything.",
    "Smooth as anything. I could fall asleep.",
    "Yes, I need fresh bread for tonight.",
    "Every weekday for twelve years now.",
]

# The figures waiting at each level's pick-up point. Figure i walks the bus's
# path number i (CollisionScript.Paths[i]), so the bus needs a path for every
# figure of the busiest level; they set off `delaytime` seconds apart.
MAX_PASSENGERS = 4


def passenger_count(level):
    return min(MAX_PASSENGERS, 2 + level % 3)


# The random picks reach index 4 of the angry lines and 6 of the conversations.
assert len(SPEAK_TEXT) == 5 and len(PASSENGER_TALK) == 7 and len(TALK) == len(PASSENGER_TALK)


LEVEL_SPACING = 400.0

# The buses and the ground carry physics and the vehicle controller.
WITH_VEHICLES = False


def route_for(mode, level):
    """Points of a level's road, from its start to its final destination, in level-local metres."""
    length = 160.0 + 20.0 * level
    bend = (level % 3 - 1) * 30.0
    if mode == "offroad":
        bend *= 1.5
    return [(0.0, 0.0), (0.0, length * 0.4), (bend, length * 0.7), (bend, length)]


def obj(name, components=None, children=None, **kw):
    o = {"name": name}
    o.update(kw)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def text(name, value="", **kw):
    return obj(name, [{"type": "RectTransform"}, {"type": "Text", "text": value}], **kw)


def button(name, op, arg=None, target="GameManager", component="GameManager", extra=None, **kw):
    binding = {"target": target, "component": component, "op": op}
    if arg is not None:
        binding["arg"] = arg
    bindings = [binding] + (extra or [])
    return obj(name, [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": bindings}], **kw)


def panel(name, children=None, active=False):
    return obj(name, [{"type": "RectTransform"}, {"type": "Image"}], children, active=active)


def heading(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def road(points, width):
    segments = []
    for i in range(len(points) - 1):
        a, b = points[i], points[i + 1]
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        segments.append(obj(
            "Segment%d" % i,
            [{"type": "MeshRenderer", "mesh": "road"}],
            tag="Road", static=True,
            position=[mid[0], 0.01, mid[1]], rotation=[0, heading(a, b), 0],
            scale=[width, 0.02, length + width]))
    return segments


def pickup_point(pts):
    """Where the passengers wait: the kerb beside the end of the route's first leg."""
    return pts[1], heading(pts[0], pts[1])


def passengers(level):
    """The figures at the pick-up point, in a row along the kerb."""
    figures = []
    for i in range(passenger_count(level)):
        figures.append(obj("Passenger%d" % i, [
            {"type": "PassengerBehavior", "PassengerNumber": i, "delaytime": 2 * i},
            {"type": "Animator", "states": ["Idle", "Walk"], "defaultState": "Idle"},
            {"type": "PathFollower", "enabled": False, "speed": 1.5},
            {"type": "MeshRenderer", "mesh": "passenger"},
        ], position=[6.0, 0.0, -1.5 * i], rotation=[0, -90, 0]))
    return figures


def route_level(prefix, level, mode):
    pts = route_for(mode, level)
    start, end = pts[0], pts[-1]
    first_heading = heading(pts[0], pts[1])
    last_heading = heading(pts[-2], pts[-1])
    pickup, pickup_heading = pickup_point(pts)
    name = "%s%d" % (prefix, level)
    # The stop triggers of the route (the pick-up "ParkingPoint", "Point1",
    # "FinalPoint", service stops and checkpoints) go beside these objects, and
    # each bus carries CollisionScript.Paths from the pick-up kerb to its door.
    children = [
        obj("Start", position=[start[0], 0.5, start[1]], rotation=[0, first_heading, 0]),
        obj("Checkpoint0", position=[start[0], 0.5, start[1]], rotation=[0, first_heading, 0]),
        obj("Final", position=[end[0], 0.0, end[1]], rotation=[0, last_heading, 0]),
        obj("Road", children=road(pts, 9.0 if mode == "city" else 7.0)),
        obj("Route", children=[obj("P%d" % i, position=[p[0], 0.0, p[1]]) for i, p in enumerate(pts)]),
        obj("PickUp", children=passengers(level),
            position=[pickup[0], 0.0, pickup[1]], rotation=[0, pickup_heading, 0]),
    ]
    figures = ["Levels/%s/PickUp/Passenger%d" % (name, i) for i in range(passenger_count(level))]
    return obj(name, [{"type": "LevelPassengers", "passengers": figures, "isLevelStartCutScene": False}],
               children, active=False, position=[level * LEVEL_SPACING, 0.0, 0.0])


def parking_level(level):
    bay = (0.0, 40.0 + 5.0 * level)
    children = [
        obj("Start", position=[0.0, 0.5, 0.0]),
        obj("Bay", position=[bay[0], 0.0, bay[1]]),
        obj("Road", children=road([(0.0, 0.0), bay], 12.0)),
    ]
    return obj("Parking%d" % level, None, children, active=False,
               position=[level * LEVEL_SPACING, 0.0, -600.0])


def bus(index):
    name, mass, torque, top, steer = BUSES[index]
    wheels = []
    for i, (x, z) in enumerate([(-1.1, 3.2), (1.1, 3.2), (-1.1, -3.0), (1.1, -3.0)]):
        wheels.append(obj("Wheel%d" % i, position=[x, -0.6, z]))
    lamps = [obj("IndicatorLeft", active=False, position=[-1.2, 0.4, 5.4]),
             obj("IndicatorRight", active=False, position=[1.2, 0.4, 5.4])]
    if not WITH_VEHICLES:
        return obj("Bus%d" % index, None, wheels + lamps, tag="Player", active=False, position=[0, 1.2, 0])
    return obj("Bus%d" % index, [
        {"type": "Rigidbody", "mass": mass},
        {"type": "BoxCollider", "size": [2.5, 2.8, 11.0], "center": [0, 0.9, 0]},
        {"type": "CarController", "maxEngineTorque": torque, "topSpeed": top, "steerAngle": steer,
         "wheels": ["Bus%d/Wheel0" % index, "Bus%d/Wheel1" % index, "Bus%d/Wheel2" % index, "Bus%d/Wheel3" % index],
         "leftIndicators": ["Bus%d/IndicatorLeft" % index], "rightIndicators": ["Bus%d/IndicatorRight" % index]},
    ], wheels + lamps, tag="Player", active=False, position=[0, 1.2, 0])


def canvas():
    return obj("Canvas", [{"type": "Canvas"}, {"type": "RectTransform"}], [
        panel("RigCanvas", [
            button("Pause", "Pause"),
            button("StartEngine", "HideNative"),
        ], active=True),
        panel("StatementPanel", [text("ObjectiveText"), button("Ok", "StatementOk")]),
        panel("SkipPanel", [button("Skip", "SkipCutSceneAdCheck")]),
        panel("congratulatoinspanel", [text("Title", "Level Complete!")]),
        panel("CompletePanel", [
            text("Reward"),
            button("Next", "Next"),
            button("DoubleReward", "DoubleReward"),
            button("Home", "Home"),
        ]),
        panel("RateUSPanel", [text("Title", "Enjoying the ride? Rate us!")]),
        panel("RewardPanel", [text("Title", "Reward doubled!")]),
        panel("PausePanel", [
            button("Resume", "Resume"),
            button("Restart", "GetIDToGO", 0),
            button("Home", "GetIDToGO", 1),
            text("Question"),
            button("Yes", "SureToWantToGo"),
        ]),
        panel("FailPanel", [
            text("Title", "Level Failed"),
            button("Respawn", "RespwanAdsCheck"),
            button("Restart", "GetIDToGO", 0),
            button("Home", "GetIDToGO", 1),
            text("Question"),
            button("Yes", "SureToWantToGo"),
            button("Skip", "SkipLevel"),
        ]),
        panel("LoadingPanel", [text("Label", "Loading...")]),
        panel("AdLoading", [text("Label", "Loading ad...")]),
        panel("adNotAvailable", [text("Label", "Ad not available right now. Please try again later.")]),
        panel("startEnginePanel", [text("Label", "Start the engine")]),
        panel("FadePanel"),
        panel("HitConterImage", [text("HitText", "0/3")]),
        panel("Gear"),
        # The passengers' speech bubble, and the boarding badge whose first child counts the crowd.
        obj("HitSpeak", [{"type": "RectTransform", "anchoredPosition": [0, 260], "sizeDelta": [520, 110]},
                         {"type": "Image"}, {"type": "Text", "text": "", "fontSize": 28}], active=False),
        panel("PassengerOnboardImg", [text("Crowd", "20+"), text("PassengerText", "0")]),
    ])


def level_lists(prefix, count, child):
    return ["Levels/%s%d/%s" % (prefix, i, child) for i in range(count)]


def scene(name, mode):
    prefix = "City" if mode == "city" else "Offroad"
    levels = [route_level(prefix, i, mode) for i in range(10)]
    parking = [parking_level(i) for i in range(10)] if mode == "city" else []
    gm = {
        "type": "GameManager",
        "Player": "Buses/Bus0",
        "Buses": ["Buses/Bus%d" % i for i in range(len(BUSES))],
        "PlayerCamera": "PlayerCamera",
        "CamProperties": "PlayerCamera",
        "light": "Light",
        "RigCanvas": "Canvas/RigCanvas",
        "CityEnv": "CityEnv",
        "ParkingEnv": "ParkingEnv",
        "LevelsCity": ["Levels/%s%d" % (prefix, i) for i in range(10)],
        "PlayerPos": level_lists(prefix, 10, "Start"),
        "FirstCheckpoint": level_lists(prefix, 10, "Checkpoint0"),
        "CityObjectives": CITY_OBJECTIVES if mode == "city" else OFFROAD_OBJECTIVES,
        "FinalPointsCity": level_lists(prefix, 10, "Final"),
        "LevelsParking": ["ParkingLevels/Parking%d" % i for i in range(10)] if parking else [],
        "ParkingPos": ["ParkingLevels/Parking%d/Start" % i for i in range(10)] if parking else [],
        "Traffic": "Traffic",
        "TrafficScript": "TrafficScript",
        "Civillians": "Civillians",
        "Map": "Map",
        "Gear": "Canvas/Gear",
        "HitConterImage": "Canvas/HitConterImage",
        "HitText": "Canvas/HitConterImage/HitText",
        "StatementPanel": "Canvas/StatementPanel",
        "ObjectiveText": "Canvas/StatementPanel/ObjectiveText",
        "SkipPanel": "Canvas/SkipPanel",
        "congratulatoinspanel": "Canvas/congratulatoinspanel",
        "CompletePanel": "Canvas/CompletePanel",
        "RateUSPanel": "Canvas/RateUSPanel",
        "RewardPanel": "Canvas/RewardPanel",
        "doublerewardbtn": "Canvas/CompletePanel/DoubleReward",
        "rewardtxt": "Canvas/CompletePanel/Reward",
        "PausePanel": "Canvas/PausePanel",
        "FailPanel": "Canvas/FailPanel",
        "pauseToPanel": "Canvas/PausePanel/Question",
        "failToPanel": "Canvas/FailPanel/Question",
        "LoadingPanel": "Canvas/LoadingPanel",
        "AdLoading": "Canvas/AdLoading",
        "adNotAvailable": "Canvas/adNotAvailable",
        "startEnginePanel": "Canvas/startEnginePanel",
        "FadePanel": "Canvas/FadePanel",
        "CityLevelsReward": CITY_REWARDS,
        "OffroadLevelsReward": OFFROAD_REWARDS,
        "ParkingLevelsReward": PARKING_REWARDS,
        "BGSounds": ["Sounds/Ambience", "Sounds/Traffic"],
        "Audio1": "Radio/Station1",
        "Audio2": "Radio/Station2",
        "Audio3": "Radio/Station3",
        "SnowParticles": "Weather/Snow",
        "StormPartilces": "Weather/Storm",
        "HitSpeak": "Canvas/HitSpeak",
        "SpeakText": SPEAK_TEXT,
        "PassengerTalk": PASSENGER_TALK,
        "Talk": TALK,
        "PassengerOnboardImg": "Canvas/PassengerOnboardImg",
        "PassengerText": "Canvas/PassengerOnboardImg/PassengerText",
    }
    objects = [
        obj("GameManager", [gm]),
        obj("Light", [{"type": "Light", "lightType": "directional", "shadows": "soft"}], rotation=[50, -30, 0]),
        obj("PlayerCamera", [{"type": "Camera", "farClipPlane": 1000}, {"type": "AudioListener"}] +
            ([{"type": "ChaseCamera", "target": "Buses/Bus0", "distance": 12, "height": 4.5}] if WITH_VEHICLES else []),
            tag="MainCamera", active=False),
        obj("CityEnv", [{"type": "BoxCollider", "size": [8000, 1, 4000], "center": [1800, -0.5, 0]}]
            if WITH_VEHICLES else None, static=True, active=False),
        obj("ParkingEnv", [{"type": "BoxCollider", "size": [8000, 1, 400], "center": [1800, -0.5, -600]}]
            if WITH_VEHICLES else None, static=True, active=False),
        obj("Buses", children=[bus(i) for i in range(len(BUSES))]),
        obj("Levels", children=levels),
        obj("ParkingLevels", children=parking),
        obj("Traffic", active=True), obj("TrafficScript", active=False), obj("Civillians"), obj("Map", active=False),
        obj("Sounds", children=[
            obj("Ambience", [{"type": "AudioSource", "clip": "ambience_%s" % mode, "loop": True, "playOnAwake": True,
                              "volume": 0.3}]),
            obj("Traffic", [{"type": "AudioSource", "clip": "distant_traffic", "loop": True, "playOnAwake": True,
                             "volume": 0.3}]),
        ]),
        obj("Radio", children=[obj("Station%d" % i, [{"type": "AudioSource", "clip": "radio%d" % i, "loop": True}],
                                   active=False) for i in (1, 2, 3)]),
        obj("Weather", children=[obj("Snow", [{"type": "ParticleSystem", "looping": True}], active=False),
                                 obj("Storm", [{"type": "ParticleSystem", "looping": True}], active=False)]),
        canvas(),
    ]
    return {"scene": name, "objects": objects}


def main():
    for name, mode in (("GamePlay", "city"), ("OffroadGameplay", "offroad")):
        path = os.path.join(SCENES, name + ".json")
        with open(path, "w") as f:
            json.dump(scene(name, mode), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
