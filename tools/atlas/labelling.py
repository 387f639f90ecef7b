"""The lobe, structure and area of every atlas voxel, from the votes of its millimetre samples."""

import collections
import math

import vocabulary as vocab

# A voxel whose leading lobe holds less than this share of its cortical samples lies across a
# lobe boundary and is given no lobe.
LOBE_SHARE_MIN = 2 / 3
# A voxel with this many times more white than grey matter lies under the cortex (Sub-Gyral).
SUB_GYRAL_WHITE_PER_GREY = 2.5
# Row 0 is named by the program: left inferior temporal gyrus, area 20.
ROW0 = (-52, -11, -41)

# The smallest labels have their per-side counts fixed: area 27 one voxel a side, the
# extra-nuclear structure and area 33 two voxels a side.
EXACT_PER_SIDE = {("area", vocab.area(27)): 1, ("structure", "Extra_Nuclear"): 2, ("area", vocab.area(33)): 2}
# Area 33 lines the callosal sulcus over the genu of the corpus callosum; it is placed on the
# cingulate voxels nearest this point (X mirrored per side).
AREA33_POINT = (4.0, 17.0, 20.0)


class Voxel:
    def __init__(self, cell):
        self.cell = cell
        self.pos = cell.pos
        self.lobe = None
        self.structure = None
        self.area = None


def _votes_near(voxel, cells, what):
    """Votes of a voxel's own samples, or, when it has none, of the cells around it."""
    own = getattr(voxel.cell, what)
    if own:
        return own
    for radius in (7, 14, 21):
        total = collections.Counter()
        x, y, z = voxel.pos
        for (cx, cy, cz), cell in cells.items():
            if max(abs(cx - x), abs(cy - y), abs(cz - z)) <= radius:
                weight = 1.0 / (1.0 + math.dist((cx, cy, cz), voxel.pos))
                for label, votes in getattr(cell, what).items():
                    total[label] += votes * weight
        if total:
            return total
    raise RuntimeError(f"no labels anywhere near {voxel.pos}")


def _best(counter):
    """The label with most votes; ties go to the first in sorted order."""
    return max(sorted(counter), key=lambda k: counter[k])


def _structure_votes(labels):
    votes = collections.Counter()
    for (structure, _), v in labels.items():
        votes[structure] += v
    return votes


def _lobe_share(voxel, labels):
    lobes = collections.Counter()
    for (_, lobe), v in labels.items():
        lobes[lobe] += v
    return lobes[voxel.lobe] / sum(lobes.values()) if lobes else 0.0


def label_voxel(voxel, cells):
    cell = voxel.cell
    labels = _votes_near(voxel, cells, "labels")
    structures = _structure_votes(labels)
    if cell.deep > 0 and cell.deep >= cell.grey:
        voxel.structure, voxel.lobe = "Extra_Nuclear", "SubLobar"
    else:
        voxel.structure = _best(structures)
        lobes = collections.Counter({lobe: v for (s, lobe), v in labels.items() if s == voxel.structure})
        voxel.lobe = _best(lobes)
        if cell.white > SUB_GYRAL_WHITE_PER_GREY * cell.grey:
            voxel.structure = "Sub_Gyral"
        if _lobe_share(voxel, labels) < LOBE_SHARE_MIN:
            voxel.lobe = "NonLobes"
    voxel.area = _best(_votes_near(voxel, cells, "areas"))


def _side(pos):
    return "left" if pos[0] < 0 else "right"


def _share(voxel, kind, label, cells):
    """How strongly a voxel's samples speak for a label it may be given."""
    cell = voxel.cell
    if kind == "structure" and label == "Extra_Nuclear":
        return cell.deep / 343
    if kind == "structure" and label == "Sub_Gyral":
        return cell.white / (cell.grey + cell.white + 1)
    if kind == "lobe" and label == "NonLobes":
        return 1.0 - _lobe_share(voxel, _votes_near(voxel, cells, "labels"))
    if kind == "area" and label == vocab.area(33):
        if voxel.structure not in ("Anterior_Cingulate", "Cingulate_Gyrus"):
            return -math.inf
        x, y, z = AREA33_POINT
        return -math.dist(voxel.pos, (x if voxel.pos[0] > 0 else -x, y, z))
    if kind == "structure":
        votes = _structure_votes(_votes_near(voxel, cells, "labels"))
    elif kind == "lobe":
        votes = collections.Counter()
        for (_, lobe), v in _votes_near(voxel, cells, "labels").items():
            votes[lobe] += v
    else:
        votes = _votes_near(voxel, cells, "areas")
    total = sum(votes.values())
    return votes[label] / total if total else 0.0


def _runner_up(voxel, kind, cells):
    """The label a voxel takes when it must give up its own: its next best."""
    if kind == "area":
        votes = _votes_near(voxel, cells, "areas")
        own = voxel.area
    else:
        votes = _structure_votes(_votes_near(voxel, cells, "labels"))
        own = voxel.structure
    rest = collections.Counter({k: v for k, v in votes.items() if k != own})
    return _best(rest) if rest else None


def _set(voxel, kind, label, cells):
    if kind == "area":
        voxel.area = label
    elif kind == "lobe":
        voxel.lobe = label
    else:
        voxel.structure = label
        if label == "Extra_Nuclear":
            voxel.lobe = "SubLobar"


def _get(voxel, kind):
    return {"area": voxel.area, "lobe": voxel.lobe, "structure": voxel.structure}[kind]


def balance(voxels, cells):
    """Every label on both sides, and the smallest labels in their fixed numbers: a voxel that
    must take a label is the one of its side whose samples speak most for it."""
    frozen = {ROW0}
    changes = []
    vocabularies = [("lobe", vocab.LOBES), ("structure", vocab.STRUCTURES), ("area", range(len(vocab.AREAS)))]
    for kind, labels in vocabularies:
        for label in labels:
            for side in ("right", "left"):
                mine = [v for v in voxels if _side(v.pos) == side and v.pos not in frozen]
                want = EXACT_PER_SIDE.get((kind, label))
                have = [v for v in mine if _get(v, kind) == label]
                if want is None and have:
                    continue
                want = want if want is not None else 1
                ranked = sorted(mine, key=lambda v: (-_share(v, kind, label, cells), v.pos[2], v.pos[1], v.pos[0]))
                keep = ranked[:want]
                for v in have:
                    if v not in keep:
                        other = _runner_up(v, kind, cells)
                        changes.append((kind, v.pos, label, other))
                        _set(v, kind, other, cells)
                for v in keep:
                    if _get(v, kind) != label:
                        changes.append((kind, v.pos, _get(v, kind), label))
                        _set(v, kind, label, cells)
    return changes


def label_all(positions, cells):
    voxels = [Voxel(cells[p]) for p in positions]
    for v in voxels:
        label_voxel(v, cells)
    changes = balance(voxels, cells)
    return voxels, changes
