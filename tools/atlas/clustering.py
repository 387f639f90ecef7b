"""Partitions of the atlas voxels into compact, contiguous clusters of neighbouring voxels."""

import heapq

import selection

# Cluster numbers the program names: the cluster of rows 0-3 and that of row 4.
FIXED_NUMBERS = {30: (21, 7), 39: (22, 12), 55: (29, 28)}
ROW0, ROW4 = 0, 4
TOGETHER = (0, 1, 2, 3)


def _ward_tree(points):
    """Agglomerative clustering with Ward's criterion, merging only clusters that touch (26-
    neighbourhood on the grid), so every cluster of every cut is one contiguous piece. Returns
    the merges in order as (kept, absorbed) cluster ids; the clusters start as the voxels."""
    index = {p: i for i, p in enumerate(points)}
    size = [1] * len(points)
    centre = [tuple(map(float, p)) for p in points]
    touching = [set() for _ in points]
    for i, p in enumerate(points):
        for q in selection.neighbours(p):
            if q in index:
                touching[i].add(index[q])

    def cost(a, b):
        d2 = sum((centre[a][d] - centre[b][d]) ** 2 for d in range(3))
        return size[a] * size[b] / (size[a] + size[b]) * d2

    version = [0] * len(points)
    alive = set(range(len(points)))
    merges = []
    heap = []

    def merge(a, b):
        total = size[a] + size[b]
        centre[a] = tuple((centre[a][d] * size[a] + centre[b][d] * size[b]) / total for d in range(3))
        size[a] = total
        alive.discard(b)
        touching[a] = (touching[a] | touching[b]) - {a, b}
        for c in touching[b]:
            touching[c].discard(b)
            if c != a:
                touching[c].add(a)
        version[a] += 1
        merges.append((a, b))

    # The program names rows 0-3 as one cluster in every partition: they start as one.
    for row in TOGETHER[1:]:
        merge(TOGETHER[0], row)
    heap = [(cost(a, b), a, b, version[a], version[b]) for a in alive for b in touching[a] if a < b]
    heapq.heapify(heap)
    while len(alive) > 1:
        if not heap:
            raise RuntimeError("the atlas is not one connected piece")
        _, a, b, va, vb = heapq.heappop(heap)
        if a not in alive or b not in alive or va != version[a] or vb != version[b]:
            continue
        merge(a, b)
        for c in touching[a]:
            x, y = min(a, c), max(a, c)
            heapq.heappush(heap, (cost(x, y), x, y, version[x], version[y]))
    return merges


def _cut(points, merges, k):
    """The partition into k clusters: the tree before its last k - 1 merges."""
    parent = list(range(len(points)))

    def root(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    for a, b in merges[: len(points) - k]:
        parent[root(b)] = root(a)
    return [root(i) for i in range(len(points))]


def _number(assign, k):
    """Numbers 1..k: the two clusters the program names get their numbers, the others the
    remaining numbers in the order of their first row."""
    n0, n4 = FIXED_NUMBERS[k]
    numbers = {assign[ROW0]: n0, assign[ROW4]: n4}
    if len(numbers) != 2:
        raise RuntimeError("rows 0 and 4 fell into one cluster")
    free = iter(n for n in range(1, k + 1) if n not in (n0, n4))
    for c in assign:
        if c not in numbers:
            numbers[c] = next(free)
    return [numbers[c] for c in assign]


def partitions(points, counts):
    """For each count k, cluster numbers 1..k, one per voxel (points in row order). The
    partitions are cuts of one tree, so each finer one splits clusters of the coarser ones."""
    merges = _ward_tree(points)
    result = {}
    for k in counts:
        assign = _cut(points, merges, k)
        if len(set(assign)) != k:
            raise RuntimeError(f"{k} clusters asked, {len(set(assign))} made")
        result[k] = _number(assign, k)
    return result
