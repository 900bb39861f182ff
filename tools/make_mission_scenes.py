#!/usr/bin/env python3
"""Writes the mission scenes content/scenes/GamePlay.json and OffroadGameplay.json from the level descriptions in
content/levels/ (see content/README.md): every route, stop, reward and text comes from there; this tool only lays
them out as objects (roads, triggers, scenery, buses, the cabin's canvas).

    python3 tools/make_mission_scenes.py                # rewrite the committed scenes
    python3 tools/make_mission_scenes.py --out DIR      # write them elsewhere
    python3 tools/make_mission_scenes.py --check DIR    # write into DIR and fail if they differ from the committed
"""
import json
import math
import os
import re
import sys

import mission_cutscenes as cutscenes
from scene_objects import SceneWriter, heading, obj, offset, parse_out_or_check, rate_us_panel

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "content", "scenes")
LEVELS = os.path.join(ROOT, "content", "levels")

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


LEVEL_SPACING = 400.0

# Where a bus's origin rests on flat ground: stops, checkpoints and starts are placed at this height so that a bus
# put on them stands on its wheels.
BUS_REST_Y = 0.4
START_Y = 0.6
BUS_HALF_LENGTH = 5.5
# How far out from the road's edge a level's world ends (its edge scenery is built by tools/env_packs).
CITY_EDGE = 19.0
OFFROAD_EDGE = 26.0

# ---- routes ----
#
# A level's road is a chain of legs, each a turn (degrees, positive to the right) followed by a straight of so many
# metres; the first leg heads north (+z). Corners are rounded with CORNER_RADIUS. Stops and pads sit on a leg's
# straight part at a fraction of it. The route the autopilot follows runs along the road through every stop in order.
CORNER_RADIUS = 26.0

# kind -> trigger tag
STOP_TAGS = {"pickup": "ParkingPoint", "point1": "Point1", "fuel": "FuelPoint", "wash": "WashPoint",
             "workshop": "WorkshopPoint", "final": "FinalPoint"}
PAD_TAGS = {"boost": "speedboster", "reduce": "speedreduce", "stones": "Stonefall"}
PAD_MESHES = {"boost": "road_pad_boost", "reduce": "road_pad_slow"}
PROP_MESHES = {"rbobject": "street_bin", "Hrbobject": "hydrant"}

# The random picks of the passengers' lines reach index 4 of the angry lines and 6 of the conversations.
ANGRY_LINES = 5
CONVERSATIONS = 7


class ContentError(Exception):
    pass


def load_json(name):
    path = os.path.join(LEVELS, name)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise ContentError("%s: cannot read: %s" % (os.path.relpath(path, ROOT), e.strerror))
    except json.JSONDecodeError as e:
        raise ContentError("%s:%d: %s" % (os.path.relpath(path, ROOT), e.lineno, e.msg))


def check_route_levels(file, levels):
    """The checks that keep a typo in a level file from becoming a broken scene."""
    if len(levels) != 10:
        raise ContentError("%s: %d levels, the game has 10" % (file, len(levels)))
    for i, lv in enumerate(levels):
        where = "%s: level %d" % (file, i)
        for key in ("reward", "objective", "passengers", "legs", "stops"):
            if key not in lv:
                raise ContentError("%s: no \"%s\"" % (where, key))
        legs = lv["legs"]
        if not legs or any(len(leg) != 2 or leg[1] <= 0 for leg in legs):
            raise ContentError("%s: legs are [turn, metres] with metres above 0" % where)
        if not 1 <= lv["passengers"] <= 4:
            raise ContentError("%s: 1 to 4 passengers" % where)
        for kind, leg, frac in lv["stops"]:
            if kind not in STOP_TAGS:
                raise ContentError("%s: unknown stop \"%s\" (one of %s)" % (where, kind, ", ".join(STOP_TAGS)))
            if not 0 <= leg < len(legs) or not 0.0 <= frac <= 1.0:
                raise ContentError("%s: stop \"%s\" is off the road" % (where, kind))
        kinds = [st[0] for st in lv["stops"]]
        if kinds.count("pickup") != 1 or kinds.count("final") != 1:
            raise ContentError("%s: one pickup and one final stop" % where)
        for kind, leg, _ in lv.get("pads", []):
            if kind not in PAD_TAGS or not 0 <= leg < len(legs):
                raise ContentError("%s: bad pad \"%s\"" % (where, kind))
        for item in lv.get("stones", []) + lv.get("water", []):
            if not 0 <= item[0] < len(legs):
                raise ContentError("%s: stones or water off the road" % where)


def load_content():
    city = load_json("city.json")["levels"]
    offroad = load_json("offroad.json")["levels"]
    parking = load_json("parking.json")["levels"]
    buses = load_json("buses.json")["buses"]
    talk = load_json("passengers.json")
    check_route_levels("content/levels/city.json", city)
    check_route_levels("content/levels/offroad.json", offroad)
    if len(parking) != 10:
        raise ContentError("content/levels/parking.json: %d levels, the game has 10" % len(parking))
    if not buses:
        raise ContentError("content/levels/buses.json: no buses")
    if len(talk["angryLines"]) != ANGRY_LINES or len(talk["conversations"]) != CONVERSATIONS or any(
            len(c) != 2 for c in talk["conversations"]):
        raise ContentError("content/levels/passengers.json: %d angry lines and %d conversations of a line and its "
                           "answer" % (ANGRY_LINES, CONVERSATIONS))
    return {"city": city, "offroad": offroad, "parking": parking, "buses": buses, "talk": talk,
            # Every bus carries a walking path for each figure of the busiest level.
            "max_passengers": max(lv["passengers"] for lv in city + offroad)}

def build_path(legs):
    """The road's centre line through its rounded corners: a list of points and, per leg, the arc lengths where its
    straight part begins and ends."""
    x, z, h = 0.0, 0.0, 0.0
    pts = [(x, z)]
    dist = 0.0
    straights = []
    for i, (turn, length) in enumerate(legs):
        if turn:
            # The previous straight gives up its last `cut` metres to the arc, this one its first `cut`.
            cut = CORNER_RADIUS * math.tan(math.radians(abs(turn)) / 2)
            x -= math.sin(math.radians(h)) * cut
            z -= math.cos(math.radians(h)) * cut
            dist -= cut
            pts[-1] = (x, z)
            prev = straights[-1]
            straights[-1] = (prev[0], dist)
            side = 1.0 if turn > 0 else -1.0
            cx = x + math.cos(math.radians(h)) * CORNER_RADIUS * side
            cz = z - math.sin(math.radians(h)) * CORNER_RADIUS * side
            steps = max(2, int(abs(turn) / 10))
            for k in range(1, steps + 1):
                a = h + turn * k / steps
                px = cx - math.cos(math.radians(a)) * CORNER_RADIUS * side
                pz = cz + math.sin(math.radians(a)) * CORNER_RADIUS * side
                pts.append((px, pz))
            dist += math.radians(abs(turn)) * CORNER_RADIUS
            x, z = pts[-1]
            h += turn
            length -= cut
        begin = dist
        x += math.sin(math.radians(h)) * length
        z += math.cos(math.radians(h)) * length
        dist += length
        pts.append((x, z))
        straights.append((begin, dist))
    return pts, straights


def lengths(pts):
    out = [0.0]
    for a, b in zip(pts, pts[1:]):
        out.append(out[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    return out


def pose_at(pts, cum, d):
    """Position and heading (degrees) at arc length d."""
    for i in range(len(pts) - 1):
        if d <= cum[i + 1] or i == len(pts) - 2:
            a, b = pts[i], pts[i + 1]
            seg = max(1e-6, cum[i + 1] - cum[i])
            t = min(1.0, max(0.0, (d - cum[i]) / seg))
            return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), heading(a, b)
    raise ValueError("empty path")


def distance_to_path(q, pts):
    best = 1e9
    for a, b in zip(pts, pts[1:]):
        dx, dz = b[0] - a[0], b[1] - a[1]
        seg = dx * dx + dz * dz
        t = 0.0 if seg == 0 else max(0.0, min(1.0, ((q[0] - a[0]) * dx + (q[1] - a[1]) * dz) / seg))
        best = min(best, math.hypot(q[0] - a[0] - dx * t, q[1] - a[1] - dz * t))
    return best


def footprint_clear(q, h, size, pts, margin):
    """Whether a box of `size` (across, height, along) at q turned to heading h keeps `margin` from the path."""
    w, _, d = size
    corners = [offset(q, h, sx * w / 2, sz * d / 2) for sx in (-1, 0, 1) for sz in (-1, 0, 1)]
    return all(distance_to_path(c, pts) > margin for c in corners)


# How the window shows a route's zones: the stops, checkpoints and the parking bay's end in their marker colours;
# turn hints, the passengers' cue, traffic sensors, pads' and stones' zones not at all.
ZONE_COLOURS = {
    "ParkingPoint": [0.15, 0.55, 1.0, 1.0],  # the pick-up stop: blue
    "CheckPoint": [1.0, 0.85, 0.1, 1.0],  # yellow
    "FinalPoint": [0.2, 0.95, 0.3, 1.0],  # the final stop: green
    "FuelPoint": [1.0, 0.5, 0.1, 1.0],  # orange
    "WashPoint": [0.2, 0.9, 0.95, 1.0],  # cyan
    "WorkshopPoint": [0.75, 0.35, 1.0, 1.0],  # purple
    "Parked": [0.2, 0.95, 0.3, 1.0],  # the parking bay's end
}
UNSEEN_ZONES = {"trunright", "trunleft", "PassengerOn", "interminal", "traffic", "Point1", "speedboster",
                "speedreduce", "Stonefall"}


def zone_marker(tag):
    if tag in UNSEEN_ZONES:
        return [{"type": "ZoneMarker", "hidden": True}]
    if tag in ZONE_COLOURS:
        return [{"type": "ZoneMarker", "color": ZONE_COLOURS[tag]}]
    return []


def trigger(name, tag, p, h, size, center_ahead=0.0, active=True, children=None, y=BUS_REST_Y):
    """A trigger volume whose origin is where a bus's origin rests; the box stands on the ground."""
    return obj(name, [{"type": "BoxCollider", "isTrigger": True, "size": list(size),
                       "center": [0, size[1] / 2 - y, center_ahead]}] + zone_marker(tag), children,
               tag=tag, static=True, active=active, position=[round(p[0], 3), y, round(p[1], 3)],
               rotation=[0, round(h, 3), 0])


def solid(name, tag, p, h, size, mesh="box", y=0.0):
    return obj(name, [{"type": "BoxCollider", "size": list(size), "center": [0, size[1] / 2, 0]},
                      {"type": "MeshRenderer", "mesh": mesh}],
               tag=tag, static=True, position=[round(p[0], 3), y, round(p[1], 3)], rotation=[0, round(h, 3), 0])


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
            position=[round(mid[0], 3), 0.01, round(mid[1], 3)], rotation=[0, round(heading(a, b), 3), 0],
            scale=[width, 0.02, round(length + width * 0.5, 3)]))
    return segments


# Where the figures wait, in the pick-up stop's frame (metres right of and ahead of where the bus stops), and the
# bus's door in the bus's frame. A figure walks from its place to the door along the bus's path of its number.
def waiting_place(i):
    return (6.0, -1.5 * i)


BUS_DOOR = (1.25, 3.5)


def passengers(count):
    """The figures at the pick-up point, in a row along the kerb, facing the road."""
    figures = []
    for i in range(count):
        x, z = waiting_place(i)
        figures.append(obj("Passenger%d" % i, [
            {"type": "PassengerBehavior", "PassengerNumber": i, "delaytime": 2 * i},
            {"type": "Animator", "states": ["Idle", "Walk"], "defaultState": "Idle"},
            {"type": "PathFollower", "enabled": False, "speed": 1.5},
            {"type": "MeshRenderer", "mesh": "passenger"},
        ], position=[x, 0.0, z], rotation=[0, -90, 0]))
    return figures


def bus_paths(count):
    """The walking path of every passenger number, in the bus's frame at ground level: from the figure's place
    beside the stopped bus, across the pavement, to the door."""
    ground = -BUS_REST_Y
    paths = []
    for i in range(count):
        x, z = waiting_place(i)
        points = [[x, ground, z], [3.0, ground, (z + BUS_DOOR[1]) / 2], [BUS_DOOR[0] + 0.4, ground, BUS_DOOR[1]]]
        paths.append(obj("Path%d" % i, [{"type": "PathContainer", "points": points, "curved": True}]))
    return paths


def route_level(prefix, level, mode, desc, world_x, traffic, looks):
    """A city or off-road level: stops, checkpoints, hints, pads, props, and its route for the autopilot.
    Parked traffic goes into `traffic` (children of the scene's Traffic object, in world space); what the level
    looks like (road, buildings or rocks, stops, water) goes into `looks`, the scenery description that the pack
    builder turns into the environment pack."""
    city = mode == "city"
    width = 10.0 if city else 8.0
    pts, straights = build_path(desc["legs"])
    cum = lengths(pts)

    def on_leg(leg, frac):
        a, b = straights[leg]
        return a + (b - a) * frac

    stops = sorted(((on_leg(leg, frac), kind) for kind, leg, frac in desc["stops"]), key=lambda s: s[0])
    children = []
    start_p, start_h = pose_at(pts, cum, 0.0)
    children.append(obj("Start", position=[start_p[0], START_Y, start_p[1]], rotation=[0, start_h, 0]))
    children.append(obj("Checkpoint0", position=[start_p[0], BUS_REST_Y, start_p[1]], rotation=[0, start_h, 0]))

    # A stop fires as the bus's front reaches a metre past the stop's own place, so the bus comes to rest on it.
    stop_size = (width - 2.0, 4.0, 2.0)
    used = {}
    stop_names = []
    route = []  # (distance, point)
    pickup_d = None
    for d, kind in stops:
        p, h = pose_at(pts, cum, d)
        used[kind] = used.get(kind, 0) + 1
        name = {"pickup": "PickUp", "final": "Final", "point1": "Point1", "fuel": "FuelStop", "wash": "WashStop",
                "workshop": "Workshop"}[kind]
        if used[kind] > 1:
            name += str(used[kind])
        stop_names.append(name)
        extra = []
        if kind == "pickup":
            pickup_d = d
            children.append(obj("Passengers", children=passengers(desc["passengers"]), position=[round(p[0], 3), 0.0,
                                round(p[1], 3)], rotation=[0, round(h, 3), 0]))
        if kind in ("fuel", "wash", "workshop"):
            extra.append(solid("Station", "Untagged", offset(p, h, width / 2 + 6), h, (8, 4, 10)))
        children.append(trigger(name, STOP_TAGS[kind], p, h, stop_size, center_ahead=BUS_HALF_LENGTH + 1.0 - 1.0,
                                active=kind != "final", children=extra or None))
        route.append((d, p))
        # A checkpoint just after every stop but the last moves the respawn point along.
        if kind != "final":
            cp, ch = pose_at(pts, cum, d + 25.0)
            children.append(trigger("CheckPoint%d" % len(route), "CheckPoint", cp, ch, (width, 4.0, 1.0)))
    final_d = stops[-1][0]

    # Turn hints 30 m before every corner of more than 30 degrees.
    for i, (turn, _) in enumerate(desc["legs"]):
        if abs(turn) < 30 or i == 0:
            continue
        d = straights[i - 1][1] - 30.0
        if d <= 5.0:
            continue
        p, h = pose_at(pts, cum, d)
        children.append(trigger("TurnHint%d" % i, "trunright" if turn > 0 else "trunleft", p, h, (width, 4.0, 1.0)))

    # The waiting passengers show as the bus nears the pick-up.
    if pickup_d is not None and pickup_d > 40.0:
        p, h = pose_at(pts, cum, pickup_d - 35.0)
        children.append(trigger("PassengersAppear", "PassengerOn", p, h, (width, 4.0, 1.0)))

    for i, (kind, leg, frac) in enumerate(desc.get("pads", [])):
        p, h = pose_at(pts, cum, on_leg(leg, frac))
        # The trigger is unseen; the paint on the road below it shows where it is.
        paint = obj("Paint", [{"type": "MeshRenderer", "mesh": PAD_MESHES[kind], "castShadows": False}],
                    position=[0, 0.03 - BUS_REST_Y, 0], scale=[width, 0.04, 2.0]) if kind in PAD_MESHES else None
        children.append(trigger("Pad%d" % i, PAD_TAGS[kind], p, h, (width, 1.0, 2.0),
                                children=[paint] if paint else None))
    for i, (leg, frac) in enumerate(desc.get("stones", [])):
        p, h = pose_at(pts, cum, on_leg(leg, frac))
        children.append(trigger("Stones%d" % i, "Stonefall", p, h, (width, 4.0, 2.0)))
    for i, (leg, frac, side) in enumerate(desc.get("water", [])):
        p, h = pose_at(pts, cum, on_leg(leg, frac))
        w = offset(p, h, side * (width / 2 + 16.0))
        if footprint_clear(w, h, (18.0, 1.0, 26.0), pts, width / 2 + 5.0):
            children.append(trigger("Water%d" % i, "water", w, h, (18.0, 1.0, 26.0), y=0.0))

    if city:
        # The final stop is a terminal: its ambience plays while the bus is near it.
        p, h = pose_at(pts, cum, final_d)
        children.append(trigger("Terminal", "interminal", p, h, (width + 10.0, 6.0, 44.0)))

    # Scenery beside the straights: buildings (or rocks), props on the kerb, parked cars; none on the road.
    scenery = []
    props = []
    step = 24.0 if city else 38.0
    n = 0
    for leg, (a, b) in enumerate(straights):
        d = a + 8.0
        while d < b - 8.0:
            p, h = pose_at(pts, cum, d)
            for side in (-1, 1):
                size = (12.0, 8.0 + 4.0 * ((n * 7 + leg) % 4), 14.0) if city else (6.0, 3.0 + (n % 3), 6.0)
                q = offset(p, h, side * (width / 2 + (10.0 if city else 9.0)))
                if footprint_clear(q, h, size, pts, width / 2 + 2.0) and all(
                        math.hypot(q[0] - s[1][0], q[1] - s[1][1]) > 14.0 for s in route):
                    scenery.append([q[0], q[1], h] + list(size))
                    n += 1
            d += step
    for i, (d, kind) in enumerate(stops):
        if kind != "pickup":
            continue
        for j, (tag, ahead) in enumerate((("rbobject", -14.0), ("Hrbobject", 16.0), ("rbobject", 22.0))):
            p, h = pose_at(pts, cum, d)
            q = offset(p, h, width / 2 + 1.2, ahead)
            if distance_to_path(q, pts) > width / 2 + 0.8:
                prop = trigger("Prop%d" % j, tag, q, h, (0.6, 1.0, 0.6), y=0.0)
                prop["components"].append({"type": "MeshRenderer", "mesh": PROP_MESHES[tag]})
                props.append(prop)
    if city:
        k = 0
        for leg, (a, b) in enumerate(straights):
            d = a + 20.0
            while d < b - 15.0:
                p, h = pose_at(pts, cum, d)
                q = offset(p, h, -(width / 2 + 1.6))  # the far kerb, clear of the stops
                if distance_to_path(q, pts) > width / 2 + 1.2 and all(abs(d - s[0]) > 20.0 for s in stops):
                    traffic.append(trigger("%s%dCar%d" % (prefix, level, k), "traffic",
                                           (q[0] + world_x, q[1]), h, (2.4, 2.0, 5.0), y=0.0, children=[
                                               obj("Body", [{"type": "BoxCollider", "size": [2.0, 1.6, 4.4],
                                                             "center": [0, 0.8, 0]},
                                                            {"type": "MeshRenderer", "mesh": "car"}], static=True)]))
                    k += 1
                d += 55.0

    # The route: the road's points up to the final stop, with every stop put in at its place along the road.
    marks = sorted([(cum[i], p) for i, p in enumerate(pts) if cum[i] < final_d] + route, key=lambda m: m[0])
    route_pts = [obj("P%d" % i, position=[round(p[0], 3), 0.0, round(p[1], 3)]) for i, (_, p) in enumerate(marks)]
    # The road runs on a little past the final stop.
    looks.append({
        "level": level, "offset": [world_x, 0.0], "width": width, "road": [list(p) for p in pts],
        "straights": [list(st) for st in straights],
        "solids": scenery,
        "stops": [list(pose_at(pts, cum, d)[0]) + [pose_at(pts, cum, d)[1], kind] for d, kind in stops],
        "water": [[c["position"][0], c["position"][2], c["rotation"][1]] + c["components"][0]["size"]
                  for c in children if c.get("tag") == "water"],
    })
    # Where the level ends: its scenery stops the bus at EDGE metres from the road's edge; a bus that gets past
    # that anyway, or falls through the ground, is put back at the last checkpoint.
    edge = width / 2 + (CITY_EDGE if city else OFFROAD_EDGE)
    children += [
        obj("Props", children=props or None),
        obj("Route", children=route_pts),
        obj("Bounds", [{"type": "PlayArea", "points": [[round(p[0], 3), 0.0, round(p[1], 3)] for p in pts],
                        "limit": edge + 6.0, "floor": -5.0, "Message": "Canvas/PutBackCard"}]),
    ]
    name = "%s%d" % (prefix, level)
    children += level_cutscenes("Levels/" + name, level, desc, pts, cum, on_leg, stops, stop_names, width,
                                straights)
    figures = ["Levels/%s/Passengers/Passenger%d" % (name, i) for i in range(desc["passengers"])]
    intro = {"startCutSenceObject": "Levels/%s/Intro" % name} if "intro" in desc else {}
    return obj(name, [dict({"type": "LevelPassengers", "passengers": figures,
                            "isLevelStartCutScene": "intro" in desc}, **intro)],
               children, active=False, position=[world_x, 0.0, 0.0])


COIN_ROW_STEP = 60.0  # metres of road between two rows of coins


def coin_rows(pts, cum, straights, stops, width, city):
    """Where the rows of coins lie: along the straights, clear of their ends and of the stops, to one side of the
    driving line and then the other, so that a driver steers for them: in the city near the kerb, off-road just
    past the track's edge (a driver there keeps to the middle of a rough track)."""
    rows = []
    side = 1.0
    across = width / 2 - 1.1 if city else width / 2 + 0.5
    for a, b in straights:
        d = a + 15.0
        while d + 2 * cutscenes.COIN_SPACING < b - 15.0:
            if all(abs(d - s[0]) > 25.0 and abs(d + 2 * cutscenes.COIN_SPACING - s[0]) > 25.0 for s in stops):
                p, h = pose_at(pts, cum, d)
                rows.append((p, h, side * across))
                side = -side
            d += COIN_ROW_STEP
    return rows


def level_cutscenes(path, level, desc, pts, cum, on_leg, stops, stop_names, width, straights):
    """A level's navigation aids, cutscenes, flying section, track and pedestrians (tools/mission_cutscenes.py)."""
    out = cutscenes.navigation(path, stop_names, pts, width)
    final_p, _ = pose_at(pts, cum, stops[-1][0])
    if "intro" in desc:
        p, h = pose_at(pts, cum, 0.0)
        out.append(cutscenes.intro(path, p, h, desc["intro"]["line"]))
    if "midScene" in desc:
        p, h = pose_at(pts, cum, on_leg(*desc["midScene"]))
        out += cutscenes.mid_scene("MidScene", path, p, h, width)
    if "inLevelScene" in desc:
        leg, frac, seconds = desc["inLevelScene"]
        p, h = pose_at(pts, cum, on_leg(leg, frac))
        out.append(cutscenes.in_level_scene("InLevelScene", path, p, h, width, seconds))
    if "flight" in desc:
        f = desc["flight"]
        p, h = pose_at(pts, cum, on_leg(*f["at"]))
        out += cutscenes.flight(path, level, p, h, final_p, f.get("height", 26.0), f.get("checkpoints", 3), width,
                                path + "/" + stop_names[-1])
    if "track" in desc:
        out += cutscenes.track(path, [pose_at(pts, cum, on_leg(leg, frac)) for leg, frac in desc["track"]], width)
    for d, kind in stops:
        if kind == "pickup":
            p, h = pose_at(pts, cum, d)
            out.append(cutscenes.stop_square_npc(path, p, h, width))
    out += cutscenes.coins(path, coin_rows(pts, cum, straights, stops, width, path.startswith("Levels/City")))
    if "pedestrians" in desc:
        out += cutscenes.pedestrians(path, [pose_at(pts, cum, on_leg(leg, frac)) + (side,)
                                            for leg, frac, side in desc["pedestrians"]], width)
    return out


def parking_level(level, desc):
    length, shift, width = desc["length"], desc["shift"], desc["width"]
    # The lane's centre line: straight, then an S over its middle third, then straight to the bay.
    samples = 24
    centre = []
    for i in range(samples + 1):
        z = length * i / samples
        t = min(1.0, max(0.0, (z - length / 3) / (length / 3)))
        centre.append((shift * (3 * t * t - 2 * t * t * t), z))
    bay = centre[-1]
    children = [obj("Start", position=[0.0, START_Y, -2.0])]
    barriers = []
    k = 0
    # Barrier blocks of 2.5 m with 0.5 m gaps along both edges, from behind the start to the bay's back wall.
    z = -8.0
    while z < length + 6.0:
        t = min(1.0, max(0.0, (z - length / 3) / (length / 3)))
        x = shift * (3 * t * t - 2 * t * t * t)
        slope = shift * (6 * t - 6 * t * t) / (length / 3) if 0.0 < t < 1.0 else 0.0
        h = math.degrees(math.atan(slope))
        for side in (-1, 1):
            barriers.append(solid("Barrier%d" % k, "Barrier", (x + side * (width / 2 + 0.3), z), h, (0.5, 1.0, 2.5),
                                  mesh="barrier"))
            k += 1
        z += 3.0
    for i in range(-2, 3):
        barriers.append(solid("Barrier%d" % k, "Barrier", (bay[0] + i * 1.6, length + 8.0), 90.0, (0.5, 1.0, 1.5),
                              mesh="barrier"))
        k += 1
    # The bay: its marker (child 0) gives way to the parked marker (child 1) when the bus is in.
    children.append(trigger("Bay", "Parked", (bay[0], length - BUS_HALF_LENGTH - 0.5), 0.0, (width - 3.0, 3.0, 1.0),
                            center_ahead=BUS_HALF_LENGTH + 0.5,
                            children=[obj("Marker", [{"type": "MeshRenderer", "mesh": "bay"}]),
                                      obj("ParkedMarker", [{"type": "MeshRenderer", "mesh": "bay_done"}],
                                          active=False)]))
    route = [(0.0, -2.0)] + [(round(x, 3), round(z, 3)) for x, z in centre[1:]]
    children += [
        obj("Road", children=road([(0.0, -10.0)] + centre, width + 1.0)),
        obj("Barriers", children=barriers),
        obj("Route", children=[obj("P%d" % i, position=[p[0], 0.0, p[1]]) for i, p in enumerate(route)]),
    ]
    return obj("Parking%d" % level, None, children, active=False,
               position=[level * LEVEL_SPACING, 0.0, -600.0])


def bus(index, spec, max_passengers):
    torque, top, steer = spec["maxEngineTorque"], spec["topSpeed"], spec["steerAngle"]
    path = "Buses/Bus%d" % index
    wheels = [obj(n, position=[x, 0.05, z]) for n, x, z in
              (("WheelFL", -1.05, 3.8), ("WheelFR", 1.05, 3.8), ("WheelRL", -1.05, -3.2), ("WheelRR", 1.05, -3.2))]
    parts = [
        # Child 0 is the bus's light object, switched by the cabin's headlight toggle.
        obj("HeadLights", [{"type": "Light", "lightType": "spot", "range": 40, "intensity": 2}], active=False,
            position=[0, 1.2, 5.6]),
        obj("Body", [{"type": "BoxCollider", "size": [2.5, 2.8, 11.0]}], position=[0, 2.0, 0]),
        obj("IndicatorLeft", active=False, position=[-1.2, 1.0, 5.5]),
        obj("IndicatorRight", active=False, position=[1.2, 1.0, 5.5]),
        obj("Door", [{"type": "Animator", "states": ["DoorOpen", "DoorClose"], "defaultState": "DoorClose"}],
            position=[BUS_DOOR[0], 1.2, BUS_DOOR[1]]),
        obj("AngryEmojis", active=False, position=[0, 4.0, 0]),
        obj("SitPassengers", position=[0, 1.6, 0]),
        # The stops' views draw over the cabin's while both are on (a stop reached in the dashboard view).
        obj("BusCamera", [{"type": "Camera", "depth": 1}], active=False, position=[6.0, 3.0, 6.0],
            rotation=[10, -120, 0]),
        obj("FinalCamera", [{"type": "Camera", "depth": 1}], active=False, position=[-8.0, 5.0, 12.0],
            rotation=[15, 150, 0]),
        obj("DashBoardCamera", [{"type": "Camera"}], active=False, position=[-0.6, 2.4, 4.6]),
        obj("Paths", children=bus_paths(max_passengers)),
        cutscenes.path_start(),
        # Filled by the bus's look when the scene starts: its body meshes and its driver figures (hidden in the
        # dashboard view, so the cabin camera sees out).
        obj("Exterior"),
        obj("Drivers"),
    ]
    return obj("Bus%d" % index, [
        {"type": "Rigidbody", "mass": spec["mass"]},
        # The bus's look: its body, the saved paint, sticker and flag, and the chosen driver (docs/bus_models.md).
        {"type": "BusModel", "bus": index},
        {"type": "CarController", "maxEngineTorque": torque, "topSpeed": top, "steerAngle": steer,
         "wheels": [path + "/" + w["name"] for w in wheels],
         "leftIndicators": [path + "/IndicatorLeft"], "rightIndicators": [path + "/IndicatorRight"]},
        {"type": "CollisionScript", "BusCamera": path + "/BusCamera", "FinalCamera": path + "/FinalCamera",
         "RigCamera": "PlayerCamera", "BusDoor": path + "/Door", "AngryEmojis": path + "/AngryEmojis",
         "SitPassengers": path + "/SitPassengers", "dashBoardCamera": path + "/DashBoardCamera",
         "Paths": [path + "/Paths/Path%d" % i for i in range(max_passengers)]},
    ], parts[:1] + wheels + parts[1:], tag="Player", active=False, position=[0, START_Y, 0])


# ---- the cabin: its buttons, panels and the GameManager fields that reach them ----

STEERING_DESIGNS = 4   # steering-wheel pictures, by the saved "Steering"
DASHBOARD_DESIGNS = 4  # dashboard pictures and map screens, by the saved "dashBoard"


def at(x, y, w=110, h=110):
    return {"type": "RectTransform", "anchoredPosition": [x, y], "sizeDelta": [w, h]}


def cabin_button(name, ops, pos, label=None, active=True, children=None, extra=None):
    """A round cabin button at `pos`; `ops` is a list of (operation, argument or None) called in order; `extra`
    components go after its button."""
    binds = []
    for op, arg in ops:
        bnd = {"target": "GameManager", "component": "GameManager", "op": op}
        if arg is not None:
            bnd["arg"] = arg
        binds.append(bnd)
    kids = ([text("Label", label)] if label else []) + (children or [])
    return obj(name, [at(*pos), {"type": "Image"}, {"type": "Button", "onClick": binds}] + (extra or []),
               kids or None, active=active)


def view_button(name, op, pos, label, other, active=True):
    """One of the two view buttons: its press switches the view and puts the other button in its place, so that
    the camera key and a click always find the way back."""
    rig = "Canvas/RigCanvas/"
    swap = {"type": "ActiveSwitch", "show": [rig + other], "hide": [rig + name]}
    return obj(name, [at(*pos), {"type": "Image"}, swap, {"type": "Button", "onClick": [
        {"target": "GameManager", "component": "GameManager", "op": op},
        {"target": rig + name, "component": "ActiveSwitch", "op": "Apply"}]}], [text("Label", label)], active=active)


def under_cards(children):
    """The canvas's children in drawing order: the dashboard view first, under everything; then the driving rig
    and the driver's read-outs; then every panel, card and question, so that no view or read-out ever lies over
    them (nor over their buttons)."""
    readouts = ("TurnLeft", "TurnRight", "HitTextShow", "HitConterImage", "Gear", "HitSpeak", "PassengerOnboardImg",
                "SeatBeltImage")
    def rank(o):
        if o["name"] == "Dashboard":
            return 0
        if o["name"] == "RigCanvas":
            return 1
        return 2 if o["name"] in readouts else 3
    return sorted(children, key=rank)


def horn_button(name, horn, pos, label, active=True):
    """A horn: it sounds while a finger holds it down and locks the horns on the way down."""
    def bound(op, arg=None):
        bnd = {"target": "GameManager", "component": "GameManager", "op": op}
        if arg is not None:
            bnd["arg"] = arg
        return bnd
    return obj(name, [at(*pos), {"type": "Image"}, {"type": "Button", "onClick": []},
                      {"type": "PointerTrigger", "onPointerDown": [bound("HornPlay", horn), bound("HornDisable")],
                       "onPointerUp": [bound("HornStop", horn)]}], [text("Label", label)], active=active)


def icon(name, value, active=True):
    return obj(name, [{"type": "RectTransform"}, {"type": "Text", "text": value}], active=active)


def cabin_rig():
    """The cabin's buttons on the driving canvas: a column on the right, horns and the radio along the top."""
    right = 880
    return [
        cabin_button("ControlBtn", [("Controls", None)], (right, 300), children=[
            obj("Icon", [{"type": "RectTransform"}]), icon("Buttons", "Buttons", active=False),
            icon("Wheel", "Wheel")]),
        cabin_button("SeatBelt", [("SeatBeltDone", None)], (right, 180), children=[
            icon("seatBeltWear", "Belt"), icon("seatBeltNotWear", "Unbelt", active=False)]),
        cabin_button("SeatBeltButton", [("SeatBelt", None), ("SeatBeltDone", None)], (right - 130, -180),
                     "Belt +50"),
        cabin_button("Ac", [("AcOnOf", None)], (right, 60), children=[icon("acOn", "A/C on"),
                                                                      icon("acOf", "A/C off", active=False)]),
        cabin_button("Door", [("DoorOnOf", None)], (right, -60), children=[
            icon("doorOn", "Open door"), icon("doorOf", "Close door", active=False)]),
        cabin_button("HeadLight", [("HeadLightOnOf", None)], (right, -180), children=[
            icon("headLightOn", "Lights on"), icon("headLightOf", "Lights off", active=False)]),
        # Opens the control panel with the current scheme marked.
        obj("ControlSchemesBtn", [at(-700, -200), {"type": "Image"}, {"type": "ActiveSwitch",
                                                                     "show": ["Canvas/ControlSchemes"]},
                                  {"type": "Button", "onClick": [
                                      {"target": "Canvas/RigCanvas/ControlSchemesBtn", "component": "ActiveSwitch",
                                       "op": "Apply"},
                                      {"target": "GameManager", "component": "GameManager",
                                       "op": "ControlSettings"}]}], [text("Label", "Controls")]),
        view_button("DashBoardOn", "DashbordON", (right - 130, 300), "Cabin", "DashBoardOff"),
        view_button("DashBoardOff", "DashbordOFF", (right - 130, 180), "Outside", "DashBoardOn", active=False),
        # Its animator runs while the fuel is low: the button swells and shrinks back twice a second or so.
        cabin_button("Fuelbtn", [("FuelbtnClick", None)], (right - 130, 60), "Fuel", extra=[
            {"type": "Animator", "enabled": False, "states": ["Pulse"], "defaultState": "Pulse",
             "scales": [{"state": "Pulse", "period": 0.7, "from": 1.0, "to": 1.25}]}]),
        obj("FuelIcon", [at(right - 130, -60, 110, 24), {"type": "Image", "imageType": "filled",
                                                        "fillMethod": "horizontal"}]),
        horn_button("Horn0", 0, (-400, 470), "Horn"),
        horn_button("Horn1", 1, (-270, 470), "Horn 2", active=False),
        cabin_button("Horn1Locked", [("Horn2Clicked", None)], (-270, 470), "Horn 2 (ad)"),
        horn_button("Horn2", 2, (-140, 470), "Horn 3", active=False),
        cabin_button("Horn2Locked", [("Horn3Clicked", None)], (-140, 470), "Horn 3 (ad)"),
        cabin_button("RadioNext", [("RadioPlay", None)], (0, 470), "Radio"),
        cabin_button("RadioOn", [("RadioOn", None)], (130, 470), "Radio on"),
        cabin_button("RadioOff", [("RadioOff", None)], (260, 470), "Radio off"),
        obj("Weathers", [at(-700, 470, 500, 110)], [
            cabin_button(n, [(op, None)], (x, 0), label) for n, op, x, label in (
                ("Sunny", "OnSunnyButtonClicked", -180, "Sun"), ("Snow", "OnSnowButtonClicked", -60, "Snow"),
                ("Rain", "OnRainButtonClicked", 60, "Rain"), ("Sunset", "OnSunSetButtonClicked", 180, "Sunset"))]),
    ]


def cabin_panels():
    return [
        obj("SeatBeltImage", [at(0, 300, 500, 90), {"type": "Image"}], [text("Label", "Seat belt on: +50")],
            active=False),
        panel("FuelPanel", [
            obj("Title", [at(0, 130, 600, 60), {"type": "Text", "text": "Refuel for 3500?"}]),
            obj("Fuelbar", [at(0, 0, 600, 40), {"type": "Image", "imageType": "filled", "fillMethod": "horizontal",
                                                 "fillAmount": 0}]),
            obj("Fueltxt", [at(0, 60, 300, 60), {"type": "Text", "text": ""}]),
            cabin_button("Buy", [("PurchaseFuel", None)], (-160, -130), "Buy 3500", ),
            cabin_button("Close", [("FuelClose", None)], (160, -130), "Close"),
        ]),
        panel("Dashboard", [
            obj("DriverSteering", [at(-700, -330, 260, 260), {"type": "Image"}]),
            obj("DashSteering", [at(-300, -300, 360, 360), {"type": "Image"}]),
            obj("MainScreen", [at(300, -300, 420, 260), {"type": "Image"}], [
                obj("Map%d" % i, [{"type": "RectTransform"}, {"type": "Image", "color": [0.12, 0.3, 0.22, 1]}],
                    active=False)
                for i in range(DASHBOARD_DESIGNS)]),
        ]),
        # Child 0 of each scheme button is its selected mark, a bar under its name.
        panel("ControlSchemes", [text("Title", "Steering controls")] + [
            obj(n, [at(x, 0, 200, 100), {"type": "Image"}, {"type": "Button", "onClick": [
                {"target": "GameManager", "component": "GameManager", "op": "ChooseControlScheme", "arg": stored},
                {"target": "GameManager", "component": "GameManager", "op": "ControlSettings"}]}], [
                obj("Selected", [{"type": "RectTransform", "anchorMin": [0.1, 0], "anchorMax": [0.9, 0],
                                  "anchoredPosition": [0, 10], "sizeDelta": [0, 10]},
                                 {"type": "Image", "color": [1, 0.8, 0.15, 1]}]),
                text("Label", label)])
            for n, stored, x, label in (("LeftRight", 0, -220, "Buttons"), ("Tilt", 2, 0, "Tilt"),
                                        ("Steering", 1, 220, "Wheel"))] + [
            obj("Close", [at(0, -110, 240, 80), {"type": "Image"}, {"type": "ActiveSwitch",
                                                                   "hide": ["Canvas/ControlSchemes"]},
                          {"type": "Button", "onClick": [{"target": "Canvas/ControlSchemes/Close",
                                                          "component": "ActiveSwitch", "op": "Apply"}]}],
                [text("Label", "Close")])]),
    ]


def cabin_fields(buses):
    rig = "Canvas/RigCanvas/"
    return {
        "rigDemo": "Canvas/RigCanvas/Controllerbtns",
        "LeftRight": "Canvas/ControlSchemes/LeftRight", "Tilt": "Canvas/ControlSchemes/Tilt",
        "Steering": "Canvas/ControlSchemes/Steering",
        "ControlBtn": rig + "ControlBtn",
        "steeringimg": "Canvas/Dashboard/DriverSteering", "dashboargSteering": "Canvas/Dashboard/DashSteering",
        "dashBoardSteeringlist": ["steering_wheel_%d" % i for i in range(STEERING_DESIGNS)],
        "dashBoardMainScreen": "Canvas/Dashboard/MainScreen",
        "dashBoardMainScreenlist": ["dashboard_%d" % i for i in range(DASHBOARD_DESIGNS)],
        "mapShowOnDashBoardScreen": ["Canvas/Dashboard/MainScreen/Map%d" % i for i in range(DASHBOARD_DESIGNS)],
        "Dashboard": "Canvas/Dashboard",
        "Drivers": ["Buses/Bus%d/Drivers" % i for i in range(buses)],
        "BusBody": ["Buses/Bus%d/Exterior" % i for i in range(buses)],
        "SeatBeltImage": "Canvas/SeatBeltImage", "SeatBeltButton": rig + "SeatBeltButton",
        "acOn": rig + "Ac/acOn", "acOf": rig + "Ac/acOf",
        "seatBeltWear": rig + "SeatBelt/seatBeltWear", "seatBeltNotWear": rig + "SeatBelt/seatBeltNotWear",
        "headLightOn": rig + "HeadLight/headLightOn", "headLightOf": rig + "HeadLight/headLightOf",
        "doorOn": rig + "Door/doorOn", "doorOf": rig + "Door/doorOf",
        "Horns": ["Sounds/Horn0", "Sounds/Horn1", "Sounds/Horn2"],
        "hornButtons": [rig + "Horn0", rig + "Horn1", rig + "Horn2"],
        "hornAdl2": rig + "Horn1Locked", "hornOgl2": rig + "Horn1",
        "hornAdl3": rig + "Horn2Locked", "hornOgl3": rig + "Horn2",
        "offRadioAllSound": "Radio",
        "FuelIcon": rig + "FuelIcon", "Fuelbtn": rig + "Fuelbtn", "FuelPanel": "Canvas/FuelPanel",
        "Fuelbar": "Canvas/FuelPanel/Fuelbar", "Fueltxt": "Canvas/FuelPanel/Fueltxt",
    }


def confirmation(panel_name):
    """Restart and Home of a panel ask first: their press writes the question and shows it with its Yes button;
    Yes confirms. Until then neither the question nor Yes is on the card."""
    base = "Canvas/%s/" % panel_name
    ask = [{"target": base + "Ask", "component": "ActiveSwitch", "op": "Apply"}]
    return [
        obj("Ask", [{"type": "ActiveSwitch", "show": [base + "Question", base + "Yes"]}]),
        obj("Unask", [{"type": "ActiveSwitch", "hide": [base + "Question", base + "Yes"]}]),
        button("Restart", "GetIDToGO", 0, extra=ask),
        button("Home", "GetIDToGO", 1, extra=ask),
        text("Question", active=False),
        button("Yes", "SureToWantToGo", active=False),
    ]


def confirm_hidden(panel_name):
    """A binding that takes a panel's unanswered question away (the panel may come back later)."""
    return [{"target": "Canvas/%s/Unask" % panel_name, "component": "ActiveSwitch", "op": "Apply"}]


def hud():
    """The driver's read-outs: the goal with its arrow and distance, speed and gear, cash, fuel and passengers."""
    h = "Canvas/RigCanvas/Hud/"
    return obj("Hud", [{"type": "RectTransform"},
                       {"type": "DriveHud", "SpeedText": h + "Speed/Value", "GearText": h + "Speed/Gear",
                        "StatusText": h + "Status/Label", "GoalText": h + "Goal/Label",
                        "StartEngineButton": "Canvas/RigCanvas/StartEngine"}], [
        panel("Goal", [text("Label")], active=True),
        panel("Speed", [text("Value", "0 km/h"), text("Gear", "N")], active=True),
        panel("Status", [text("Label")], active=True),
    ])


def canvas():
    c = obj("Canvas", [{"type": "Canvas"}, {"type": "RectTransform"}], [
        panel("RigCanvas", cabin_rig() + [
            button("Pause", "Pause"),
            button("StartEngine", "StartEngine", children=[text("Label", "Start engine")]),
            obj("Controllerbtns", [{"type": "RectTransform"}, {"type": "MobileControlScheme"}], [
                obj(n, [{"type": "RectTransform"}, {"type": "Image"}, {"type": "DrivingControl", "role": r}],
                    [text("Label", label)])
                for n, r, label in (("Throttle", "throttle", "GAS"), ("Brake", "brake", "BRAKE"),
                                    ("Left", "left", "\u2190"), ("Right", "right", "\u2192"))]),
            hud(),
        ], active=True),
        panel("TurnLeft", [text("Label", "Turn left ahead")]),
        panel("TurnRight", [text("Label", "Turn right ahead")]),
        obj("HitTextShow", [{"type": "RectTransform"}, {"type": "Animator", "states": ["hittxtanim"]}],
            [text("Label", "-10")], active=False),
        panel("StatementPanel", [text("ObjectiveText"), button("Ok", "StatementOk")]),
        panel("SkipPanel", [button("Skip", "SkipCutSceneAdCheck")]),
        panel("congratulatoinspanel", [text("Title", "Level Complete!")]),
        panel("CompletePanel", [
            text("Reward"),
            button("Next", "Next"),
            button("DoubleReward", "DoubleReward"),
            button("Home", "Home"),
        ]),
        # The same offer as the menu's, over the complete panel until the player rates or puts it off.
        rate_us_panel("Canvas/RateUSPanel", layout={"Title": (0, 200, 900, 80), "Star": (-300, 40, 120, 120),
                                                     "Now": (0, -130, 320, 90), "Later": (0, -240, 320, 80)},
                      card=(1000, 640)),
        panel("RewardPanel", [text("Title", "Reward doubled!")]),
        panel("PausePanel", [
            text("Title", "Paused"),
            button("Resume", "Resume", extra=confirm_hidden("PausePanel")),
        ] + confirmation("PausePanel")),
        panel("FailPanel", [
            text("Title", "Level Failed"),
            button("Respawn", "RespwanAdsCheck", extra=confirm_hidden("FailPanel")),
            button("Skip", "SkipLevel"),
        ] + confirmation("FailPanel")),
        panel("LoadingPanel", [text("Label", "Loading...")]),
        panel("AdLoading", [text("Label", "Loading ad... please wait")]),
        panel("adNotAvailable", [text("Label", "Ad not available right now. Please try again later.")]),
        panel("startEnginePanel", [
            text("Label", "Start the engine"),
            obj("Start", [{"type": "RectTransform"}, {"type": "Image"},
                          {"type": "ActiveSwitch", "hide": ["Canvas/startEnginePanel"]},
                          {"type": "Button", "onClick": [
                              {"target": "GameManager", "component": "GameManager", "op": "StartEngine"},
                              {"target": "Canvas/startEnginePanel/Start", "component": "ActiveSwitch", "op": "Apply"}]}],
                [text("Label", "Start")]),
        ]),
        panel("FadePanel"),
        panel("ResourcesLoadPanel", [text("Label", "Loading scenery...")]),
        panel("PutBackCard", [text("Label", "Off the road: back at the last checkpoint")]),
    ] + cabin_panels() + [
        panel("HitConterImage", [text("HitText", "0/3")]),
        panel("Gear", [button("Up", "GearUp", target="Canvas/RigCanvas/Hud", component="DriveHud",
                              children=[text("Label", "Gear \u2191")]),
                       button("Down", "GearDown", target="Canvas/RigCanvas/Hud", component="DriveHud",
                              children=[text("Label", "Gear \u2193")]),
                       button("TopView", "Toggle", target="PlayerCamera", component="OverheadView",
                              children=[text("Label", "View")])]),
        # The passengers' speech bubble, and the boarding badge whose first child counts the crowd.
        # The bubble is a dark card with light words, readable over sky and buildings alike.
        obj("HitSpeak", [{"type": "RectTransform", "anchoredPosition": [0, 260], "sizeDelta": [720, 130]},
                         {"type": "Image", "color": [0.07, 0.09, 0.13, 0.92]},
                         {"type": "Text", "text": "", "fontSize": 30, "color": [1, 0.96, 0.86, 1]}], active=False),
        panel("PassengerOnboardImg", [text("Crowd", "20+"), text("PassengerText", "0"),
                                      text("Caption", "Boarding")]),
    ])
    c["children"] = under_cards(c["children"])
    return c


def level_lists(prefix, count, child):
    return ["Levels/%s%d/%s" % (prefix, i, child) for i in range(count)]


def sound(name, clip, loop=False, play_on_awake=False, active=True, volume=1.0):
    return obj(name, [{"type": "AudioSource", "clip": clip, "loop": loop, "playOnAwake": play_on_awake,
                       "volume": volume}], active=active)


def ground_tiles(z_from, z_to):
    """The ground under every level as tiles of 400 m: wheel rays meet a huge single box less precisely."""
    tiles = []
    x = -LEVEL_SPACING / 2
    while x < LEVEL_SPACING * 10:
        z = z_from
        while z < z_to:
            tiles.append(obj("Ground%d" % len(tiles), [{"type": "BoxCollider", "size": [400, 1, 400],
                                                        "center": [0, -0.5, 0]}],
                             tag="Road", static=True, position=[x + 200, 0, z + 200]))
            z += 400.0
        x += 400.0
    return tiles


def clear_of_roads(car, paths, margin):
    """Whether a parked car (world space) keeps `margin` metres from every level's road centre line."""
    q = tuple(car["position"][i] for i in (0, 2))
    return all(distance_to_path(q, p) > margin for p in paths)


def scene(name, mode, content, looks=None):
    prefix = "City" if mode == "city" else "Offroad"
    descs = content[mode]
    buses = content["buses"]
    talk = content["talk"]
    traffic = []
    looks = [] if looks is None else looks
    levels = [route_level(prefix, i, mode, descs[i], i * LEVEL_SPACING, traffic, looks) for i in range(10)]
    # Parked cars stay off every level's road, since all of them stand in the scene at once.
    roads = [[(p[0] + i * LEVEL_SPACING, p[1]) for p in build_path(d["legs"])[0]] for i, d in enumerate(descs)]
    traffic = [c for c in traffic if clear_of_roads(c, roads, 6.0)]
    parking = [parking_level(i, d) for i, d in enumerate(content["parking"])] if mode == "city" else []
    gm = {
        "type": "GameManager",
        "Player": "Buses/Bus0",
        "Buses": ["Buses/Bus%d" % i for i in range(len(buses))],
        "PlayerCamera": "PlayerCamera",
        "CamProperties": "PlayerCamera",
        "light": "Light",
        "RigCanvas": "Canvas/RigCanvas",
        "CityEnv": "CityEnv",
        "ParkingEnv": "ParkingEnv",
        "LevelsCity": ["Levels/%s%d" % (prefix, i) for i in range(10)],
        "PlayerPos": level_lists(prefix, 10, "Start"),
        "FirstCheckpoint": level_lists(prefix, 10, "Checkpoint0"),
        "CityObjectives": [lv["objective"] for lv in descs],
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
        "BlackOutScreen": "Canvas/BlackOutScreen",
        "Listner": "Sounds/Listner",
        "FlySounds": "Sounds/FlySounds",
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
        "CityLevelsReward": [lv["reward"] for lv in content["city"]],
        "OffroadLevelsReward": [lv["reward"] for lv in content["offroad"]],
        "ParkingLevelsReward": [lv["reward"] for lv in content["parking"]],
        "BGSounds": ["Sounds/Ambience", "Sounds/Traffic"],
        "mainSound": "Sounds/Engine",
        "Audio1": "Radio/Station1",
        "Audio2": "Radio/Station2",
        "Audio3": "Radio/Station3",
        "SnowParticles": "Weather/Snow",
        "StormPartilces": "Weather/Storm",
        "Controllerbtns": "Canvas/RigCanvas/Controllerbtns",
        "terminalSound": "Sounds/Terminal",
        "trunLeftUI": "Canvas/TurnLeft",
        "trunRightUI": "Canvas/TurnRight",
        "trunLeftSound": "Sounds/TurnLeft",
        "trunRightSound": "Sounds/TurnRight",
        "hydrateParticle": "HydrantBurst",
        "BusDoorSound": "Sounds/BusDoor",
        "DestinationArrived": "Sounds/DestinationArrived",
        "HostessAnnouncemet": "Sounds/Hostess",
        "CheckPointSound": "Sounds/CheckPoint",
        "TrafficHit": "Sounds/TrafficHit",
        "PassengerScream": "Sounds/Scream",
        "TrafficCollision": ["Sounds/Crash0", "Sounds/Crash1", "Sounds/Crash2"],
        "HitTextShow": "Canvas/HitTextShow",
        "HitSpeak": "Canvas/HitSpeak",
        "SpeakText": talk["angryLines"],
        "PassengerTalk": [c[0] for c in talk["conversations"]],
        "Talk": [c[1] for c in talk["conversations"]],
        "PassengerOnboardImg": "Canvas/PassengerOnboardImg",
        "PassengerText": "Canvas/PassengerOnboardImg/PassengerText",
    }
    gm.update(cabin_fields(len(buses)))
    objects = [
        obj("GameManager", [gm]),
        obj("Light", [{"type": "Light", "lightType": "directional", "shadows": "soft"}], rotation=[50, -30, 0]),
        # The chase camera follows the bus; its lens shakes (a punch of its place under the camera) when stones
        # fall on the road.
        obj("PlayerCamera", [{"type": "AudioListener"},
                             {"type": "ChaseCamera", "target": "Buses/Bus0", "distance": 12, "height": 4.5},
                             # The parking levels' view from above, on the camera key and the gear panel's button.
                             {"type": "OverheadView"}],
            [obj("Lens", [{"type": "Camera", "farClipPlane": 1000},
                          # The street lights' poles (layer 7) drawn only so far, nearer on a small device.
                          {"type": "CameraCulling", "poles_high": 300, "poles_low": 120},
                          {"type": "TweenAnimation", "animationType": "punchPosition", "endValue": [0.5, 0.4, 0],
                           "duration": 0.8, "vibrato": 12}], tag="MainCamera")],
            tag="MainCamera", active=False),
        obj("CityEnv", children=ground_tiles(-200.0, 800.0), static=True, active=False),
        obj("ParkingEnv", children=ground_tiles(-800.0, -400.0), static=True, active=False),
        obj("Buses", children=[bus(i, b, content["max_passengers"]) for i, b in enumerate(buses)]),
        obj("Levels", children=levels),
        obj("ParkingLevels", children=parking),
        obj("Traffic", active=True, children=traffic or None), obj("TrafficScript", active=False),
        obj("Civillians"), obj("Map", children=[cutscenes.navigation_line()], active=False),
        obj("HydrantBurst", [{"type": "ParticleSystem", "looping": True}], position=[0, -50, 0]),
        obj("Sounds", children=[
            sound("Ambience", "ambience_%s" % mode, loop=True, play_on_awake=True, volume=0.3),
            sound("Traffic", "distant_traffic", loop=True, play_on_awake=True, volume=0.3),
            sound("Terminal", "terminal_ambience", loop=True, play_on_awake=True, active=False),
            sound("Engine", "engine_idle", loop=True, play_on_awake=True, active=False),
            sound("TurnLeft", "indicator_left", loop=True, play_on_awake=True, active=False),
            sound("TurnRight", "indicator_right", loop=True, play_on_awake=True, active=False),
            sound("BusDoor", "bus_door"),
            sound("DestinationArrived", "destination_arrived"),
            sound("Hostess", "hostess_announcement"),
            sound("CheckPoint", "checkpoint"),
            sound("TrafficHit", "traffic_hit"),
            sound("Scream", "passenger_scream"),
            sound("Crash0", "crash0"),
            sound("Crash1", "crash1"),
            sound("Crash2", "crash2"),
            sound("Horn0", "horn0", loop=True),
            sound("Horn1", "horn1", loop=True),
            sound("Horn2", "horn2", loop=True),
        ] + cutscenes.sounds()),
        obj("Radio", children=[obj("Station%d" % i, [{"type": "AudioSource", "clip": "radio%d" % i, "loop": True}],
                                   active=False) for i in (1, 2, 3)]),
        obj("Weather", [{"type": "WeatherSystem", "Day": "sky_day", "Rain": "sky_rain", "sunSet": "sky_sunset",
                         "snow": "sky_snow", "Daylight": "Light", "RainLight": "Weather/RainLight",
                         "sunSetLight": "Weather/SunsetLight", "SnowLight": "Weather/SnowLight",
                         "RainParticles": "Weather/Rain", "snowParticles": "Weather/Snow"}], children=[
            # Falling all round the camera wherever it goes.
            obj("Snow", [{"type": "ParticleSystem", "looping": True, "aroundViewer": True, "maxParticles": 2600,
                          "startSize": 0.11, "fallSpeed": 1.4, "areaSize": 30,
                          "startColor": [1, 1, 1, 0.95]}], active=False),
            obj("Storm", [{"type": "ParticleSystem", "looping": True, "aroundViewer": True, "maxParticles": 1400,
                           "startSize": 0.02, "stretch": 30, "fallSpeed": 16, "areaSize": 34,
                           "startColor": [0.75, 0.8, 0.9, 0.5]}], active=False),
            obj("Rain", [{"type": "ParticleSystem", "looping": True, "aroundViewer": True, "maxParticles": 900,
                          "startSize": 0.02, "stretch": 25, "fallSpeed": 12, "areaSize": 34,
                          "startColor": [0.75, 0.8, 0.9, 0.45]}], active=False),
            obj("RainLight", [{"type": "Light", "lightType": "directional", "color": [0.55, 0.6, 0.7, 1],
                               "intensity": 0.6}], active=False, rotation=[60, -30, 0]),
            obj("SunsetLight", [{"type": "Light", "lightType": "directional", "color": [1.0, 0.62, 0.38, 1],
                                 "intensity": 0.9}], active=False, rotation=[12, -60, 0]),
            obj("SnowLight", [{"type": "Light", "lightType": "directional", "color": [0.85, 0.9, 1.0, 1],
                               "intensity": 0.8}], active=False, rotation=[45, -30, 0])]),
        canvas(),
    ]
    objects[-1]["children"] += cutscenes.canvas_children()
    objects += environment(mode)
    return {"scene": name, "objects": objects}


OFFROAD_MATERIALS = ("Road", "Terrain", "Trees", "Tunnel", "Rock", "Park", "Outer", "Other", "Fence")


def environment(mode):
    """The scenery loader of the scene (its pack is built by tools/env_packs from content/scenery/), and off-road
    the texture sets of the nine scenery materials."""
    loader = "CityAssetBundleManager" if mode == "city" else "OffroadAssetBundleManager"
    objects = [obj("EnvironmentLoader", [{
        "type": loader, "templateName": "CityEnvironment" if mode == "city" else "OffroadEnvironment",
        "position": [0, 0, 0], "rotation": [0, 0, 0, 1], "resourcesLoadPanelM": "Canvas/ResourcesLoadPanel"}])]
    if mode == "offroad":
        sets = []
        for suffix in ("", "_snow"):
            sets.append({m + "Tex": "offroad/%s%s" % (m.lower(), suffix) for m in OFFROAD_MATERIALS})
        env = {"type": "OffroadEnvironments", "Env": sets, "DirectionalLight": "Light"}
        env.update({m: "offroad/" + m for m in OFFROAD_MATERIALS})
        objects.append(obj("OffroadEnvironments", [env]))
    return objects


def rounded(v):
    """Millimetres are plenty, and keep the files small."""
    if isinstance(v, float):
        r = round(v, 3)
        return int(r) if r == int(r) else r
    if isinstance(v, list):
        return [rounded(x) for x in v]
    if isinstance(v, dict):
        return {k: rounded(x) for k, x in v.items()}
    return v


ANCHORS = {
    "center": ([0.5, 0.5], [0.5, 0.5]), "top": ([0.5, 1], [0.5, 1]), "bottom": ([0.5, 0], [0.5, 0]),
    "left": ([0, 0.5], [0, 0.5]), "right": ([1, 0.5], [1, 0.5]), "top-left": ([0, 1], [0, 1]),
    "top-right": ([1, 1], [1, 1]), "bottom-left": ([0, 0], [0, 0]), "bottom-right": ([1, 0], [1, 0]),
    "stretch": ([0, 0], [1, 1]),
}


def apply_layout(data):
    """Places the canvas's widgets as content/ui/mission_layout.json says: anchors, sizes, card colours, text sizes."""
    with open(os.path.join(ROOT, "content", "ui", "mission_layout.json"), encoding="utf-8") as f:
        layout = json.load(f)
    objects = {}

    def walk(o, path):
        here = path + "/" + o["name"] if path else o["name"]
        objects[here] = o
        for ch in o.get("children", []):
            walk(ch, here)
    for o in data["objects"]:
        walk(o, "")

    def component(o, kind):
        for c in o.get("components", []):
            if c["type"] == kind:
                return c
        return None

    def place(path, spec):
        o = objects.get(path)
        if o is None:
            # The canvas moves on faster than its layout: a widget that is gone is only named.
            print("make_mission_scenes: content/ui/mission_layout.json places %s, which the scene has no more" % path,
                  file=sys.stderr)
            return
        rt = component(o, "RectTransform")
        if rt is None:
            rt = {"type": "RectTransform"}
            o.setdefault("components", []).insert(0, rt)
        lo, hi = ANCHORS[spec.get("anchor", "center")]
        stretch = spec.get("anchor") == "stretch"
        rt.clear()
        rt.update({"type": "RectTransform", "anchorMin": lo, "anchorMax": hi,
                   "anchoredPosition": [0, 0] if stretch else spec.get("at", [0, 0]),
                   "sizeDelta": [0, 0] if stretch else spec.get("size", [100, 100])})
        graphic = component(o, "Image") or component(o, "Text")
        if "color" in spec and graphic is not None:
            graphic["color"] = spec["color"]
        if "fontSize" in spec and component(o, "Text") is not None:
            component(o, "Text")["fontSize"] = spec["fontSize"]

    # Panels whose own button closes them in the scene (the game only reacts to the press).
    for path, closed in layout.get("closes", {}).items():
        o = objects.get(path)
        if o is None or closed not in objects:
            raise ContentError("content/ui/mission_layout.json: cannot close %s with %s" % (closed, path))
        o["components"].append({"type": "ActiveSwitch", "hide": [closed]})
        component(o, "Button")["onClick"].append({"target": path, "component": "ActiveSwitch", "op": "Apply"})
    for path, size in layout["cards"].items():
        place(path, {"size": size, "color": layout["cardColor"]})
    for path, spec in layout["widgets"].items():
        place(path, spec)
    # Words readable at any window size: every text of the canvas at least the layout's size, the labels of
    # buttons spread over their button.
    for path, o in objects.items():
        if not path.startswith("Canvas/"):
            continue
        t = component(o, "Text")
        if t is not None and "fontSize" not in t:
            t["fontSize"] = layout["textSize"]
        image = component(o, "Image")
        if image is not None and "color" not in image:
            if component(o, "Button") is not None:
                image["color"] = layout["buttonColor"]
            elif component(o, "DrivingControl") is not None:
                image["color"] = layout["pedalColors"][component(o, "DrivingControl")["role"]]
        if o["name"] in ("Label", "Icon") and path not in layout["widgets"] and component(o, "RectTransform"):
            rt = component(o, "RectTransform")
            rt.clear()
            rt.update({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    return data


def compact(data):
    text = json.dumps(rounded(data), indent=1)
    # Vectors and other short lists of numbers on one line each.
    text = re.sub(r"\[\s*(-?[\d.e+-]+(?:,\s*-?[\d.e+-]+)*)\s*\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    return text + "\n"


def scene_texts(name, mode, content):
    """The scene file and the scenery description of one mission scene."""
    looks = []
    scene_json = compact(apply_layout(scene(name, mode, content, looks)))
    return scene_json, compact({"mode": mode, "levels": looks})


SCENERY = os.path.join(ROOT, "content", "scenery")
SCENE_MODES = (("GamePlay", "city"), ("OffroadGameplay", "offroad"))


def main():
    args = parse_out_or_check("Writes the mission scenes from content/levels/.")
    try:
        content = load_content()
    except ContentError as e:
        print("make_mission_scenes: %s" % e, file=sys.stderr)
        return 2
    out = args.check or args.out
    writer = SceneWriter(ROOT, args.check)
    for name, mode in SCENE_MODES:
        scene_json, scenery_json = scene_texts(name, mode, content)
        for folder, file, text in ((SCENES, name + ".json", scene_json), (SCENERY, mode + ".json", scenery_json)):
            where = os.path.join(out, os.path.basename(folder)) if out else folder
            os.makedirs(where, exist_ok=True)
            writer.write(os.path.join(where, file), text, os.path.join(folder, file))
    return writer.finish("content/levels/", "tools/make_mission_scenes.py")


if __name__ == "__main__":
    sys.exit(main())
