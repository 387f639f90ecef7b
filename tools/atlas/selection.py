"""Which grid cells become atlas voxels: on every level the cells richest in cortex, in the
numbers the frame's atlas has, keeping the rows the program names by position."""

import heapq
import math
import re

import frame

# Voxels the program names by row, and the level counts of the frame's atlas (Z = -41 up).
LEVEL_COUNTS = [40, 57, 109, 176, 228, 201, 184, 199, 176, 163, 161, 162, 179, 143, 111, 69, 36]
LEFT_COUNT = 1204
PINNED = [
    (-52, -11, -41),  # row 0
    (-45, -11, -41),  # row 1
    (32, -11, -41),  # row 4, the first right voxel
    (-3, 3, -6),  # row 738, the voxel nearest the origin
    (4, 3, -6),  # row 739
    (67, -18, 36),  # the voxel nearest any real electrode (C6, 11.66 mm)
    (-17, 10, 71),  # row 2393, the last
]
ROW_738_INDEX_ON_LEVEL = 738 - sum(LEVEL_COUNTS[:5])  # 128 voxels of Z = -6 come before it

# Every real electrode stays at least this far from every voxel centre; the origin (where the
# unknown site Unq sits) no nearer than row 738.
ELECTRODE_CLEARANCE = 11.655
ORIGIN_CLEARANCE = math.dist((0, 0, 0), (-3, 3, -6)) - 1e-9


def read_electrodes(path):
    """The real electrode sites from the program's own table (every entry but Unq)."""
    sites = []
    pattern = re.compile(r"\{\s*(-?[0-9.Ee+-]+)f,\s*(-?[0-9.Ee+-]+)f,\s*(-?[0-9.Ee+-]+)f\s*\},\s*//\s*(\w+)")
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = pattern.search(line)
            if m and m.group(4) != "Unq":
                sites.append(tuple(float(m.group(i)) for i in (1, 2, 3)))
    if len(sites) != 99:
        raise ValueError(f"{path}: expected 99 electrode sites, found {len(sites)}")
    return sites


def allowed(pos, electrodes):
    if math.dist(pos, (0, 0, 0)) < ORIGIN_CLEARANCE:
        return False
    return all(math.dist(pos, e) >= ELECTRODE_CLEARANCE for e in electrodes)


def score(cell):
    """Grey matter first; white matter counts a little, so that of two cells with as much grey
    matter the one inside the brain wins over the one at its surface."""
    return cell.grey + 0.25 * cell.white


def _groups_of_level(z):
    """(predicate, quota) pairs splitting one level so that the named rows keep their indices;
    pinned cells are counted outside the quotas."""
    n = LEVEL_COUNTS[frame.GRID_Z.index(z)]
    pinned = [p for p in PINNED if p[2] == z]
    if z == -41:
        # Rows 0..3: the only cells of the level with Y <= -11 on the left, at X = -52, -45 and two
        # more; row 4 at (32, -11): nothing between the midline and it on that line.
        strip = lambda x, y: y == -11 and -45 < x < 0
        rest = lambda x, y: y > -11 or (y == -11 and x > 32)
        return [(strip, 2), (rest, n - len(pinned) - 2)]
    if z == -6:
        before = lambda x, y: (y, x) < (3, -3)
        after = lambda x, y: (y, x) > (3, 4)
        return [(before, ROW_738_INDEX_ON_LEVEL), (after, n - len(pinned) - ROW_738_INDEX_ON_LEVEL)]
    if z == 71:
        return [(lambda x, y: (y, x) < (10, -17), n - len(pinned))]
    return [(lambda x, y: True, n - len(pinned))]


def _select(cells, electrodes, left_bias):
    chosen = []
    for z in frame.GRID_Z:
        pinned = [p for p in PINNED if p[2] == z]
        chosen.extend(pinned)
        for predicate, quota in _groups_of_level(z):
            pool = [
                c
                for pos, c in cells.items()
                if pos[2] == z
                and pos not in pinned
                and predicate(pos[0], pos[1])
                and allowed(pos, electrodes)
            ]
            pool.sort(
                key=lambda c: (-(score(c) + (left_bias if c.pos[0] < 0 else 0.0)), c.pos[2], c.pos[1], c.pos[0])
            )
            if len(pool) < quota:
                raise RuntimeError(f"level {z}: only {len(pool)} cells for {quota}")
            chosen.extend(c.pos for c in pool[:quota])
    return chosen


def neighbours(pos):
    """The 26 grid cells around a cell."""
    x, y, z = pos
    for dx in (-7, 0, 7):
        for dy in (-7, 0, 7):
            for dz in (-7, 0, 7):
                if dx or dy or dz:
                    yield (x + dx, y + dy, z + dz)


def components(chosen):
    """The 26-connected parts of a set of cells, largest first."""
    left = set(chosen)
    parts = []
    for start in sorted(chosen, key=lambda p: (p[2], p[1], p[0])):
        if start not in left:
            continue
        left.discard(start)
        stack, part = [start], []
        while stack:
            p = stack.pop()
            part.append(p)
            for q in neighbours(p):
                if q in left:
                    left.discard(q)
                    stack.append(q)
        parts.append(part)
    return sorted(parts, key=len, reverse=True)


def _group_index(pos):
    """Which quota group of its level a cell belongs to, or None when it may not be chosen."""
    for index, (predicate, _) in enumerate(_groups_of_level(pos[2])):
        if predicate(pos[0], pos[1]):
            return index
    return None


def _connect(cells, electrodes, chosen):
    """Joins every part cut off from the main body (pinned cells can leave such islands) by the
    cheapest path of cells through the richest tissue, and gives up as many of the poorest
    cells of the same level groups and hemisphere, never cutting the body apart again."""
    chosen = set(chosen)
    while True:
        parts = components(chosen)
        if len(parts) == 1:
            return chosen
        island, body = parts[-1], set(parts[0])
        # Dijkstra from the island over cells that may be chosen; cost = missing tissue.
        dist = {p: 0.0 for p in island}
        prev = {}
        heap = [(0.0, p) for p in sorted(island)]
        reached = None
        while heap:
            d, p = heapq.heappop(heap)
            if d > dist.get(p, float("inf")):
                continue
            if p in body:
                reached = p
                break
            for q in neighbours(p):
                if q not in cells or (q not in chosen and (_group_index(q) is None or not allowed(q, electrodes))):
                    continue
                if q in chosen and q not in body:
                    continue
                nd = d + (0.0 if q in chosen else 1.0 + 343 - score(cells[q]))
                if nd < dist.get(q, float("inf")):
                    dist[q] = nd
                    prev[q] = p
                    heapq.heappush(heap, (nd, q))
        if reached is None:
            raise RuntimeError(f"cannot join the cells {island} to the atlas")
        path = []
        p = reached
        while p in prev:
            p = prev[p]
            if p not in chosen:
                path.append(p)
        for p in path:
            chosen.add(p)
            group = _group_index(p)
            protected = set(PINNED) | set(path)
            candidates = sorted(
                (q for q in chosen if q[2] == p[2] and q not in protected and _group_index(q) == group
                 and (q[0] < 0) == (p[0] < 0)),
                key=lambda q: (score(cells[q]), q[2], q[1], q[0]),
            )
            for q in candidates:
                chosen.discard(q)
                if len(components(chosen)) <= len(parts):
                    break
                chosen.add(q)
            else:
                raise RuntimeError(f"no cell of level {p[2]} can make room for {p}")


def select(cells, electrodes):
    """The atlas voxels, with a bias between the hemispheres found by bisection so that the left
    one has its count."""
    lo, hi = -40.0, 40.0
    for _ in range(60):
        mid = (lo + hi) / 2
        left = sum(1 for p in _select(cells, electrodes, mid) if p[0] < 0)
        if left < LEFT_COUNT:
            lo = mid
        else:
            hi = mid
    chosen = _connect(cells, electrodes, _select(cells, electrodes, hi))
    return sorted(chosen, key=lambda p: (p[2], p[1], p[0])), hi
