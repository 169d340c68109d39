#!/usr/bin/env python3
"""Makes the farm's low-poly models: assets/models/<name>.gltf and <name>.bin.

    python3 tools/make_models.py [OUT_DIR]     (default: assets/models beside this script)

Plain python3, nothing else. Every model is built from a few solids (boxes, tapered blocks,
cylinders, cones, rough spheres) in the object's own frame of the scenes: metres, +Y up,
+Z forward, +X to the vehicle's right. glTF keeps +X to the left, so the writer mirrors x
(and the triangles' order with it); the game's loader mirrors back. Flat shading: every
face has its own vertices.

A primitive whose material is named "paint" takes the colour of the renderer's material in
the scene, so the game's material switches (a sprayed stalk, a ploughed patch) show on the
model; every other material keeps its own colour. Nodes the player animates are named
wheel* (rolls with the ground speed), steer* (turns with the steering), reel* (turns while
the vehicle works), pipe* (swings out while the vehicle unloads) and sway* (bends in the
wind, the more the higher above the model's foot): see docs/scene-format.md.
"""
import json
import math
import os
import struct
import sys

PALETTE = {
    "paint": (1, 1, 1, 1),
    "tyre": (0.09, 0.09, 0.09, 1),
    "rim": (0.85, 0.75, 0.2, 1),
    "rim_grey": (0.6, 0.62, 0.64, 1),
    "steel": (0.55, 0.58, 0.62, 1),
    "dark": (0.2, 0.21, 0.23, 1),
    "glass": (0.32, 0.45, 0.55, 1),
    "light": (1.0, 0.95, 0.7, 1),
    "red": (0.72, 0.16, 0.12, 1),
    "wood": (0.55, 0.38, 0.22, 1),
    "wood_dark": (0.38, 0.25, 0.14, 1),
    "roof": (0.42, 0.2, 0.16, 1),
    "roof_grey": (0.45, 0.47, 0.5, 1),
    "white": (0.93, 0.92, 0.88, 1),
    "cream": (0.9, 0.85, 0.7, 1),
    "black": (0.08, 0.08, 0.08, 1),
    "pink": (0.9, 0.65, 0.6, 1),
    "leaf": (0.22, 0.45, 0.18, 1),
    "leaf_dark": (0.16, 0.36, 0.15, 1),
    "bark": (0.36, 0.25, 0.16, 1),
    "straw": (0.9, 0.8, 0.45, 1),
    "stubble": (0.82, 0.72, 0.42, 1),
    "stubble_ground": (0.6, 0.52, 0.3, 1),
    "grain": (0.88, 0.7, 0.3, 1),
    "sack": (0.82, 0.74, 0.56, 1),
    "soil_dark": (0.3, 0.2, 0.12, 1),
    "soil": (0.45, 0.32, 0.2, 1),
    "sprout": (0.35, 0.62, 0.22, 1),
    "gravel": (0.6, 0.55, 0.45, 1),
    "blue": (0.2, 0.35, 0.65, 1),
    "water": (0.25, 0.45, 0.7, 1),
    "paint_beam": (1.0, 1.0, 1.0, 0.35),
    "arrow_rim": (1.0, 0.58, 0.12, 1),
    "arrow_under": (0.75, 0.42, 0.1, 1),
    "paint_curtain": (1.0, 1.0, 1.0, 0.18),
}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1 / length) if length > 1e-12 else (0, 1, 0)


class Mesh:
    """Triangles grouped by material, flat shaded."""

    def __init__(self):
        self.prims = {}

    def _prim(self, mat):
        return self.prims.setdefault(mat, ([], [], []))

    def poly(self, pts, mat, outward=None):
        """A convex polygon; `outward` is a point inside the solid (the face turns away from it)."""
        n = norm(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])))
        if outward is not None and dot(n, sub(pts[0], outward)) < 0:
            pts = list(reversed(pts))
            n = mul(n, -1)
        pos, nrm, idx = self._prim(mat)
        base = len(pos)
        for p in pts:
            pos.append(p)
            nrm.append(n)
        for k in range(1, len(pts) - 1):
            idx.extend((base, base + k, base + k + 1))

    def hexa(self, c, mat, bottom=True):
        """A solid of eight corners: bottom (-x-z, +x-z, +x+z, -x+z), then the top in the same order.
        Without `bottom` its underside (never seen on the ground) is left out."""
        centre = mul(
            (sum(p[0] for p in c), sum(p[1] for p in c), sum(p[2] for p in c)), 1 / 8)
        faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
        for f in faces if bottom else faces[1:]:
            self.poly([c[i] for i in f], mat, centre)

    def box(self, centre, size, mat, top_scale=(1, 1), top_shift=(0, 0), bottom=True):
        """A box; top_scale narrows the top face (x, z), top_shift moves it."""
        x, y, z = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        tx, tz = hx * top_scale[0], hz * top_scale[1]
        sx, sz = top_shift
        lower = [(x - hx, y - hy, z - hz), (x + hx, y - hy, z - hz), (x + hx, y - hy, z + hz), (x - hx, y - hy, z + hz)]
        top = [(x - tx + sx, y + hy, z - tz + sz), (x + tx + sx, y + hy, z - tz + sz),
               (x + tx + sx, y + hy, z + tz + sz), (x - tx + sx, y + hy, z + tz + sz)]
        self.hexa(lower + top, mat, bottom)

    def cylinder(self, centre, radius, length, axis, mat, seg=12, radius2=None, cap_mat=None, caps=True):
        """A cylinder (or a cone frustum with radius2) along axis 'x', 'y' or 'z', centred."""
        r2 = radius if radius2 is None else radius2
        ring_a, ring_b = [], []
        for k in range(seg):
            a = 2 * math.pi * (k + 0.5) / seg
            u, v = math.cos(a), math.sin(a)
            ring_a.append(self._axis_point(centre, axis, -length / 2, u * radius, v * radius))
            ring_b.append(self._axis_point(centre, axis, length / 2, u * r2, v * r2))
        for k in range(seg):
            j = (k + 1) % seg
            quad = [ring_a[k], ring_a[j], ring_b[j], ring_b[k]]
            if r2 < 1e-6:
                quad = [ring_a[k], ring_a[j], ring_b[k]]
            self.poly(quad, mat, centre)
        if caps:
            self.poly(list(ring_a), cap_mat or mat, centre)
            if r2 > 1e-6:
                self.poly(list(ring_b), cap_mat or mat, centre)

    @staticmethod
    def _axis_point(c, axis, along, u, v):
        if axis == "x":
            return (c[0] + along, c[1] + u, c[2] + v)
        if axis == "y":
            return (c[0] + u, c[1] + along, c[2] + v)
        return (c[0] + u, c[1] + v, c[2] + along)

    def blob(self, centre, radii, mat, stacks=4, slices=7, squash=0.0):
        """A rough faceted sphere (tree crowns, stones, the grain heap)."""
        rings = []
        for i in range(stacks + 1):
            phi = math.pi * i / stacks
            ring = []
            for k in range(slices):
                th = 2 * math.pi * (k + 0.5 * (i % 2)) / slices
                wobble = 1 + squash * math.sin(3 * th + i)
                ring.append((centre[0] + radii[0] * math.sin(phi) * math.cos(th) * wobble,
                             centre[1] + radii[1] * math.cos(phi),
                             centre[2] + radii[2] * math.sin(phi) * math.sin(th) * wobble))
            rings.append(ring)
        for i in range(stacks):
            for k in range(slices):
                j = (k + 1) % slices
                a, b, c, d = rings[i][k], rings[i][j], rings[i + 1][j], rings[i + 1][k]
                if i == 0:
                    self.poly([a, c, d], mat, centre)
                elif i == stacks - 1:
                    self.poly([a, b, c], mat, centre)
                else:
                    self.poly([a, b, c], mat, centre)
                    self.poly([a, c, d], mat, centre)


class Node:
    def __init__(self, name, mesh=None, translation=(0, 0, 0), rotation=None, children=()):
        self.name, self.mesh, self.translation, self.rotation = name, mesh, translation, rotation
        self.children = list(children)


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def write_model(out_dir, name, roots):
    """Writes name.gltf and name.bin, mirroring x from the scenes' frame to glTF's."""
    nodes, meshes, materials, mat_index = [], [], [], {}
    blob = bytearray()
    views, accessors = [], []

    def view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    def material(mat):
        if mat not in mat_index:
            r, g, b, a = PALETTE[mat]
            m = {"name": mat, "pbrMetallicRoughness": {"baseColorFactor": [r, g, b, a], "metallicFactor": 0,
                                                       "roughnessFactor": 1}}
            if a < 1:
                m["alphaMode"] = "BLEND"
            mat_index[mat] = len(materials)
            materials.append(m)
        return mat_index[mat]

    def add_mesh(mesh, label):
        prims = []
        for mat, (pos, nrm, idx) in sorted(mesh.prims.items()):
            p = [(-x, y, z) for (x, y, z) in pos]
            n = [(-x, y, z) for (x, y, z) in nrm]
            tris = [(idx[k], idx[k + 2], idx[k + 1]) for k in range(0, len(idx), 3)]
            pv = view(b"".join(struct.pack("<3f", *v) for v in p), 34962)
            nv = view(b"".join(struct.pack("<3f", *v) for v in n), 34962)
            big = len(p) > 65535
            iv = view(b"".join(struct.pack("<3I" if big else "<3H", *t) for t in tris), 34963)
            lo = [min(v[i] for v in p) for i in range(3)]
            hi = [max(v[i] for v in p) for i in range(3)]
            accessors.append({"bufferView": pv, "componentType": 5126, "count": len(p), "type": "VEC3",
                              "min": lo, "max": hi})
            accessors.append({"bufferView": nv, "componentType": 5126, "count": len(n), "type": "VEC3"})
            accessors.append({"bufferView": iv, "componentType": 5125 if big else 5123, "count": len(tris) * 3,
                              "type": "SCALAR"})
            a = len(accessors)
            prims.append({"attributes": {"POSITION": a - 3, "NORMAL": a - 2}, "indices": a - 1,
                          "material": material(mat), "mode": 4})
        meshes.append({"name": label, "primitives": prims})
        return len(meshes) - 1

    def add_node(node):
        entry = {"name": node.name}
        index = len(nodes)
        nodes.append(entry)
        if node.mesh is not None and node.mesh.prims:
            entry["mesh"] = add_mesh(node.mesh, node.name)
        if any(node.translation):
            t = node.translation
            entry["translation"] = [-t[0], t[1], t[2]]
        if node.rotation:
            q = node.rotation
            entry["rotation"] = [q[0], -q[1], -q[2], q[3]]
        if node.children:
            entry["children"] = [add_node(c) for c in node.children]
        return index

    scene_nodes = [add_node(r) for r in roots]
    doc = {
        "asset": {"version": "2.0", "generator": "haybrook tools/make_models.py"},
        "scene": 0,
        "scenes": [{"name": name, "nodes": scene_nodes}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"uri": name + ".bin", "byteLength": len(blob)}],
    }
    with open(os.path.join(out_dir, name + ".bin"), "wb") as f:
        f.write(blob)
    with open(os.path.join(out_dir, name + ".gltf"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


# ---- wheels ---------------------------------------------------------------------------------


def tyre(radius, width, rim="rim", lugs=14):
    """A tyre with tread lugs and a hub, its axle along x, centred."""
    m = Mesh()
    m.cylinder((0, 0, 0), radius * 0.93, width, "x", "tyre", seg=lugs)
    for k in range(lugs):
        a = 2 * math.pi * k / lugs
        # A lug across the tread: a small block turned with the tyre.
        hw, ht, hl = width * 0.48, radius * 0.06, radius * 0.12
        pts = []
        for sx in (-hw, hw):
            for (dr, dt) in ((-ht, -hl), (-ht, hl), (ht, hl), (ht, -hl)):
                r = radius * 0.95 + dr
                ang = a + dt / radius
                pts.append((sx, math.cos(ang) * r, math.sin(ang) * r))
        m.hexa([pts[0], pts[1], pts[5], pts[4], pts[3], pts[2], pts[6], pts[7]], "tyre")
    for side in (-1, 1):
        m.cylinder((side * width * 0.5, 0, 0), radius * 0.55, 0.04, "x", rim, seg=10)
        m.cylinder((side * width * 0.53, 0, 0), radius * 0.18, 0.06, "x", "dark", seg=8)
    return m


def wheel_nodes(prefix, x, y, z, radius, width, steer=False, rim="rim", lugs=14):
    wheel = Node("wheel_" + prefix, tyre(radius, width, rim, lugs))
    if steer:
        return Node("steer_" + prefix, None, (x, y, z), children=[wheel])
    wheel.translation = (x, y, z)
    return wheel


# ---- vehicles -------------------------------------------------------------------------------


def tractor(big=False):
    """The small tractor (big rear wheels, small steering front wheels) or the big one (four
    equal twin wheels). Ground at y = 0, facing +z."""
    body = Mesh()
    k = 1.25 if big else 1.0
    rear_r, front_r = (0.85, 0.8) if big else (0.68, 0.42)
    # Chassis and bonnet, the bonnet sloping down to the grille.
    body.box((0, 0.75 * k, 0.1), (0.9 * k, 0.35 * k, 3.2 * k), "dark")
    body.box((0, 1.15 * k, 0.75 * k), (1.05 * k, 0.65 * k, 2.0 * k), "paint", top_scale=(0.9, 0.97),
             top_shift=(0, -0.03))
    body.box((0, 1.0 * k, 1.78 * k), (0.98 * k, 0.5 * k, 0.08), "dark")  # grille
    for sx in (-0.32, 0.32):
        body.box((sx * k, 1.1 * k, 1.8 * k), (0.18, 0.12, 0.06), "light")
    # Exhaust beside the bonnet, a stack with a dark tip.
    body.cylinder((0.38 * k, 1.85 * k, 1.05 * k), 0.06 * k, 0.9 * k, "y", "steel", seg=8)
    body.cylinder((0.38 * k, 2.35 * k, 1.05 * k), 0.07 * k, 0.12, "y", "dark", seg=8)
    # Cab: floor, four pillars, roof, windows all round.
    cz, cw, cl, ch, cb = -0.55 * k, 1.35 * k, 1.5 * k, 1.3 * k, 1.1 * k
    body.box((0, cb, cz), (cw + 0.1, 0.15, cl + 0.1), "paint")
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((sx * cw / 2, cb + ch / 2, cz + sz * cl / 2), (0.09, ch, 0.09), "dark")
    body.box((0, cb + ch + 0.06, cz), (cw + 0.25, 0.14, cl + 0.3), "paint")
    body.box((0, cb + ch * 0.55, cz + cl / 2), (cw - 0.05, ch * 0.78, 0.04), "glass")
    # The back: a painted lower panel under the rear window, the rear housing below the cab.
    body.box((0, cb + ch * 0.25, cz - cl / 2), (cw - 0.05, ch * 0.5, 0.06), "paint")
    body.box((0, cb + ch * 0.72, cz - cl / 2), (cw - 0.05, ch * 0.42, 0.04), "glass")
    body.box((0, cb - 0.3, cz - cl / 2 + 0.2), (cw * 0.8, 0.6, 0.5), "paint")
    for sx in (-1, 1):
        body.box((sx * cw / 2, cb + ch * 0.55, cz), (0.04, ch * 0.78, cl - 0.05), "glass")
    # Seat and steering column seen through the glass.
    body.box((0, cb + 0.35, cz - 0.25), (0.5, 0.5, 0.4), "dark")
    # Mudguards over the rear wheels, the hitch at the back.
    rz = -0.6 * k
    for sx in (-1, 1):
        x = sx * (cw / 2 + 0.25 * k)
        body.box((x, rear_r * 2 + 0.02, rz), (0.55 * k, 0.08, rear_r * 1.5), "paint")
    body.box((0, 0.55, -1.75 * k), (0.5, 0.2, 0.35), "dark")
    wheels = []
    track = 0.95 * k
    if big:
        for side, sx in (("left", -1), ("right", 1)):
            wheels.append(wheel_nodes("front_" + side, sx * 1.05 * k, front_r, 1.1 * k, front_r, 0.55, True,
                                      "rim_grey", 16))
            wheels.append(wheel_nodes("rear_" + side, sx * 1.05 * k, rear_r, -0.9 * k, rear_r, 0.6, False,
                                      "rim_grey", 16))
    else:
        for side, sx in (("left", -1), ("right", 1)):
            wheels.append(wheel_nodes("front_" + side, sx * track * 0.82, front_r, 1.25, front_r, 0.3, True))
            wheels.append(wheel_nodes("rear_" + side, sx * (track + 0.08), rear_r, -0.6, rear_r, 0.5, False))
    return [Node("tractor_big" if big else "tractor", body, children=wheels)]


def combine():
    """The combine's body: a long body, a high glazed cab at the front, the grain tank, four
    wheels (big drive wheels at the front, small steering ones at the back). The header, the
    reel and the unloading spout are objects of their own that the game moves."""
    body = Mesh()
    body.box((0, 1.75, -0.5), (2.4, 1.9, 4.6), "paint", top_scale=(0.95, 0.92))
    body.box((0, 2.85, -1.2), (2.2, 0.35, 2.8), "paint")  # grain tank lid
    body.box((0, 2.95, -1.2), (1.9, 0.06, 2.4), "dark")
    for sx in (-1, 1):
        body.box((sx * 1.21, 1.6, -0.5), (0.02, 0.2, 4.0), "white")
    # Cab high at the front.
    body.box((0, 2.75, 1.25), (1.7, 0.1, 1.3), "dark")
    body.box((0, 3.3, 1.3), (1.6, 1.0, 1.2), "glass")
    body.box((0, 3.86, 1.3), (1.85, 0.12, 1.45), "paint")
    for sx in (-1, 1):
        for sz in (-1, 1):
            body.box((sx * 0.8, 3.3, 1.3 + sz * 0.6), (0.07, 1.0, 0.07), "dark")
    body.box((0, 3.0, 1.1), (0.45, 0.45, 0.4), "dark")
    body.cylinder((0.8, 3.3, -2.3), 0.08, 1.0, "y", "steel", seg=8)
    # The feeder from the body down to the header.
    body.box((0, 0.95, 2.2), (1.3, 0.6, 1.0), "dark", top_shift=(0, 0.1))
    body.box((0, 0.5, -2.8), (1.6, 0.6, 0.3), "dark")
    wheels = [
        wheel_nodes("front_left", -1.35, 0.85, 1.0, 0.85, 0.6, False, "rim", 16),
        wheel_nodes("front_right", 1.35, 0.85, 1.0, 0.85, 0.6, False, "rim", 16),
        wheel_nodes("rear_left", -1.1, 0.5, -2.3, 0.5, 0.4, True, "rim", 12),
        wheel_nodes("rear_right", 1.1, 0.5, -2.3, 0.5, 0.4, True, "rim", 12),
    ]
    return [Node("combine", body, children=wheels)]


def header():
    """The combine's header: a wide low trough, end dividers, the auger inside."""
    m = Mesh()
    m.box((0, 0.12, 0.1), (6.6, 0.25, 1.3), "paint")
    m.box((0, 0.5, -0.55), (6.6, 0.7, 0.15), "paint")
    for sx in (-1, 1):
        m.box((sx * 3.25, 0.4, 0.1), (0.12, 0.75, 1.4), "paint", top_scale=(1, 0.5), top_shift=(0, -0.3))
        m.cylinder((sx * 3.25, 0.1, 0.95), 0.12, 0.45, "z", "steel", seg=6, radius2=0.0)
    m.cylinder((0, 0.35, -0.1), 0.18, 6.3, "x", "steel", seg=8)
    for k in range(30):
        m.box((-3.1 + k * 0.215, 0.02, 0.8), (0.06, 0.05, 0.3), "steel", top_scale=(0.4, 0.6))
    return [Node("header", m)]


def reel():
    """The reel: bats on spokes round a shaft. The object lies with its shaft along its own y
    (the scenes turn it across the header), so the turning node's x is the model's y."""
    m = Mesh()
    m.cylinder((0, 0, 0), 0.07, 6.2, "x", "steel", seg=6)
    for k in range(5):
        a = 2 * math.pi * k / 5
        y, z = math.cos(a) * 0.4, math.sin(a) * 0.4
        m.box((0, y, z), (6.0, 0.07, 0.1), "paint")
        for sx in (-2.8, 0, 2.8):
            for t in (0.33, 0.66):
                m.box((sx, y * t, z * t), (0.05, 0.06, 0.06), "steel")
    return [Node("reel", m, rotation=quat_axis((0, 0, 1), 90))]


def spout():
    """The unloading spout: a pipe along +z with a downturned end."""
    m = Mesh()
    m.cylinder((0, 0, 0), 0.18, 3.0, "z", "paint", seg=8)
    m.cylinder((0, -0.2, 1.45), 0.17, 0.4, "y", "paint", seg=8)
    m.box((0, 0.2, -1.2), (0.3, 0.2, 0.4), "dark")
    return [Node("spout", m)]


def trailer():
    """The lorry: a flat-bed trailer with slatted sides, a drawbar to the front, two wheels."""
    m = Mesh()
    m.box((0, 0.75, 0), (2.4, 0.15, 5.0), "paint")
    for sx in (-1, 1):
        m.box((sx * 1.17, 1.05, 0), (0.06, 0.45, 5.0), "paint")
        for z in (-2.3, -0.8, 0.8, 2.3):
            m.box((sx * 1.2, 1.0, z), (0.08, 0.55, 0.1), "wood_dark")
    m.box((0, 1.05, -2.47), (2.4, 0.45, 0.06), "paint")
    m.box((0, 1.05, 2.47), (2.4, 0.45, 0.06), "paint")
    m.box((0, 0.55, 3.0), (0.15, 0.12, 1.6), "dark")
    m.box((0, 0.55, 0), (0.3, 0.2, 4.6), "dark")
    wheels = [wheel_nodes("left", -1.0, 0.45, -0.6, 0.45, 0.35, False, "rim_grey", 12),
              wheel_nodes("right", 1.0, 0.45, -0.6, 0.45, 0.35, False, "rim_grey", 12)]
    return [Node("trailer", m, children=wheels)]


def implement_frame(m, width, depth, height):
    """A toolbar across the back of the tractor with the three-point mast in the middle."""
    m.box((0, height, 0), (width, 0.14, 0.14), "paint")
    m.box((0, height + 0.35, 0.1), (0.14, 0.7, 0.14), "paint", top_scale=(1, 1), top_shift=(0, 0.25))
    m.box((0, height + 0.15, 0.35), (0.6, 0.08, 0.6), "dark")


def cultivator():
    m = Mesh()
    implement_frame(m, 6.4, 1.2, 0.75)
    m.box((0, 0.6, -0.3), (6.4, 0.1, 0.1), "paint")
    for k in range(13):
        x = -3.0 + k * 0.5
        z = 0.0 if k % 2 == 0 else -0.3
        m.box((x, 0.45, z), (0.06, 0.6, 0.08), "steel", top_scale=(1, 1), top_shift=(0, 0.12))
        m.box((x, 0.12, z + 0.12), (0.14, 0.06, 0.3), "steel", top_scale=(0.4, 0.5))
    return [Node("cultivator", m)]


def seed_line_implement():
    """Disc markers drawing seed lines: a bar with a row of discs."""
    m = Mesh()
    implement_frame(m, 6.4, 1.0, 0.8)
    for k in range(9):
        x = -3.0 + k * 0.75
        m.box((x, 0.55, -0.1), (0.05, 0.5, 0.06), "steel")
        m.cylinder((x, 0.3, -0.2), 0.28, 0.05, "x", "steel", seg=10)
    m.box((0, 0.95, -0.35), (6.4, 0.3, 0.3), "paint")
    return [Node("seed_line", m)]


def seed_drill():
    """A seed drill: a long hopper on a frame, coulters and a packer roller behind."""
    m = Mesh()
    implement_frame(m, 6.4, 1.4, 0.55)
    m.box((0, 1.05, -0.2), (6.2, 0.7, 1.0), "paint", top_scale=(1.0, 1.25))
    m.box((0, 1.45, -0.2), (6.3, 0.08, 1.3), "dark")
    for k in range(16):
        x = -3.0 + k * 0.4
        m.box((x, 0.35, 0.2), (0.05, 0.55, 0.06), "steel")
    m.cylinder((0, 0.25, -0.75), 0.25, 6.2, "x", "dark", seg=10)
    return [Node("seed_drill", m)]


def tank(kind):
    """A sprayer tank on a small frame; the boom is its own object in the scenes."""
    m = Mesh()
    m.box((0, 0.25, 0), (1.5, 0.12, 2.2), "dark")
    m.cylinder((0, 1.1, 0), 0.78, 2.0, "z", "paint", seg=14)
    m.cylinder((0, 1.95, 0.3), 0.22, 0.12, "y", "dark", seg=8)
    m.box((0, 0.9, 1.15), (0.5, 0.5, 0.25), "steel")
    for sx in (-1, 1):
        m.box((sx * 0.55, 0.55, 0), (0.1, 0.5, 1.8), "dark")
    if kind == "pest":
        m.box((0, 1.1, -1.05), (1.0, 0.18, 0.05), "black")  # hazard band
    return [Node(kind + "_tank", m)]


def boom():
    m = Mesh()
    m.box((0, 0, 0), (8.0, 0.1, 0.1), "steel")
    m.box((0, 0.15, 0), (8.0, 0.05, 0.05), "steel")
    for k in range(17):
        x = -4.0 + k * 0.5
        m.box((x, 0.07, 0), (0.03, 0.2, 0.03), "steel")
        m.cylinder((x, -0.1, 0), 0.04, 0.1, "y", "dark", seg=6, radius2=0.02)
    return [Node("boom", m)]


def cutter():
    """The front cutter: a wide low bar with knife guards, a reel-less header for the tractor."""
    m = Mesh()
    m.box((0, 0.3, 0), (6.6, 0.2, 1.1), "paint")
    m.box((0, 0.65, -0.5), (6.6, 0.6, 0.1), "paint")
    for sx in (-1, 1):
        m.box((sx * 3.25, 0.55, 0), (0.1, 0.6, 1.2), "paint", top_scale=(1, 0.5), top_shift=(0, -0.3))
    for k in range(22):
        x = -3.15 + k * 0.3
        m.box((x, 0.22, 0.65), (0.08, 0.06, 0.35), "steel", top_scale=(0.4, 0.6))
    m.cylinder((0, 0.45, -0.1), 0.15, 6.4, "x", "steel", seg=8)
    m.box((0, 0.9, -0.6), (1.2, 0.4, 0.3), "dark")
    return [Node("cutter", m)]


# ---- guidance -------------------------------------------------------------------------------


def arrow():
    """The direction arrow: a fat block arrow pointing +z, bright on top with an orange rim,
    its tip raised so that its top faces the chase camera behind it."""
    m = Mesh()
    shaft_w, head_w, t = 0.42, 1.0, 0.3
    y0, y1 = -t / 2, t / 2
    outline = [(-shaft_w / 2, -0.5), (shaft_w / 2, -0.5), (shaft_w / 2, 0.02), (head_w / 2, 0.02), (0, 0.5),
               (-head_w / 2, 0.02), (-shaft_w / 2, 0.02)]
    # Top and bottom as convex pieces: the shaft and the head.
    shaft = [(-shaft_w / 2, -0.5), (shaft_w / 2, -0.5), (shaft_w / 2, 0.02), (-shaft_w / 2, 0.02)]
    head = [(head_w / 2, 0.02), (0, 0.5), (-head_w / 2, 0.02)]
    for piece in (shaft, head):
        m.poly([(x, y1, z) for x, z in piece], "paint", (0, -1, 0))
        m.poly([(x, y0, z) for x, z in piece], "arrow_under", (0, 1, 0))
    sides(m, outline, y0, y1)
    return [Node("arrow", m, rotation=quat_axis((1, 0, 0), -35))]


def sides(m, outline, y0, y1):
    """The side walls of a flat shape, each facing away from the outline's inside."""
    n = len(outline)
    area = sum(outline[k][0] * outline[(k + 1) % n][1] - outline[(k + 1) % n][0] * outline[k][1] for k in range(n))
    for k in range(n):
        (xa, za), (xb, zb) = outline[k], outline[(k + 1) % n]
        ex, ez = xb - xa, zb - za
        # Outward normal of the edge in x-z: for a counter-clockwise outline (area > 0) it is (ez, -ex).
        ox, oz = (ez, -ex) if area > 0 else (-ez, ex)
        mid = ((xa + xb) / 2 - ox, 0, (za + zb) / 2 - oz)
        m.poly([(xa, y0, za), (xb, y0, zb), (xb, y1, zb), (xa, y1, za)], "arrow_rim", mid)


def zone():
    """A ground square with a bright frame, corner posts and a light column that shows from
    afar; the square and the column take the zone's colour. One unit wide and deep."""
    m = Mesh()
    m.box((0, 0.01, 0), (1.0, 0.02, 1.0), "paint")
    e = 0.06
    for sx in (-1, 1):
        m.box((sx * (0.5 - e / 2), 0.03, 0), (e, 0.04, 1.0), "white")
        m.box((0, 0.03, sx * (0.5 - e / 2)), (1.0 - 2 * e, 0.04, e), "white")
        for sz in (-1, 1):
            m.box((sx * 0.47, 0.25, sz * 0.47), (0.05, 0.5, 0.05), "white")
    beam = Mesh()
    beam.cylinder((0, 1.6, 0), 0.42, 3.2, "y", "paint_beam", seg=16, radius2=0.3, caps=False)
    return [Node("zone", m), Node("zone_beam", beam)]


def beacon():
    """A checkpoint: a floating diamond over a tall slim light column and a ground ring."""
    m = Mesh()
    d = Mesh()
    d.cylinder((0, 5.2, 0), 0.5, 0.9, "y", "paint", seg=4, radius2=0.0, caps=True)
    d.cylinder((0, 4.3, 0), 0.0001, 0.9, "y", "paint", seg=4, radius2=0.5, caps=True)
    m.cylinder((0, 0.02, 0), 1.0, 0.04, "y", "paint", seg=16)
    m.cylinder((0, 0.05, 0), 0.75, 0.04, "y", "white", seg=16)
    beam = Mesh()
    beam.cylinder((0, 2.4, 0), 0.3, 4.8, "y", "paint_beam", seg=10, radius2=0.22, caps=False)
    return [Node("beacon", m), Node("beacon_diamond", d), Node("beacon_beam", beam)]


def pointer():
    """The arrow over an implement, its tip along +z (the scenes stand it on end so that +z
    points down at the implement): a square shaft and a four-sided head."""
    m = Mesh()
    m.box((0, 0, -0.25), (0.4, 0.4, 1.0), "paint")
    m.cylinder((0, 0, 0.5), 0.55, 0.5, "z", "paint", seg=4, radius2=0.0)
    return [Node("pointer", m)]


def gate():
    """A checkpoint gate six metres wide: two posts, a banner across the top with a light
    curtain under it to drive through, and light beams over the posts that show from afar."""
    m = Mesh()
    for sx in (-1, 1):
        m.box((sx * 2.85, 3.5, 0), (0.3, 7.0, 0.3), "paint")
        m.box((sx * 2.85, 0.15, 0), (0.6, 0.3, 0.6), "dark")
        for y in (1.5, 3.0, 4.5):
            m.box((sx * 2.85, y, 0), (0.32, 0.4, 0.32), "white")
    m.box((0, 6.6, 0), (6.0, 0.8, 0.25), "paint")
    for k in range(5):
        x = -2.0 + k
        m.poly([(x - 0.25, 6.3, 0.13), (x + 0.05, 6.6, 0.13), (x - 0.25, 6.9, 0.13), (x - 0.05, 6.6, 0.13)],
               "white", (x, 6.6, 0))
        m.poly([(x - 0.25, 6.3, -0.13), (x + 0.05, 6.6, -0.13), (x - 0.25, 6.9, -0.13), (x - 0.05, 6.6, -0.13)],
               "white", (x, 6.6, 0))
    glow = Mesh()
    glow.box((0, 3.1, 0), (5.4, 6.2, 0.04), "paint_curtain")
    for sx in (-1, 1):
        glow.cylinder((sx * 2.85, 9.5, 0), 0.25, 5.0, "y", "paint_beam", seg=8, radius2=0.12, caps=False)
    return [Node("gate", m), Node("gate_glow", glow)]


# ---- field and crop -------------------------------------------------------------------------


def patch(kind):
    """A field patch one unit across, a thin slab with its top at y = 0 and what is on it
    above: bare soil with clods, ploughed furrows, seed lines or seeded rows with sprouts.
    The soil takes the scene's colour."""
    m = Mesh()
    m.box((0, -0.02, 0), (1.0, 0.04, 1.0), "paint", bottom=False)
    rows = 6
    if kind == "soil":
        for (x, z) in ((-0.3, -0.25), (0.2, 0.3), (0.35, -0.2), (-0.15, 0.1), (0.05, -0.38), (-0.38, 0.36)):
            m.box((x, 0.012, z), (0.1, 0.024, 0.08), "soil", top_scale=(0.6, 0.6))
    elif kind == "furrows":
        for k in range(rows):
            z = -0.5 + (k + 0.5) / rows
            m.box((0, 0.045, z), (1.0, 0.09, 0.12), "paint", top_scale=(1, 0.3), bottom=False)
            m.box((0, 0.002, z + 0.083), (1.0, 0.004, 0.05), "soil_dark")
    elif kind == "lines":
        for k in range(rows):
            z = -0.5 + (k + 0.5) / rows
            m.box((0, 0.03, z), (0.98, 0.06, 0.1), "paint", top_scale=(1, 0.4), bottom=False)
            m.box((0, 0.062, z), (0.98, 0.006, 0.03), "cream")
    elif kind == "seeded":
        for k in range(rows):
            z = -0.5 + (k + 0.5) / rows
            m.box((0, 0.03, z), (0.98, 0.06, 0.1), "soil", top_scale=(1, 0.4), bottom=False)
            for j in range(6):
                x = -0.42 + j * 0.168
                m.cylinder((x, 0.1, z), 0.012, 0.1, "y", "paint", seg=3, radius2=0.045, caps=False)
    return [Node("patch_" + kind, m)]


def patch_left():
    """The mark over a patch still to work: a raised frame round the patch with corner posts
    and a pin floating over its middle, in the scene's colour, so that what is left reads from
    the chase camera and from across the field. One unit across, the pin's tip at 0.7."""
    m = Mesh()
    e = 0.07
    for sx in (-1, 1):
        m.box((sx * (0.5 - e / 2), 0.03, 0), (e, 0.06, 1.0), "paint")
        m.box((0, 0.03, sx * (0.5 - e / 2)), (1.0 - 2 * e, 0.06, e), "paint")
        for sz in (-1, 1):
            m.box((sx * 0.465, 0.1, sz * 0.465), (0.07, 0.2, 0.07), "paint")
    m.cylinder((0, 0.62, 0), 0.12, 0.16, "y", "paint", seg=4, radius2=0.0001, caps=True)
    m.cylinder((0, 0.46, 0), 0.0001, 0.16, "y", "paint", seg=4, radius2=0.12, caps=True)
    m.box((0, 0.22, 0), (0.02, 0.3, 0.02), "white")
    return [Node("patch_left", m)]


def wheat():
    """A tuft of wheat: five stalks with ears, in the scene's colour (the game's switches of a
    stalk's material show on it). One unit wide, one tall, the foot at the bottom. Few
    triangles: a field holds hundreds of tufts."""
    m = Mesh()
    spots = [(0, 0, 1.0), (0.3, 0.22, 0.92), (-0.3, 0.2, 0.95), (0.22, -0.3, 0.9), (-0.25, -0.28, 0.97)]
    for (x, z, h) in spots:
        top = (x * 1.15, h * 0.72, z * 1.15)
        m.cylinder(((x + top[0]) / 2, top[1] / 2, (z + top[2]) / 2), 0.03, top[1], "y", "paint", seg=3,
                   radius2=0.02, caps=False)
        m.cylinder((top[0], top[1] + 0.06, top[2]), 0.02, 0.12, "y", "paint", seg=3, radius2=0.1, caps=False)
        m.cylinder((top[0], top[1] + 0.24, top[2]), 0.1, 0.24, "y", "paint", seg=3, radius2=0.0, caps=False)
    # sway*: the player bends it in the wind, the more the higher (docs/scene-format.md).
    return [Node("sway_wheat", m)]


def stubble(cols, rows):
    """What a cut block of wheat leaves: dry straw-brown ground with short cut stubs where
    each tuft stood, `cols` by `rows` tufts a metre apart, in metres with the ground at
    y = 0. Laid under the standing wheat, it shows where stalks have been cut. Few triangles
    a tuft (the block is drawn whole, under the standing stalks too): three stubs or four,
    each a three-sided spike, and no underside."""
    m = Mesh()
    hx, hz = cols / 2, rows / 2
    m.poly([(-hx, 0.015, -hz), (-hx, 0.015, hz), (hx, 0.015, hz), (hx, 0.015, -hz)], "stubble_ground")
    spots = [(0.0, 0.0), (0.28, 0.2), (-0.26, 0.24), (0.2, -0.28), (-0.24, -0.22)]
    for i in range(cols):
        for j in range(rows):
            cx, cz = -hx + i + 0.5, -hz + j + 0.5
            # Where the tuft's stalks stood, jittered per tuft so the rows do not look printed.
            seed = (i * 7919 + j * 104729) % 997
            for k, (x, z) in enumerate(spots):
                if (seed + k) % 5 in (3, 4) and k != 0:
                    continue
                jx = ((seed * (k + 3)) % 13 - 6) * 0.012
                jz = ((seed * (k + 5)) % 11 - 5) * 0.012
                h = 0.1 + ((seed + 31 * k) % 7) * 0.012
                px, pz = cx + x + jx, cz + z + jz
                ring = []
                for s in range(3):
                    a = 2 * math.pi * (s + 0.25 * k) / 3
                    ring.append((px + math.cos(a) * 0.04, pz + math.sin(a) * 0.04))
                tip = (px, h, pz)
                for s in range(3):
                    (ax, az), (bx, bz) = ring[s], ring[(s + 1) % 3]
                    m.poly([(ax, 0.0, az), (bx, 0.0, bz), tip], "stubble", (px, h / 3, pz))
    return [Node("stubble", m)]


# ---- farm props and buildings ---------------------------------------------------------------


def cow():
    m = Mesh()
    m.box((0, 0.95, 0), (0.75, 0.65, 1.45), "white")
    for (x, z, s) in ((-0.2, 0.3, 0.35), (0.25, -0.35, 0.4), (0.3, 0.25, 0.25)):
        m.box((x + (0.2 if x > 0 else -0.2), 1.0, z), (0.4, 0.5, s), "black")
    m.box((0, 1.2, 0.95), (0.4, 0.42, 0.5), "white", top_scale=(0.9, 0.8))
    m.box((0, 1.05, 1.22), (0.34, 0.24, 0.12), "pink")
    for sx in (-1, 1):
        m.box((sx * 0.2, 1.45, 0.85), (0.06, 0.14, 0.06), "cream")
        m.box((sx * 0.27, 1.3, 0.82), (0.14, 0.08, 0.06), "black")
        for sz in (-1, 1):
            m.box((sx * 0.24, 0.32, sz * 0.5), (0.14, 0.64, 0.14), "white")
            m.box((sx * 0.24, 0.03, sz * 0.5), (0.15, 0.06, 0.15), "black")
    m.box((0, 0.95, -0.78), (0.06, 0.5, 0.06), "black", top_shift=(0, -0.05))
    return [Node("cow", m)]


def logs():
    """A load of logs lying lengthwise, three layers."""
    m = Mesh()
    r = 0.22
    for layer, count in enumerate((4, 3, 2)):
        for k in range(count):
            x = (k - (count - 1) / 2) * 2 * r
            m.cylinder((x, r + layer * r * 1.7, 0), r * (0.92 + 0.08 * ((k + layer) % 2)), 4.4, "z", "bark", seg=8,
                       cap_mat="wood")
    return [Node("logs", m)]


def bales():
    """Round bales of straw, two rows."""
    m = Mesh()
    for z in (-1.4, 0, 1.4):
        for x in (-0.5, 0.5):
            m.cylinder((x, 0.5, z), 0.5, 0.95, "x", "straw", seg=12, cap_mat="straw")
            m.cylinder((x, 0.5, z), 0.51, 0.1, "x", "wood", seg=12, caps=False)
    return [Node("bales", m)]


def bale():
    m = Mesh()
    m.cylinder((0, 0.5, 0), 0.5, 1.0, "x", "paint", seg=12)
    m.cylinder((0, 0.5, 0), 0.51, 0.1, "x", "wood", seg=12, caps=False)
    return [Node("bale", m)]


def grain_pile():
    m = Mesh()
    m.blob((0, 0.0, 0), (0.5, 1.0, 0.5), "paint", stacks=4, slices=9, squash=0.06)
    return [Node("grain_pile", m)]


def sacks():
    m = Mesh()
    for k, (x, z) in enumerate(((-0.5, -1.5), (0.5, -1.5), (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5),
                                (-0.5, 1.5), (0.5, 1.5))):
        m.box((x, 0.25, z), (0.85, 0.5, 0.9), "sack", top_scale=(0.8, 0.85))
        m.box((x, 0.53, z), (0.2, 0.08, 0.2), "sack")
    for k, (x, z) in enumerate(((0, -1.0), (0, 0.0), (0, 1.0))):
        m.box((x, 0.75, z), (0.85, 0.5, 0.9), "sack", top_scale=(0.8, 0.85))
    return [Node("sacks", m)]


def tree():
    m = Mesh()
    m.cylinder((0, 0.2, 0), 0.09, 0.4, "y", "bark", seg=7, radius2=0.07)
    m.blob((0, 0.55, 0), (0.5, 0.33, 0.5), "leaf", stacks=4, slices=8, squash=0.12)
    m.blob((0.12, 0.78, -0.05), (0.33, 0.22, 0.33), "leaf_dark", stacks=3, slices=7, squash=0.1)
    return [Node("tree", m)]


def barn():
    """A barn one unit cube: red walls, a pitched roof, big doors on +z."""
    m = Mesh()
    m.box((0, 0.35, 0), (1.0, 0.7, 1.0), "paint")
    m.hexa([(-0.55, 0.7, -0.52), (0.55, 0.7, -0.52), (0.55, 0.7, 0.52), (-0.55, 0.7, 0.52),
            (-0.02, 1.0, -0.52), (0.02, 1.0, -0.52), (0.02, 1.0, 0.52), (-0.02, 1.0, 0.52)], "roof")
    m.box((0, 0.27, 0.502), (0.42, 0.54, 0.01), "white")
    m.box((0, 0.27, 0.505), (0.36, 0.48, 0.01), "wood_dark")
    for sx in (-1, 1):
        m.box((sx * 0.32, 0.5, 0.502), (0.12, 0.1, 0.01), "white")
    m.poly([(-0.5, 0.7, 0.501), (0.5, 0.7, 0.501), (0.0, 0.98, 0.501)], "paint", (0, 0.8, 0))
    return [Node("barn", m)]


def shed(name, wall, roof):
    """A workshop or sawmill: walls, a shallow roof with eaves, a wide door, windows."""
    m = Mesh()
    m.box((0, 0.35, 0), (1.0, 0.7, 1.0), "paint")
    m.hexa([(-0.56, 0.7, -0.56), (0.56, 0.7, -0.56), (0.56, 0.7, 0.56), (-0.56, 0.7, 0.56),
            (-0.3, 0.9, -0.56), (0.3, 0.9, -0.56), (0.3, 0.9, 0.56), (-0.3, 0.9, 0.56)], roof)
    m.box((0, 0.3, 0.502), (0.5, 0.6, 0.01), "dark")
    for sx in (-1, 1):
        m.box((sx * 0.502, 0.45, 0), (0.01, 0.15, 0.5), "glass")
    if name == "sawmill":
        m.cylinder((0.3, 0.3, 0.65), 0.18, 0.02, "x", "steel", seg=12)
        m.box((0.3, 0.12, 0.65), (0.2, 0.24, 0.5), "wood")
        for k in range(3):
            m.cylinder((-0.3, 0.07 + k * 0.12, 0.7), 0.06, 0.5, "x", "bark", seg=6, cap_mat="wood")
    return [Node(name, m)]


def silo():
    m = Mesh()
    m.cylinder((0, 0.42, 0), 0.5, 0.84, "y", "paint", seg=16)
    for y in (0.2, 0.4, 0.6, 0.8):
        m.cylinder((0, y, 0), 0.505, 0.01, "y", "steel", seg=16, caps=False)
    m.cylinder((0, 0.92, 0), 0.52, 0.16, "y", "roof_grey", seg=16, radius2=0.08)
    m.box((0.5, 0.45, 0), (0.03, 0.9, 0.06), "dark")
    return [Node("silo", m)]


def thresher():
    """The threshing machine, long along x: a wooden body on four wheels, a roof, a feed
    table at one end, a straw chute at the other and a belt wheel on its side."""
    m = Mesh()
    m.box((0, 0.55, 0), (1.0, 0.55, 0.8), "paint")
    m.box((0, 0.86, 0), (1.04, 0.07, 0.86), "roof")
    m.box((0.12, 0.95, 0), (0.5, 0.12, 0.4), "wood_dark")
    m.box((-0.6, 0.62, 0), (0.25, 0.06, 0.5), "wood", top_scale=(1, 1))
    m.box((0.58, 0.75, 0), (0.2, 0.14, 0.3), "steel", top_shift=(0.08, 0))
    m.cylinder((0.2, 0.6, 0.42), 0.16, 0.03, "z", "dark", seg=12)
    for sx in (-0.35, 0.35):
        for sz in (-1, 1):
            m.cylinder((sx, 0.13, sz * 0.42), 0.13, 0.05, "z", "wood_dark", seg=10)
    return [Node("thresher", m)]


def square_bale():
    """A square bale of straw with two twine bands, lying along z."""
    m = Mesh()
    m.box((0, 0.5, 0), (1.0, 1.0, 1.0), "paint")
    for z in (-0.22, 0.22):
        m.box((0, 0.5, z), (1.02, 1.02, 0.04), "wood")
    return [Node("square_bale", m)]


def log_pile():
    """Logs stacked along x, three layers."""
    m = Mesh()
    r = 0.22
    for layer, count in enumerate((6, 5, 3)):
        for k in range(count):
            z = (k - (count - 1) / 2) * 2 * r
            m.cylinder((0, r + layer * r * 1.7, z), r * (0.9 + 0.1 * ((k + layer) % 2)), 5.6, "x", "bark", seg=8,
                       cap_mat="wood")
    return [Node("log_pile", m)]


def road():
    """A stretch of road one unit across, a thin slab with its top at y = 0 and two darker
    wheel tracks along its longer side."""
    m = Mesh()
    m.box((0, -0.02, 0), (1.0, 0.04, 1.0), "paint")
    for sx in (-0.28, 0.28):
        m.box((sx, 0.002, 0), (0.12, 0.004, 1.0), "gravel")
    return [Node("road", m)]


def road_x():
    m = Mesh()
    m.box((0, -0.02, 0), (1.0, 0.04, 1.0), "paint")
    for sz in (-0.28, 0.28):
        m.box((0, 0.002, sz), (1.0, 0.004, 0.12), "gravel")
    return [Node("road_x", m)]


def fence_run(axis):
    """A run of fence one unit long along x or z: 25 posts and two rails, one unit tall."""
    m = Mesh()
    for k in range(25):
        t = -0.5 + k / 24
        if axis == "x":
            m.box((t, 0.5, 0), (0.006, 1.0, 0.8), "white")
        else:
            m.box((0, 0.5, t), (0.8, 1.0, 0.006), "white")
    for y in (0.4, 0.85):
        m.box((0, y, 0), (1.0, 0.1, 0.4) if axis == "x" else (0.4, 0.1, 1.0), "white")
    return [Node("fence_" + axis, m)]


def sign():
    m = Mesh()
    m.box((0, 0.6, 0), (1.0, 0.8, 0.3), "paint")
    m.box((0, 0.6, 0.16), (0.85, 0.6, 0.02), "white")
    m.box((0, 0.6, 0.175), (0.6, 0.12, 0.01), "dark")
    for sx in (-0.4, 0.4):
        m.box((sx, 0.1, 0), (0.06, 0.2, 0.06), "wood")
    return [Node("sign", m)]


MODELS = {
    "tractor": lambda: tractor(False),
    "tractor_big": lambda: tractor(True),
    "combine": combine,
    "header": header,
    "reel": reel,
    "spout": spout,
    "trailer": trailer,
    "cultivator": cultivator,
    "seed_line": seed_line_implement,
    "seed_drill": seed_drill,
    "water_tank": lambda: tank("water"),
    "pest_tank": lambda: tank("pest"),
    "boom": boom,
    "cutter": cutter,
    "arrow": arrow,
    "zone": zone,
    "beacon": beacon,
    "pointer": pointer,
    "patch_soil": lambda: patch("soil"),
    "patch_furrows": lambda: patch("furrows"),
    "patch_lines": lambda: patch("lines"),
    "patch_seeded": lambda: patch("seeded"),
    "patch_left": patch_left,
    "wheat": wheat,
    "stubble_32": lambda: stubble(24, 32),
    "stubble_18": lambda: stubble(24, 18),
    "cow": cow,
    "logs": logs,
    "bales": bales,
    "bale": bale,
    "grain_pile": grain_pile,
    "sacks": sacks,
    "tree": tree,
    "barn": barn,
    "workshop": lambda: shed("workshop", "paint", "roof_grey"),
    "sawmill": lambda: shed("sawmill", "paint", "roof"),
    "silo": silo,
    "thresher": thresher,
    "square_bale": square_bale,
    "log_pile": log_pile,
    "road": road,
    "road_x": road_x,
    "fence_x": lambda: fence_run("x"),
    "fence_z": lambda: fence_run("z"),
    "gate": gate,
    "sign": sign,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "models")
    os.makedirs(out, exist_ok=True)
    for name, make in sorted(MODELS.items()):
        write_model(out, name, make())
    print("wrote %d models to %s" % (len(MODELS), os.path.normpath(out)))


if __name__ == "__main__":
    main()
